#pragma once
// CSoundThread: plays the sounds of sound blocks (kind 66) on a thread of its own, so that the run thread is
// never blocked by playback. The run thread requests and stops sounds; the sound thread plays them through an
// ISoundPlayer and marks the request's ticket done when the block may complete.
//
// The thread writes only into the SoundTicket it shares with the requester, never into the block: the engine
// may free a block (a run that ends) while its sound still plays.
//
//   NullSoundPlayer player(clock);
//   CSoundThread sound(player, clock);
//   auto ticket = std::make_shared<SoundTicket>();
//   SoundPlayRequest r{SoundWaitEnd, 0, 0, "chime.wav"};
//   sound.RequestSound(r, ticket);
//   ticket->WaitDone();
//   sound.StopSound(true);                             // the run ended

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/base/ISoundPlayer.h"
#include "core/base/ISoundService.h"
#include "platform/Clock.h"
#include "platform/Event.h"

class CSoundThread final : public ISoundService {
public:
    explicit CSoundThread(ISoundPlayer& player, plat::Clock& clock = plat::SystemClock::instance());
    // Stops what plays and ends the thread.
    ~CSoundThread();
    CSoundThread(const CSoundThread&) = delete;
    CSoundThread& operator=(const CSoundThread&) = delete;

    // Asks for the sound of a block: stops the current sound first; then 0x100 stops everything and closes
    // the CD-audio device, 0x008 only stops, anything else is played by the thread. The ticket is marked done
    // when the block may complete. 1, or 0 when the thread cannot be started.
    int RequestSound(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket) override;
    // Stops the current sound and waits until the thread has seen the stop; with close the CD-audio device is
    // closed too. Returns at once when no sound was ever played.
    void StopSound(bool close) override;
    // Starts the thread ahead of a CD request, so the CD-audio device is open in time.
    void StartSoundThreadEarly() override;

    bool Busy() const override { return busy_.load(); }  // a request is being played
    bool Ready() const { return ready_.load(); }     // the thread runs and has tried the CD-audio device
    bool Running() const;

private:
    void Body();
    void PlayRequest(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket);
    // Waits until the deadline or a stop; true when stopped.
    bool WaitStopped(plat::TimePoint deadline);
    bool StartLocked();

    ISoundPlayer& player_;
    plat::Clock& clock_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
    bool started_ = false;
    bool exit_ = false;
    bool stopRequested_ = false;
    bool hasPending_ = false;
    SoundPlayRequest pending_;
    std::shared_ptr<SoundTicket> pendingTicket_;
    int mode_ = 0;  // 0 idle, 1 file, 2 CD track (sound thread only)
    std::atomic<bool> busy_{false};
    std::atomic<bool> ready_{false};
};
