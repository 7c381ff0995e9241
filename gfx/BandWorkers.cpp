/*
 * Shares the bands of one pass between the caller and the helpers through counters guarded by one
 * mutex. A band is claimed by advancing next_ under the lock and worked with the lock released.
 * After the last claim others may still be working, so run waits for unfinished_, not next_,
 * before it drops the pointer to the caller's function.
 */
#include "gfx/BandWorkers.h"

#include <system_error>

namespace gfx {

BandWorkers::BandWorkers(int helpers)
{
    for (int i = 0; i < helpers; ++i) {
        try {
            threads_.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
            break;  // the bands left over are the caller's
        }
    }
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a helper about to sleep can't miss the wake-up.
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::run(int bands, const std::function<void(int)>& work)
{
    if (bands <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    bands_ = bands;
    next_ = 0;
    unfinished_ = bands;
    if (!threads_.empty()) wake_.notify_all();
    takeBands(lock);
    finished_.wait(lock, [this] { return unfinished_ == 0; });
    work_ = nullptr;
    bands_ = next_ = 0;
}

void BandWorkers::takeBands(std::unique_lock<std::mutex>& lock)
{
    while (next_ < bands_) {
        const int band = next_++;
        const std::function<void(int)>& work = *work_;
        lock.unlock();
        work(band);
        lock.lock();
        if (--unfinished_ == 0) finished_.notify_all();
    }
}

void BandWorkers::helperLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || next_ < bands_; });
        if (stop_) return;
        takeBands(lock);
    }
}

}  // namespace gfx
