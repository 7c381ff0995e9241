// The roads of text commands into a render window: host commands by mode, the serial byte stream cut
// into lines with its pause, and demo scripts.
#include "SimTestSupport.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/HostReplies.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace sim3d;
using simtest::SimTest;

namespace {

struct HostIntake : SimTest {
    std::vector<std::string> joints;  // texts of the "JOINT" commands run
    void SetUp() override
    {
        SimTest::SetUp();
        globals().cellCommands.set("JOINT", [this](SimContext&, const CellCommand& c) {
            joints.push_back(c.text);
            return 1;
        });
    }
    void serial(const std::string& bytes)
    {
        window->copyData(kCopyDataSerialBytes, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
};

}  // namespace

TEST_F(HostIntake, CommandsRunByTheMode)
{
    ASSERT_TRUE(open(kModeCellSetup));
    command("JOINT 1 5");
    EXPECT_TRUE(joints.empty());
    EXPECT_TRUE(ctx().commandQueue.empty());  // set-up modes take no commands

    ASSERT_TRUE(open(kModeCellSimulation));
    const std::size_t draws = ui.draws.size();
    command("joint 1 5");
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 5"}));  // upper-cased, run at once
    EXPECT_GT(ui.draws.size(), draws);                           // a nonzero result redraws

    // In the CIM simulation a command waits for the next tick of the running simulation.
    ASSERT_TRUE(open(kModeCimSimulation));
    std::vector<std::string> cim;
    globals().cellCommands.cim = [&](SimContext&, const std::string& text) {
        cim.push_back(text);
        return 0;
    };
    EXPECT_EQ(window->hostCommand("move 1"), 0);
    EXPECT_TRUE(cim.empty());
    window->timer(kSimTimerId);
    EXPECT_EQ(cim, (std::vector<std::string>{"MOVE 1"}));
}

TEST_F(HostIntake, TheQueueTakesTextsOfThreeCharactersUpTo4095)
{
    ASSERT_TRUE(open(kModeCimSimulation));
    SetSimulationActive(kSimTimerId, false);  // keep them queued
    command("AB");
    command("ABC");
    command(std::string(4096, 'X'));
    command(std::string(4095, 'y'));
    command(std::string("ABCD\0EFG", 8));
    ASSERT_EQ(ctx().commandQueue.size(), 3u);
    EXPECT_EQ(ctx().commandQueue[0], "ABC");
    EXPECT_EQ(ctx().commandQueue[1], std::string(4095, 'Y'));
    EXPECT_EQ(ctx().commandQueue[2], "ABCD");  // the text ends at its first NUL
}

TEST_F(HostIntake, ACommandSentFromInsideACommandRunsOnce)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    int runs = 0;
    globals().cellCommands.set("CNCSETPOS", [&](SimContext& c, const CellCommand&) {
        ++runs;
        // The host handles the reply by sending the next command before the reply returns.
        if (runs == 1) window->hostCommand("JOINT 1 1");
        SendCellMessage(&c, "IMPACT 1");
        return 0;
    });
    ctx().initSendStatus = 1;
    command("CNCSETPOS 1 1 2 3");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 1"}));
    EXPECT_TRUE(ctx().commandQueue.empty());
}

TEST_F(HostIntake, SerialBytesAreCutIntoLines)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    struct Case {
        std::string bytes;
        std::vector<std::string> run;  // "JOINT" commands run
        std::string left;              // the line still waiting
    };
    const Case cases[] = {
        {"JOINT 1 2\r\n", {"JOINT 1 2"}, ""},
        {"JOINT 1 3#JOINT 1 4?", {"JOINT 1 3", "JOINT 1 4"}, ""},
        {"JOINT 1 5:JOINT 1 6>", {"JOINT 1 5", "JOINT 1 6"}, ""},
        {std::string("JOI\0NT 1 7\n", 11), {"JOINT 1 7"}, ""},  // NUL bytes are skipped
        {"JOINT 1 E8", {}, "JOINT 1 E8"},                     // 'E' is no line end, 'e' is
        {"e", {"JOINT 1 E8"}, ""},
        {"JOI", {}, "JOI"},
        {"NT 1 9\r", {"JOINT 1 9"}, ""},
    };
    for (const Case& c : cases) {
        joints.clear();
        serial(c.bytes);
        EXPECT_EQ(joints, c.run) << c.bytes;
        EXPECT_EQ(globals().serialLine, c.left) << c.bytes;
    }
    // A lower-case pause is cut at its 'e': "d" is dropped as a command, "lay 5" waits.
    serial("delay 5");
    EXPECT_EQ(globals().serialLine, "lay 5");
    // A line that never ends keeps its first 4099 characters.
    globals().serialLine.clear();
    serial(std::string(4000, 'X'));
    serial(std::string(4000, 'X'));
    EXPECT_EQ(globals().serialLine.size(), 4099u);
}

