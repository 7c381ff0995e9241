/*
 * Collects wait functions under a mutex; WaitAll takes the whole list and runs them one by one
 * against one deadline.
 */
#include "shell/app/WorkerRegistry.h"

void WorkerRegistry::Register(Waiter waiter)
{
    std::lock_guard guard(mutex_);
    waiters_.push_back(std::move(waiter));
}

std::size_t WorkerRegistry::Count() const
{
    std::lock_guard guard(mutex_);
    return waiters_.size();
}

int WorkerRegistry::WaitAll(std::chrono::milliseconds limit)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard guard(mutex_);
        // Swapped out so that the waits run without holding the lock.
        waiters.swap(waiters_);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int abandoned = 0;
    for (Waiter& wait : waiters)
        if (!wait(deadline)) ++abandoned;
    return abandoned;
}
