#include "core/engine/ManualToolChange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineRunRig.h"
#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/engine/Interpreter.h"
#include "core/engine/InterpreterReset.h"
#include "core/language/BlockParser.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "tests/core/engine/RunRig.h"

namespace {

std::vector<std::string> Blocks(const EngineRunRig& rig)
{
    std::vector<std::string> out;
    for (const std::string& t : rig.trace)
        if (t.compare(0, 4, "line") != 0) out.push_back(t);
    return out;
}

}  // namespace

// The manual M6 sequences as the engine runs them: spindle off, the retract, the prompt, the spindle back on,
// the move to the line's X and Y.
TEST(ManualToolChange, GoldenSequences)
{
    struct Case {
        const char* name;
        bool homed;
        const char* program;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"T3 with the spindle on and the reference set", true, "G0 Z-1\nM3\nM6 T3\nM30\n",
         {"rapid Z-1", "spindle 1", "spindle 0", "rapid Z0", "message \\bInsert Tool 3 now", "spindle 1"}},
        {"Q4321 takes the tool out and leaves the spindle off", false, "M3\nM6 Q4321\nM30\n",
         {"spindle 1", "spindle 0", "feed Z6 F20", "rapid Z5.875", "message \\bRemove the Tool from the spindle now"}},
        {"Q1234 without T inserts the reference tool", true, "G0 Z-1\nM6 Q1234\nM30\n",
         {"rapid Z-1", "rapid Z0", "message \\bInsert the Reference Tool now"}},
        {"Q5 is no hand-change request", true, "G0 Z-1\nM6 Q5\nM30\n",
         {"rapid Z-1", "rapid Z0", "message \\bInsert the correct Tool now"}},
        {"X1 Y2 without Z and without a reference", false, "G1 F15\nM6 X1 Y2\nM30\n",
         {"feed Z6 F20", "rapid Z5.875", "message \\bInsert the correct Tool now", "feed X1 Y2 F15"}},
        {"Z given: the retract goes there at the line's feed", false, "M6 T2 Z2 F7\nM30\n",
         {"feed Z2 F7", "message \\bInsert Tool 2 now"}},
        {"the hand-change lines of the set-up dialogs", true, "G0 Z-1\nM6T4                    Q1234\nM30\n",
         {"rapid Z-1", "rapid Z0", "message \\bInsert Tool 4 now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        SetMachineFlags(&rig.context, kFlagHomed, c.homed ? 1 : 0);
        EXPECT_EQ(rig.Run(c.program), 1);
        EXPECT_EQ(Blocks(rig), c.blocks);
        EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
    }
}

// Not homed, the retract goes up by the retract distance, but with the soft limits on no further than their top:
// a machine at the top of its travel (a new one stands there) still changes its tool instead of stopping with a
// move beyond the limits.
TEST(ManualToolChange, UnhomedRetractStaysWithinTheSoftLimits)
{
    struct Case {
        const char* name;
        bool limits;
        const char* program;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"at the top already: no retract, only the step down", true, "M6 Q1234\nM30\n",
         {"rapid Z-0.125", "message \\bInsert the Reference Tool now"}},
        {"below the top: up to the limit", true, "G0 Z-2\nM6 Q1234\nM30\n",
         {"rapid Z-2", "feed Z0 F20", "rapid Z-0.125", "message \\bInsert the Reference Tool now"}},
        {"a short retract below the limit keeps its length", true, "G0 Z-8\nM6 Q1234\nM30\n",
         {"rapid Z-8", "feed Z-2 F20", "rapid Z-2.125", "message \\bInsert the Reference Tool now"}},
        {"limits off: the whole distance", false, "M6 Q1234\nM30\n",
         {"feed Z6 F20", "rapid Z5.875", "message \\bInsert the Reference Tool now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        for (AxisRecord& axis : rig.context.axes) {
            axis.softLimitNeg = -10;
            axis.softLimitPos = 0;
        }
        SetMachineFlags(&rig.context, kFlagHomed, 0);
        SetMachineFlags(&rig.context, kFlagSoftLimits, c.limits ? 1 : 0);
        EXPECT_EQ(rig.Run(c.program), 1);
        EXPECT_EQ(Blocks(rig), c.blocks);
        EXPECT_EQ(rig.context.stopCode.load(), 1) << "no soft-limit stop";
    }
}

// The line itself makes no move, and the interpreter goes on from Z 0 (or the given Z) with the line's X and Y.
TEST(ManualToolChange, InterpreterFollowsTheChange)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    SetMachineFlags(&rig.context, kFlagHomed, 1);
    EXPECT_EQ(rig.Run("G0 X1 Z-1\nM6 T3 X2\nG1 Y1 F10\nM30\n"), 1);
    EXPECT_EQ(Blocks(rig), (std::vector<std::string>{"rapid X1 Z-1", "rapid Z0", "message \\bInsert Tool 3 now",
                                                     "feed X2 F10", "feed Y1 F10"}));
    const InterpreterState& s = *GetInterpreter()->interpreter;
    EXPECT_DOUBLE_EQ(s.position[0], 2);
    EXPECT_DOUBLE_EQ(s.position[1], 1);
    EXPECT_DOUBLE_EQ(s.position[2], 0);
}

