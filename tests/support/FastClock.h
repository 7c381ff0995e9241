#pragma once
// Real time running `factor` times as fast, for the simulated machine's clock (GetSimClock().Reset(&fast)): the
// minutes a program runs for go by in seconds of the test while every move is still made as the machine makes
// it, each ending on its own time. Sleeps on it last the real time they stand for.
//
//   FastClock fast{20};
//   GetSimClock().Reset(&fast);
//   ... run; GetSimClock().Passed() is the simulated machine's time
//   GetSimClock().Reset(nullptr);   // before the clock goes
#include "platform/Clock.h"

class FastClock final : public plat::Clock {
public:
    explicit FastClock(int factor) : factor_(factor), start_(plat::SystemClock::instance().now()) {}
    plat::TimePoint now() override { return start_ + (plat::SystemClock::instance().now() - start_) * factor_; }
    void sleepUntil(plat::TimePoint t) override { plat::SystemClock::instance().sleepUntil(Real(t)); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, plat::TimePoint deadline) override
    {
        return plat::SystemClock::instance().waitUntil(lock, cv, Real(deadline));
    }

private:
    plat::TimePoint Real(plat::TimePoint t) const
    {
        return t == plat::TimePoint::max() ? t : start_ + (t - start_) / factor_;
    }
    int factor_;
    plat::TimePoint start_;
};
