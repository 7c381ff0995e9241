/*
 * Simulates playback by measuring how far a clock has moved since the last file was started, so no
 * device is touched. The public methods each take the same mutex, and the position is worked out
 * in one helper that the others share.
 */
#include "core/base/ISoundPlayer.h"

#include <algorithm>
#include <chrono>

void NullSoundPlayer::SetLengthMs(std::int64_t length)
{
    std::lock_guard lock(mutex_);
    length_ = length;
}

void NullSoundPlayer::SetFileOpenFails(bool fails)
{
    std::lock_guard lock(mutex_);
    openFails_ = fails;
}

bool NullSoundPlayer::PlayFile(const std::string& file)
{
    std::lock_guard lock(mutex_);
    // The failure switch counts only while nothing is open; an open player restarts even for
    // another file name.
    if (!open_ && openFails_) return false;
    open_ = true;
    stopped_ = false;
    start_ = clock_.now();
    file_ = file;
    ++plays_;
    return true;
}

// The caller holds mutex_, which is not recursive: calling PositionMs from here or from Stop would
// deadlock.
std::int64_t NullSoundPlayer::PositionLocked()
{
    if (!open_) return 0;
    if (stopped_) return stoppedAt_;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_).count();
    return std::clamp<std::int64_t>(elapsed, 0, length_);
}

std::int64_t NullSoundPlayer::PositionMs()
{
    std::lock_guard lock(mutex_);
    return PositionLocked();
}

std::int64_t NullSoundPlayer::LengthMs()
{
    std::lock_guard lock(mutex_);
    return open_ ? length_ : 0;
}

void NullSoundPlayer::Stop()
{
    std::lock_guard lock(mutex_);
    // Read before stopped_ is set, otherwise the old stoppedAt_ would come back.
    stoppedAt_ = PositionLocked();
    stopped_ = true;
}

void NullSoundPlayer::CloseFile()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    stopped_ = true;
    stoppedAt_ = 0;
}

bool NullSoundPlayer::Playing()
{
    std::lock_guard lock(mutex_);
    return open_ && !stopped_ && PositionLocked() < length_;
}

int NullSoundPlayer::PlayCount()
{
    std::lock_guard lock(mutex_);
    return plays_;
}

std::string NullSoundPlayer::LastFile()
{
    std::lock_guard lock(mutex_);
    return file_;
}
