/*
 * Runs short G-code programs through the program flow routines and compares the order in which
 * lines are read with an expected trace. A FlowRunner ties a context, an engine and a program text
 * together. Where a test wants labels known, it runs ScanSubPrograms first, and Run then takes
 * lines until M30, the end of the text or a stop code. The later tests look at the pre-scan's own
 * errors, at jumps without a pre-scan, and at the label table by itself.
 */
#include "core/engine/ProgramFlow.h"

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/LabelTable.h"
#include "core/language/ProgramText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A scripted producer: reads lines as the engine does and turns M98, M99 and M30 into the flow blocks, handing
// them to the flow routines as their queue-time phase would (M47: end of pass with its repeat count). The trace holds the "N" word of each line read.
struct FlowRunner {
    MachineContext context;
    EngineRecord engine;
    ProgramText* text = CreateProgramText();

    explicit FlowRunner(const std::string& program, int maxSubs = 20, int maxDepth = 20)
    {
        engine.context = &context;
        context.program = text;
        SetMaxSubs(&context, maxSubs);
        SetMaxSubDepth(&context, maxDepth);
        SetProgramTextString(text, program.c_str());
        ResetProgramFlow(&engine);
    }
    ~FlowRunner() { FreeProgramText(text); }

    static int Word(const char* line, char letter, int missing)
    {
        // Finds the first occurrence of the letter anywhere in the line, and atoi stops at the
        // first character that is no digit: in "N2 M98 P100 L3" the letter P gives 100. A letter
        // without a number gives 0, not the missing value.
        const char* p = std::strchr(line, letter);
        return p ? std::atoi(p + 1) : missing;
    }

    std::string Run(int maxLines = 200)
    {
        std::string trace;
        // The line limit ends a program that would loop for good; its trace then closes with "stop
        // 0", which matches no expected trace.
        for (int n = 0; n < maxLines && context.stopCode.load() == 0; ++n) {
            int line = TakeNextLine(&engine);
            if (line >= GetProgramLineCount(text)) return trace + "end";
            char buffer[kProgramLineSize];
            GetProgramLine(text, line, buffer);
            if (buffer[0] == 'N') trace += std::to_string(Word(buffer, 'N', 0)) + " ";
            CommandBlock* block = nullptr;
            bool passEnded = false;
            // A jump and a return both contain "M99", so the form with a P word has to be tested
            // before the plain one.
            if (std::strstr(buffer, "M98")) {
                block = NewSubCallBlock(line, Word(buffer, 'P', -1), Word(buffer, 'L', 1));
                CallSubProgram(&engine, block);
            } else if (std::strstr(buffer, "M99") && std::strchr(buffer, 'P')) {
                GotoLabel(&engine, Word(buffer, 'P', -1), 0);
            } else if (std::strstr(buffer, "M99")) {
                block = NewGotoBlock(0);
                ReturnFromSubProgram(&engine, block);
            } else if (std::strstr(buffer, "M30")) {
                return trace + "end";
            } else if (std::strstr(buffer, "M47")) {
                block = NewProgramEndBlock(line, Word(buffer, 'L', -1));
                EndProgramPass(&engine, block);
                passEnded = true;
            }
            FreeBlock(block);
            // A pass without a count never ends by itself. In a two-line program the passes end on
            // odd n, so this returns at n = 41, after 21 passes.
            if (passEnded && n > 40) return trace + "...";
        }
        return trace + "stop " + std::to_string(context.stopCode.load());
    }
};

}  // namespace

TEST(SubProgramStack, FlowTraces)
{
    struct Case {
        std::string name;
        std::string program;
        int maxDepth;
        std::string trace;
    };
    // In the "too deep" case the call on N1 and those of the first four N10 fill the five levels;
    // the fifth N10 is still read, and its call is the sixth, which stops with 19.
    const std::vector<Case> cases = {
        {"M98 P L3 runs the sub-program three times",
         "N1\nN2 M98 P100 L3\nN3\nN4 M30\nO100\nN10\nN11 M99\n", 20, "1 2 10 11 10 11 10 11 3 4 end"},
        {"nested calls return to their callers",
         "N1 M98 P1\nN2 M30\nO1\nN10 M98 P2\nN11 M99\nO2\nN20 M99\n", 20, "1 10 20 11 2 end"},
        {"too deep", "N1 M98 P1\nN2 M30\nO1\nN10 M98 P1\nN11 M99\n", 5, "1 10 10 10 10 10 stop 19"},
        {"missing O", "N1 M98 P7\nN2 M30\n", 20, "1 stop 20"},
        {"negative P on M98", "N1 M98 P-3\nN2 M30\n", 20, "1 stop 14"},
        {"M99 P jumps in the main program", "N1\nN2 M99 P5\nN3\nN5\nN6 M30\n", 20, "1 2 5 6 end"},
        {"negative M99 P, caught by the pre-scan", "N1 M99 P-5\nN5 M30\n", 20, "stop 14"},
        {"L2 runs the program twice", "N1\nN2 M47 L2\n", 20, "1 2 1 2 end"},
        {"L3 runs it three times", "N1\nN2 M47 L3\n", 20, "1 2 1 2 1 2 end"},
        {"L1 runs once", "N1\nN2 M47 L1\n", 20, "1 2 end"},
        {"L0 runs once", "N1\nN2 M47 L0\n", 20, "1 2 end"},
        {"M99 in the main program goes on", "N1 M99\nN2 M30\n", 20, "1 2 end"},
    };
    for (const Case& c : cases) {
        FlowRunner runner(c.program, 20, c.maxDepth);
        // The result is not checked here, because an error also stays in stopCode. Run then reads
        // no line at all, which is why the negative M99 P gives "stop 14" without a line number
        // before it.
        ScanSubPrograms(&runner.engine);
        EXPECT_EQ(runner.Run(), c.trace) << c.name;
    }
}

