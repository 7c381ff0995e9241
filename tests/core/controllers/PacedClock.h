#pragma once
// PacedClock: a manual virtual clock that knows which of its sleepers wait for a later moment. A test that moves
// the time for threads of its own (the run thread, the machine poll) asks it whether they have all finished with
// the time already given (each asleep until a moment still to come) before giving more. Without that, a thread
// the scheduler keeps off the processor for a while on a loaded machine finds the clock seconds further on when
// it wakes, and acts at the wrong moment of the simulated machine (a pause taken after the move it was meant
// for, a move already over before the test looked at it).
//
//   PacedClock clock;
//   context.clock = &clock;
//   clock.AdvanceUntil([&] { return done; }, [] { return 2; }, 60min, 10ms);  // two threads follow the clock

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PacedClock final : public plat::Clock {
public:
    plat::TimePoint now() override { return inner_.now(); }

    void sleepUntil(plat::TimePoint t) override
    {
        Sleeper sleeper(*this, t);
        inner_.sleepUntil(t);
    }

    using plat::Clock::waitUntil;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, plat::TimePoint deadline) override
    {
        Sleeper sleeper(*this, deadline);
        return inner_.waitUntil(lock, cv, deadline);
    }

    void advance(plat::Duration d) { inner_.advance(d); }

    // Moves the time on in steps until done() holds, each step only once threads() sleepers wait for a later
    // moment. False when done() did not hold within the simulated limit, or the threads did not settle within a
    // real-time limit long enough for any load (a thread that never sleeps again is a fault of the test).
    bool AdvanceUntil(const std::function<bool()>& done, const std::function<std::size_t()>& threads,
                      plat::Duration limit, plat::Duration step)
    {
        const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (plat::Duration passed{0}; passed <= limit; passed += step) {
            while (WaitingForLater() < threads() && !done()) {
                if (std::chrono::steady_clock::now() > realLimit) return done();
                std::this_thread::yield();
            }
            if (done()) return true;
            advance(step);
        }
        return done();
    }

    // Threads asleep on this clock until a moment after now: done with the present time.
    std::size_t WaitingForLater()
    {
        const plat::TimePoint present = now();
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<std::size_t>(
            std::count_if(deadlines_.begin(), deadlines_.end(), [&](plat::TimePoint d) { return d > present; }));
    }

private:
    // Registered before the thread blocks and removed once it returns: a sleeper woken by an advance counts no
    // more as soon as the time reaches its deadline, even before it has run again.
    class Sleeper {
    public:
        Sleeper(PacedClock& clock, plat::TimePoint deadline) : clock_(clock), deadline_(deadline)
        {
            std::lock_guard<std::mutex> guard(clock_.mutex_);
            clock_.deadlines_.push_back(deadline_);
        }
        ~Sleeper()
        {
            std::lock_guard<std::mutex> guard(clock_.mutex_);
            auto& list = clock_.deadlines_;
            list.erase(std::find(list.begin(), list.end(), deadline_));
        }
        Sleeper(const Sleeper&) = delete;
        Sleeper& operator=(const Sleeper&) = delete;

    private:
        PacedClock& clock_;
        plat::TimePoint deadline_;
    };

    plat::VirtualClock inner_;
    std::mutex mutex_;
    std::vector<plat::TimePoint> deadlines_;
};
