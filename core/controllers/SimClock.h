#pragma once
// SimClock: the time of the simulated machine, in milliseconds. It runs at the feed override's speed
// (percent of real time, taken from the injectable clock), stands still while paused or at 0 percent,
// and adds a few milliseconds of jitter to every reading, as a real tick count read at odd moments
// would. Readings never go back: the jitter of one reading is never undone by the next.
//
//   SimClock sim(&virtualClock);
//   sim.Start();                   // the simulated time starts counting now
//   sim.SetSpeed(50);              // from now on half as fast as the clock
//   int64_t t = sim.Now();
//
// Thread-safe: the run thread, the poll thread and the user-interface thread read it.

#include <cstdint>
#include <mutex>
#include <random>

namespace plat {
class Clock;
}

class SimClock {
public:
    // Null clock: the system clock. The jitter source is seeded, so a run is repeatable on a virtual clock.
    explicit SimClock(plat::Clock* clock = nullptr, uint32_t seed = 1);

    // Back to a new clock on the given time source: speed 100, nothing accumulated, not paused.
    void Reset(plat::Clock* clock, uint32_t seed = 1);
    // The simulated time starts from the clock's present reading.
    void Start();

    // The simulated time now (ms), jitter included; the last reading again while paused or at speed 0.
    int64_t Now();
    // Percent of real time; time already passed keeps the rate it passed at.
    void SetSpeed(int percent);
    int Speed() const;
    // A request equal to the present state does nothing; a paused interval does not count.
    void Pause(bool paused);
    bool Paused() const;

    // Milliseconds of jitter at most added to a reading (of real time, before the speed applies).
    static constexpr int kJitterMs = 5;

private:
    int64_t TickMs() const;
    void AccumulateLocked();

    mutable std::mutex mutex_;
    plat::Clock* clock_ = nullptr;
    std::minstd_rand random_;
    int speed_ = 100;
    int64_t accumulated_ = 0;
    int64_t lastTick_ = 0;
    int64_t current_ = 0;
    bool paused_ = false;
};
