// Simulated time: work runs at its moments in time order on the thread that moves the time, work that sleeps on
// the clock moves it on itself, and work that leaves finishes first.
#include "core/context/SimulatedTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

long long Ms(plat::VirtualClock& clock)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

TEST(SimulatedTime, WorkRunsAtItsMomentsInTimeOrder)
{
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    SimulatedTime time(clock);
    std::vector<std::string> seen;
    const int poll = time.Join([&] {
        seen.push_back("poll " + std::to_string(Ms(clock)));
        return plat::Duration(100ms);
    });
    time.Join(
        [&] {
            seen.push_back("service " + std::to_string(Ms(clock)));
            return plat::Duration(25ms);
        },
        25ms);
    time.Pass(60ms);
    EXPECT_EQ(Ms(clock), 60);
    time.PassToNextDue(1s);   // the service is due at 75 ms
    EXPECT_EQ(Ms(clock), 75);
    time.Leave(poll);
    time.Pass(50ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"poll 0", "service 25", "service 50", "service 75", "service 100",
                                              "service 125"}));
    time.PassToNextDue(10ms);  // nothing due within 10 ms: the time moves by 10 ms
    EXPECT_EQ(Ms(clock), 135);
}

// Work that sleeps on the clock (the stepper's backlash take-up does) moves it on; what fell due meanwhile runs
// after it, late, and the time never goes back.
TEST(SimulatedTime, WorkThatSleepsMovesTheClockItself)
{
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    SimulatedTime time(clock);
    std::vector<long long> at;
    time.Join([&] {
        clock.sleepFor(40ms);
        return plat::Duration(100ms);
    });
    time.Join(
        [&] {
            at.push_back(Ms(clock));
            return plat::Duration(10ms);
        },
        10ms);
    time.Pass(55ms);
    EXPECT_EQ(at, (std::vector<long long>{40, 50}));
    EXPECT_EQ(Ms(clock), 55);
}

}  // namespace
