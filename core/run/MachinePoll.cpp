/*
 * Runs the repeated pass that refreshes a context's axis positions and limit state and publishes
 * them, on a thread of its own or as a callback on simulated time. Start, the thread's loop and
 * Stop meet in a State block held by shared_ptr: its mutex guards the flags, and its condition
 * variable carries the stop request one way and the thread's end the other. Stop either sees the
 * thread end or marks it given up. The thread works from its own copies of the state and context
 * pointers, so it never needs the MachinePoll itself.
 */
#include "core/run/MachinePoll.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "core/context/SimulatedTime.h"
#include "platform/Clock.h"

namespace {

// Raised by Stop and lowered by the abandoned thread, both under that poll's mutex, so a thread is
// counted in before it is counted out.
std::atomic<int> g_strayThreads{0};
std::atomic<MachinePollPassHook> g_passHook{nullptr};

void PollContext(MachineContext* context, const std::atomic<bool>& stopping)
{
    {
        std::lock_guard<std::mutex> hooks(context->hooksLock);
        UpdateMachinePosition(context);
        ResetLimitState(context);
        PublishAxisPositions(context, 0xFF);
        context->positionsChanged.store(0);
    }
    // Called after hooksLock is released: a hook may wait for another thread, and that thread
    // could need the lock.
    if (MachinePollPassHook hook = g_passHook.load()) hook(context, stopping);
}

}  // namespace

void SetMachinePollPassHook(MachinePollPassHook hook) { g_passHook.store(hook); }

// Shared by the MachinePoll and its thread, so that a thread given up on outlives the object safely.
struct MachinePoll::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopRequested = false;
    std::atomic<bool> stopping{false};  // stopRequested, read by the pass hook without the lock
    bool ended = true;
    bool givenUp = false;
};

MachinePoll::MachinePoll(MachineContext* context) : context_(context), state_(std::make_shared<State>()) {}

MachinePoll::~MachinePoll()
{
    Stop();
    if (thread_.joinable()) {
        if (GivenUp())
            thread_.detach();
        else
            thread_.join();
    }
}

void MachinePoll::PollOnce()
{
    PollContext(context_, state_->stopping);
}

void MachinePoll::Start()
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A second Start while the poll runs does nothing, and a poll once given up on cannot be
    // started again.
    if (!state_->ended || state_->givenUp) return;
    if (SimulatedTime* time = context_->simulatedTime) {
        state_->ended = false;
        simulatedHandle_ = time->Join([this] {
            PollOnce();
            return plat::Duration(kPeriod);
        });
        return;
    }
    // A thread that has ended stays joinable, and assigning over a joinable std::thread would
    // terminate the process. The join is short even with the mutex held, since the thread set
    // ended as its last step under that mutex.
    if (thread_.joinable()) thread_.join();
    state_->stopRequested = false;
    state_->stopping = false;
    state_->ended = false;
    MachineContext* context = context_;
    plat::Clock* clock = context->clock ? context->clock : &plat::SystemClock::instance();
    thread_ = std::thread([state = state_, context, clock] {
        std::unique_lock<std::mutex> lock(state->mutex, std::defer_lock);
        // The first pass at once, then one every period until asked to stop.
        do {
            PollContext(context, state->stopping);
            // Locked only after the pass, so that Stop can take the mutex and time out while a
            // pass is stuck.
            lock.lock();
            if (state->givenUp) break;  // the shut-down went on without this thread: touch nothing more
            const plat::TimePoint next = plat::deadlineAfter(clock->now(), kPeriod);
            clock->waitUntil(lock, state->changed, next, [&state] { return state->stopRequested; });
            if (state->stopRequested) break;
            lock.unlock();
        } while (true);
        if (state->givenUp) g_strayThreads.fetch_sub(1);
        state->ended = true;
        state->changed.notify_all();
    });
}

bool MachinePoll::Stop(std::chrono::milliseconds timeout, const std::function<void()>& serve)
{
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (simulatedHandle_) {
        context_->simulatedTime->Leave(simulatedHandle_);
        simulatedHandle_ = 0;
        state_->ended = true;
        return true;
    }
    if (state_->givenUp) return false;
    state_->stopRequested = true;
    state_->stopping = true;
    state_->changed.notify_all();
    // Real time: a poll stuck in the controller is not waited for longer than the time-out. A pass waiting for
    // the stopping thread (a 3D send) is served meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits in slices of at most 10 ms, so that serve gets its turn. It is called unlocked,
    // because the poll thread needs the mutex to finish and report its end. A poll that was never
    // started has ended set and returns true on the first check.
    for (;;) {
        const auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
        if (state_->changed.wait_until(lock, slice, [this] { return state_->ended; })) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        if (serve) {
            lock.unlock();
            serve();
            lock.lock();
        }
    }
    state_->givenUp = true;
    g_strayThreads.fetch_add(1);
    return false;
}

bool MachinePoll::Running() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->ended;
}

bool MachinePoll::GivenUp() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->givenUp;
}

int MachinePoll::StrayThreads()
{
    return g_strayThreads.load();
}
