#pragma once
// Real time, running `factor` times as fast: the simulated machine's clock in a test (GetSimClock().Reset(&fast)),
// so that the minutes a lathe sample turns for go by in seconds while every move is made as the machine makes it.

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
