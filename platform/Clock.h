#pragma once
// One clock and sleeper for the whole system, replaceable by a virtual clock in tests.
//
// Every wait with a time-out goes through Clock::waitUntil, so on a VirtualClock a waiter
// returns when another thread advances the clock past its deadline, without real sleeping.
//
//   Clock& c = SystemClock::instance();      // steady (monotonic) real time
//   VirtualClock v;  v.advance(5s);          // time moves only when told to
//   VirtualClock a(VirtualClock::Mode::AutoAdvance);  // a sleeper jumps the clock at once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace plat {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// A time-out that never ends (the wait has no time limit).
inline constexpr Duration kInfinite = Duration::max();

// now + timeout, saturated: kInfinite (or any overflowing sum) gives TimePoint::max().
TimePoint deadlineAfter(TimePoint now, Duration timeout);

class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() = 0;
    virtual void sleepUntil(TimePoint t) = 0;
    void sleepFor(Duration d) { sleepUntil(deadlineAfter(now(), d)); }

    // Blocks on cv (lock held on entry and on return, released while blocked) until cv is
    // notified, a spurious wake-up, or this clock reaches the deadline. Returns false once
    // the deadline has been reached. Callers re-check their condition, as with any cv wait.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline) = 0;

    // Waits until pred() holds (true) or the deadline is reached with pred() still false.
    template <class Pred>
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline, Pred pred)
    {
        while (!pred()) {
            if (!waitUntil(lock, cv, deadline))
                return pred();
        }
        return true;
    }
};

// Real monotonic time (std::chrono::steady_clock).
class SystemClock final : public Clock {
public:
    static SystemClock& instance();

    TimePoint now() override;
    void sleepUntil(TimePoint t) override;
    using Clock::waitUntil;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline) override;
};

// Test time. Starts at the epoch (now() == TimePoint{}), or at a given point.
// Manual mode: time moves only by advance()/advanceTo(); sleepers and timed waiters block
// until another thread moves it past their deadline.
// AutoAdvance mode: a sleeper or a timed waiter whose condition does not hold moves the
// clock forward to its deadline at once, so a simulated hour runs in well under a second.
class VirtualClock final : public Clock {
public:
    enum class Mode { Manual, AutoAdvance };

    explicit VirtualClock(Mode mode = Mode::Manual, TimePoint start = TimePoint{});
    ~VirtualClock() override;

    TimePoint now() override;
    void sleepUntil(TimePoint t) override;
    using Clock::waitUntil;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline) override;

    // Moves the clock forward (never back) and wakes every waiter so it can look at its deadline.
    void advance(Duration d);
    void advanceTo(TimePoint t);

    void setMode(Mode mode);
    Mode mode() const;

    // Number of threads blocked in a timed wait or sleep on this clock right now.
    std::size_t blockedCount();
    // Blocks (really) until at least n threads are blocked on this clock: lets a test advance
    // time only once the thread under test has started waiting.
    void awaitBlocked(std::size_t n);

private:
    struct Waiter {
        std::mutex* mutex;
        std::condition_variable* cv;
        int busy = 0;  // advance() is notifying it; it must not go away yet
    };
    void advanceTo(TimePoint t, std::unique_lock<std::mutex>& held);
    void notifyAll();
    void remove(Waiter& w);

    std::atomic<Duration::rep> now_;
    std::atomic<Mode> mode_;
    std::mutex mutex_;
    std::condition_variable changed_;  // waiter list or busy counts changed
    std::vector<Waiter*> waiters_;
};

}  // namespace plat
