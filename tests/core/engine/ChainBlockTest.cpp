/*
 * Runs short programs in which M20 takes the name of the next program from the following line,
 * from a serial port or from a watched file. The rig steps the engine, the message bar answers the
 * request to open the name by swapping the program text, and the tests then read the stop code,
 * the posted names and the spindle speeds. The S words are markers: 200 belongs to the chained
 * program, and 999 stands behind the name line, where it must not run. Port paths are shared by
 * the whole process, so they are set before each run and cleared after it.
 */
#include "core/engine/ChainBlockHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "RunRig.h"
#include "core/base/BlockPool.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"
#include "platform/SerialLine.h"
#include "tests/serial/PtyPair.h"

namespace {

using namespace std::chrono_literals;

// "M20" queues the chain block for the next line and the barrier behind it, as the executor does; "S<n>"
// sets the spindle speed; any other line is an error, so a name line the engine reads by mistake shows.
int Produce(EngineRecord* engine, const std::string& line, int number)
{
    // An empty line queues nothing and reports no error, so an empty name line read here by
    // mistake would not show by itself; the stop code has to prove that case.
    if (line.empty()) return 0;
    if (line == "M20") {
        QueueBlock(engine, AllocBlock(BlockBarrier));
        QueueBlock(engine, NewChainBlock(number + 1));
        return 0;
    }
    if (line[0] == 'S') {
        QueueBlock(engine, NewSpindleSpeedBlock(std::stod(line.substr(1))));
        return 0;
    }
    return 1027;
}

// The message bar: opens the programs it knows as the running program.
class MessageBar : public RecordingOperator {
public:
    // The new text goes in before the cell is set, so whoever sees 1 already finds the new
    // program. An unknown name leaves the text alone and stores 2. The return value is true in
    // both cases, because the outcome travels through the cell.
    bool PostChainOpen(const std::string& name, std::atomic<int>* cell) override
    {
        RecordingOperator::PostChainOpen(name, cell);
        auto found = programs.find(name);
        if (found != programs.end()) SetProgramTextString(program, found->second.c_str());
        cell->store(found != programs.end() ? 1 : 2);
        return true;
    }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> names;
        for (const Call& c : CallsOf("chain-open")) names.push_back(c.text);
        return names;
    }
    // Searches the recorded calls, not what the bar shows now, so a message that has since been
    // cleared still counts.
    bool Showed(const std::string& text) const
    {
        for (const Call& c : CallsOf("run-status"))
            if (c.text == text) return true;
        return false;
    }
    // Not owned; it points at the rig's text and stays null until ChainRun has built the rig.
    ProgramText* program = nullptr;
    std::map<std::string, std::string> programs{{"NEXT.NC", "S200\n"}};
};

// The order of the members matters: the bar is built and put in use before the rig, and destroyed
// after it, so the rig never outlives the operator.
struct ChainRun {
    MessageBar bar;
    ScopedOperator useBar{bar};
    RunRig rig;

    // The bar gets its program in the body because rig.text exists only once the rig is
    // constructed.
    explicit ChainRun(const std::string& program) : rig(program, Produce) { bar.program = rig.text; }
    ~ChainRun() { plat::SerialLine::clearPortPaths(); }

    // Looks at the last speed only, so S200 must have run and no S999 may have followed it.
    bool RanNext() const { return !rig.speeds.empty() && rig.speeds.back() == 200; }
    int StopCode() const { return rig.context.stopCode.load(); }
};

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable string;
        // path stays empty if the call fails.
        std::string pattern = (std::filesystem::temp_directory_path() / "chain-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(ChainBlock, NameFromTheSerialPortRunsTheNamedProgram)
{
    PtyPair pty;
    plat::SerialLine::setPortPath(1, pty.path());
    ChainRun run("S100\nM20\nCOM1\nS999\n");
    ASSERT_TRUE(run.rig.Start());
    // Nothing is sent until the waiting message has appeared, so the block must really wait for
    // the port and not find the name there at once.
    ASSERT_TRUE(run.rig.StepUntil([&] { return run.bar.Showed("Waiting for Chaining filename from COM Port #1"); }));

    // Text in front of the opening quote is dropped, and the closing quote ends the name without a
    // line break.
    pty.send("noise before the quote \"NEXT.NC\"");
    ASSERT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.StopCode(), 1);
    EXPECT_EQ(run.bar.Opened(), std::vector<std::string>{"NEXT.NC"});
    // The speeds go from 100 straight to 200, which shows that the rest of the old program was
    // abandoned.
    EXPECT_EQ(run.rig.speeds, (std::vector<double>{100, 200}));
    EXPECT_FALSE(run.bar.CallsOf("run-status-clear").empty()) << "the waiting message is cleared";
}

