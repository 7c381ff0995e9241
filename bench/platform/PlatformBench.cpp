// Round trips between two threads: what a worker pays to hand a step to another thread.
#include "platform/Event.h"
#include "platform/MessageChannel.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Two auto-reset events bounced between two threads.
void BM_EventPingPong(benchmark::State& state)
{
    plat::Event ping(plat::Event::Reset::Auto), pong(plat::Event::Reset::Auto);
    std::atomic<bool> quit{false};
    std::thread other([&] {
        for (;;) {
            ping.wait();
            if (quit)
                return;
            pong.set();
        }
    });
    for (auto _ : state) {
        ping.set();
        pong.wait();
    }
    quit = true;
    ping.set();
    other.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// A synchronous send answered on the receiver's own thread.
void BM_MessageSendRoundTrip(benchmark::State& state)
{
    plat::MessageChannel ch;
    std::promise<plat::ReceiverHandle> opened;
    std::thread receiver([&] {
        const plat::ReceiverHandle h = ch.open([](plat::Message& m) -> std::intptr_t { return m.lParam + 1; });
        opened.set_value(h);
        while (ch.waitAndPump(h)) {
        }
    });
    const plat::ReceiverHandle h = opened.get_future().get();
    std::intptr_t v = 0;
    for (auto _ : state)
        v = ch.send(h, plat::Message{1230, 0, v}).value_or(0);
    benchmark::DoNotOptimize(v);
    ch.close(h);
    receiver.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageSendRoundTrip)->UseRealTime();

}  // namespace
