// The step generator's service step over the emulated card: how many service steps a second it manages while a
// segment runs (each reads the counters and inputs and may load a ramp level), and what the service thread costs
// in CPU time while the machine stands idle.
#include "core/controllers/CStepperCard.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Event.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

StepperSettings Settings()
{
    StepperSettings s;
    s.rampSteps = 5;
    s.rampTable = "2 5 10 20 40";
    return s;
}

// One iteration is one service step of 25 virtual milliseconds with three axes stepping; a new segment starts
// whenever the last one finished.
void BM_ServiceStepWhileMoving(benchmark::State& state)
{
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    emu::EmulatedAxiscard rig(clock);
    CStepperCard card(Settings(), clock, rig.Name());
    if (!card.Init()) {
        state.SkipWithError("the card did not start");
        return;
    }
    StepSegment segment;
    double x = 0;
    for (auto _ : state) {
        if (!card.HasCurrentSegment()) {
            state.PauseTiming();
            x = x > 0 ? 0 : 10;
            card.InitSegment(segment, {x, x / 2, x / 4}, 0x7, 40, false);
            card.QueueSegment(&segment);
            state.ResumeTiming();
        }
        card.ServiceStep();
        clock.advance(25ms);
        while (card.TakePending()) {
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("service steps");
}
BENCHMARK(BM_ServiceStepWhileMoving);

// One idle service step (nothing queued): the inputs are still read and watched.
void BM_ServiceStepIdle(benchmark::State& state)
{
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    emu::EmulatedAxiscard rig(clock);
    CStepperCard card(Settings(), clock, rig.Name());
    if (!card.Init()) {
        state.SkipWithError("the card did not start");
        return;
    }
    for (auto _ : state) {
        card.ServiceStep();
        clock.advance(100ms);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceStepIdle);

// The service thread on the real clock with nothing to do: process CPU milliseconds per second of wall time.
void BM_IdleServiceThreadCpu(benchmark::State& state)
{
    plat::Clock& clock = plat::SystemClock::instance();
    emu::EmulatedAxiscard rig(clock);
    CStepperCard card(Settings(), clock, rig.Name());
    if (!card.Init()) {
        state.SkipWithError("the card did not start");
        return;
    }
    auto exit = std::make_shared<plat::Event>(plat::Event::Reset::Manual);
    card.StartServiceThread(exit);
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double used = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double before = cpu();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(1s);
        used += cpu() - before;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    exit->set();
    card.JoinServiceThread();
    state.counters["cpu_ms_per_s"] = used / seconds;
}
BENCHMARK(BM_IdleServiceThreadCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
