#include "platform/Clock.h"

#include <algorithm>
#include <thread>

namespace plat {

TimePoint deadlineAfter(TimePoint now, Duration timeout)
{
    if (timeout <= Duration::zero())
        return now;
    if (timeout == kInfinite || timeout > TimePoint::max() - now)
        return TimePoint::max();
    return now + timeout;
}

// ---- SystemClock ------------------------------------------------------------------------

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

TimePoint SystemClock::now()
{
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

namespace {
// Far deadlines are waited for a day at a time: the system calls' time values must not overflow.
constexpr Duration kLongestStep = std::chrono::hours(24);
}  // namespace

void SystemClock::sleepUntil(TimePoint t)
{
    for (TimePoint n = now(); n < t; n = now())
        std::this_thread::sleep_until(t - n > kLongestStep ? n + kLongestStep : t);
}

bool SystemClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline)
{
    if (deadline == TimePoint::max()) {
        cv.wait(lock);
        return true;
    }
    const TimePoint n = now();
    if (n >= deadline)
        return false;
    cv.wait_until(lock, deadline - n > kLongestStep ? n + kLongestStep : deadline);
    return now() < deadline;
}

// ---- VirtualClock -----------------------------------------------------------------------

VirtualClock::VirtualClock(Mode mode, TimePoint start) : now_(start.time_since_epoch().count()), mode_(mode) {}

VirtualClock::~VirtualClock() = default;

TimePoint VirtualClock::now()
{
    return TimePoint(Duration(now_.load(std::memory_order_acquire)));
}

void VirtualClock::setMode(Mode mode)
{
    mode_.store(mode);
    // Waiters already blocked re-check and, in auto mode, move the clock themselves.
    notifyAll();
}

VirtualClock::Mode VirtualClock::mode() const
{
    return mode_.load();
}

void VirtualClock::advance(Duration d)
{
    if (d <= Duration::zero())
        return;
    std::unique_lock g(mutex_);
    advanceTo(deadlineAfter(TimePoint(Duration(now_.load())), d), g);
}

void VirtualClock::advanceTo(TimePoint t)
{
    std::unique_lock g(mutex_);
    advanceTo(t, g);
}

void VirtualClock::advanceTo(TimePoint t, std::unique_lock<std::mutex>& held)
{
    const Duration::rep target = t.time_since_epoch().count();
    if (target > now_.load())
        now_.store(target, std::memory_order_release);
    held.unlock();
    notifyAll();
}

void VirtualClock::notifyAll()
{
    std::vector<Waiter*> snapshot;
    {
        std::lock_guard g(mutex_);
        snapshot = waiters_;
        for (Waiter* w : snapshot)
            ++w->busy;
    }
    for (Waiter* w : snapshot) {
        // Taking the waiter's own lock makes sure it is either inside its cv wait (and gets the
        // notification) or has not yet read the clock (and sees the new time).
        { std::lock_guard g(*w->mutex); }
        w->cv->notify_all();
    }
    {
        std::lock_guard g(mutex_);
        for (Waiter* w : snapshot)
            --w->busy;
    }
    changed_.notify_all();
}

void VirtualClock::remove(Waiter& w)
{
    std::unique_lock g(mutex_);
    changed_.wait(g, [&] { return w.busy == 0; });
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &w));
    changed_.notify_all();
}

bool VirtualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline)
{
    if (now() >= deadline)
        return false;
    if (mode_.load() == Mode::AutoAdvance && deadline != TimePoint::max()) {
        // Other waiters may share the caller's lock: let go of it while waking them.
        lock.unlock();
        advanceTo(deadline);
        lock.lock();
        return false;
    }
    Waiter w{lock.mutex(), &cv};
    {
        std::lock_guard g(mutex_);
        waiters_.push_back(&w);
    }
    changed_.notify_all();
    if (now() < deadline && mode_.load() == Mode::Manual)
        cv.wait(lock);
    // remove() may wait for an advance() that needs the caller's lock to finish notifying.
    lock.unlock();
    remove(w);
    lock.lock();
    return now() < deadline;
}

void VirtualClock::sleepUntil(TimePoint t)
{
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    while (waitUntil(lock, cv, t)) {
    }
}

std::size_t VirtualClock::blockedCount()
{
    std::lock_guard g(mutex_);
    return waiters_.size();
}

void VirtualClock::awaitBlocked(std::size_t n)
{
    std::unique_lock g(mutex_);
    changed_.wait(g, [&] { return waiters_.size() >= n; });
}

}  // namespace plat
