// The lathe's cell file brought up to date from its settings: the accessory outputs bound to the shield opener and
// the air chuck (the chuck winning an output both name), the settings copied, everything else of the installed file
// kept; and the settings' (Z, X) pairs and stock size.
#include "cellview/scene/LatheCellFile.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test runs in a temporary folder of its own, where it writes an INI of settings and, where
// needed, a starting cell file. It then calls the function under test and reads the result back
// through plat::Profile. Since both the code and the test go through Profile, a path is forgotten
// before its file is rewritten or its result is checked, so that the check sees the file on disk.
struct LatheCellFile : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/wkav-lathecell-XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern must be a writable array.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        cell = folder / "ZORLATHE.3DC";
        ini = folder / "ZORLATHE.INI";
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const fs::path& file, const std::string& text)
    {
        plat::Profile::Forget(file);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Cell(const char* section, const char* key) const
    {
        // The "-" default tells a missing key from one that is present but empty.
        return plat::Profile(cell).GetString(section, key, "-");
    }

    fs::path folder, cell, ini;
};

TEST_F(LatheCellFile, AccessoryOutputsAreBoundAsTheSettingsSay)
{
    struct Case {
        const char* graphic;
        const char* out2;
        const char* out3;
    };
    // ACC n selects OUT(n+1), while the number in the text belongs to the accessory: ShieldACC=2
    // puts "2 ;SHIELD" in OUT3. A type of 0 binds nothing, and an output left unbound loses its
    // "old" text.
    const Case cases[] = {
        {"ShieldType=1\nShieldACC=1\nChuckType=1\nChuckACC=2\n", "ZORLATHE1 2 ;SHIELD", "ZORLATHE1 3 ;CHUCK"},
        {"ShieldType=1\nShieldACC=2\nChuckType=0\nChuckACC=1\n", "", "ZORLATHE1 2 ;SHIELD"},
        {"ShieldType=0\nShieldACC=1\nChuckType=1\nChuckACC=1\n", "ZORLATHE1 3 ;CHUCK", ""},
        // Both on one output: the chuck, written last, has it.
        {"ShieldType=1\nShieldACC=2\nChuckType=1\nChuckACC=2\n", "", "ZORLATHE1 3 ;CHUCK"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphic);
        Write(ini, std::string("[Graphic]\n") + c.graphic);
        Write(cell, "[General]\nShowGround=1\n[DigitalI/O1]\nOUT1=ZORLATHE1 1 ;SPINDLE\nOUT2=old\nOUT3=old\n");
        ASSERT_TRUE(WriteLatheCellFile(ini, cell, "ZORLATHE1"));
        plat::Profile::Forget(cell);
        EXPECT_EQ(Cell("DigitalI/O1", "OUT2"), c.out2);
        EXPECT_EQ(Cell("DigitalI/O1", "OUT3"), c.out3);
        EXPECT_EQ(Cell("DigitalI/O1", "OUT1"), "ZORLATHE1 1 ;SPINDLE");
        EXPECT_EQ(Cell("General", "ShowGround"), "1");
    }
    // The last case set no ChuckType, yet the key is there, copied as empty.
    EXPECT_EQ(Cell("General", "ChuckType"), "");
    Write(ini, "[Graphic]\nShieldType=1\nShieldACC=2\nChuckType=0\nChuckACC=1\n");
    ASSERT_TRUE(WriteLatheCellFile(ini, cell, "KAVLATHE1"));
    plat::Profile::Forget(cell);
    EXPECT_EQ(Cell("General", "ShieldType"), "1");
    EXPECT_EQ(Cell("General", "ChuckACC"), "1");
    EXPECT_EQ(Cell("DigitalI/O1", "OUT3"), "KAVLATHE1 2 ;SHIELD");
}

TEST_F(LatheCellFile, ACellFileThatCannotBeWrittenIsReported)
{
    Write(ini, "[Graphic]\nChuckType=1\nChuckACC=1\n");
    EXPECT_FALSE(WriteLatheCellFile(ini, folder / "no-such-folder" / "ZORLATHE.3DC", "ZORLATHE1"));
}

TEST_F(LatheCellFile, PairsAndTheStockSize)
{
    Write(ini, "[Graphic]\nTTPos=1.5,-0.25\nBad=1.5\n[Verify]\nStockDim=3,1.5\nColor=4210752\n");
    const plat::Profile settings(ini);
    PairXZ pair;
    EXPECT_TRUE(GetProfileVectorXZ(settings, "Graphic", "TTPos", pair));
    EXPECT_DOUBLE_EQ(pair.z, 1.5);
    EXPECT_DOUBLE_EQ(pair.x, -0.25);
    const PairXZ fallback{7, 8};
    // One number is no pair: the call returns false and pair takes the fallback, so x goes from
    // -0.25 to 8.
    EXPECT_FALSE(GetProfileVectorXZ(settings, "Graphic", "Bad", pair, &fallback));
    EXPECT_DOUBLE_EQ(pair.x, 8);
    PairXZ metres;
    // The return value is the Color; the size is turned from inches to metres, 3 * 0.0254 =
    // 0.0762.
    EXPECT_EQ(GetVerifyStockDim(settings, metres), 4210752);
    EXPECT_NEAR(metres.z, 0.0762, 1e-12);
    EXPECT_NEAR(metres.x, 0.0381, 1e-12);
    ASSERT_TRUE(WriteProfileVectorXZ(ini, "Graphic", "ToolPosSt1", {0.125, 2}));
    plat::Profile::Forget(ini);
    EXPECT_EQ(plat::Profile(ini).GetString("Graphic", "ToolPosSt1", ""), "0.125,2");
}

}  // namespace
