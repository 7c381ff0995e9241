/*
 * Plays one sound request at a time on a worker thread. RequestSound first runs StopSound, then
 * leaves the request in a single slot under mutex_; Body takes it out and hands it to PlayRequest
 * with the mutex released. One condition variable carries requests, stops and exit to the thread,
 * and carries the thread's answer back to StopSound. A stop counts as taken only when Body clears
 * stopRequested_, which happens after PlayRequest has returned.
 */
#include "core/extensions/CSoundThread.h"

#include <algorithm>
#include <chrono>
#include <system_error>

using namespace std::chrono_literals;

CSoundThread::CSoundThread(ISoundPlayer& player, plat::Clock& clock) : player_(player), clock_(clock) {}

CSoundThread::~CSoundThread()
{
    {
        // The flags change under the mutex so the thread cannot miss them between testing its
        // condition and going to sleep. The lock ends before the join, because Body needs it to
        // leave.
        std::lock_guard lock(mutex_);
        exit_ = true;
        stopRequested_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    // A request the thread never took still has a waiter; marking its ticket releases it. The join
    // comes first, so nothing else uses the slot or the player here.
    if (hasPending_ && pendingTicket_) pendingTicket_->MarkDone();
    player_.CloseFile();
    player_.CloseCd();
}

bool CSoundThread::Running() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

bool CSoundThread::StartLocked()
{
    if (started_) return true;
    try {
        thread_ = std::thread([this] { Body(); });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only after the thread exists, so a failed start leaves a later call free to try again.
    started_ = true;
    return true;
}

void CSoundThread::StartSoundThreadEarly()
{
    std::lock_guard lock(mutex_);
    StartLocked();
}

void CSoundThread::StopSound(bool close)
{
    {
        std::unique_lock lock(mutex_);
        // A thread that never started has nothing playing and would never take the stop.
        if (started_) {
            if (hasPending_) {
                // A request the thread has not taken yet is dropped; its block must not wait for it.
                hasPending_ = false;
                if (pendingTicket_) pendingTicket_->MarkDone();
                pendingTicket_.reset();
            }
            stopRequested_ = true;
            cv_.notify_all();
            // The wait releases the mutex, which Body needs to clear the flag. Only Body clears
            // it, so calling this from the sound thread would wait forever.
            cv_.wait(lock, [&] { return !stopRequested_ || exit_; });
        }
    }
    if (close) {
        player_.CloseCd();
        ready_.store(false);
    }
}

int CSoundThread::RequestSound(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket)
{
    StopSound(false);
    if (request.flags & SoundStopAll) {
        StopSound(true);
        if (ticket) ticket->MarkDone();
        return 1;
    }
    if (request.flags & SoundNoFile) {
        if (ticket) ticket->MarkDone();
        return 1;
    }
    {
        std::lock_guard lock(mutex_);
        if (!StartLocked()) return 0;
        pending_ = request;
        pendingTicket_ = std::move(ticket);
        hasPending_ = true;
        // Busy from the request on, so a block that waits for the current sound sees it at once.
        busy_.store(true);
    }
    cv_.notify_all();
    return 1;
}

bool CSoundThread::WaitStopped(plat::TimePoint deadline)
{
    // Leaves stopRequested_ set: Body clears it once PlayRequest has wound up, which keeps
    // StopSound waiting until then.
    std::unique_lock lock(mutex_);
    return clock_.waitUntil(lock, cv_, deadline, [&] { return stopRequested_ || exit_; });
}

void CSoundThread::Body()
{
    // Opened before the mutex is taken, so a slow device does not hold up requesters.
    player_.OpenCd();
    ready_.store(true);
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [&] { return exit_ || stopRequested_ || hasPending_; });
        // Tested before the pending request, which is then left for the destructor to complete.
        if (exit_) break;
        if (stopRequested_) {
            // The stop is taken: StopSound may return.
            stopRequested_ = false;
            cv_.notify_all();
            continue;
        }
        SoundPlayRequest request = std::move(pending_);
        std::shared_ptr<SoundTicket> ticket = std::move(pendingTicket_);
        hasPending_ = false;
        busy_.store(true);
        // WaitStopped locks the same mutex, so holding it here would deadlock, and StopSound could
        // not get in to ask for a stop.
        lock.unlock();
        PlayRequest(request, std::move(ticket));
        lock.lock();
        busy_.store(hasPending_);
    }
    busy_.store(false);
}

void CSoundThread::PlayRequest(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket)
{
    const std::uint16_t flags = request.flags;
    if (ticket) ticket->ClearDone();
    if (!(flags & (SoundWaitStart | SoundWaitEnd))) {
        // Nobody waits for this sound: the block completes now and is no longer followed.
        if (ticket) ticket->MarkDone();
        ticket.reset();
    }
    // Each way out runs this. It closes a file but leaves the CD device open for the next track.
    auto finish = [&] {
        if (ticket) ticket->MarkDone();
        if (mode_ == 1) player_.CloseFile();
        mode_ = 0;
    };

    if ((flags & SoundDelay) && WaitStopped(clock_.now() + std::chrono::milliseconds(request.count))) {
        finish();
        return;
    }

    // The count is also the delay in milliseconds: with both flags, 3 waits 3 ms and plays three
    // times. A count of 0 still plays once.
    const int plays = (flags & SoundRepeat) ? std::max<int>(1, request.count) : 1;
    for (int played = 0; played < plays; ++played) {
        bool opened;
        if (flags & SoundCdTrack) {
            opened = player_.OpenCd() && player_.PlayCdTrack(request.track);
            if (opened) mode_ = 2;
        } else {
            opened = player_.PlayFile(request.file);
            if (opened) mode_ = 1;
        }
        if (!opened) {
            finish();
            return;
        }

        if ((flags & SoundWaitStart) && played == 0) {
            // Playback has started once the position leaves 0. The length test keeps a sound of no
            // length from holding the block.
            while (player_.PositionMs() == 0 && player_.LengthMs() > 0) {
                if (WaitStopped(clock_.now() + 1ms)) {
                    player_.Stop();
                    finish();
                    return;
                }
            }
            if (ticket) ticket->MarkDone();
            if (!(flags & SoundWaitEnd)) ticket.reset();
        }

        plat::Duration wait{};
        bool first = true;
        for (;;) {
            const std::int64_t remaining = player_.LengthMs() - player_.PositionMs();
            if (remaining <= 50) break;
            // Sleeps through the expected rest at once, then polls. With 2000 ms left it waits
            // 2000 ms; if 70 ms still remain, it checks every 10 ms until 50 or less are left,
            // which counts as the end.
            wait = first ? plat::Duration(std::chrono::milliseconds(remaining)) : plat::Duration(10ms);
            first = false;
            if (WaitStopped(clock_.now() + wait)) {
                player_.Stop();
                finish();
                return;
            }
        }
    }
    finish();
}
