#pragma once
// ISoundService: what the engine's sound block (kind 66) asks of the process's sound thread. The thread itself
// (core/extensions/CSoundThread.h) plays through an ISoundPlayer; the engine knows only this side.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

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

class ISoundService {
public:
    virtual ~ISoundService() = default;
    // Asks for the sound of a block; the ticket is marked done when the block may complete. 1, or 0 when the
    // sound cannot be played at all.
    virtual int RequestSound(const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket) = 0;
    // Stops the current sound; with close the CD-audio device is closed too.
    virtual void StopSound(bool close) = 0;
    // Gets ready ahead of a CD request, so the CD-audio device is open in time.
    virtual void StartSoundThreadEarly() = 0;
    // A request is being played.
    virtual bool Busy() const = 0;
};
