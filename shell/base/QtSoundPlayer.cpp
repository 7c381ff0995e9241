#include "shell/base/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

#include "shell/base/WavFile.h"

// The open file and its audio output (the file "device").
struct QtSoundPlayer::Output {
    std::int64_t lengthMs = 0;
    QByteArray samples;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QAudioSink> sink;
    bool stopped = true;
    std::int64_t stoppedAtMs = 0;

    // What has been heard: what the output took, less what still waits in its buffer.
    std::int64_t Heard() const
    {
        if (!sink) return 0;
        if (stopped) return stoppedAtMs;
        // All of it played, or an output that gave up (a lost device): nothing more will be heard.
        if ((sink->state() == QAudio::IdleState && buffer->atEnd()) || sink->state() == QAudio::StoppedState)
            return lengthMs;
        const QAudioFormat format = sink->format();
        const std::int64_t queued = std::max<qsizetype>(0, sink->bufferSize() - sink->bytesFree());
        const std::int64_t queuedMs = format.bytesPerFrame() > 0 && format.sampleRate() > 0
                                          ? queued / format.bytesPerFrame() * 1000 / format.sampleRate()
                                          : 0;
        return std::clamp<std::int64_t>(sink->processedUSecs() / 1000 - queuedMs, 0, lengthMs);
    }

    bool Start()
    {
        buffer->seek(0);
        sink->stop();
        sink->start(buffer.get());
        stopped = sink->error() != QAudio::NoError;
        stoppedAtMs = 0;
        return !stopped;
    }
};

namespace {

QAudioFormat FormatOf(const WavSound& sound)
{
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    switch (sound.sample) {
    case WavSound::Sample::UInt8: format.setSampleFormat(QAudioFormat::UInt8); break;
    case WavSound::Sample::Int16: format.setSampleFormat(QAudioFormat::Int16); break;
    case WavSound::Sample::Int32: format.setSampleFormat(QAudioFormat::Int32); break;
    case WavSound::Sample::Float: format.setSampleFormat(QAudioFormat::Float); break;
    }
    return format;
}

}  // namespace

QtSoundPlayer::QtSoundPlayer() : thread_(std::make_unique<QThread>()), output_(std::make_unique<Output>())
{
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    thread_->start();
}

QtSoundPlayer::~QtSoundPlayer()
{
    CloseFile();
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
        Output& o = *output_;
        // The file already open is played again from its start (a repeat).
        if (o.sink) return o.Start();

        WavSound sound;
        if (!ReadWavFile(file, sound)) return false;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat format = FormatOf(sound);
        if (device.isNull() || !device.isFormatSupported(format)) return false;
        o.lengthMs = sound.LengthMs();
        o.samples = QByteArray(reinterpret_cast<const char*>(sound.data.data()), static_cast<qsizetype>(sound.data.size()));
        o.buffer = std::make_unique<QBuffer>(&o.samples);
        o.buffer->open(QIODevice::ReadOnly);
        o.sink = std::make_unique<QAudioSink>(device, format);
        if (o.Start()) return true;
        o.sink.reset();
        o.buffer.reset();
        o.samples.clear();
        return false;
    });
}

std::int64_t QtSoundPlayer::PositionMs()
{
    return OnThread([&] { return output_->Heard(); });
}

std::int64_t QtSoundPlayer::LengthMs()
{
    return OnThread([&] { return output_->sink ? output_->lengthMs : std::int64_t{0}; });
}

void QtSoundPlayer::Stop()
{
    OnThread([&] {
        Output& o = *output_;
        if (!o.sink || o.stopped) return;
        o.stoppedAtMs = o.Heard();
        o.stopped = true;
        o.sink->stop();
    });
}

void QtSoundPlayer::CloseFile()
{
    OnThread([&] {
        Output& o = *output_;
        if (o.sink) o.sink->stop();
        o.sink.reset();
        o.buffer.reset();
        o.samples.clear();
        o.stopped = true;
        o.stoppedAtMs = 0;
        o.lengthMs = 0;
    });
}
