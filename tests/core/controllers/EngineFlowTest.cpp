#include "EngineRunRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/BlockPool.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/ProgramFlow.h"

namespace {

std::vector<std::string> Moves(const EngineRunRig& rig)
{
    std::vector<std::string> out;
    for (const std::string& t : rig.trace)
        if (t.compare(0, 5, "rapid") == 0 || t.compare(0, 4, "feed") == 0) out.push_back(t);
    return out;
}

}  // namespace

// Sub-programs as the engine runs them from program text: the pre-scan registers O and N labels before the
// first line, calls and returns run at queue time, and every flow error stops the run with its own code.
TEST(EngineFlow, SubProgramTraces)
{
    struct Case {
        const char* name;
        const char* program;
        bool subPrograms;
        int maxSubs, maxDepth;
        int stop;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"M98 P L runs the sub-program L times", "G0 X1\nM98 P100 L2\nG0 X9\nM30\nO100\nG91 G0 Y1\nG90\nM99\n", true,
         20, 20, 1, {"rapid X1", "rapid Y1", "rapid Y2", "rapid X9"}},
        {"nested calls return to their callers", "M98 P1\nG0 X9\nM30\nO1\nG0 X1\nM98 P2\nG0 X3\nM99\nO2\nG0 X2\nM99\n",
         true, 20, 20, 1, {"rapid X1", "rapid X2", "rapid X3", "rapid X9"}},
        {"M99 P jumps to its N label", "G0 X1\nM99 P3\nG0 X2\nN3 G0 X3\nM30\n", true, 20, 20, 1,
         {"rapid X1", "rapid X3"}},
        {"nesting too deep", "M98 P1\nM30\nO1\nM98 P1\nM99\n", true, 20, 5, 19, {}},
        {"missing O", "G0 X1\nM98 P7\nG0 X2\nM30\n", true, 20, 20, 20, {}},
        {"duplicate O", "G0 X1\nM30\nO4\nM99\nO4\nM99\n", true, 20, 20, 17, {}},
        {"full label table", "M30\nO1\nM99\nO2\nM99\nO3\nM99\nO4\nM99\nO5\nM99\nO6\nM99\n", true, 5, 20, 18, {}},
        {"negative P", "M98 P-3\nM30\n", true, 20, 20, 14, {}},
        // With sub-programs off every flow stop reads 21: nothing registered the labels.
        {"M99 P with sub-programs off", "G0 X1\nM99 P3\nG0 X2\nN3 G0 X3\nM30\n", false, 20, 20, 21, {}},
        // The inputs stand off: the branch on an off input jumps, and so does the skip waiting for one.
        {"input branch with sub-programs off", "G0 X1\nM99 P3 H-1\nG0 X2\nN3 G0 X3\nM30\n", false, 20, 20, 21, {}},
        {"skip move to a negative label", "G31 X1 H-1 P-3\nG0 X2\nM30\n", true, 20, 20, 14, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        SetMaxSubs(&rig.context, c.maxSubs);
        SetMaxSubDepth(&rig.context, c.maxDepth);
        SetMachineFlags(&rig.context, kFlagSubPrograms, c.subPrograms ? 1 : 0);
        EXPECT_EQ(rig.Run(c.program), c.stop);
        if (c.stop == 1) {
            EXPECT_EQ(Moves(rig), c.moves);
        } else {
            // A flow error stops the run before a later move reaches the controller.
            for (const std::string& m : Moves(rig)) EXPECT_NE(m, "rapid X2");
        }
        EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
        EXPECT_EQ(MotionNodesFree(), kQueueNodeCount);
    }
}

// A line with the block-delete mark, while optional skip is on, leaves neither its line block nor its move.
TEST(EngineFlow, BlockDeleteLeavesNoLineBlock)
{
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        SetMachineFlags(&rig.context, kFlagOptionalSkip, skip ? 1 : 0);
        EXPECT_EQ(rig.Run("G0 X1\n/G0 X2\nG0 X3\nM30\n"), 1);
        EXPECT_EQ(rig.Started("line"), skip ? (std::vector<std::string>{"line 0", "line 2", "line 3"})
                                            : (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3"}));
        EXPECT_EQ(Moves(rig), skip ? (std::vector<std::string>{"rapid X1", "rapid X3"})
                                   : (std::vector<std::string>{"rapid X1", "rapid X2", "rapid X3"}));
    }
}

// M22 lines that name no file: with no run-log file open the run stops with 31 before the next move; without the
// brackets the executor refuses the line with "M22 Command Format Error".
TEST(EngineFlow, RunLogWithoutAFileName)
{
    struct Case {
        const char* name;
        const char* line;
        int stop;
        int code;  // the error record's code for stop 28
    };
    const Case cases[] = {
        {"empty name", "M22 ()", 31, 0},
        {"blank name", "M22 (   ) @X", 31, 0},
        {"close without a file", "M23 (,C)", 31, 0},
        {"no brackets", "M22 parts.txt", 28, 1038},
        {"no closing bracket", "M22 (parts.txt", 28, 1038},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        EXPECT_EQ(rig.Run(std::string("G0 X1\n") + c.line + "\nG0 X2\nM30\n"), c.stop);
        EXPECT_EQ(Moves(rig), std::vector<std::string>{"rapid X1"});
        if (c.stop == 28) {
            auto* record = static_cast<RunErrorRecord*>(rig.context.errorRecord);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->code, c.code);
            EXPECT_EQ(record->text, "M22 Command Format Error");
            EXPECT_EQ(record->line, 1);
        }
    }
}
