// The tended cells opened in the host program with a transcript piped in up to the moment worth showing: the
// Zormill's vise closed on the blank with the robot back at its feeder, the Zorlathe's chuck holding its blank
// behind the closed shield. With WKAV_SCREENSHOTS set the host draws them into docs/screenshots.
#include "tests/simhost/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class TendedCellPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wkav-tended-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "home");
        environment = {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "home").string()};
        if (!std::getenv("DISPLAY")) environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The replies and notes in the host's log, after the lines were piped in.
    std::string show(const std::string& cell, const std::string& lines, const std::string& picture)
    {
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells" / cell, dir / cell);
        std::ofstream(dir / "lines.txt") << lines;
        const std::string log = (dir / "host.log").string();
        std::vector<std::string> command = {WKAV_SIMHOST, "--virtual-clock", "--quit-at-end", "--log", log, (dir / cell).string()};
        if (const char* shots = std::getenv("WKAV_SCREENSHOTS"))
            command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/" + picture});
        HostProcess host(command, environment, (dir / "lines.txt").string());
        host.wait(120);
        return ReadText(log);
    }
    fs::path dir;
    std::vector<std::string> environment;
};

}  // namespace

TEST_F(TendedCellPictures, TheZormillsViseHoldsTheBlank)
{
    const std::string log = show("ZORMILLTENDING.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\nGRIPPER 1 1\n"
                                 "JOINT 1 -90000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 1 0 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\n",
                                 "simhost-tended-zormill.png");
    EXPECT_NE(log.find("< SETGRIPPER 1 20.000000 0 \n> JOINT 1 -90000 0 0 0 0 0 0\n> OUTPUT_DIGITAL 1 0 1 0 0\n"
                       "> GRIPPER 1 0\n< SETGRIPPER 1 69.999000 0 "),
              std::string::npos)
        << log;
}

TEST_F(TendedCellPictures, TheZorlathesChuckHoldsTheBlankBehindTheShield)
{
    const std::string log = show("ZORLATHEROBOT.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\nGRIPPER 1 1\n"
                                 "JOINT 1 0 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 1 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 1 1 0\n",
                                 "simhost-tended-zorlathe.png");
    EXPECT_NE(log.find("< SETGRIPPER 1 60.000000 0 \n> JOINT 1 0 0 0 0 0 0 0\n> OUTPUT_DIGITAL 1 0 0 1 0\n"
                       "> GRIPPER 1 0\n< SETGRIPPER 1 69.999000 0 "),
              std::string::npos)
        << log;
}

TEST_F(TendedCellPictures, TheMillingStationHoldsTheBlankBehindItsDoors)
{
    const std::string log = show("STATIONTENDING.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\n"
                                 "GRIPPER 1 1\nJOINT 1 -90000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 1 1 0 0 1 0\n",
                                 "simhost-tended-stations.png");
    EXPECT_NE(log.find("> OUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0\n> GRIPPER 1 0\n< SETGRIPPER 1 69.999000 0 "), std::string::npos)
        << log;
}
