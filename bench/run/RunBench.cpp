// A 100,000-line milling program run through the real run thread on the simulated machine, as a runtime estimate
// and as a verification, with the code file "testctl.cod" and the programs' geometry tolerance, on simulated time
// as ncrun runs it. Reports program lines per second. WKAV_BENCH_PROGRAM names another program to run instead
// (bench/speed/engine.sh times the whole ncrun process on the same program).
#include "core/base/IRunDocument.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/SimulatedTime.h"
#include "core/controllers/TestController.h"
#include "core/engine/Interpreter.h"
#include "core/language/CodeTable.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "core/run/CRunThread.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kProgramLines = 100000;

// Zig-zag passes over a 4 by 3 inch area at two depths, with a rapid back now and then.
std::string MakeProgram()
{
    // An unset or empty variable falls through to the generated program.
    if (const char* file = std::getenv("WKAV_BENCH_PROGRAM"); file && *file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string text = "G20 G90 G17\nG0 Z0\n";
    char line[96];
    // Two header lines are already in the text and M30 follows, so i runs from 2 to 99,998: 99,997
    // moves plus 3 lines make exactly kProgramLines.
    for (int i = 2; i < kProgramLines - 1; ++i) {
        // X takes 40 steps from 0.5 to 4.4 while Y stays put, then Y moves on by 0.1, returning to
        // -0.5 after 30 rows. For i = 85, X is 0.5 + 5 * 0.1 = 1.0, Y is -0.5 - 2 * 0.1 = -0.7,
        // and the odd i gives Z -0.10.
        const double x = 0.5 + (i % 40) * 0.1;
        const double y = -0.5 - (i / 40 % 30) * 0.1;
        // 200 is a multiple of 40, so a rapid falls only on the start of every fifth row. It names
        // no Z and keeps the depth of the line before.
        if (i % 200 == 0)
            std::snprintf(line, sizeof line, "G0 X%.3f Y%.3f\n", x, y);
        else
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.3f F20\n", x, y, -0.05 - (i % 2) * 0.05);
        text += line;
    }
    return text + "M30\n";
}

// Answers the run without a user: saving reports success at once, and the in-use and
// error-position calls are ignored.
class BenchDocument final : public IRunDocument {
public:
    std::string Name() const override { return "BENCH.NC"; }
    bool SaveBeforeRun() override { return true; }
    void SetInUse(bool) override {}
    void SelectErrorPosition(int, int) override {}
};

// The member order matters: time is built on clock, and context points to both. Destruction runs
// in reverse, so poll goes first and clock last.
struct Machine {
    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    SimulatedTime time{clock};
    MachineContext context;
    std::unique_ptr<MachinePoll> poll;
    ProgramText* ownText = nullptr;
    int lines = 0;
    bool ready = false;

    Machine()
    {
        SetCodeTableFolder(std::string(WKAV_SOURCE_DIR) + "/resources");
        RegisterMachineConfig();
        RegisterInterpreterExtensions();
        RegisterTestController();
        // The clock and the simulated time are put in place before InitMachineContext, so that the
        // set-up already finds them.
        context.clock = &clock;
        context.simulatedTime = &time;
        LoadGeometryTolerance(&context);
        ready = InitMachineContext(&context, kControllerTest) != 0;
        // An early return leaves poll and ownText null, which the destructor checks before using
        // either.
        if (!ready) return;
        // A text is created only when the context has none. ownText remembers that this object
        // made it and must free it.
        if (!context.program) context.program = ownText = CreateProgramText();
        const std::string program = MakeProgram();
        // Counts newlines, so a last line without one in a program from WKAV_BENCH_PROGRAM is not
        // included in the rate.
        lines = static_cast<int>(std::count(program.begin(), program.end(), '\n'));
        SetProgramTextString(context.program, std::string_view(program));
        poll = std::make_unique<MachinePoll>(&context);
        poll->Start();
    }
    ~Machine()
    {
        // The poll works on the context, so it stops before the text is freed and the context shut
        // down. The program pointer is cleared first so that the shutdown never meets a freed
        // text.
        if (poll) poll->Stop();
        if (ownText) {
            context.program = nullptr;
            FreeProgramText(ownText);
        }
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
};

void RunOnce(benchmark::State& state, Machine& machine, bool estimate)
{
    BenchDocument document;
    int started = 0;
    if (estimate) {
        started = StartRuntimeEstimate(&machine.context, &document);
    } else {
        // The flag is set again before each verification. It cannot reach an estimate, because Run
        // gives each benchmark call its own Machine.
        SetMachineFlags(&machine.context, kFlagVerify, 1);
        started = StartDocumentRun(&machine.context, &document);
    }
    // The order of the tests matters: a run that did not start is not waited for, and the stop
    // code is read only once the run thread is idle. Code 1 means the program reached its end.
    if (!started || !RunThread().WaitIdle(std::chrono::minutes(5)) || LastRunStopCode() != 1)
        state.SkipWithError("the program did not run to its end");
}

void Run(benchmark::State& state, bool estimate)
{
    // Built outside the loop, so setting up the machine and loading the program are not timed.
    Machine machine;
    if (!machine.ready) {
        state.SkipWithError("the simulated machine could not be set up");
        return;
    }
    for (auto _ : state) RunOnce(state, machine, estimate);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * machine.lines, benchmark::Counter::kIsRate);
}

void BM_RuntimeEstimate(benchmark::State& state) { Run(state, true); }
void BM_Verification(benchmark::State& state) { Run(state, false); }

// The work happens on the run thread, so the CPU time of the benchmark's own thread would miss it.
// Real time also becomes the base of lines/s.
BENCHMARK(BM_RuntimeEstimate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Verification)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
