#pragma once
// SimulatedTime: the time of a run on a virtual clock (ncrun, the benchmarks), moved on by the run thread alone.
// In real time the machine poll and the stepper's service step run on threads of their own, each sleeping its
// period; on a virtual clock such threads would either wait for one another to move the clock or spin it round.
// Here they join the simulated time instead: whenever the run thread would sleep, the clock goes straight to the
// next moment some work is due, that work runs there on the run thread, and so on to the end of the sleep. A run
// then costs only its own computation, and its course never depends on the load of the machine.
//
//   plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
//   SimulatedTime time(clock);
//   context.clock = &clock;
//   context.simulatedTime = &time;          // before the machine is set up: its service step joins
//   int poll = time.Join([&] { PollOnce(); return 100ms; });
//   time.Pass(10ms);                         // what the run thread does in place of a sleep
//   time.Leave(poll);
//
// Join and Leave may come from any thread; Pass only from the one thread that moves the time. Work may itself
// sleep on the clock (an auto-advancing virtual clock moves on at once); what falls due meanwhile runs after it.

#include <cstdint>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

#include "platform/Clock.h"

class SimulatedTime {
public:
    // Does the work once; returns how long until it is due again.
    using Work = std::function<plat::Duration()>;

    explicit SimulatedTime(plat::VirtualClock& clock);
    SimulatedTime(const SimulatedTime&) = delete;
    SimulatedTime& operator=(const SimulatedTime&) = delete;

    plat::VirtualClock& Clock() { return clock_; }

    // Work first due after the delay; the handle leaves it again.
    int Join(Work work, plat::Duration firstDue = plat::Duration::zero());
    // Work that is running finishes first.
    void Leave(int handle);
    // Moves the time on by d, running every piece of work that falls due on the way at its moment, in time order
    // (work due at the same moment in the order it joined).
    void Pass(plat::Duration d);
    // Moves the time on to the next moment some work is due, and runs that work, but by at most d: for a thread
    // that found nothing to do and waits for the simulated machine.
    void PassToNextDue(plat::Duration d);

private:
    struct Entry {
        int handle = 0;
        Work work;
        plat::TimePoint due{};
        bool running = false;
        bool leaving = false;
    };

    plat::VirtualClock& clock_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::list<Entry> entries_;
    int nextHandle_ = 1;
};
