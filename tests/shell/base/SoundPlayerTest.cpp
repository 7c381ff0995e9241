/*
 * Checks the WAV reader, the Qt sound player on top of it and the sound thread that drives a
 * player. Small helpers build sound files in memory from the inside out: a format body goes into a
 * chunk, and the chunks go into a RIFF frame. The reader's tests parse these bytes directly, while
 * the player's tests write them to the temporary folder first. One application object, set up
 * before the first test and dropped after the last, serves them all. The playback test adapts to
 * machines without an audio output.
 */
#include "shell/base/QtSoundPlayer.h"
#include "shell/base/WavFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/SoundBlockHandler.h"
#include "core/extensions/CSoundThread.h"

namespace {

// Qt Multimedia wants an application object.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "shell_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
::testing::Environment* const kApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

using Bytes = std::vector<std::uint8_t>;

// WAV numbers are little-endian: the low byte goes first.
void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Appends a chunk: a four-letter id, the size and the body. The default of declared means the
// body's real size; any other value is written as given, which lets a test claim more data than
// there is.
void Chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t declared = 0xFFFFFFFF)
{
    b.insert(b.end(), id, id + 4);
    Put32(b, declared == 0xFFFFFFFF ? std::uint32_t(body.size()) : declared);
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start at even offsets, so an odd body gets a padding byte that the size does not
    // count.
    if (body.size() & 1) b.push_back(0);
}
// Builds the 16-byte format body. A negative blockAlign means the matching value, for example 2
// channels of 16 bits give 4 bytes; the tests of bad files pass their own.
Bytes Fmt(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits, int blockAlign = -1)
{
    Bytes f;
    Put16(f, format);
    Put16(f, channels);
    Put32(f, rate);
    const unsigned align = blockAlign >= 0 ? unsigned(blockAlign) : channels * bits / 8;
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    return f;
}
Bytes Extensible(unsigned subFormat, unsigned channels, std::uint32_t rate, unsigned bits)
{
    Bytes f = Fmt(0xFFFE, channels, rate, bits);
    // Counts the bytes that follow this field: 2 + 4 + 2 + 14 = 22.
    Put16(f, 22);
    Put16(f, bits);
    Put32(f, 3);
    Put16(f, subFormat);
    const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), rest, rest + 14);
    return f;
}
Bytes Riff(const Bytes& chunks)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    // The size covers "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
    Put32(b, std::uint32_t(chunks.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}
Bytes Wav(const Bytes& fmt, std::size_t dataBytes)
{
    Bytes chunks;
    Chunk(chunks, "fmt ", fmt);
    Chunk(chunks, "data", Bytes(dataBytes, 0x80));
    return Riff(chunks);
}

std::filesystem::path WriteTemp(const std::string& name, const Bytes& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

}  // namespace

// The lengths follow from the whole frames. The float case has 96000 bytes in frames of 8, which
// makes 12000 frames, or 250 ms at 48000 a second. The chunk before the format has 5 bytes and a
// padding byte, so a reader that forgot the padding would miss "fmt " by one byte.
TEST(WavFile, PlayableFiles)
{
    Bytes listFirst;
    Chunk(listFirst, "LIST", Bytes(5, 'x'));  // odd size: padded
    Chunk(listFirst, "fmt ", Fmt(1, 1, 8000, 8));
    Chunk(listFirst, "data", Bytes(4000, 0x80));
    // Six bytes are present and a frame takes four, so one frame is kept; at 44100 frames a second
    // it lasts less than a millisecond, and the length is 0.
    Bytes cutShort;
    Chunk(cutShort, "fmt ", Fmt(1, 2, 44100, 16));
    Chunk(cutShort, "data", Bytes(6, 0), 100000);  // declared far beyond the file's end

    const struct {
        const char* name;
        Bytes bytes;
        WavSound::Sample sample;
        int channels;
        std::int64_t lengthMs;
        std::size_t dataBytes;
    } cases[] = {
        {"16-bit stereo", Wav(Fmt(1, 2, 44100, 16), 44100 * 4), WavSound::Sample::Int16, 2, 1000, 44100 * 4},
        {"8-bit mono after another chunk", Riff(listFirst), WavSound::Sample::UInt8, 1, 500, 4000},
        {"32-bit float, extensible", Wav(Extensible(3, 2, 48000, 32), 48000 * 8 / 4), WavSound::Sample::Float, 2, 250,
         48000 * 2},
        {"32-bit integer", Wav(Fmt(1, 1, 16000, 32), 16000 * 4 * 2), WavSound::Sample::Int32, 1, 2000, 128000},
        {"data cut short keeps whole frames", Riff(cutShort), WavSound::Sample::Int16, 2, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(ParseWav(c.bytes, sound, &reason)) << reason;
        EXPECT_EQ(sound.sample, c.sample);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.LengthMs(), c.lengthMs);
        EXPECT_EQ(sound.data.size(), c.dataBytes);
    }
}

// Each file has one main defect, and the reader must refuse it and give a reason.
TEST(WavFile, RefusedFiles)
{
    Bytes noFmt;
    Chunk(noFmt, "data", Bytes(16, 0));
    Bytes noData;
    Chunk(noData, "fmt ", Fmt(1, 1, 8000, 8));
    // A format body needs at least 16 bytes; this one has 14.
    Bytes shortFmt;
    Chunk(shortFmt, "fmt ", Bytes(14, 1));
    Chunk(shortFmt, "data", Bytes(16, 0));
    Bytes notWave = Wav(Fmt(1, 1, 8000, 8), 16);
    // Offset 8 is the first letter of "WAVE".
    notWave[8] = 'A';

    // The file without channels gets a block size of 2, because the computed one would be 0 as
    // well. The block size of 3 contradicts 2 channels of 16 bits, which need 4.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header only, cut", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}},
        {"not WAVE", notWave},
        {"no format chunk", Riff(noFmt)},
        {"no data chunk", Riff(noData)},
        {"format chunk too short", Riff(shortFmt)},
        {"compressed", Wav(Fmt(2, 1, 8000, 4), 16)},
        {"24-bit", Wav(Fmt(1, 1, 8000, 24), 12)},
        {"extensible with a compressed sub-format", Wav(Extensible(2, 1, 8000, 16), 16)},
        {"no channels", Wav(Fmt(1, 0, 8000, 16, 2), 16)},
        {"no sample rate", Wav(Fmt(1, 1, 0, 16), 16)},
        {"block size against the format", Wav(Fmt(1, 2, 8000, 16, 3), 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string reason;
        EXPECT_FALSE(ParseWav(c.bytes, sound, &reason));
        EXPECT_FALSE(reason.empty());
    }
    WavSound sound;
    EXPECT_FALSE(ReadWavFile("/nonexistent/chime.wav", sound));
}

TEST(QtSoundPlayer, WhatCannotPlayIsAnOpenFailure)
{
    QtSoundPlayer player;
    EXPECT_FALSE(player.OpenCd());
    EXPECT_FALSE(player.PlayCdTrack(1));
    // This file exists but is no sound, so the loop covers both a failed open and a failed parse.
    // After either one, length and position must read 0.
    const auto text = WriteTemp("not-a-sound.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
    for (const std::string& file : {std::string("/nonexistent/chime.wav"), text.string()}) {
        EXPECT_FALSE(player.PlayFile(file)) << file;
        EXPECT_EQ(player.LengthMs(), 0);
        EXPECT_EQ(player.PositionMs(), 0);
    }
    std::filesystem::remove(text);
}

TEST(QtSoundPlayer, PlaysAFileWhereThereIsAnAudioOutput)
{
    // The output comes from a module loaded on first use: a module not found would silence every sound.
    ASSERT_TRUE(QtSoundPlayer::AudioModuleLoads());
    QtSoundPlayer player;
    // 32000 bytes at 2 bytes a sample and 8000 samples a second last two seconds.
    const auto file = WriteTemp("tone.wav", Wav(Fmt(1, 1, 8000, 16), 8000 * 2 * 2));
    const bool output = !QMediaDevices::defaultAudioOutput().isNull();
    // PlayFile must succeed exactly when the machine has an output, so the test is meaningful on
    // both kinds.
    ASSERT_EQ(player.PlayFile(file.string()), output);
    if (output) {
        EXPECT_EQ(player.LengthMs(), 2000);
        player.Stop();
        const std::int64_t stoppedAt = player.PositionMs();
        EXPECT_LE(stoppedAt, 2000);
        EXPECT_EQ(player.PositionMs(), stoppedAt) << "a stopped sound stays where it stopped";
        player.CloseFile();
    }
    // Holds on both paths: the file was closed above, or it never started to play.
    EXPECT_EQ(player.LengthMs(), 0);
    std::filesystem::remove(file);
}

// Behind the sound thread: a sound that cannot play completes its block without a message.
TEST(QtSoundPlayerThreads, BlockCompletesWhenTheSoundCannotPlay)
{
    // Declared before the thread object that is built on it, so it is destroyed after it.
    QtSoundPlayer player;
    CSoundThread sound(player);
    auto ticket = std::make_shared<SoundTicket>();
    const SoundPlayRequest request{SoundWaitEnd, 0, 0, "/nonexistent/chime.wav"};
    // The start reports 1 even though the file is missing; the failure only shows in the ticket
    // being completed.
    ASSERT_EQ(SoundBlockStart(sound, request, ticket), 1);
    // The 20 seconds are a bound against hanging, not an expected duration.
    EXPECT_TRUE(ticket->WaitDone(std::chrono::seconds(20)));
}
