#pragma once
// The worker threads the application waits for at exit (stepper service, jog monitor, playback). Each
// registers a way to wait for its end; at exit every one is waited for within one shared time limit,
// before the machine context they use is freed. There is no limit on how many may register.

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class WorkerRegistry {
public:
    // waitUntil returns true when the thread has ended by the deadline (it may return at once).
    using Waiter = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

    void Register(Waiter waiter);
    std::size_t Count() const;
    // Waits for every registered thread until the deadline and empties the registry; the number of
    // threads that had not ended (they are abandoned).
    int WaitAll(std::chrono::milliseconds limit);

private:
    mutable std::mutex mutex_;
    std::vector<Waiter> waiters_;
};
