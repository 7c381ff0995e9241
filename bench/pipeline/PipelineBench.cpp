// A 100,000-line milling program run through the whole engine as the application sets it up: the program text,
// the parser and the executor, the queues with their filters (arcs broken into segments, drilling cycles
// expanded), the queue nodes, and a controller that completes every block the moment it starts. Reports lines
// per second and heap allocations per line after start-up (expected: none). The program changes no tool: a
// tool change waits for the operator.
#include "bench/common/HeapCount.h"
#include "bench/common/MillingProgramWriter.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/engine/Interpreter.h"
#include "core/language/ProgramText.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kProgramLines = 100000;

// The instant controller: no hook at all, so every block completes when the engine first polls it; the pipeline
// is as deep as the stepper's.
ControllerHooks g_instantHooks{};
int InstantSetUp(MachineContext* context)
{
    context->hooks = &g_instantHooks;
    return 1;
}
int InstantSecondSetUp(MachineContext* context)
{
    context->codeFile = "stepctl.cod";
    context->blockCapacity = 31;
    context->motionCapacity = 64;
    return 1;
}
const ControllerDriver g_instant{"instant", 3, InstantSetUp, InstantSecondSetUp};

std::string MillingProgram(int* lineCount)
{
    std::string text;
    int lines = 0;
    MillingProgramWriter w([&](const char* line) {
        text += line;
        text += '\n';
        ++lines;
    });
    while (lines < kProgramLines - 1) {
        w.Opening(0);
        for (int pass = 0; pass < 8; ++pass) {
            w.PassDown(pass);
            w.Format("G3 X%.4f Y%.4f R5.0", w.Random(0, 4), w.Random(0, 3));
            w.Format("G1 X%.4f Y%.4f ; contour", w.Random(0, 4), w.Random(0, 3));
        }
        w.Drilling();
    }
    w.Line("M30");
    *lineCount = lines;
    return text;
}

// Runs the program to its end; the stop code (1 for the end of the program).
int RunProgram(MachineContext& context)
{
    if (!RunStart(&context)) return -1;
    while (ExecuteRunStep(&context)) {
    }
    const int stop = context.stopCode.load();
    EndRun(&context);
    return stop;
}

void BM_RunMillingProgram(benchmark::State& state)
{
    RegisterController(kControllerTest, &g_instant);
    RegisterInterpreterExtensions();
    // The code file is found in the data folder, which the application makes the current directory.
    if (chdir(WKAV_SOURCE_DIR "/resources") != 0) {
        state.SkipWithError("no resources folder");
        return;
    }
    static MachineContext context;
    if (InitMachineContext(&context, kControllerTest) != 1) {
        state.SkipWithError("the machine context could not be set up");
        return;
    }
    context.codeHooks.clear();  // no tool changes: they wait for the operator
    for (AxisRecord& axis : context.axes) {
        axis.softLimitNeg = -100;
        axis.softLimitPos = 100;
    }
    {
        std::lock_guard<std::mutex> guard(context.ioLock);
        for (int i = 0; i < 16; ++i) context.outputs.valid.SetBit(i, true);
    }
    int lines = 0;
    const std::string program = MillingProgram(&lines);
    SetProgramTextString(context.program, program.c_str());
    // The program must run to its end, or the numbers would measure the error path.
    if (int stop = RunProgram(context); stop != 1) {
        state.SkipWithError(("the run stopped with " + std::to_string(stop)).c_str());
        return;
    }
    // Everything allocated up to here (the context, the code table, the label table, the first run) shows that
    // the count is live.
    const long long startUp = HeapAllocations();
    std::int64_t linesRun = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = HeapAllocations();
        benchmark::DoNotOptimize(RunProgram(context));
        allocations += HeapAllocations() - before;
        linesRun += lines;
    }
    state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(linesRun), benchmark::Counter::kIsRate);
    state.counters["allocations_per_line"] = static_cast<double>(allocations) / static_cast<double>(linesRun);
    state.counters["start_up_allocations"] = static_cast<double>(startUp);
}
BENCHMARK(BM_RunMillingProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
