#include "shell/base/QtSoundPlayer.h"

#include <dlfcn.h>

#include <QMetaObject>
#include <QThread>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/base/AudioOutput.h"
#include "shell/base/WavFile.h"

namespace {

// The audio module, loaded once and kept: beside the program, else where the build put it, else by the search of
// the dynamic linker. Null when it cannot be loaded (a machine without Qt Multimedia plays no sound).
CreateAudioOutputFunction AudioModule()
{
    static const CreateAudioOutputFunction create = [] {
        std::vector<std::string> places;
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) places.push_back((self.parent_path() / kAudioModuleFile).string());
#ifdef WKAV_AUDIO_MODULE_DIR
        places.push_back(std::string(WKAV_AUDIO_MODULE_DIR) + "/" + kAudioModuleFile);
#endif
        places.emplace_back(kAudioModuleFile);
        for (const std::string& place : places)
            if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL))
                return reinterpret_cast<CreateAudioOutputFunction>(dlsym(module, kAudioModuleEntry));
        return CreateAudioOutputFunction{};
    }();
    return create;
}

}  // namespace

bool QtSoundPlayer::AudioModuleLoads()
{
    return AudioModule() != nullptr;
}

QtSoundPlayer::QtSoundPlayer() : thread_(std::make_unique<QThread>())
{
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    thread_->start();
}

QtSoundPlayer::~QtSoundPlayer()
{
    // The output's objects belong to the player's thread: they go there.
    OnThread([&] { output_.reset(); });
    thread_->quit();
    thread_->wait();
    delete context_;
}

template <class F>
auto QtSoundPlayer::OnThread(F f) -> decltype(f())
{
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(context_, f, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(context_, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

bool QtSoundPlayer::PlayFile(const std::string& file)
{
    return OnThread([&] {
        // The file already open is played again from its start (a repeat).
        if (output_ && output_->IsOpen()) return output_->Restart();

        WavSound sound;
        if (!ReadWavFile(file, sound)) return false;
        if (!output_) {
            const CreateAudioOutputFunction create = AudioModule();
            if (!create) return false;
            output_.reset(create());
            if (!output_) return false;
        }
        return output_->Open(sound);
    });
}

std::int64_t QtSoundPlayer::PositionMs()
{
    return OnThread([&] { return output_ ? output_->HeardMs() : std::int64_t{0}; });
}

std::int64_t QtSoundPlayer::LengthMs()
{
    return OnThread([&] { return output_ ? output_->LengthMs() : std::int64_t{0}; });
}

void QtSoundPlayer::Stop()
{
    OnThread([&] {
        if (output_) output_->Stop();
    });
}

void QtSoundPlayer::CloseFile()
{
    OnThread([&] {
        if (output_) output_->Close();
    });
}