TEST(SubProgramStack, PassWithoutCountRepeatsUntilStopped)
{
    FlowRunner runner("N1\nN2 M47\n");
    // Without an L word the block gets the count -1. Twelve characters are three passes of "1 2 ".
    EXPECT_EQ(runner.Run().substr(0, 12), "1 2 1 2 1 2 ");
}

TEST(SubProgramStack, JumpToAnUnregisteredLabelStops)
{
    // Sub-programs off: no pre-scan, so the label table does not know N5.
    FlowRunner runner("N1 M99 P5\nN2\nN5 M30\n");
    EXPECT_EQ(runner.Run(), "1 stop 21");
    // A skip move's jump searches the text instead.
    FlowRunner search("N1\nN2\nN5 M30\n");
    EXPECT_EQ(GotoLabel(&search.engine, 5, 1), 0);
    EXPECT_EQ(search.engine.flow->nextLine, 2);
    EXPECT_EQ(GotoLabel(&search.engine, -1, 1), 1);
    EXPECT_EQ(search.context.stopCode.load(), 14);
}

TEST(SubProgramStack, PreScanErrors)
{
    struct Case {
        std::string name;
        std::string program;
        int maxSubs;
        int stop;
        int line;     // the line the error stands on
    };
    const std::vector<Case> cases = {
        {"duplicate O", "N1 M30\nO100\nM99\nO100\nM99\n", 20, 17, 3},
        {"full table", "M30\nO1\nO2\nO3\nO4\nO5\nO6\n", 5, 18, 6},
        {"negative O", "M30\nO-4\n", 20, 14, 1},
        {"M99 P into a sub-program", "N1 M99 P7\nM30\nO1\nN7\nM99\n", 20, 15, 0},
        {"M99 P to nowhere", "N1 M99 P7\nM30\n", 20, 16, 0},
        {"negative M99 P", "N1 M99 P-7\nM30\n", 20, 14, 0},
        {"clean program", "N1 M98 P1\nN7 M30\nO1\nM99 P7\n", 20, 0, 0},
    };
    for (const Case& c : cases) {
        FlowRunner runner(c.program, c.maxSubs);
        EXPECT_EQ(ScanSubPrograms(&runner.engine) != 0, c.stop != 0) << c.name;
        EXPECT_EQ(runner.context.stopCode.load(), c.stop) << c.name;
        if (c.stop) {
            EXPECT_EQ(runner.context.currentLine.load(), c.line) << c.name;
        }
    }
}

TEST(SubProgramStack, TableSizesAndProbing)
{
    MachineContext context;
    SetMaxSubs(&context, 2);
    EXPECT_EQ(GetMaxSubs(&context), 5);
    LabelTable table(5);
    EXPECT_EQ(table.Add(3, 10, 'O'), 1);
    EXPECT_EQ(table.Add(8, 20, 'O'), 1);   // same start slot: the next one
    EXPECT_EQ(table.Add(8, 30, 'N'), 1);   // same number, other kind
    EXPECT_EQ(table.Add(8, 40, 'O'), 17);
    // The refused second O8 must leave the first entry as it was, so the line is still 20 and not
    // 40.
    EXPECT_EQ(table.Find(8, 'O'), 20);
    EXPECT_EQ(table.Find(8, 'N'), 30);
    // 3, 8 and 13 lie 5 apart, the size given to the table, so the search for a number that was
    // not added has to end although other entries are in its way.
    EXPECT_EQ(table.Find(13, 'O'), -1);
    EXPECT_EQ(table.Add(-1, 0, 'O'), 14);
}
