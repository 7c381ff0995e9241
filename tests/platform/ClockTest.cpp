/*
 * Checks deadline arithmetic, the virtual clock in its manual and auto-advancing modes, and timed
 * event waits on virtual and system clocks. With auto-advance a sleep or timed wait moves the
 * clock itself, so a single thread is enough. In manual mode a sleeper stays blocked until another
 * thread advances the clock, so those tests start the waiters first, wait until they are blocked,
 * and only then move time.
 */
#include "platform/Clock.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using plat::Duration;
using plat::TimePoint;
using plat::VirtualClock;

TEST(Clock, DeadlineAfterSaturates)
{
    const TimePoint t0 = TimePoint(10s);
    struct Case {
        TimePoint now;
        Duration timeout;
        TimePoint expected;
    };
    // A negative timeout counts as zero, so 10 s with -3 s stays at 10 s. An infinite timeout, or
    // a sum past the end of the range such as max - 1 s + 2 s, gives max instead of wrapping round
    // to an early time.
    const Case cases[] = {
        {t0, 5s, TimePoint(15s)},
        {t0, 0s, t0},
        {t0, -3s, t0},
        {t0, plat::kInfinite, TimePoint::max()},
        {TimePoint::max() - Duration(1s), 2s, TimePoint::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::deadlineAfter(c.now, c.timeout), c.expected) << c.timeout.count();
}

TEST(Clock, VirtualClockMovesOnlyForward)
{
    VirtualClock clock(VirtualClock::Mode::Manual, TimePoint(1s));
    EXPECT_EQ(clock.now(), TimePoint(1s));
    clock.advance(2s);
    EXPECT_EQ(clock.now(), TimePoint(3s));
    // The clock is at 3 s, so going to 2 s or advancing by -1 s must leave it there.
    clock.advanceTo(TimePoint(2s));
    clock.advance(-1s);
    EXPECT_EQ(clock.now(), TimePoint(3s));
}

TEST(Clock, AutoAdvanceRunsSimulatedHourAtOnce)
{
    VirtualClock clock(VirtualClock::Mode::AutoAdvance);
    // A service loop ticking every 25 ms for an hour of machine time.
    int ticks = 0;
    while (clock.now() < TimePoint(1h)) {
        clock.sleepFor(25ms);
        ++ticks;
    }
    EXPECT_EQ(clock.now(), TimePoint(1h));
    // 25 ms is 40 ticks a second, 144000 in the hour, and divides it evenly, so the loop ends on
    // exactly 1 h.
    EXPECT_EQ(ticks, 3600 * 40);
}

TEST(Clock, AutoAdvanceTimedWaitMovesClockToDeadline)
{
    VirtualClock clock(VirtualClock::Mode::AutoAdvance);
    plat::Event e;
    EXPECT_FALSE(e.wait(5s, clock));
    EXPECT_EQ(clock.now(), TimePoint(5s));
    e.set();
    // The event is already set, so the wait succeeds without using any time and the clock stays at
    // 5 s.
    EXPECT_TRUE(e.wait(5s, clock));
    EXPECT_EQ(clock.now(), TimePoint(5s));
}

TEST(Clock, SystemClockShortWaitTimesOut)
{
    plat::Event e;
    EXPECT_FALSE(e.wait(1ms, plat::SystemClock::instance()));
    const TimePoint before = plat::SystemClock::instance().now();
    plat::SystemClock::instance().sleepFor(1ms);
    EXPECT_GE(plat::SystemClock::instance().now() - before, 1ms);
}

TEST(ClockThreads, ManualSleeperWakesOnlyPastItsDeadline)
{
    VirtualClock clock;
    auto sleeper = std::async(std::launch::async, [&] {
        clock.sleepFor(100ms);
        return clock.now();
    });
    // Without this the clock could move before the sleeper reads it. Its deadline would then lie
    // beyond the 100 ms advanced in total, and get() would never return.
    clock.awaitBlocked(1);
    clock.advance(60ms);
    clock.advance(39ms);
    // 60 + 39 leaves the clock at 99 ms, one short; this step reaches the deadline.
    clock.advance(1ms);
    EXPECT_GE(sleeper.get(), TimePoint(100ms));
}

TEST(ClockThreads, TimeoutsNeverEndEarly)
{
    VirtualClock clock;
    plat::Event never;
    std::vector<std::future<TimePoint>> waiters;
    for (int s = 1; s <= 5; ++s)
        waiters.push_back(std::async(std::launch::async, [&, s] {
            EXPECT_FALSE(never.wait(std::chrono::seconds(s), clock));
            return clock.now();
        }));
    clock.awaitBlocked(5);
    // 50 steps of 100 ms make 5 s, just enough for the longest waiter. The others may read the
    // clock late, after further steps, so their times are checked only from below.
    for (int i = 0; i < 50; ++i)
        clock.advance(100ms);
    for (int s = 1; s <= 5; ++s)
        EXPECT_GE(waiters[s - 1].get(), TimePoint(std::chrono::seconds(s)));
}

TEST(ClockThreads, SwitchingToAutoAdvanceReleasesBlockedWaiter)
{
    VirtualClock clock;
    plat::Event e;
    auto waiter = std::async(std::launch::async, [&] { return e.wait(5s, clock); });
    clock.awaitBlocked(1);
    // No one advances the clock in this test; the change of mode alone must let the blocked wait
    // run to its 5 s deadline.
    clock.setMode(VirtualClock::Mode::AutoAdvance);
    EXPECT_FALSE(waiter.get());
    EXPECT_EQ(clock.now(), TimePoint(5s));
}

TEST(ClockThreads, ManySleepersAndAdvancersStayConsistent)
{
    // Sleepers on one virtual clock while two threads advance it: every sleeper returns
    // and none before its deadline.
    VirtualClock clock;
    std::atomic<bool> stop{false};
    std::vector<std::thread> advancers;
    for (int i = 0; i < 2; ++i)
        advancers.emplace_back([&] {
            while (!stop)
                clock.advance(1ms);
        });
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 4; ++i)
        sleepers.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                const TimePoint start = clock.now();
                clock.sleepFor(3ms);
                EXPECT_GE(clock.now() - start, 3ms);
            }
        });
    // The sleepers are joined while the advancers still run. Setting stop first would freeze the
    // clock and could leave a sleeper blocked for good.
    for (auto& t : sleepers)
        t.join();
    stop = true;
    for (auto& t : advancers)
        t.join();
}
