/*
 * Gives a run two deadlines on a detached thread, first StopRun and then the end of the process.
 * The thread and the object share one state through a shared_ptr, so the thread can outlive the
 * object, and Finish cancels whatever deadline is still ahead.
 */
#include "tools/ncrun/RunWatchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/run/RunControl.h"

struct RunWatchdog::Shared {
    std::mutex lock;
    std::condition_variable finishedChanged;
    MachineContext* context = nullptr;
    bool finished = false;
    bool fired = false;
};

RunWatchdog::RunWatchdog(MachineContext* context, std::chrono::milliseconds timeout, std::string message,
                         std::chrono::milliseconds grace)
    : shared_(std::make_shared<Shared>())
{
    shared_->context = context;
    std::thread([shared = shared_, timeout, grace, message = std::move(message)] {
        std::unique_lock<std::mutex> lock(shared->lock);
        // The predicate also catches a Finish that came before the thread began to wait.
        if (shared->finishedChanged.wait_for(lock, timeout, [&] { return shared->finished; })) return;
        shared->fired = true;
        // Called with the lock held, so Finish waits for it and the context is not touched from
        // here once Finish has returned.
        StopRun(shared->context);
        if (shared->finishedChanged.wait_for(lock, grace, [&] { return shared->finished; })) return;
        // The stop did not end the run either: the process ends, as a run that cannot end leaves nothing to report.
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }).detach();
}

RunWatchdog::~RunWatchdog() { Finish(); }

bool RunWatchdog::Finish()
{
    bool fired = false;
    {
        std::lock_guard<std::mutex> lock(shared_->lock);
        shared_->finished = true;
        fired = shared_->fired;
    }
    shared_->finishedChanged.notify_all();
    return fired;
}
