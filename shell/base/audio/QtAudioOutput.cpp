// The audio module: sounds played through Qt Multimedia's default audio output.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>

#include <algorithm>
#include <memory>

#include "shell/base/AudioOutput.h"
#include "shell/base/WavFile.h"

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

// The open sound and its audio output (the file "device").
class QtAudioOutput final : public AudioOutput {
public:
    ~QtAudioOutput() override { Close(); }

    // Replaces whatever was open. On false nothing is open: the old sound is closed before the
    // device is asked about the new format, and a failed start closes the new one.
    bool Open(const WavSound& sound) override
    {
        Close();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat format = FormatOf(sound);
        if (device.isNull() || !device.isFormatSupported(format)) return false;
        lengthMs_ = sound.LengthMs();
        // The bytes are copied, so the caller's sound may go once this returns. The buffer reads
        // this member in place, so it must not change while the buffer is there.
        samples_ = QByteArray(reinterpret_cast<const char*>(sound.data.data()), static_cast<qsizetype>(sound.data.size()));
        buffer_ = std::make_unique<QBuffer>(&samples_);
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        if (Restart()) return true;
        Close();
        return false;
    }

    bool IsOpen() const override { return sink_ != nullptr; }

    // Plays from the beginning, also after Stop or in the middle of the sound. When the sink
    // reports an error the sound counts as stopped at 0.
    bool Restart() override
    {
        if (!sink_) return false;
        buffer_->seek(0);
        sink_->stop();
        sink_->start(buffer_.get());
        stopped_ = sink_->error() != QAudio::NoError;
        stoppedAtMs_ = 0;
        return !stopped_;
    }

    // What has been heard: what the output took, less what still waits in its buffer.
    std::int64_t HeardMs() const override
    {
        if (!sink_) return 0;
        if (stopped_) return stoppedAtMs_;
        // All of it played, or an output that gave up (a lost device): nothing more will be heard.
        if ((sink_->state() == QAudio::IdleState && buffer_->atEnd()) || sink_->state() == QAudio::StoppedState)
            return lengthMs_;
        const QAudioFormat format = sink_->format();
        // With 4-byte frames at 48000 Hz, 19200 bytes waiting are 4800 frames or 100 ms, so 500 ms
        // processed means 400 ms heard.
        const std::int64_t queued = std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree());
        const std::int64_t queuedMs = format.bytesPerFrame() > 0 && format.sampleRate() > 0
                                          ? queued / format.bytesPerFrame() * 1000 / format.sampleRate()
                                          : 0;
        return std::clamp<std::int64_t>(sink_->processedUSecs() / 1000 - queuedMs, 0, lengthMs_);
    }

    std::int64_t LengthMs() const override { return sink_ ? lengthMs_ : 0; }

    void Stop() override
    {
        if (!sink_ || stopped_) return;
        // The position is taken before the flag is set and the sink stopped: after either, HeardMs
        // would answer with the old stop position or the full length.
        stoppedAtMs_ = HeardMs();
        stopped_ = true;
        sink_->stop();
    }

    void Close() override
    {
        // Taken down from the reader to what it reads: the sink pulls from the buffer, and the
        // buffer points at the samples.
        if (sink_) sink_->stop();
        sink_.reset();
        buffer_.reset();
        samples_.clear();
        stopped_ = true;
        stoppedAtMs_ = 0;
        lengthMs_ = 0;
    }

private:
    std::int64_t lengthMs_ = 0;
    QByteArray samples_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
    // True also when nothing is open or a start failed, so Stop then leaves the stored position
    // alone.
    bool stopped_ = true;
    std::int64_t stoppedAtMs_ = 0;
};

}  // namespace

// C linkage gives the function a plain name to look it up by, and the visibility attribute exports
// it even when symbols are hidden by default. The caller owns the object returned.
extern "C" __attribute__((visibility("default"))) AudioOutput* WkavCreateAudioOutput()
{
    return new QtAudioOutput;
}
