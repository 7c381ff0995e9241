#include "EngineRunRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/RunListeners.h"
#include "core/language/InterpreterState.h"

namespace {

std::vector<std::string> Without(const std::vector<std::string>& trace, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& t : trace)
        if (t.compare(0, prefix.size(), prefix) != 0) out.push_back(t);
    return out;
}

}  // namespace

// A program runs end to end through the set-up path: lines are parsed and executed, arcs broken into segments
// between the run-option marks, the drilling cycle expanded, every block started in program order, and all blocks
// and nodes are back in their pools afterwards.
TEST(EngineRun, ProgramRunsEndToEndThroughTheSetUpPath)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    const int stop = rig.Run(
        "G20 G90 G17\n"
        "G0 X1 Y1 Z0.5\n"
        "G1 Z-0.1 F20\n"
        "G2 X2 Y1 R0.5\n"
        "G81 X3 Y3 Z-0.25 R0.1 F6\n"
        "X4\n"
        "G80 G0 Z1\n"
        "M30\n");
    EXPECT_EQ(stop, 1);

    std::vector<std::string> motion = Without(Without(rig.trace, "line"), "segment");
    EXPECT_EQ(motion, (std::vector<std::string>{
                          "rapid X1 Y1 Z0.5",
                          "feed Z-0.1 F20",
                          "option H2 P1 R16777216",
                          "option H2 P0 R16777216",
                          "rapid X3 Y3",
                          "rapid Z0.1",
                          "feed Z-0.25 F6",
                          "rapid Z-0.1",  // back to the initial level: where Z stood when the cycle began
                          "rapid X4",
                          "rapid Z0.1",
                          "feed Z-0.25 F6",
                          "rapid Z-0.1",
                          "rapid Z1",
                      }));
    // The half circle of radius 0.5 at the default resolution (segments of constant length): 2 degrees a
    // segment, the last one exactly on the end point, each line block before the blocks of its line.
    const std::vector<std::string> segments = rig.Started("segment");
    ASSERT_EQ(segments.size(), 90u);
    EXPECT_EQ(segments.back(), "segment X2 Y1 F20");
    EXPECT_EQ(rig.Started("line"), (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4",
                                                            "line 5", "line 6", "line 7"}));
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
    EXPECT_EQ(MotionNodesFree(), kQueueNodeCount);
}

// A word the parser refuses ends the run with stop 28; the record names the line and the word's column.
TEST(EngineRun, ParseErrorStopsWithItsLineAndColumn)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.Run("G0 X1\nG1 X2 G999 F5\nG0 X3\n"), 28);
    auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, 1027);
    EXPECT_EQ(record->line, 1);
    EXPECT_EQ(record->column, 7);
    EXPECT_EQ(rig.Started("rapid"), (std::vector<std::string>{"rapid X1"}));
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

// A NUL inside a line would hide the rest of it: the line is refused with an error that names it, at its column.
TEST(EngineRun, NulInsideALineIsRefused)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.Run(std::string("G0 X1\nG1 X2\0Y2 F5\nG0 X3\n", 22)), 28);
    auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, ErrNulInLine);
    EXPECT_EQ(record->text, "Invalid character in line: NUL (code 0)");
    EXPECT_EQ(record->line, 1);
    EXPECT_EQ(record->column, 6);
    EXPECT_EQ(rig.Started("rapid"), (std::vector<std::string>{"rapid X1"}));
    EXPECT_TRUE(rig.Started("feed").empty());
}

// The line each block the run listeners hear of is carried out on, as "<kind> <line>" (the editor marks it and
// Machine Info shows it while a program runs).
std::vector<std::string> g_linesTold;

void RecordRunningLine(MachineContext* context, int event, const std::string*)
{
    const QueueNode* node = context->currentNode;
    if (event == kRunNewBlock && node && node->block)
        g_linesTold.push_back(std::to_string(node->block->kind) + " " + std::to_string(context->runningLine.load()));
}

