// The tended cells opened in the host program with a transcript piped in up to the moment worth showing: the
// Zormill's vise closed on the blank with the robot back at its feeder, the Zorlathe's chuck holding its blank
// behind the closed shield, the robot on its slide holding the blank over the rotary table. With WKAV_SCREENSHOTS
// set the host draws them into docs/screenshots.
#include "tests/robots/SlideRobotTranscript.h"
#include "tests/simhost/HostFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class TendedCellPictures : public HostFixture {
protected:
    TendedCellPictures() : HostFixture("tended") {}
    // The replies and notes in the host's log, after the lines were piped in.
    std::string show(const std::string& cell, const std::string& lines, const std::string& picture,
                     const std::vector<std::string>& options = {})
    {
        const std::string layout = CopyCell(cell);
        std::ofstream(dir / "lines.txt") << lines;
        std::vector<std::string> command = {WKAV_SIMHOST, "--virtual-clock", "--quit-at-end", "--log", log};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(layout);
        if (const char* shots = std::getenv("WKAV_SCREENSHOTS"))
            command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/" + picture});
        HostProcess host(command, environment, (dir / "lines.txt").string());
        host.wait(120);
        return ReadText(log);
    }
};

}  // namespace

TEST_F(TendedCellPictures, TheZormillsViseHoldsTheBlank)
{
    const std::string text = show("ZORMILLTENDING.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\nGRIPPER 1 1\n"
                                 "JOINT 1 -90000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 1 0 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\n",
                                 "simhost-tended-zormill.png");
    EXPECT_NE(text.find("< SETGRIPPER 1 20.000000 0 \n> JOINT 1 -90000 0 0 0 0 0 0\n# no reply to JOINT 1 -90000 0 0 0 0 0 0\n"
                       "> OUTPUT_DIGITAL 1 0 1 0 0\n# no reply to OUTPUT_DIGITAL 1 0 1 0 0\n> GRIPPER 1 0\n"
                       "< SETGRIPPER 1 69.999000 0 "),
              std::string::npos)
        << text;
}

TEST_F(TendedCellPictures, TheZorlathesChuckHoldsTheBlankBehindTheShield)
{
    const std::string text = show("ZORLATHEROBOT.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\nGRIPPER 1 1\n"
                                 "JOINT 1 0 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 1 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 1 1 0\n",
                                 "simhost-tended-zorlathe.png");
    EXPECT_NE(text.find("< SETGRIPPER 1 60.000000 0 \n> JOINT 1 0 0 0 0 0 0 0\n# no reply to JOINT 1 0 0 0 0 0 0 0\n"
                       "> OUTPUT_DIGITAL 1 0 0 1 0\n# no reply to OUTPUT_DIGITAL 1 0 0 1 0\n> GRIPPER 1 0\n"
                       "< SETGRIPPER 1 69.999000 0 "),
              std::string::npos)
        << text;
}

TEST_F(TendedCellPictures, TheMillingStationHoldsTheBlankBehindItsDoors)
{
    const std::string text = show("STATIONTENDING.3DC",
                                 "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0\nGRIPPER 1 0\nJOINT 1 90000 0 0 0 0 0 0\n"
                                 "GRIPPER 1 1\nJOINT 1 -90000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0\nGRIPPER 1 0\n"
                                 "JOINT 1 60000 0 0 0 0 0 0\nOUTPUT_DIGITAL 1 0 0 1 1 0 0 1 0\n",
                                 "simhost-tended-stations.png");
    EXPECT_NE(text.find("> OUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0\n# no reply to OUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0\n> GRIPPER 1 0\n"
                        "< SETGRIPPER 1 69.999000 0 "),
              std::string::npos)
        << text;
}

// A line a second of the cell's clock from a second after the cell opened; the picture at 6.5 s, while the robot at
// the far end of its slide holds the blank over the rotary table.
TEST_F(TendedCellPictures, TheSlideRobotHoldsTheBlankOverTheRotaryTable)
{
    std::string lines;
    for (const robottest::TranscriptStep& step : robottest::SlideRobotTranscript()) lines += step.line + "\n";
    const std::string text = show("SLIDEROBOT.3DC", lines, "simhost-slide-robot.png", {"--pace", "1", "--grab-after", "6.5"});
    const std::size_t grabbed = text.find("# picture written");
    const std::size_t rode = text.find("> JOINT 1 180000 0 0 0 0 30000 -1000000 680000 0\n< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ");
    ASSERT_NE(rode, std::string::npos) << text;
    if (std::getenv("WKAV_SCREENSHOTS")) {
        EXPECT_GT(grabbed, rode) << text;
        EXPECT_LT(grabbed, text.find("> GRIPPER 1 0", rode)) << text;
    }
}
