// The host as its users run it: a cell opened from the command line that takes its lines from a serial line
// (a socat pseudo-terminal pair) and answers only into its log, the demo script played to its end on the
// virtual clock, piped lines; and the command line it reads.
#include <gtest/gtest.h>

#include "tests/simhost/HostFolder.h"
#include "tools/simhost/HostOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kPrograms = fs::path(WKAV_SIMHOST).parent_path();

// The log's lines from the first one starting with the given text on, in order.
std::vector<std::string> LinesFrom(const std::string& log, const std::string& first)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    bool on = false;
    for (std::string line; std::getline(in, line);) {
        on = on || line.starts_with(first);
        if (on) lines.push_back(line);
    }
    return lines;
}

class SimHost : public HostFixture {
protected:
    SimHost() : HostFixture("simhost") {}
};

}  // namespace

TEST(HostOptions, ReadsTheLayoutItsModeAndHowToRun)
{
    const struct {
        std::vector<std::string> args;
        int mode;  // 0: refused
    } cases[] = {
        {{"CELL.3DC"}, 4},
        {{"cell.3dc"}, 4},
        {{"LINE.K5Q"}, 3},
        {{"TOUR.DMO"}, 4},
        {{"--mode", "5", "PLANT.3DC"}, 5},
        {{"--mode", "2", "PLANT.3DC"}, 2},
        {{"PLANT.TXT"}, 0},
        {{"--mode", "6", "PLANT.3DC"}, 0},
        {{"--mode"}, 0},
        {{"A.3DC", "B.3DC"}, 0},
        {{"--logo3d", "LINE.K5Q", "CELL.3DC"}, 0},
        {{"--colour", "CELL.3DC"}, 0},
        {{"--grab-after", "12.5", "LINE.K5Q"}, 3},
        {{"--grab-after", "soon", "LINE.K5Q"}, 0},
        {{"--grab-after", "-1", "LINE.K5Q"}, 0},
        {{"--grab-after"}, 0},
        {{"--pace", "0.5", "--reply-wait", "2", "--feed", "lines.txt", "CELL.3DC"}, 4},
        {{"--pace", "-1", "CELL.3DC"}, 0},
        {{"--reply-wait", "soon", "CELL.3DC"}, 0},
        {{"--feed"}, 0},
        {{"--example"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ParsedOptions p = ParseHostOptions(c.args);
        if (c.mode == 0) {
            EXPECT_FALSE(p.options);
            EXPECT_NE(p.problem.find("usage: simhost"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(p.options) << p.problem;
        EXPECT_EQ(p.options->mode ? p.options->mode : DefaultModeFor(p.options->layout), c.mode);
    }
    const ParsedOptions all = ParseHostOptions({"--serial", "--show-joints", "--log", "h.log", "--virtual-clock",
                                                "--quit-at-end", "--grab", "h.png", "CELL.3DC"});
    ASSERT_TRUE(all.options);
    EXPECT_TRUE(all.options->serial && all.options->showJoints && all.options->virtualClock && all.options->quitAtEnd);
    EXPECT_EQ(all.options->logFile, "h.log");
    EXPECT_EQ(all.options->grabFile, "h.png");
    EXPECT_EQ(all.options->layout, "CELL.3DC");
    EXPECT_EQ(ParseHostOptions({"--logo3d", "LINE.K5Q"}).options->logo3D, "LINE.K5Q");
    EXPECT_EQ(ParseHostOptions({"--grab-after", "12.5"}).options->grabAfter, 12.5);
    const ParsedOptions fed = ParseHostOptions({"--pace", "0.5", "--reply-wait", "2", "--feed", "lines.txt", "CELL.3DC"});
    ASSERT_TRUE(fed.options);
    EXPECT_EQ(fed.options->pace, 0.5);
    EXPECT_EQ(fed.options->replyWait, 2);
    EXPECT_EQ(fed.options->feedFile, "lines.txt");
    // What is printed instead of running the host.
    EXPECT_EQ(ParseHostOptions({"--help"}).print, HostPrint::Usage);
    EXPECT_EQ(ParseHostOptions({"--lines"}).print, HostPrint::Lines);
    const ParsedOptions example = ParseHostOptions({"--example", "SLIDEROBOT.3DC"});
    EXPECT_EQ(example.print, HostPrint::Example);
    EXPECT_EQ(example.exampleCell, "SLIDEROBOT.3DC");
    EXPECT_EQ(ParseHostOptions({"CELL.3DC"}).print, HostPrint::None);
}

TEST_F(SimHost, TheZormillsCellAnswersLinesFromASerialLineIntoTheLogOnly)
{
    // An installation of the host of its own: the serial library's settings beside it, the control's library,
    // the serial library and the RESOURCE folder from beside the programs.
    InstallHost();
    const std::string cell = CopyCell("ZORMILL.3DC");
    ASSERT_TRUE(ConnectSerialLine()) << "socat made no pseudo-terminals";
    // Started from its folder: the log of the serial library goes to the current directory (the program folder's
    // settings are only read).
    HostProcess host({HostPath(), "--serial", "--show-joints", "--log", log, cell}, environment, "/dev/null",
                     dir.string());
    ASSERT_TRUE(WaitForText(log, "# serial line open", 60)) << ReadText(log);

    const int peer = OpenFarEnd();
    ASSERT_GE(peer, 0);
    // Replies on from the controller's first INIT; the spindle switched on by its output; a move in free air;
    // the turning spindle driven into the table, which is refused with the last position taken; an output
    // line that is not a number. The line "MESSAGE hello" shows the serial road: its lower-case 'e' ends a line.
    const std::string sent = "INIT 1 2\r\nOUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0\r\nCNCSETPOS 1 0 0 -1000000 100\r\n"
                             "CNCSETPOS 1 0 0 -2500000 100\r\nOUTPUT_DIGITAL 1 1 X\r\nMESSAGE hello\r\n";
    ASSERT_TRUE(SendOverCable(peer, sent));
    ASSERT_TRUE(WaitForText(log, "< LINEMSG llo", 60)) << ReadText(log);
    const std::vector<std::string> expected = {
        "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ",
        "< LINEMSG INIT 1 2",
        "< LINEMSG OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
        "< LINEMSG CNCSETPOS 1 0 0 -1000000 100",
        "< IMPACTSETJOINT 1 0 0 -100000 10 0 0 0 0 0 0 0 0",
        "< LINEMSG CNCSETPOS 1 0 0 -2500000 100",
        "< LINEMSG Cannot process: OUTPUT_DIGITAL 1 1 X",
        "< LINEMSG OUTPUT_DIGITAL 1 1 X",
        "< LINEMSG MESSAGE H",
        "< LINEMSG MESSAGE h",
        "< LINEMSG Cannot process: LLO",
        "< LINEMSG llo",
    };
    EXPECT_EQ(LinesFrom(ReadText(log), "< INPUT_DIGITAL"), expected);
    // The serial library's traffic log saw the bytes come in (it is written after the block is handed on, so it
    // may trail the reply on a busy machine).
    EXPECT_TRUE(WaitForText((dir / "WYSER.LOG").string(), "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", 30))
        << ReadText((dir / "WYSER.LOG").string());

    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(30), 0);
    EXPECT_NE(ReadText(log).find("# serial line closed"), std::string::npos);
    // The host never answered on the line.
    char back[64];
    EXPECT_LT(::read(peer, back, sizeof back), 1);
}

// A controller whose first position after the layout was loaded brings the stopped spindle down into the Zormill's
// table, piped in and over the serial line: refused at once, with no values (the cell has taken no position yet);
// the same position sent again is taken (the latch), and a move further down is refused with it.
TEST_F(SimHost, TheFirstPositionIntoTheTableIsRefusedOnEveryRoad)
{
    const std::vector<std::string> lines = {"INIT 1 2", "CNCSETPOS 1 0 0 -2500000 0", "CNCSETPOS 1 0 0 -2500000 0",
                                            "CNCSETPOS 1 0 0 -2600000 0"};
    const std::vector<std::string> replies = {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "IMPACTSETJOINT 1",
                                              "IMPACTSETJOINT 1 0 0 -250000 0 0 0 0 0 0 0 0 0"};
    InstallHost();
    const std::string cell = CopyCell("ZORMILL.3DC");
    {
        SCOPED_TRACE("piped");
        std::ofstream input(dir / "lines.txt");
        for (const std::string& line : lines) input << line << "\n";
        input.close();
        HostProcess host({HostPath(), "--quit-at-end", "--log", log, cell}, environment, (dir / "lines.txt").string());
        ASSERT_EQ(host.wait(120), 0) << ReadText(log);
        EXPECT_EQ(LinesFrom(ReadText(log), "> CNCSETPOS"),
                  (std::vector<std::string>{"> " + lines[1], "< " + replies[1], "> " + lines[2],
                                            "# no reply to " + lines[2], "> " + lines[3], "< " + replies[2],
                                            "# input ended: leaving"}));
    }
    {
        SCOPED_TRACE("serial line");
        std::filesystem::remove(log);
        ASSERT_TRUE(ConnectSerialLine()) << "socat made no pseudo-terminals";
        HostProcess host({HostPath(), "--serial", "--log", log, cell}, environment, "/dev/null", dir.string());
        ASSERT_TRUE(WaitForText(log, "# serial line open", 60)) << ReadText(log);
        const int peer = OpenFarEnd();
        ASSERT_GE(peer, 0);
        for (const std::string& line : lines) ASSERT_TRUE(SendOverCable(peer, line + "\r\n"));
        ASSERT_TRUE(SendClosingLine(60)) << ReadText(log);
        std::vector<std::string> answered = RepliesBeforeClosing(0);
        std::erase_if(answered, [](const std::string& r) { return r.starts_with("LINEMSG"); });
        EXPECT_EQ(answered, replies) << ReadText(log);
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(30), 0);
    }
}

TEST_F(SimHost, TheDemoScriptPlaysToItsEndOnTheVirtualClock)
{
    HostProcess host({WKAV_SIMHOST, "--virtual-clock", "--quit-at-end", "--log", log,
                      (kPrograms / "DEMOCELL.DMO").string()},
                     environment);
    ASSERT_EQ(host.wait(120), 0) << ReadText(log);
    const std::string text = ReadText(log);
    const std::vector<std::string> messages = {
        "< LINEMSG LOADFILE DEMOCELL.3DC",
        "< LINEMSG MESSAGE THE ZORMILL TAKES ITS THREE AXES IN TURN",
        "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ",
        "< LINEMSG MESSAGE SPINDLE ON, THE HEAD GOES DOWN",
        "< LINEMSG MESSAGE SPINDLE OFF, BACK HOME",
        "< LINEMSG MESSAGE END OF THE TOUR",
    };
    std::size_t at = 0;
    for (const std::string& m : messages) {
        at = text.find(m + "\n", at);
        ASSERT_NE(at, std::string::npos) << m << "\n" << text;
    }
    // Its pauses add up to 7 seconds, of which the virtual clock took none from the test.
    const std::size_t ended = text.find("# demo script ended after ");
    ASSERT_NE(ended, std::string::npos) << text;
    EXPECT_GE(std::stod(text.substr(ended + 26)), 7.0);
    EXPECT_EQ(text.find("Cannot process"), std::string::npos) << text;
}

TEST_F(SimHost, PipedLinesGoThroughTheMessageMethodWhole)
{
    const std::string cell = CopyCell("ZORMILL.3DC");
    std::ofstream(dir / "lines.txt") << "INIT 1 2\nmessage hello\n";
    std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--log", log, cell};
    if (const char* shots = std::getenv("WKAV_SCREENSHOTS")) {
        command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/simhost-zormill-cell.png"});
    }
    HostProcess host(command, environment, (dir / "lines.txt").string());
    ASSERT_EQ(host.wait(120), 0) << ReadText(log);
    // The cell's objects were announced as they were made.
    EXPECT_NE(ReadText(log).find("! object 1 created\n"), std::string::npos);
    std::vector<std::string> lines = LinesFrom(ReadText(log), "> INIT");
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("# picture written"); });
    EXPECT_EQ(lines,
              (std::vector<std::string>{"> INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "> message hello",
                                        "< LINEMSG MESSAGE HELLO", "# input ended: leaving"}));
}

// The robot cell shipped with the programs, opened in the host: the robot opens its catalogue gripper,
// closes it on the part waiting on the feeder and turns to carry it over the table, each answer in the
// host's log (a motion that runs into nothing has none).
TEST_F(SimHost, TheRobotCellTakesThePartFromTheFeeder)
{
    const std::string cell = CopyCell("ZORMILLROBOT.3DC");
    std::ofstream(dir / "lines.txt") << "INIT 1 2\nGRIPPER 2 0\nGRIPPER 2 1\nJOINT 2 -90000 0 0 0 0 0 0\n";
    std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--log", log, cell};
    if (const char* shots = std::getenv("WKAV_SCREENSHOTS")) {
        command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/simhost-robot-cell.png"});
    }
    HostProcess host(command, environment, (dir / "lines.txt").string());
    ASSERT_EQ(host.wait(120), 0) << ReadText(log);
    std::vector<std::string> lines = LinesFrom(ReadText(log), "> INIT");
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("# picture written"); });
    EXPECT_EQ(lines, (std::vector<std::string>{"> INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "> GRIPPER 2 0",
                                               "< SETGRIPPER 1 69.999000 0 ", "> GRIPPER 2 1",
                                               "< SETGRIPPER 1 20.000000 0 ", "> JOINT 2 -90000 0 0 0 0 0 0",
                                               "# no reply to JOINT 2 -90000 0 0 0 0 0 0", "# input ended: leaving"}));
}

