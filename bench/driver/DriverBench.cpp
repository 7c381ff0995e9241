// Cost of one register access through the card device (the control program makes a few hundred per service
// step), and of the emulation catching up with virtual time while three axes step.
#include "driver/Axiscard.h"
#include "driver/StepAction.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Device.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

void BM_RegisterReadThroughDevice(benchmark::State& state)
{
    plat::VirtualClock clock;
    plat::DeviceNamespace names;
    Axiscard driver(names);
    emu::EmulatedAxiscard rig(clock, driver);
    auto h = names.open(rig.Name());
    for (auto _ : state) {
        auto b = StepActionBuffer{StepReadActionData, 48, 0}.Encode();
        benchmark::DoNotOptimize(h.control(IOCTL_STEP_ACTION, b));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterReadThroughDevice);

// One virtual millisecond per iteration with all three axes stepping at the given divisor (clock code 3).
void BM_CountingCatchUp(benchmark::State& state)
{
    plat::VirtualClock clock;
    emu::EmulatedCard card(clock);
    const auto divisor = static_cast<std::uint16_t>(state.range(0));
    card.WriteRegister(10, 3);
    for (std::uint8_t w : {0x34, 0x74, 0xB4}) card.WriteRegister(3, w);
    for (std::uint8_t w : {0x30, 0x70, 0xB0}) card.WriteRegister(7, w);
    for (int reg : {0, 1, 2}) {
        card.WriteRegister(reg, divisor & 0xFF);
        card.WriteRegister(reg, divisor >> 8);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int reg : {4, 5, 6}) {
            card.WriteRegister(reg, 0xFF);
            card.WriteRegister(reg, 0xFF);
        }
        card.WriteRegister(12, 1);
        state.ResumeTiming();
        clock.advance(1ms);
        benchmark::DoNotOptimize(card.StepPosition(0));
    }
}
BENCHMARK(BM_CountingCatchUp)->Arg(2)->Arg(16)->Arg(1000);

}  // namespace