TEST(ChainBlock, NameOnTheLineItselfAndALongestSerialName)
{
    const std::string longest(kChainSerialNameMax, 'n');
    PtyPair pty;
    // Sent once, ahead of both runs; only the second program names COM2, so the bytes wait in the
    // pty during the first.
    pty.send("\"" + longest + "\"");
    // The first name has a trailing blank that must not reach the message bar; the second has the
    // greatest length accepted over the serial line.
    const struct {
        const char* program;
        std::string name;
    } cases[] = {{"M20\nNEXT.NC \nS999\n", "NEXT.NC"}, {"M20\nCOM2\n", longest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Set again for each case, because the destructor of ChainRun cleared the paths at the end
        // of the previous one.
        plat::SerialLine::setPortPath(2, pty.path());
        ChainRun run(c.program);
        run.bar.programs[longest] = "S200\n";
        ASSERT_TRUE(run.rig.Start());
        ASSERT_TRUE(run.rig.RunToEnd());
        EXPECT_EQ(run.StopCode(), 1);
        EXPECT_TRUE(run.RanNext());
        EXPECT_EQ(run.bar.Opened(), std::vector<std::string>{c.name});
    }
}

TEST(ChainBlock, FailuresStopTheRun)
{
    // The stop code tells the stages apart: 37 for a port number out of range, 38 for a port that
    // does not open, 39 for a serial name that is too long, and 12 when there is no usable name or
    // the bar does not open it. The com0 row also shows that the port word may be in lower case.
    struct Case {
        const char* name;
        std::string program;
        std::string sent;       // over COM1
        uint8_t stop;
        int presence = kMessageBarPresent;
    } cases[] = {
        {"port 5", "M20\nCOM5\n", "", 37},
        {"port 0", "M20\ncom0\n", "", 37},
        {"port that cannot be opened", "M20\nCOM3\n", "", 38},
        {"name of 258 characters", "M20\nCOM1\n", "\"" + std::string(258, 'n') + "\"", 39},
        {"empty quoted name", "M20\nCOM1\n", "\"\"", 12},
        {"CHAIN_FILE without a path", "M20\nCHAIN_FILE\n", "", 12},
        {"CHAIN_FILE with blanks only", "M20\nCHAIN_FILE   \n", "", 12},
        {"empty name line", "M20\n\nS999\n", "", 12},
        {"program the message bar cannot open", "M20\nMISSING.NC\n", "", 12},
        {"no message bar", "M20\nNEXT.NC\n", "", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        plat::SerialLine::setPortPath(1, pty.path());
        // COM3 has a valid number but a path that does not exist, so the run gets past the number
        // check and fails on opening.
        plat::SerialLine::setPortPath(3, "/nonexistent/ttyChain");
        ChainRun run(c.program);
        run.bar.SetChainPresence(c.presence);
        if (!c.sent.empty()) pty.send(c.sent);
        ASSERT_TRUE(run.rig.Start());
        ASSERT_TRUE(run.rig.RunToEnd());
        EXPECT_EQ(run.StopCode(), c.stop);
        EXPECT_FALSE(run.RanNext());
    }
}

TEST(ChainBlock, SubProgramScanOfTheNewProgramFails)
{
    ChainRun run("M20\nNEXT.NC\n");
    // O1 is defined twice. The bar opens this program without trouble, so the stop comes from the
    // scan that kFlagSubPrograms asks for, with 13 instead of the 12 of a failed open.
    run.bar.programs["NEXT.NC"] = "O1\nS200\nO1\n";
    run.rig.context.flags.fetch_or(kFlagSubPrograms);
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.StopCode(), 13);
    EXPECT_FALSE(run.RanNext());
}

TEST(ChainBlock, WatchedFileIsTakenOnlyWhenItsLineIsComplete)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "next.txt";
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    // The blanks on both sides of the path are not part of it; the waiting message below must show
    // the bare path.
    ChainRun run("M20\nCHAIN_FILE  " + file.string() + "  \nS999\n");
    run.rig.context.clock = &clock;
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.rig.StepUntil([&] { return run.bar.Showed("Waiting for Chaining filename from " + file.string()); }));

    // The temporary stream closes at the end of the statement, so the three letters are on disk
    // before the steps begin.
    std::ofstream(file) << "NEX";
    for (int i = 0; i < 100; ++i) run.rig.Step();
    EXPECT_TRUE(run.bar.Opened().empty()) << "half a name was taken";
    EXPECT_TRUE(std::filesystem::exists(file));

    // Completes the first line to NEXT.NC. The carriage return must be stripped and the second
    // line ignored.
    std::ofstream(file, std::ios::app) << "T.NC\r\nsecond line\n";
    ASSERT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.StopCode(), 1);
    EXPECT_EQ(run.bar.Opened(), std::vector<std::string>{"NEXT.NC"});
    EXPECT_TRUE(run.RanNext());
    EXPECT_FALSE(std::filesystem::exists(file)) << "the watched file is deleted once read";
}

TEST(ChainBlock, WatchedFileWithoutLineBreakIsTakenOnceItStopsGrowing)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "next.txt";
    std::ofstream(file) << "NEXT.NC";
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    ChainRun run("M20\nCHAIN_FILE " + file.string() + "\n");
    run.rig.context.clock = &clock;
    ASSERT_TRUE(run.rig.Start());
    // These steps take less than the quiet time on the virtual clock, so a name without a line
    // break must still be held back.
    for (int i = 0; i < 100; ++i) run.rig.Step();
    EXPECT_TRUE(run.bar.Opened().empty());

    // Moves the clock by the full quiet time without touching the file, after which the unfinished
    // line counts as complete.
    clock.advance(std::chrono::milliseconds(kChainFileQuietMs));
    ASSERT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.bar.Opened(), std::vector<std::string>{"NEXT.NC"});
    EXPECT_TRUE(run.RanNext());
}

TEST(ChainBlock, WatchedFileWithAFirstLineOf260CharactersStopsAndStays)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "next.txt";
    // A name of kChainNameSize characters is already too long. Its line break makes the line
    // complete, so this run needs no virtual clock to get past the quiet time.
    std::ofstream(file) << std::string(kChainNameSize, 'n') << "\n";
    ChainRun run("M20\nCHAIN_FILE " + file.string() + "\n");
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.StopCode(), 12);
    EXPECT_TRUE(run.bar.Opened().empty());
    // The file is deleted only when a name was taken from it; a rejected one stays in the folder.
    EXPECT_TRUE(std::filesystem::exists(file));
}