// The two mills with a tool changer and a rotary table on a bench, with a robot whose hinged gripper opens
// on the host's line: every object is built and the gripper answers.
TEST_F(SimHost, TheRobotCellOfTheToolChangerMillsOpens)
{
    std::ofstream(dir / "MILLS.3DC")
        << "[Objects]\nCount=4\n"
           "OB1=QUILL1,QUILLMILL,1,1,-0.45,0.8,0.0,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1\n"
           "OB2=DOVE1,DOVEMILL,2,2,0.55,0.8,0.0,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1\n"
           "OB3=BENCH1,TABLE,3,3,0.05,0.0,-0.05,0.0,1.9,0.8,0.8,0,0.0,0,0,0,5273760,0,0,0,1\n"
           "OB4=ROBOT1,WY9,4,4,0.0,0.0,0.75,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1\n"
           "[Axes1]\nRobot=ROBOT1\n[ROBOT1_Gripper]\nType=1\n"
           "[Camera]\nCameraAngle=25.0\nCameraYAngle=20.0\nFixedDistance=2.2\nTarget=0.05 0.8 0.25\n";
    std::ofstream(dir / "lines.txt") << "INIT 1 2\nGRIPPER 1 0\n";
    std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--log", log, (dir / "MILLS.3DC").string()};
    if (const char* shots = std::getenv("WKAV_SCREENSHOTS"))
        command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/simhost-toolchanger-mills.png"});
    HostProcess host(command, environment, (dir / "lines.txt").string());
    ASSERT_EQ(host.wait(120), 0) << ReadText(log);
    const std::string text = ReadText(log);
    for (int id = 1; id <= 4; ++id) EXPECT_NE(text.find("! object " + std::to_string(id) + " created"), std::string::npos) << id;
    std::vector<std::string> lines = LinesFrom(text, "> GRIPPER");
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("# picture written"); });
    EXPECT_EQ(lines, (std::vector<std::string>{"> GRIPPER 1 0", "< SETGRIPPER 1 69.999000 0 ", "# input ended: leaving"}));
}
