// The cell file brought up to date from the program's settings: golden, with everything else of the installed
// file kept.
#include "cellview/scene/CellFile.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Takes the raw bytes without going through Profile, so the golden comparison also covers
// comments, key order and line ends.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test works in a temporary folder of its own with a cell file and a program INI, and the
// folder is removed with its contents afterwards.
struct CellFile : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/wkav-cellfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        cell = folder / "ZORMILL.3DC";
        ini = folder / "ZORMILL.INI";
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const fs::path& file, const std::string& text)
    {
        plat::Profile::Forget(file);
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next read.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Key(const std::string& section, const std::string& key)
    {
        // The default tells an absent key from one that is there but empty, which the checks below
        // expect as "".
        return plat::Profile(cell).GetString(section, key, "<missing>");
    }
    fs::path folder, cell, ini;
};

TEST_F(CellFile, GoldenRewriteKeepsEveryOtherSectionAndKey)
{
    // The vise starts on OUT3, and of the keys to be written to General and ManualVise only
    // ViseType and Clamp3 exist already.
    Write(cell,
          "; the installed cell\n"
          "[General]\n"
          "ViseType=0\n"
          "FloorTexture=/textures/oak.bmp\n"
          "ShowFloor=1\n"
          "[Objects]\n"
          "Count=1\n"
          "OB1=ZORMILL1,ZORMILL,1,1,0.0,0.8,0.0,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1\n"
          "[DigitalI/O1]\n"
          "OUT1=ZORMILL1 3 0 ;SPINDLE\n"
          "OUT2=\n"
          "OUT3=ZORMILL1 2 1 ;PNEUMATIC VISE\n"
          "[ManualVise]\n"
          "Clamp3=0\n");
    Write(ini,
          "[Graphic]\n"
          "ViseType=2\nViseACC=1\nViseX=12.5\nViseY=-3\nViseAngle=180\nAtcX=1\nAtcY=2\n"
          "Clamp1=1\nClamp2=0\nClamp3=0\nClamp4=0\nClamp5=1\nClamp6=0\n");
    ASSERT_TRUE(WriteCellFile(ini, cell, "ZORMILL1"));
    // Existing keys change in place and new ones go to the end of their section, so Clamp3 stays
    // ahead of Clamp1. ViseACC=1 puts the vise's line on OUT2, and OUT3 stays as an empty key.
    EXPECT_EQ(Read(cell),
              "; the installed cell\n"
              "[General]\n"
              "ViseType=2\n"
              "FloorTexture=/textures/oak.bmp\n"
              "ShowFloor=1\n"
              "ViseACC=1\n"
              "ViseX=12.5\n"
              "ViseY=-3\n"
              "ViseAngle=180\n"
              "AtcX=1\n"
              "AtcY=2\n"
              "[Objects]\n"
              "Count=1\n"
              "OB1=ZORMILL1,ZORMILL,1,1,0.0,0.8,0.0,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1\n"
              "[DigitalI/O1]\n"
              "OUT1=ZORMILL1 3 0 ;SPINDLE\n"
              "OUT2=ZORMILL1 2 0 ;PNEUMATIC VISE\n"
              "OUT3=\n"
              "[ManualVise]\n"
              "Clamp3=0\n"
              "Clamp1=1\n"
              "Clamp2=0\n"
              "Clamp4=0\n"
              "Clamp5=1\n"
              "Clamp6=0\n");
}

TEST_F(CellFile, TheVisesOutputIsBoundOnlyByAnExactOneOrTwo)
{
    struct Case {
        // A null setting gives an INI without the Graphic section. The quotes in " 1" keep its
        // leading blank, so the value differs from 1 and binds neither output.
        const char* setting;  // the ViseACC line, or none
        const char* out2;
        const char* out3;
    } cases[] = {
        {"ViseACC=1", "ZORMILL1 2 0 ;PNEUMATIC VISE", ""},
        {"ViseACC=2", "", "ZORMILL1 2 0 ;PNEUMATIC VISE"},
        {"ViseACC=\" 1\"", "", ""},
        {"ViseACC=3", "", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start as "old", so an empty result shows that the call cleared them.
        Write(cell, "[DigitalI/O1]\nOUT2=old\nOUT3=old\n");
        Write(ini, c.setting ? std::string("[Graphic]\n") + c.setting + "\n" : std::string("[Other]\nA=1\n"));
        ASSERT_TRUE(WriteCellFile(ini, cell, "ZORMILL1"));
        EXPECT_EQ(Key("DigitalI/O1", "OUT2"), c.out2) << (c.setting ? c.setting : "none");
        EXPECT_EQ(Key("DigitalI/O1", "OUT3"), c.out3) << (c.setting ? c.setting : "none");
    }
    // Without a "Graphic" section every key is there, empty.
    for (const char* key : {"ViseType", "ViseACC", "ViseX", "ViseY", "ViseAngle", "AtcX", "AtcY"})
        EXPECT_EQ(Key("General", key), "") << key;
    // These checks read the file left by the loop's last round, so the case with the null setting
    // has to stay last.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(Key("ManualVise", "Clamp" + std::to_string(n)), "");
}

}  // namespace
