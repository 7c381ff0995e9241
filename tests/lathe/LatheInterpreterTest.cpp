// The lathe's NC programs through the interpreter and engine on the simulated lathe: the cycles' words, their
// errors, the tool offsets, the manual tool change, and the pass lists as the machine runs them.
#include "tests/lathe/LatheRig.h"

#include "core/base/EngineErrors.h"
#include "lathe/LatheInterpreter.h"

#include <string>
#include <vector>

namespace {

// Each line ends the run with the error of its cycle, in the text of the lathe's table.
TEST(LatheInterpreter, CycleErrorsStopTheRunWithTheirText)
{
    struct Case {
        std::string program;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"G0 Z0 X1\nG73 Z-1 X-0.005 K-1 I0 Q0.25 F4\n", "G72/73 Arc radii differ by too much."},
        {"G0 Z0 X1\nG72 Z-1.1736 X1.9848 K-1 I0 Q0.25 F4\n", "G72/73 Arc must be contained in a single quadrant."},
        {"G0 Z0 X1\nG77 Z-1 X1.1 R0.2 Q0.05 F4\n", "Taper amount is larger than the total depth."},
        {"G0 Z0.2 X0\nG83 Z-1 R0.1 Q0.0005 F4\n", "'Q' Value is too small."},
        {"G0 Z0.2 X0\nG83 Z-1 R0.1 F4\n", "'Q' CODE Required."},
        {"G0 Z0.2 X0\nG81 Z-1 F4\n", "'R' CODE Required."},
        {"G0 Z0.2 X0\nG81 X0 R0.1 F4\n", "Specified cycle requires Z Code"},
        {"G0 Z0.1 X0.5\nG78 Z0.1 X0.45 Q0.02 F0.05\n", "Specified cycle requires Z Code"},
        {"G0 Z0 X1\nG43.1 T6\n", "Invalid 'T' Code"},
        {"G0 Z0 X1\nG43 H1\n", "Unknown Code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LatheMachine m(kControllerTest);
        ASSERT_TRUE(m.started);
        EXPECT_EQ(m.Run(c.program + "M2\n"), 28);
        ASSERT_NE(m.context.errorRecord, nullptr);
        EXPECT_EQ(static_cast<RunErrorRecord*>(m.context.errorRecord)->text, c.text);
    }
}

// The arc cycle at 0.003 off its radius runs; its passes keep the start's radius, so the last ends at Z-1 X0.
TEST(LatheInterpreter, ArcCyclesWithinTheirLimitsRun)
{
    LatheMachine m(kControllerTest);
    EXPECT_EQ(m.Run("G0 Z0 X1\nG73 Z-1 X-0.003 K-1 I0 Q0.25 F20\nG80\nM2\n"), 1);
    EXPECT_NEAR(m.Pos(0), -1, 1e-9);
    EXPECT_NEAR(m.Pos(1), 0, 1e-9);
    EXPECT_EQ(InterpErrorText(kErrTaperTooLarge), "Taper amount is larger than the total depth.");
}

// The turning words reach the machine as the hand-worked passes (the machine leaves out an axis that does not
// change); G80 and a motion word end the cycle.
TEST(LatheInterpreter, TurningRunsItsPasses)
{
    LatheMachine m(kControllerTest);
    EXPECT_EQ(m.Run("G0 Z0.1 X1.0\nG77 Z-1 X0.9 Q0.05 F5\nG0 Z0.5\nM2\n"), 1);
    const std::vector<std::string> expected = {
        "R Z0.1000 X1.0000",
        "R X0.9500", "F Z-1.0000", "R X1.0000", "R Z0.1000",
        "R X0.9000", "F Z-1.0000", "R X1.0000", "R Z0.1000",
        "R Z0.5000",
    };
    EXPECT_EQ(m.Moves(), expected);
}

// Q in a millimetre program is converted to inches: a peck of 2.54 mm drills 0.1 in at a time.
TEST(LatheInterpreter, MetricQIsConvertedToInches)
{
    LatheMachine m(kControllerTest);
    EXPECT_EQ(m.Run("G21\nG0 Z5.08 X0\nG83 Z-5.08 R2.54 Q2.54 F100\nG80\nM2\n"), 1);
    EXPECT_NEAR(m.Engine().interpreter->cyclePeck, 0.1, 1e-12);
    const std::vector<std::string> moves = m.Moves();
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[1], "R Z0.1000");
    EXPECT_EQ(moves[2], "F Z0.0000") << "the first peck: 0.1 in below R";
}

