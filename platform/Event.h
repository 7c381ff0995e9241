#pragma once
// Events for signalling between threads: manual reset (stays set, wakes every waiter) or
// auto reset (a successful wait consumes the signal: one set wakes exactly one waiter).
// Every time-out runs on a Clock, so tests wait in virtual time.
//
//   Event stop(Event::Reset::Manual);
//   if (stop.wait(25ms, clock)) ...                   // true: set; false: timed out
//   int i = Event::waitAny({&exitEvent, &wake}, kInfinite, clock);   // index or kWaitTimeout

#include "platform/Clock.h"

#include <condition_variable>
#include <initializer_list>
#include <span>
#include <vector>

namespace plat {

// waitAny's result when the time-out ran out before any event was set.
inline constexpr int kWaitTimeout = -1;

class Event {
public:
    enum class Reset { Manual, Auto };

    explicit Event(Reset reset = Reset::Manual, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;
    Reset resetMode() const { return reset_; }

    // True when the event was (or became) set within the time-out; an auto-reset event is
    // reset by the successful wait.
    bool wait(Duration timeout = kInfinite, Clock& clock = SystemClock::instance());

    // Waits until any of the events is set and returns the lowest index among those set
    // (only that one is consumed when it is auto reset), or kWaitTimeout.
    static int waitAny(std::span<Event* const> events, Duration timeout = kInfinite,
                       Clock& clock = SystemClock::instance());
    static int waitAny(std::initializer_list<Event*> events, Duration timeout = kInfinite,
                       Clock& clock = SystemClock::instance());

private:
    struct Waiter {
        std::condition_variable cv;
    };
    void wakeWaiters();

    const Reset reset_;
    bool signalled_;                // guarded by the one lock of all events
    std::vector<Waiter*> waiters_;  // threads blocked on this event, each with a cv of its own
};

}  // namespace plat
