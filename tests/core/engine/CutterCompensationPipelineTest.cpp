// Compensation inside the running engine: its messages and errors reach the operator and the stop code, and the
// low-pool guard releases what compensation holds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/language/InterpreterState.h"
#include "core/language/ProgramText.h"
#include "core/testing/RecordingOperator.h"

namespace {

struct CompEngine;
CompEngine* activeEngine = nullptr;

// An engine with an interpreter state and a program of numbered lines; each line appends the blocks the test
// gives for it to the input queue, as the executor's output reaches it.
struct CompEngine {
    MachineContext context;
    EngineRecord engine;
    InterpreterState state;
    ProgramText* text = CreateProgramText();
    RecordingOperator op;
    ControllerHooks hooks{};
    std::vector<double> registers{0, 0.25, 0.5};
    std::vector<std::function<void()>> lines;
    double x = 0, y = 0;
    int minFree = kBlockPoolSize;

    CompEngine()
    {
        activeEngine = this;
        SetOperator(&op);
        SetMachineContext(&context);
        context.program = text;
        context.hooks = &hooks;
        context.blockCapacity = 1;
        context.motionCapacity = 1;
        AttachEngine(&engine, &context);
        engine.interpreter = &state;
        // The run start links the interpreter to the machine's offset registers.
        context.lengthOffsets = registers;
        engine.executor = [](EngineRecord*, const char*, int line, void*) {
            if (line < static_cast<int>(activeEngine->lines.size())) activeEngine->lines[static_cast<size_t>(line)]();
            return 0;
        };
    }
    ~CompEngine()
    {
        EndRun(&context);
        context.program = nullptr;
        FreeProgramText(text);
        SetMachineContext(nullptr);
        SetOperator(nullptr);
        activeEngine = nullptr;
    }

    void Add(CommandBlock* block) { BlockListAppend(&engine.input, block); }
    void Start(int d) { Add(NewCompBlock(BlockCompLeft, nullptr, d, 0, 0)); }
    void Line(double px, double py)
    {
        AxisVector target{};
        const double values[kMaxAxes] = {px, py, 0, 0};
        SetAxisVector(&target, values, 0x3, CoordMachine);
        const double start[kMaxAxes] = {x, y, 0, 0};
        Add(NewFeedMoveBlock(&target, 10, start));
        x = px;
        y = py;
    }
    void Arc(int kind, double px, double py, double cx, double cy)
    {
        AxisVector target{}, centre{};
        const double values[kMaxAxes] = {px, py, 0, 0};
        const double offset[kMaxAxes] = {cx - x, cy - y, 0, 0};
        SetAxisVector(&target, values, 0x3, CoordMachine);
        SetAxisVector(&centre, offset, 0x3, CoordIncremental);
        const double start[kMaxAxes] = {x, y, 0, 0};
        Add(NewArcBlock(kind, &target, &centre, 0, 1, 10, start, 0));
        x = px;
        y = py;
    }

    int Run()
    {
        std::string program;
        for (size_t i = 0; i < lines.size(); ++i) program += "L\n";
        SetProgramTextString(text, program.c_str());
        if (!RunStart(&context)) return -1;
        for (int i = 0; i < 20000; ++i) {
            if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
            minFree = std::min(minFree, GetFreeBlockCount());
            if (!ExecuteRunStep(&context)) return context.stopCode.load();
        }
        return -2;   // still running
    }

    int Shown(const std::string& text) const
    {
        int n = 0;
        for (const auto& call : op.CallsOf("run-status")) n += call.text == text;
        return n;
    }
};

}  // namespace

// Spindle-speed blocks between two moves pile up in the holding queue until the pool runs low; each shortage
// gives the warning once, suspends compensation to release them and resumes it.
TEST(CutterCompensationPipeline, LowPoolWarningIsGivenOncePerShortageAndReleasesTheHeldBlocks)
{
    for (const auto& [lines, warnings] : {std::pair{25, 1}, std::pair{50, 2}}) {
        SCOPED_TRACE(lines);
        CompEngine e;
        const int freeBefore = GetFreeBlockCount();
        e.lines.push_back([&] {
            e.Start(1);
            e.Line(1, 0);
            e.Line(2, 0);
        });
        for (int line = 0; line < lines; ++line)
            e.lines.push_back([&] {
                for (int n = 0; n < 5; ++n) e.Add(NewSpindleSpeedBlock(100 + n));
            });
        e.lines.push_back([&] {
            e.Add(NewCompLeadBlock(1, 0, nullptr, nullptr));
            e.Line(3, 3);
        });
        const int stop = e.Run();
        EXPECT_NE(stop, -2) << "the run must not hang";
        EXPECT_NE(stop, 28);
        EXPECT_LE(e.minFree, 9);
        EXPECT_EQ(e.Shown("Cutter Comp Warning: Too many Non-Motion events."), warnings);
        EndRun(&e.context);
        EXPECT_EQ(GetFreeBlockCount(), freeBefore);
    }
}

// With warnings treated as errors the overcut message and the end-of-text warning stop the run with code 36;
// block errors of compensation end it with code 28 and their texts.
TEST(CutterCompensationPipeline, WarningsAndErrorsEndTheRun)
{
    struct Case {
        const char* name;
        bool warningsAreErrors;
        std::function<void(CompEngine&)> program;
        int stop;
        int code;           // of the error record with stop 28
        std::string shown;  // the text shown when the run stopped with 36
    };
    const Case cases[] = {
        {"end of text in compensation", true, [](CompEngine& e) { e.Start(1); e.Line(1, 0); e.Line(2, 0); }, 36, 0,
         "Warning! Cutter Comp should be cancelled before Program End"},
        {"overcut", true,
         [](CompEngine& e) {
             e.Start(1);
             e.Line(2, 0);
             e.Line(2, 0.1);
             e.Line(0, 0.1);
         },
         36, 0, "ERROR! Motion will cause overcutting."},
        {"D change before an arc", false,
         [](CompEngine& e) {
             e.Start(1);
             e.Line(1, 0);
             e.Line(2, 0);
             e.Add(NewModeBlock(2));
             e.Arc(BlockArcCcw, 3, 1, 2, 1);
         },
         28, ErrCompStartOnArc, ""},
        {"offset arcs that do not meet", false,
         [](CompEngine& e) {
             e.Start(1);
             e.Line(1, 0);
             e.Arc(BlockArcCcw, 0.95, std::sqrt(1 - 0.95 * 0.95), 0, 0);
             e.Arc(BlockArcCcw, 0.9, 0, 1.9, 0);
         },
         28, ErrNoIntersection2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompEngine e;
        if (c.warningsAreErrors) SetMachineFlags(&e.context, kFlagWarningsAreErrors, 1);
        e.lines.push_back([&] { c.program(e); });
        EXPECT_EQ(e.Run(), c.stop);
        if (c.stop == 36) {
            EXPECT_EQ(e.Shown(c.shown), 1);
        }
        if (c.stop == 28) {
            auto* record = static_cast<RunErrorRecord*>(e.context.errorRecord);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->code, c.code);
            EXPECT_EQ(record->text, InterpErrorText(c.code));
        }
    }
}
