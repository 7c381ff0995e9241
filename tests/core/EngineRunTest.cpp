#include "EngineRunRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BlockPipeline.h"
#include "core/BlockPool.h"
#include "core/InterpreterState.h"
#include "core/MotionNodePool.h"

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
