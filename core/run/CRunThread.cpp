#include "core/run/CRunThread.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/SimulatedTime.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono_literals;

// A sleep of the run loop: real time passes, or on simulated time the run thread moves it on itself.
void Wait(MachineContext* context, plat::Clock& clock, plat::Duration d)
{
    if (SimulatedTime* time = context->simulatedTime)
        time->Pass(d);
    else
        clock.sleepFor(d);
}

}  // namespace

CRunThread& RunThread()
{
    static CRunThread thread;
    return thread;
}

CRunThread::~CRunThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        exit_ = true;
        if (current_) current_->stopCode.store(2);
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CRunThread::Start(MachineContext* context, const RunEnding& ending)
{
    bool runHere = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = context;
        pendingEnding_ = ending;
        if (onCaller_) {
            // A run started by the end of another: the caller's loop below takes it once that end is complete.
            if (callerRunning_) return;
            callerRunning_ = runHere = true;
        } else if (!thread_.joinable()) {
            thread_ = std::thread([this] { Body(); });
        }
    }
    if (!runHere) {
        changed_.notify_all();
        return;
    }
    while (RunPending()) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    callerRunning_ = false;
}

void CRunThread::SetRunOnCaller(bool onCaller)
{
    std::lock_guard<std::mutex> lock(mutex_);
    onCaller_ = onCaller;
}

MachineContext* CRunThread::Context() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ ? current_ : pending_;
}

bool CRunThread::Busy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ || pending_;
}

bool CRunThread::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !current_ && !pending_; });
}

void CRunThread::Body()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return exit_ || pending_; });
            if (!pending_) return;
        }
        RunPending();
    }
}

bool CRunThread::RunPending()
{
    MachineContext* context = nullptr;
    RunEnding ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_) return false;
        current_ = context = pending_;
        ending = pendingEnding_;
        pending_ = nullptr;
    }
    RunLoop(context, ending);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = nullptr;
    }
    changed_.notify_all();
    return true;
}

void CRunThread::RunLoop(MachineContext* context, const RunEnding& ending)
{
    plat::Clock& clock = ContextClock(context);
    SimulatedTime* simulated = context->simulatedTime;
    const EngineRecord* engine = EngineOf(context);
    const uint64_t run = ending.openRun();
    for (;;) {
        if (context->flags.load() & kFlagPaused) {
            Wait(context, clock, 250ms);
            continue;
        }
        // Verifications and estimates run flat out: nothing waits for another thread, in either time.
        const uint64_t before = engine ? engine->progress : 0;
        if (!ExecuteRunStep(context)) break;
        if (!PipelineHasRoom(context))
            Wait(context, clock, 10ms);
        else if (simulated && engine && engine->progress == before)
            simulated->PassToNextDue(10ms);   // nothing moved on: the run waits for the simulated machine
        if ((Operator().KeyState() & kKeyCtrlSpace) && context->stopCode.load() == 0) {
            context->stopCode.store(2);
            HaltMachine(context);
        }
    }
    // The message bar ends the run on the user-interface thread; where nothing did, the end happens here.
    Operator().SendRunEnded();
    if (!ending.endStarted(run)) ending.end(context);
    while (!ending.ended(run)) Wait(context, clock, 100ms);
}