TEST_F(HostIntake, ASerialPauseDropsLinesItDoesNotDelayThem)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    serial("DELAY 2\r");
    serial("JOINT 1 1\r");
    clock.advance(std::chrono::milliseconds(1999));
    serial("JOINT 1 2\r");
    clock.advance(std::chrono::milliseconds(1));
    serial("JOINT 1 3\r");
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 3"}));
}

TEST_F(HostIntake, SerialLinesEchoWhileTheJointDisplayIsOn)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    ctx().showRobotJoints = 1;
    serial("joint 1 7\r\n");
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG joint 1 7"}));
}

TEST_F(HostIntake, DemoScriptsPauseLoopAndEnd)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    writeFile(folder / "a.dmo", "JOINT 1 1\n\nDELAY 1\nJOINT 1 2\n");
    OpenDemoScript((folder / "a.dmo").string());
    EXPECT_TRUE(IsDemoRun());
    for (int i = 0; i < 3; ++i) ReadDemoScriptLine(ctx());
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 1"}));
    ReadDemoScriptLine(ctx());  // paused
    EXPECT_EQ(joints.size(), 1u);
    clock.advance(std::chrono::seconds(1));
    ReadDemoScriptLine(ctx());
    EXPECT_EQ(joints.back(), "JOINT 1 2");
    ReadDemoScriptLine(ctx());  // the end closes it
    EXPECT_FALSE(IsDemoRun());

    // "RESET" makes a script loop.
    joints.clear();
    writeFile(folder / "b.dmo", "JOINT 1 3\nreset\n");
    OpenDemoScript((folder / "b.dmo").string());
    for (int i = 0; i < 6; ++i) ReadDemoScriptLine(ctx());
    EXPECT_EQ(joints.size(), 3u);
    EXPECT_TRUE(IsDemoRun());

    // A script that cannot be opened is reported and stops the simulation.
    OpenDemoScript((folder / "missing.dmo").string());
    EXPECT_FALSE(globals().simulationActive);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().caption, "Script Reader");
    EXPECT_EQ(ui.boxes.back().text, "Cannot load script file " + (folder / "missing.dmo").string() + ".\n");

    // The longest delay a script can name holds it (its milliseconds do not fit 32 bits).
    joints.clear();
    writeFile(folder / "long.dmo", "DELAY 2147483647\nJOINT 1 4\n");
    OpenDemoScript((folder / "long.dmo").string());
    ReadDemoScriptLine(ctx());
    clock.advance(std::chrono::hours(24 * 365));
    ReadDemoScriptLine(ctx());
    EXPECT_TRUE(joints.empty());
}

TEST_F(HostIntake, AScriptLoadsALayoutAndSwitchesTheMode)
{
    writeShape("TRASH.RWX", simtest::part(0));
    writeFile(folder / "cell.3dc", "[Objects]\nCount=1\nOB1=T1,TRASH,1,0,0,0,0,0,1,1,1,0,0,0,0,0,-1,0,0,0,0\n");
    writeFile(folder / "show.dmo", "LOADFILE " + (folder / "cell.3dc").string() + "\nJOINT 1 9\n");
    ASSERT_TRUE(open(kModeCimSimulation));
    EXPECT_EQ(LoadByFileType((folder / "show.dmo").string()), 1);
    ReadDemoScriptLine(ctx());
    EXPECT_EQ(globals().mode, kModeCellSimulation);
    EXPECT_TRUE(IsDemoRun());  // a load from the script keeps it open
    EXPECT_EQ(host.replies().front(), "LINEMSG LOADFILE " + (folder / "cell.3dc").string());
    ReadDemoScriptLine(ctx());
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 9"}));
    // A load from outside the script closes it.
    LoadByFileType((folder / "cell.3dc").string());
    EXPECT_FALSE(IsDemoRun());
}

// Threaded: the name of the suite makes it run under the thread sanitizer.
struct HostIntakeThreads : HostIntake {};

TEST_F(HostIntakeThreads, SerialBytesFromAnotherThreadRunOnTheWindowsThread)
{
    std::thread::id ranOn;
    globals().cellCommands.set("JOINT", [&](SimContext&, const CellCommand& c) {
        joints.push_back(c.text);
        ranOn = std::this_thread::get_id();
        return 0;
    });
    ASSERT_TRUE(open(kModeCellSimulation));
    const plat::ReceiverHandle receiver = window->receiver();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        // The serial library's delivery: a synchronous copy-data message with the tag 1.
        const std::string line = "JOINT 1 4\r";
        channel.send(receiver, plat::Message(kWmCopyData, 0, kCopyDataSerialBytes,
                                             std::vector<std::uint8_t>(line.begin(), line.end())));
        done = true;
    });
    while (!done) {
        ui.runPosted();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(joints, (std::vector<std::string>{"JOINT 1 4"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