// A move the soft limits refuse (X 0 .. 6, Y and Z -6 .. 0) stops the run on its own line: the error record
// and the line the machine is shown on name it, not the line before, whose block ran last. A run started at a
// line asks its wrong-position question on that line.
TEST(EngineRun, AStopAtASoftLimitAndTheStartLinesQuestionStandOnTheirOwnLine)
{
    const std::string question = std::to_string(BlockMessage) + " ";
    const std::string error = std::to_string(BlockError) + " ";
    struct Case {
        const char* name;
        const char* program;
        int startLine;
        std::string told;  // the block and its line
        int stop;
    };
    const Case cases[] = {
        {"beyond a positive limit after M5", "G20 G90\nG0 X1 Y-1\nM5\nG0 Y1\nM30\n", 0, error + "3", 28},
        {"below a negative limit after M3", "G20 G90\nG0 Z-1\nM3 S1000\nG1 Z-7 F5\nM30\n", 0, error + "3", 28},
        {"an arc over a limit", "G20 G90 G17\nG0 X1 Y-0.5\nM5\nG2 X3 Y-0.5 I1 J0 F10\nM30\n", 0, error + "3", 28},
        {"started at line 5, after an arc", "G20 G90 G17\nG0 X1 Y-1\nG0 Z-1\nG3 X2 Y-2 I1 J0 F10\nG1 X3\nM30\n", 4,
         question + "4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        for (int axis = 0; axis < 3; ++axis) {
            rig.context.axes[static_cast<size_t>(axis)].softLimitNeg = axis == 0 ? 0 : -6;
            rig.context.axes[static_cast<size_t>(axis)].softLimitPos = axis == 0 ? 6 : 0;
        }
        ResetRunListeners();
        AddRunListener(RecordRunningLine);
        g_linesTold.clear();
        rig.context.startLine = c.startLine;
        EXPECT_EQ(rig.Run(c.program), c.stop);
        ResetRunListeners();
        EXPECT_NE(std::find(g_linesTold.begin(), g_linesTold.end(), c.told), g_linesTold.end()) << c.told;
        if (c.stop != 28) continue;
        EXPECT_EQ(g_linesTold.back(), c.told);
        auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->code, ErrSoftLimits);
        EXPECT_EQ(record->line, 3);
    }
}

// The run listeners hear of the block a run ends at, on the line it ends on: the end code's (M30, M2), the last line
// of a text without one (a comment), the failing line's. That line is the one the machine was last shown on and
// the one Machine Info shows after the run (the last line started, or the error's), so the editor and Machine Info
// mark the same line at the end.
TEST(EngineRun, TheListenersHearOfTheBlockTheRunEndsAtOnItsLine)
{
    const std::string end = std::to_string(BlockEndOfText) + " ";
    struct Case {
        const char* name;
        const char* program;
        std::string told;  // the last block told and its line
        int stop;
    };
    const Case cases[] = {
        {"M30", "G20 G90\nG0 X1\nM5\nM30\n", end + "3", 1},
        {"M2 after a feed move", "G20 G90\nG1 X1 F10\nM2\n", end + "2", 1},
        {"no end code, a comment last", "G20 G90\nG0 X1\n(done)", end + "2", 1},
        {"a sub-program call without P", "G20 G90\nG0 X1\nM98\nG0 X2\nM30\n", std::to_string(BlockError) + " 2", 28},
        {"a word the parser refuses", "G20 G90\nG0 X1\nG1 X2 G999 F5\nM30\n", std::to_string(BlockErrorRecord) + " 2",
         28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        ResetRunListeners();
        AddRunListener(RecordRunningLine);
        g_linesTold.clear();
        EXPECT_EQ(rig.Run(c.program), c.stop);
        ResetRunListeners();
        ASSERT_FALSE(g_linesTold.empty());
        EXPECT_EQ(g_linesTold.back(), c.told);
        const int line = std::stoi(c.told.substr(c.told.find(' ') + 1));
        EXPECT_EQ(rig.context.runningLine.load(), line);
        if (c.stop == 28) {
            auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->line, line);
        } else {
            EXPECT_EQ(rig.context.currentLine.load(), line);
        }
    }
}

// The executor's services at work: the transforms take lengths once in inches, polar angles stay degrees, and
// scaling, rotation and the G92 shift act on the machine coordinates.
TEST(EngineRun, TransformsThroughTheSetUpPath)
{
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"millimetres", "G21 G1 X25.4 F254\n", {"feed X1 F10"}},
        {"rotation by 90 degrees", "G68 R90\nG1 X1 F10\n", {"feed Y1 F10"}},
        {"scaling by 2", "G51 P2\nG1 X1 F10\n", {"feed X2 F10"}},
        {"a negative Z factor", "G51 I1 J1 K-1\nG1 Z1 F10\n",
         {"message Negative Z Scale Factor Commanded", "feed Z-1 F10"}},
        {"polar coordinates", "G16\nG1 X2 Y90 F10\n", {"feed Y2 F10"}},
        {"polar coordinates in millimetres", "G21 G16\nG1 X50.8 Y90 F254\n", {"feed Y2 F10"}},
        {"G92 shift", "G0 X5\nG92 X0\nG0 X1\n", {"rapid X5", "rapid X6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        EXPECT_EQ(rig.Run(std::string(c.program) + "M30\n"), 1);
        EXPECT_EQ(Without(Without(rig.trace, "line"), "kind"), c.moves);
    }
}

