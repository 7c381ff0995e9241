#pragma once
// QtSoundPlayer: the sound thread's player on this system. Waveform-audio files (see shell/base/WavFile.h) play
// through Qt Multimedia's default audio output, reached through the audio module that the first sound loads
// (shell/base/AudioOutput.h); there is no CD-audio device, so a CD request is an open failure (the sound block
// completes, no message). A file that cannot be read or played, a machine without an audio output, or a
// program without its audio module is an open failure too.
//
// The audio output lives on a thread of the player's own with an event loop; the sound thread's calls wait
// for it there. Needs a QCoreApplication (or QApplication) while it plays.
//
//   QtSoundPlayer player;
//   CSoundThread sound(player);
//   InstallSoundThread(&sound);

#include <memory>
#include <string>

#include "core/base/ISoundPlayer.h"

class AudioOutput;
class QThread;
class QObject;

class QtSoundPlayer final : public ISoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    bool OpenCd() override { return false; }
    void CloseCd() override {}
    bool PlayCdTrack(int) override { return false; }
    bool PlayFile(const std::string& file) override;
    std::int64_t PositionMs() override;
    std::int64_t LengthMs() override;
    void Stop() override;
    void CloseFile() override;
    // Whether the audio module could be loaded (loads it when it is not).
    static bool AudioModuleLoads();

private:
    template <class F>
    auto OnThread(F f) -> decltype(f());

    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr;       // lives on thread_
    std::unique_ptr<AudioOutput> output_;  // made on first play, touched only on thread_
};
