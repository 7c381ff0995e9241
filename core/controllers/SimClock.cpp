/*
 * Turns elapsed clock ticks into simulated milliseconds. accumulated_ holds the scaled time up to
 * lastTick_, and a reading adds the scaled time since then. SetSpeed and the start of a pause bank
 * the elapsed time first, so a change affects later time only.
 */
#include "core/controllers/SimClock.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"

SimClock::SimClock(plat::Clock* clock, uint32_t seed) { Reset(clock, seed); }

void SimClock::Reset(plat::Clock* clock, uint32_t seed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock;
    random_.seed(seed);
    speed_ = 100;
    accumulated_ = 0;
    lastTick_ = TickMs();
    current_ = 0;
    paused_ = false;
}

int64_t SimClock::TickMs() const
{
    plat::Clock& clock = clock_ ? *clock_ : plat::SystemClock::instance();
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

void SimClock::AccumulateLocked()
{
    const int64_t now = TickMs();
    // A paused interval never counts, whatever happens while the clock stands (a speed change included).
    if (!paused_) accumulated_ += (now - lastTick_) * speed_ / 100;
    lastTick_ = now;
    current_ = std::max(current_, accumulated_);
}

void SimClock::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Time since the last tick is dropped here, so waiting between Reset and Start does not count.
    lastTick_ = TickMs();
    AccumulateLocked();
}

int64_t SimClock::Now()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_ || speed_ == 0) return current_;
    // The remainder is 0 to 32767, so the jitter is 0 to 5 ms; at speed 50, 100 ms plus 4 of
    // jitter adds 52.
    const int64_t jitter = static_cast<int64_t>(random_() % 32768) * kJitterMs / 32767;
    const int64_t value = accumulated_ + (jitter + TickMs() - lastTick_) * speed_ / 100;
    current_ = std::max(current_, value);
    return current_;
}

void SimClock::SetSpeed(int percent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    AccumulateLocked();
    speed_ = std::max(percent, 0);
}

int SimClock::Speed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return speed_;
}

void SimClock::Pause(bool paused)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused == paused_) return;
    if (paused) {
        AccumulateLocked();
        paused_ = true;
    } else {
        paused_ = false;
        // Moving the tick forward leaves the paused interval out of the next sum.
        lastTick_ = TickMs();
    }
}

bool SimClock::Paused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}
