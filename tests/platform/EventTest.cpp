/*
 * Checks how events are set, reset and waited for, singly and in groups, mostly on a virtual clock
 * so that timeouts pass without real delay. The threaded tests on that clock keep one order: start
 * the waiter, call awaitBlocked until it is blocked, then set the event or advance the clock.
 * Without the middle step the set or the advance could come before the wait has begun. Two tests
 * use the default clock instead.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using plat::Event;
using plat::VirtualClock;

TEST(Event, StateWithoutWaiting)
{
    VirtualClock clock;
    struct Case {
        Event::Reset reset;
        bool initial;
        bool firstWait;
        bool secondWait;
    };
    const Case cases[] = {
        {Event::Reset::Manual, false, false, false},
        {Event::Reset::Manual, true, true, true},  // manual reset stays set
        {Event::Reset::Auto, false, false, false},
        {Event::Reset::Auto, true, true, false},   // a successful wait consumes it
    };
    // Two zero-timeout waits in a row tell the modes apart: only the second one shows whether the
    // first consumed the event.
    for (const Case& c : cases) {
        Event e(c.reset, c.initial);
        EXPECT_EQ(e.wait(0ms, clock), c.firstWait);
        EXPECT_EQ(e.wait(0ms, clock), c.secondWait);
    }
    Event e(Event::Reset::Manual);
    e.set();
    e.reset();
    EXPECT_FALSE(e.isSet());
    EXPECT_FALSE(e.wait(0ms, clock));
}

TEST(Event, WaitAnyGivesLowestSetIndexAndConsumesOnlyIt)
{
    VirtualClock clock;
    Event a(Event::Reset::Auto), b(Event::Reset::Auto), c(Event::Reset::Manual);
    EXPECT_EQ(Event::waitAny({&a, &b, &c}, 0ms, clock), plat::kWaitTimeout);
    b.set();
    c.set();
    EXPECT_EQ(Event::waitAny({&a, &b, &c}, 0ms, clock), 1);
    EXPECT_FALSE(b.isSet());
    EXPECT_TRUE(c.isSet());
    // b was consumed by the call before, so c at index 2 is now the lowest set. Being manual reset
    // it stays set, and the same call gives 2 again.
    EXPECT_EQ(Event::waitAny({&a, &b, &c}, 0ms, clock), 2);
    EXPECT_EQ(Event::waitAny({&a, &b, &c}, 0ms, clock), 2);
}

TEST(EventThreads, TimeoutReturnsWhenVirtualClockPassesIt)
{
    VirtualClock clock;
    Event e;
    auto waiter = std::async(std::launch::async, [&] {
        const bool got = e.wait(5s, clock);
        return std::pair(got, clock.now());
    });
    clock.awaitBlocked(1);
    clock.advance(4s);
    // 4 s + 999 ms stops just short of the 5 s limit, and the next 2 ms carry the clock to 5.001
    // s.
    clock.advance(999ms);
    clock.advance(2ms);
    auto [got, at] = waiter.get();
    EXPECT_FALSE(got);
    EXPECT_GE(at.time_since_epoch(), 5s);
}

TEST(EventThreads, SetWakesTimedWaiterBeforeTimeout)
{
    VirtualClock clock;
    Event e;
    auto waiter = std::async(std::launch::async, [&] { return e.wait(5s, clock); });
    clock.awaitBlocked(1);
    e.set();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(clock.now().time_since_epoch(), 0s);
}

TEST(EventThreads, AutoResetWakesExactlyOneManualWakesAll)
{
    for (auto reset : {Event::Reset::Auto, Event::Reset::Manual}) {
        VirtualClock clock;
        Event e(reset);
        std::atomic<int> woken{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                if (e.wait(10s, clock))
                    ++woken;
            });
        // All four must be waiting before the clock moves. A thread that began its 10 s wait after
        // the advance to 11 s would need the clock to reach 21 s, and the join would hang.
        clock.awaitBlocked(4);
        e.set();
        // Those left waiting time out once the clock passes 10 s.
        clock.advance(11s);
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(woken.load(), reset == Event::Reset::Auto ? 1 : 4);
    }
}

TEST(EventThreads, WaitAnyWakesWithIndexOfEventSet)
{
    VirtualClock clock;
    Event exitEvent, wake(Event::Reset::Auto);
    auto waiter = std::async(std::launch::async, [&] { return Event::waitAny({&exitEvent, &wake}, plat::kInfinite, clock); });
    clock.awaitBlocked(1);
    wake.set();
    EXPECT_EQ(waiter.get(), 1);
    EXPECT_FALSE(wake.isSet());
}

TEST(EventThreads, PingPongLosesNoWakeUp)
{
    // Each wait consumes one set, so the threads strictly alternate. A lost wake-up would leave
    // both blocked for good.
    Event ping(Event::Reset::Auto), pong(Event::Reset::Auto);
    constexpr int kRounds = 2000;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            ping.wait();
            pong.set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.set();
        ASSERT_TRUE(pong.wait());
    }
    other.join();
    EXPECT_FALSE(ping.isSet());
    EXPECT_FALSE(pong.isSet());
}

TEST(EventThreads, WaitAnyOnSystemClockWakesOnSet)
{
    Event a, b(Event::Reset::Auto);
    auto waiter = std::async(std::launch::async, [&] { return Event::waitAny({&a, &b}, 60s); });
    // The sleep gives the waiter time to block. If it has not, the result is the same, since b
    // stays set until a wait consumes it.
    std::this_thread::sleep_for(5ms);
    b.set();
    EXPECT_EQ(waiter.get(), 1);
}