// G43.1 takes the offsets of both axes from the tool table; T0 and any T in a verification apply none; G49
// cancels.
TEST(LatheInterpreter, ToolOffsetsApplyToZAndX)
{
    struct Case {
        std::string words;
        bool verify;
        double z, x;
    };
    const std::vector<Case> cases = {
        {"G43.1 T1", false, 0.325, 0.75},
        {"G43.1 T2", false, -0.3, 1.75},
        {"G43.1 T0", false, 0.2, 1.0},
        {"G43.1 T1", true, 0.2, 1.0},
        {"G43.1 T1\nG49", false, 0.2, 1.0},
        {"T2", false, -0.3, 1.75},   // without a turret a T word makes the tool current with its offsets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + (c.verify ? " (verify)" : ""));
        LatheMachine m(kControllerTest);
        if (c.verify) SetMachineFlags(&m.context, kFlagVerify, 1);
        EXPECT_EQ(m.Run("G0 Z0 X0\n" + c.words + "\nG0 Z0.2 X1\nM2\n"), 1);
        const std::vector<std::string> moves = m.Moves();
        ASSERT_FALSE(moves.empty());
        char expected[64];
        std::snprintf(expected, sizeof expected, "R Z%.4f X%.4f", c.z, c.x);
        EXPECT_EQ(moves.back(), expected);
    }
}

// The table of tool offsets has an entry for every tool of the library, also beyond tool 20; a T beyond the library
// is refused.
TEST(LatheInterpreter, ToolOffsetsForEveryToolOfTheLibrary)
{
    std::string ini = kLatheIni;
    ini.replace(ini.find("Count=6"), 7, "Count=30");
    ini += "[LatheTool25]\nName=Boring\nOffsetZ=0.1\nOffsetX=0.2\nStation=4\n";
    LatheMachine m(kControllerTest, ini);
    EXPECT_EQ(m.Run("G0 Z0 X0\nG43.1 T25\nG0 Z0.2 X1\nM2\n"), 1);
    EXPECT_EQ(m.Moves().back(), "R Z0.3000 X1.2000");
    EXPECT_EQ(m.Run("G43.1 T30\nM2\n"), 28);
}

// M6 without a turret: the operator changes the tool by hand; no axis retracts, and the line's end point is
// reached by a feed afterwards.
TEST(LatheInterpreter, ManualToolChangeMakesNoRetract)
{
    for (int controller : {kControllerTest, kControllerStepper}) {
        SCOPED_TRACE(controller);
        LatheMachine m(controller);
        ASSERT_TRUE(m.started);
        EXPECT_EQ(m.Run("G0 Z0.5 X1\nM6 T3\nM6 T0 Q1234\nM6 T2 Z0.25\nM2\n"), 1);
        const std::vector<std::string> messages = {"\\bInsert Tool 3 now", "\\bInsert the Reference Tool now",
                                                   "\\bInsert Tool 2 now"};
        EXPECT_EQ(m.Messages(), messages);
        // T2's offsets (-0.5 on Z) apply to the return to Z0.25.
        const std::vector<std::string> moves = {"R Z0.5000 X1.0000", "F Z-0.2500"};
        EXPECT_EQ(m.Moves(), moves);
        EXPECT_EQ(m.context.currentTool.load(), 2);
    }
}

}  // namespace

// The lathe's change by hand holds the feed override and the tool-change mark while the operator works: the
// override goes off before the spindle stops and on again after it runs; a change by Q gives both back before its
// prompt and ends there, the spindle left off. The mark is put back with the override: none is left at the end.
TEST(LatheInterpreter, ManualToolChangeHoldsTheOverrideAndTheMark)
{
    for (int controller : {kControllerTest, kControllerStepper}) {
        SCOPED_TRACE(controller);
        LatheMachine m(controller);
        ASSERT_TRUE(m.started);
        EXPECT_EQ(m.Run("M3\nM6 T3 X0.5\nM6 T0 Q1234\nG1 Z0.25 F10\nM2\n"), 1);
        std::vector<std::string> started;
        for (const StartedBlock& b : m.blocks) {
            switch (b.kind) {
            case BlockSpindleWait: started.push_back("spindle " + std::to_string(b.on)); break;
            case BlockFeedOverride: started.push_back("override " + std::to_string(b.on)); break;
            case BlockMessage: started.push_back(b.text); break;
            case BlockFeedMove: started.push_back("feed"); break;
            default: break;
            }
        }
        const std::vector<std::string> want = {
            "spindle 1",
            "override 0", "spindle 0", "\\bInsert Tool 3 now", "spindle 1", "override 1", "feed",
            "override 0", "spindle 0", "override 1", "\\bInsert the Reference Tool now",
            "feed",
        };
        EXPECT_EQ(started, want);
        EXPECT_EQ(m.context.toolChangeMark.load(), 0);
        EXPECT_EQ(m.context.flags.load() & kFlagFeedOverride, kFlagFeedOverride);
    }
}
