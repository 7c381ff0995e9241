#pragma once
// ISoundPlayer: the device side of sound playback that the sound thread drives. One file device and one
// CD-audio device at most; positions and lengths in milliseconds. Only the sound thread plays, polls and
// stops; CloseCd may also come from the run thread (at the end of a run), so players lock what they share.
//
// NullSoundPlayer plays silence on a clock: every file "plays" for a set length, a CD never opens. Tests set
// the length and read what was asked of it.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Clock.h"

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;

    // Opens the CD-audio device when it is not open; false when there is none.
    virtual bool OpenCd() = 0;
    virtual void CloseCd() = 0;
    // Plays a CD track (a number above the disc's tracks plays the last one to the end of the disc).
    virtual bool PlayCdTrack(int track) = 0;
    // Plays a file from its start: rewinds the file already playing, else opens it. False when it cannot.
    virtual bool PlayFile(const std::string& file) = 0;
    // Position and length of what is playing (0 and 0 when nothing is open).
    virtual std::int64_t PositionMs() = 0;
    virtual std::int64_t LengthMs() = 0;
    // Stops playing (the devices stay open).
    virtual void Stop() = 0;
    virtual void CloseFile() = 0;
};

class NullSoundPlayer final : public ISoundPlayer {
public:
    explicit NullSoundPlayer(plat::Clock& clock = plat::SystemClock::instance()) : clock_(clock) {}

    void SetLengthMs(std::int64_t length);
    void SetFileOpenFails(bool fails);

    bool OpenCd() override { return false; }
    void CloseCd() override {}
    bool PlayCdTrack(int) override { return false; }
    bool PlayFile(const std::string& file) override;
    std::int64_t PositionMs() override;
    std::int64_t LengthMs() override;
    void Stop() override;
    void CloseFile() override;

    // --- what tests read ---
    bool Playing();         // started and neither stopped nor at its end
    int PlayCount();        // files started (including rewinds)
    std::string LastFile();

private:
    plat::Clock& clock_;
    std::mutex mutex_;
    std::int64_t length_ = 0;
    bool openFails_ = false;
    bool open_ = false;
    bool stopped_ = true;
    plat::TimePoint start_{};
    std::int64_t stoppedAt_ = 0;
    int plays_ = 0;
    std::string file_;
    std::int64_t PositionLocked();
};