// Q1234 and Q4321 are consumed by the hook; any other Q stays for the rest of the line.
TEST(ManualToolChange, OnlyTheHandChangeQIsConsumed)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    EngineRecord& e = *GetInterpreter();
    ResetInterpreter(e);
    struct Case { const char* line; bool qLeft; uint32_t prompt; int tool; };
    for (const Case& c : {Case{"M6 Q1234", false, kToolPromptByQ, 0},
                          Case{"M6 T7 Q4321.9", false, kToolPromptByQ | kToolPromptRemove | kToolPromptNumbered, 7},
                          Case{"M6 Q5", true, 0, 0}, Case{"M6 T2.8", false, kToolPromptNumbered, 2}}) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(ParseBlockLine(*e.codeTable, *e.parseState, c.line, nullptr), 0);
        BlockList out{};
        ASSERT_EQ(BuildToolChangeBlock(0, e.interpreter, &out), 0);
        EXPECT_EQ(LetterGiven(*e.parseState, 'Q'), c.qLeft);
        ASSERT_EQ(BuildToolChangeBlock(2, e.interpreter, &out), 0);
        ASSERT_EQ(out.count, 1);
        const ToolChangeData* d = ToolChangeDataOf(AsBlock(out.head));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->promptFlags, c.prompt);
        EXPECT_EQ(d->tool, c.tool);
        EXPECT_EQ(BuildToolChangeBlock(3, e.interpreter, &out), HookDone);
        FreeBlockList(&out);
    }
}

// A controller's own step takes the place of the built-in one and reads the same data.
TEST(ManualToolChange, ControllerStepReplacesTheBuiltInOne)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    static std::vector<int> tools;
    tools.clear();
    SetBlockHandler(&rig.context, BlockToolChange, [](void* engine, BlockLink* item, int) {
        CommandBlock* sequence = AsBlock(item);
        if (engine && sequence->sequence.flags >= 0) {
            tools.push_back(ToolChangeDataOf(sequence)->tool);
            sequence->sequence.flags = -1;
        }
        return 1;
    });
    EXPECT_EQ(rig.Run("M6 T5\nM30\n"), 1);
    EXPECT_EQ(tools, std::vector<int>{5});
    EXPECT_EQ(Blocks(rig), std::vector<std::string>{});
    // Without a step the line changes nothing.
    SetBlockHandler(&rig.context, BlockToolChange, nullptr);
    EXPECT_EQ(rig.Run("M6 T6\nM30\n"), 1);
    EXPECT_EQ(tools, std::vector<int>{5});
}

// A mark block holds the interpreter from the moment it is queued until it starts; starting, it sets the
// tool-change mark (argument 0) or clears it (argument 1).
TEST(ManualToolChange, MarkHoldsReadingUntilItStarts)
{
    std::vector<int> markWhenRead;
    RunRig* running = nullptr;
    RunRig rig("A\nB\nC", [&](EngineRecord* engine, const std::string&, int line) {
        markWhenRead.push_back(running->context.toolChangeMark.load());
        if (line < 2) {
            void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(line));
            BlockListAppend(&engine->input, NewCallbackBlock(ToolChangeMarkCallback, argument));
        }
        return 0;
    });
    running = &rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.RunToEnd());
    // Line B is read only once the start mark ran, line C once the end mark ran.
    EXPECT_EQ(markWhenRead, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(rig.context.stopCode.load(), 1);
}
