#pragma once
// The audio output of the sound player, made by the audio module ("libwkav_qtaudio.so", shell/base/audio) that
// the player loads when it first plays a sound. Qt Multimedia and the sound system's libraries it brings are
// many: loaded with the program they made every start slower, for a sound that most sessions never play.
//
// All calls of one output come from one thread, the player's own (which runs an event loop).

#include <cstdint>

struct WavSound;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens an output for the sound and starts playing it from its start; false when no output takes it.
    virtual bool Open(const WavSound& sound) = 0;
    virtual bool IsOpen() const = 0;
    // Plays the open sound again from its start.
    virtual bool Restart() = 0;
    // What has been heard of the open sound, and its length (0 when none is open).
    virtual std::int64_t HeardMs() const = 0;
    virtual std::int64_t LengthMs() const = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

// The module's one entry point: a new output, owned by the caller.
inline constexpr char kAudioModuleFile[] = "libwkav_qtaudio.so";
inline constexpr char kAudioModuleEntry[] = "WkavCreateAudioOutput";
using CreateAudioOutputFunction = AudioOutput* (*)();
