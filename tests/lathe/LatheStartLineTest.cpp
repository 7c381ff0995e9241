// A lathe run that starts at a chosen line: where the machine already stands (within 0.0001) nothing is added; from
// elsewhere the operator is told and the machine makes one straight move of both axes at the positioning feed.
#include "tests/lathe/LatheRig.h"

#include "core/engine/BlockPipeline.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kWrongPosition =
    "The machine is in wrong position to start at this line.\nThe machine will make a linear move to the correct "
    "position if you continue.";

// Runs the program from its first line, then again from the line given, and keeps the second run's blocks.
std::vector<StartedBlock> RunFromLine(LatheMachine& m, const std::string& firstRun, const std::string& program,
                                      int line)
{
    EXPECT_EQ(m.Run(firstRun), 1);
    m.blocks.clear();
    m.context.startLine = line;
    EXPECT_EQ(m.Run(program), 1);
    return m.blocks;
}

TEST(LatheStartLine, OneStraightMoveAtThePositioningFeed)
{
    LatheMachine m(kControllerTest);
    ASSERT_TRUE(m.started);
    // The lines before line 2 leave the tool at Z-0.5 X1.25; the machine stands at Z0 X0.
    const auto blocks = RunFromLine(m, "G90 G0 Z0 X0\nM2\n", "G90 G0 Z-0.5 X1.25\nG1 Z-1 F5\nM2\n", 1);
    // The message block carries the text's first 127 characters.
    EXPECT_EQ(m.Messages(), (std::vector<std::string>{std::string(kWrongPosition).substr(0, kBlockTextSize - 1)}));
    std::vector<StartedBlock> moves;
    for (const StartedBlock& b : blocks)
        if (b.kind == BlockFeedMove || b.kind == BlockRapidMove) moves.push_back(b);
    ASSERT_EQ(moves.size(), 2u);
    // Both axes at once, fed at the machine's positioning (rapid) feed, then the program's own line.
    EXPECT_EQ(moves[0].kind, BlockFeedMove);
    EXPECT_EQ(moves[0].mask, 0x3u);
    EXPECT_DOUBLE_EQ(moves[0].end[0], -0.5);
    EXPECT_DOUBLE_EQ(moves[0].end[1], 1.25);
    EXPECT_DOUBLE_EQ(moves[0].feed, m.context.rapidFeed);
    EXPECT_DOUBLE_EQ(moves[1].end[0], -1);
    EXPECT_NEAR(m.Pos(0), -1, 1e-9);
    EXPECT_NEAR(m.Pos(1), 1.25, 1e-9);
}

TEST(LatheStartLine, WithinATenThousandthAddsNoMoveAndNoMessage)
{
    LatheMachine m(kControllerTest);
    ASSERT_TRUE(m.started);
    const auto blocks =
        RunFromLine(m, "G90 G0 Z-0.49995 X1.25005\nM2\n", "G90 G0 Z-0.5 X1.25\nG1 Z-1 F5\nM2\n", 1);
    EXPECT_TRUE(m.Messages().empty());
    int moves = 0;
    for (const StartedBlock& b : blocks) moves += b.kind == BlockFeedMove || b.kind == BlockRapidMove;
    EXPECT_EQ(moves, 1);   // the program's own feed move alone
    EXPECT_NEAR(m.Pos(0), -1, 1e-9);
}

}  // namespace
