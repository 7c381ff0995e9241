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
//   SoundBlockStart(sound, r, ticket);                 // phase 1
//   while (!SoundBlockPoll(sound, r, *ticket)) ...     // phase 2
//   sound.StopSound(true);                             // the run ended

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/ISoundPlayer.h"
#include "platform/Clock.h"
#include "platform/Event.h"

// Flags of a sound block.
enum SoundFlags : std::uint16_t {
    SoundWaitStart = 0x001,  // the block completes once the sound has started playing
    SoundWaitEnd = 0x002,    // the block completes once the sound has finished
    SoundRepeat = 0x004,     // play count times
    SoundNoFile = 0x008,     // only stop sounds (the file name is empty)
    SoundDelay = 0x010,      // wait count ms before playing
    SoundCdTrack = 0x020,    // play CD-audio track `track` instead of a file
    SoundDone = 0x080,       // the block may complete
    SoundStopAll = 0x100,    // stop all sounds and close the CD-audio device
};

struct SoundPlayRequest {
    std::uint16_t flags = 0;
    std::uint16_t count = 0;  // repeat count, or the delay in ms
    std::uint8_t track = 0;
    std::string file;
};

// The block's side of a request: its flags with the done bit, shared by the requester and the sound thread.
class SoundTicket {
public:
    bool Done() const { return (flags.load() & SoundDone) != 0; }
    // Waits (on the given clock's terms) until the ticket is done; false on time-out.
    bool WaitDone(plat::Duration timeout = plat::kInfinite, plat::Clock& clock = plat::SystemClock::instance())
    {
        return done.wait(timeout, clock);
    }
    void MarkDone()
    {
        flags.fetch_or(SoundDone);
        done.set();
    }
    void ClearDone()
    {
        done.reset();
        flags.fetch_and(static_cast<std::uint16_t>(~SoundDone));
    }

    std::atomic<std::uint16_t> flags{0};

private:
    plat::Event done{plat::Event::Reset::Manual};
};

class CSoundThread {
public:
    explicit CSoundThread(ISoundPlayer& player, plat::Clock& clock = plat::SystemClock::instance());
    // Stops what plays and ends the thread.
    ~CSoundThread();
    CSoundThread(const CSoundThread&) = delete;
    CSoundThread& operator=(const CSoundThread&) = delete;

    // Asks for the sound of a block: stops the current sound first; then 0x100 stops everything and closes
    // the CD-audio device, 0x008 only stops, anything else is played by the thread. The ticket is marked done
    // when the block may complete. 1, or 0 when the thread cannot be started.
    int RequestSound(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket);
    // Stops the current sound and waits until the thread has seen the stop; with close the CD-audio device is
    // closed too. Returns at once when no sound was ever played.
    void StopSound(bool close);
    // Starts the thread ahead of a CD request, so the CD-audio device is open in time.
    void StartSoundThreadEarly();

    bool Busy() const { return busy_.load(); }       // a request is being played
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

// The sound block handler's phases. Prepare (phase 4) gives the block's flags: 0x008 added for an empty file
// name. Start (phase 1) requests the sound unless the block only waits for the current one (0x008 with
// 0x002). Poll (phase 2) gives 1 when the block is done.
std::uint16_t SoundBlockPrepare(std::uint16_t flags, const std::string& file);
int SoundBlockStart(CSoundThread& sound, const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket);
int SoundBlockPoll(const CSoundThread& sound, const SoundPlayRequest& request, const SoundTicket& ticket);
