/*
 * Runs M22 log commands through their block handler and compares the files they write, the lines
 * they expand to and the stop codes they raise. The fixture gives each test its own current
 * folder, a virtual clock for elapsed times and a fixed time of day, so the expected text is
 * exact. Command takes a block through its start phase and File reads the result back; tests close
 * the logs before reading, by CloseRunLogFiles or by the command's own C option.
 */
#include "core/engine/RunLog.h"

#include "core/base/BlockPool.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/language/ProgramText.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The tm fields count years from 1900 and months from 0, so this is 9 March 2024, 14:07, which the
// log shows as 03/09/24 and 2:07PM.
std::tm TwoSevenPm()
{
    std::tm t{};
    t.tm_year = 124;  // 2024
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 14;
    t.tm_min = 7;
    return t;
}

// A three-axis mill in a scratch folder that is the current folder, so the logs' relative names land there.
class RunLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("wkav-runlog-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        context.clock = &clock;
        context.axisCount = 3;
        SetMachineContext(&context);
        SetRunLogTimeSource(TwoSevenPm);
    }
    void TearDown() override
    {
        // The order matters: the logs are closed before their folder goes, and the current folder
        // is left before it is removed, since some platforms refuse to delete a folder in use.
        CloseRunLogFiles(&context);
        SetRunLogTimeSource(nullptr);
        SetMachineContext(nullptr);
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Runs one M22 block's start phase.
    void Command(const std::string& text, int live = 0)
    {
        QueueNode node;
        node.block = NewRunLogBlock(text.c_str(), live);
        ASSERT_NE(node.block, nullptr);
        // The handler's result is not looked at; a command that fails is recognised by the
        // context's stop code. The node lives on the stack, so the block is freed here by hand.
        RunLogBlockHandler(&context, &node, 1);
        FreeBlock(node.block);
    }
    // A file that does not exist reads as an empty string.
    std::string File(const std::string& name)
    {
        std::ifstream in(folder / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Place(double x, double y, double z)
    {
        context.axes[0].position.store(x);
        context.axes[1].position.store(y);
        context.axes[2].position.store(z);
    }

    fs::path folder, previous;
    plat::VirtualClock clock;
    MachineContext context;
};

TEST(RunLogFormat, DurationsShowHoursOnlyWhenThereAreAny)
{
    // Minutes are padded to two digits unless they are zero: 303 s is 05:03, but 3605 s is 1:0:05.
    // Negative durations count as zero.
    const std::vector<std::pair<long long, std::string>> cases = {
        {45, "0:45"}, {303, "05:03"}, {3725, "1:02:05"}, {3605, "1:0:05"}, {0, "0:00"}, {-5, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

// Positions are written less the active offset: 2.5 - 1 = 1.5 and 0.75 - 1 = -0.25. Blanks after
// the bracket still count as an empty template.
TEST_F(RunLogTest, EmptyTemplateWritesTheAxesInProgramCoordinates)
{
    Place(2.5, 2, 0.75);
    context.activeOffset = {1, 0, 1, 0};
    Command("(parts.txt)");
    Command("(parts.txt)   ");
    CloseRunLogFiles(&context);
    EXPECT_EQ(File("parts.txt"), "1.5 2 -0.25\n1.5 2 -0.25\n");
}

TEST_F(RunLogTest, FieldsAreFilledInWhenTheBlockStarts)
{
    context.runTiming = {100, 2, 90, 10};  // two cycles done: the last ended at 100 s, 90 s after the start
    clock.advance(130s);
    context.currentTool.store(4);
    ProgramText* text = CreateProgramText();
    std::strcpy(text->name, "/home/op/parts/BRACKET.NC");
    context.program = text;
    Command("(log.txt,A) Part @C at @TD");
    // At 130 s the average cycle is 90/2 = 45 s, the current one 130 - 100 = 30 s and the total
    // 130 - 10 = 120 s. Unknown fields lose only the part that was recognised, so @FX leaves X and
    // @Q leaves nothing. A double tilde starts a new line, a single one stays, and a lone @ at the
    // end is dropped.
    Command("(log.txt)@ta|@tc|@TT|@TL|@FN|@FX|@TQ|@Q|@D~~next~x\\t\\\\\\q@");
    // With no finished cycle there is nothing to average, and the field shows question marks.
    context.runTiming = {};
    Command("(log.txt)@TA");
    CloseRunLogFiles(&context);
    context.program = nullptr;
    FreeProgramText(text);
    EXPECT_EQ(File("log.txt"),
              " Part 3 at  2:07PM\n"
              "0:45|0:30|02:00|4|BRACKET.NC|X|Q||03/09/24\nnext~x\t\\\\q\n"
              "??:??\n");
}

TEST_F(RunLogTest, TimeOfDayOnATwelveHourClock)
{
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Static, so that the lambda can read them without a capture while the loop changes them.
    static int hour = 0, minute = 0;
    SetRunLogTimeSource([] {
        std::tm t{};
        t.tm_hour = hour;
        t.tm_min = minute;
        return t;
    });
    for (const Case& c : std::vector<Case>{{0, 5, "12:05AM"}, {11, 59, "11:59AM"}, {12, 0, "12:00PM"}, {23, 30, "11:30PM"}}) {
        hour = c.hour;
        minute = c.minute;
        EXPECT_EQ(ExpandRunLogLine(&context, "@TD", false), c.text) << c.hour;
    }
}

TEST_F(RunLogTest, MetricAndFourthAxisScaleTheirPositions)
{
    context.axisCount = 4;
    context.axes[3].letter = 'A';
    // The fourth axis is scaled by this factor alone, 0.5 * 50 = 25, while X is converted from
    // inches, 1 * 25.4.
    context.degreesPerUnit = 50;
    Place(1, 0, 0);
    context.axes[3].position.store(0.5);
    context.units.store(1);
    EXPECT_EQ(ExpandRunLogLine(&context, "@X @a", false), "25.4 25");
}

TEST_F(RunLogTest, NamesAreOneFileWhateverTheirCaseAndCloseEndsIt)
{
    Place(1, 2, 3);
    Command("(Log.TXT)first");
    Command("(log.txt)second");
    // An empty name means the file already open. The command writes the positions and then closes
    // it, so the second one finds no file, writes nothing and stops the run.
    Command("(,C)");
    Command("(,C)");
    EXPECT_EQ(context.stopCode.load(), kStopRunLogOpen);  // nothing is open any more
    EXPECT_EQ(File("Log.TXT"), "first\nsecond\n1 2 3\n");
}

TEST_F(RunLogTest, AFileIsStartedAnewUnlessAppended)
{
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the command opens the file.
    std::ofstream(folder / "a.txt") << "old\n";
    std::ofstream(folder / "b.txt") << "old\n";
    Command("(a.txt)new");
    Command("(b.txt,a)new");
    CloseRunLogFiles(&context);
    EXPECT_EQ(File("a.txt"), "new\n");
    EXPECT_EQ(File("b.txt"), "old\nnew\n");
}

TEST_F(RunLogTest, BadCommandsStopTheRunWithTheirCodes)
{
    struct Case {
        std::string text;
        uint8_t code;
    };
    const std::vector<Case> cases = {
        {"parts.txt", kStopRunLogFormat},
        {"(parts.txt", kStopRunLogFormat},
        {"(,A)text", kStopRunLogOpen},
        {"(no-such-folder/x.txt)", kStopRunLogOpen},
    };
    for (const Case& c : cases) {
        // Cleared each time, so that a code left by the previous case cannot pass for this one's.
        context.stopCode.store(0);
        Command(c.text);
        EXPECT_EQ(context.stopCode.load(), c.code) << c.text;
    }
    EXPECT_EQ(StopReasonText(kStopRunLogFormat), "M22 Command Format Error");
    EXPECT_EQ(StopReasonText(kStopRunLogOpen), "Error opening file for M22");
}

TEST_F(RunLogTest, LongTemplatesGrowTheLine)
{
    std::string longLine;
    // Each repeat grows from 10 characters to 32 (10 + 10 + 8 + 4), so 20 of them make 640.
    // Positions are rounded to six decimals.
    for (int i = 0; i < 20; ++i) longLine += "@X@Y@Z@TT";
    Place(123.456789, -98.7654321, 0.000001);
    const std::string out = ExpandRunLogLine(&context, longLine, false);
    EXPECT_GT(out.size(), 600u);
    EXPECT_EQ(out.substr(0, 40), "123.456789-98.7654320.0000010:00123.4567");
}

}  // namespace
