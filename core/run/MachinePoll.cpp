#include "core/run/MachinePoll.h"

#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "core/context/SimulatedTime.h"
#include "platform/Clock.h"

MachinePoll::MachinePoll(MachineContext* context) : context_(context) {}

MachinePoll::~MachinePoll()
{
    Stop();
    if (thread_.joinable()) thread_.join();
}

void MachinePoll::PollOnce()
{
    std::lock_guard<std::mutex> hooks(context_->hooksLock);
    UpdateMachinePosition(context_);
    ResetLimitState(context_);
    PublishAxisPositions(context_, 0xFF);
    context_->positionsChanged.store(0);
}

void MachinePoll::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_) return;
    if (SimulatedTime* time = context_->simulatedTime) {
        ended_ = false;
        simulatedHandle_ = time->Join([this] {
            PollOnce();
            return plat::Duration(kPeriod);
        });
        return;
    }
    if (thread_.joinable()) thread_.join();
    stopRequested_ = false;
    ended_ = false;
    thread_ = std::thread([this] { Body(); });
}

bool MachinePoll::Stop(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (simulatedHandle_) {
        context_->simulatedTime->Leave(simulatedHandle_);
        simulatedHandle_ = 0;
        ended_ = true;
        return true;
    }
    stopRequested_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, timeout, [this] { return ended_; });
}

bool MachinePoll::Running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !ended_;
}

void MachinePoll::Body()
{
    plat::Clock& clock = context_->clock ? *context_->clock : plat::SystemClock::instance();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopRequested_) {
        lock.unlock();
        PollOnce();
        lock.lock();
        const plat::TimePoint next = plat::deadlineAfter(clock.now(), kPeriod);
        clock.waitUntil(lock, changed_, next, [this] { return stopRequested_; });
    }
    ended_ = true;
    changed_.notify_all();
}