// M50 asks for whole arcs. A controller that cannot run them (ours) keeps receiving segments; one that can gets
// the arc whole, and the end of that run puts the capability back, so the next run without M50 makes segments.
TEST(EngineRun, WholeArcsOnlyWhereTheControllerRunsThemAndOnlyForTheirRun)
{
    const std::string withM50 = "G0 X1 Y-3\nM50\nG2 X3 Y-3 R1 F10\nG1 X4\nM30\n";
    const std::string without = "G0 X1 Y-3\nG2 X3 Y-3 R1 F10\nG1 X4\nM30\n";
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    const uint32_t capabilities = rig.context.capabilities;
    EXPECT_EQ(rig.Run(withM50), 1);
    EXPECT_TRUE(rig.Started("cw").empty());
    ASSERT_FALSE(rig.Started("segment").empty());
    EXPECT_EQ(rig.Started("segment").back(), "segment X3 Y-3 F10");
    EXPECT_EQ(rig.Started("feed"), (std::vector<std::string>{"feed X4 F10"}));

    rig.context.runsWholeArcs = true;
    EXPECT_EQ(rig.Run(withM50), 1);
    EXPECT_EQ(rig.Started("cw"), (std::vector<std::string>{"cw X3 Y-3"}));
    EXPECT_TRUE(rig.Started("segment").empty());
    EXPECT_EQ(rig.context.capabilities, capabilities);
    EXPECT_EQ(rig.Run(without), 1);
    EXPECT_TRUE(rig.Started("cw").empty());
    EXPECT_FALSE(rig.Started("segment").empty());
}

// Rapids split by machine flag 0x40000 come out of the input queue with Z first when it rises and last when it
// falls; a change below "MinDist" stays one move.
TEST(EngineRun, SplitRapidsKeepZFirstRisingAndLastFalling)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    SetMachineFlags(&rig.context, kFlagSplitRapids, 1);
    EXPECT_EQ(rig.Run("G0 X1 Y1 Z1\nG0 X2 Y2 Z0\nG0 X3 Z0.00001\nM30\n"), 1);
    EXPECT_EQ(rig.Started("rapid"), (std::vector<std::string>{"rapid Z1", "rapid X1 Y1", "rapid X2 Y2", "rapid Z0",
                                                              "rapid X3 Z0"}));
}

// The drilling cycles as the engine runs them: the peck sequence with its clearance below each previous peck,
// incremental holes repeated, and the words a cycle lacks ending the run.
TEST(EngineRun, CannedCycles)
{
    struct Case {
        const char* name;
        const char* program;
        int stop;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"peck drilling", "G0 Z1\nG83 X1 Y1 Z-0.5 R0.1 Q0.25 F5\nG80\n", 1,
         {"rapid Z1", "rapid X1 Y1", "rapid Z0.1", "feed Z-0.15 F5", "rapid Z0.1", "rapid Z-0.1505", "feed Z-0.4 F5",
          "rapid Z0.1", "rapid Z-0.4005", "feed Z-0.5 F5", "rapid Z1"}},
        {"incremental holes repeated", "G0 Z1\nG91 G99 G81 X1 Z-0.5 R-0.9 L3 F5\nG80\n", 1,
         // Returning to R, the later holes start at R already: their rapid to R has nothing to move.
         {"rapid Z1", "rapid X1", "rapid Z0.1", "feed Z-0.4 F5", "rapid Z0.1", "rapid X2", "feed Z-0.4 F5",
          "rapid Z0.1", "rapid X3", "feed Z-0.4 F5", "rapid Z0.1"}},
        {"boring with a dwell", "G0 Z1\nG89 X1 Z-0.5 R0.1 P0 F5\nG80\n", 1,
         {"rapid Z1", "rapid X1", "rapid Z0.1", "feed Z-0.5 F5", "dwell 0", "feed Z0.1 F5", "rapid Z1"}},
        {"spot drilling without P", "G0 Z1\nG82 X1 Z-0.5 R0.1 F5\n", 28, {"rapid Z1", "rapid X1"}},
        {"peck of 0.0005", "G0 Z1\nG83 X1 Z-0.5 R0.1 Q0.0005 F5\n", 28, {"rapid Z1", "rapid X1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        EXPECT_EQ(rig.Run(std::string(c.program) + "M30\n"), c.stop);
        EXPECT_EQ(Without(Without(rig.trace, "line"), "kind"), c.moves);
        if (c.stop == 28) {
            auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->code, std::string(c.name) == "spot drilling without P" ? 17 : 19);
        }
    }
}
