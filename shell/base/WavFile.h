#pragma once
// A waveform-audio file (RIFF/WAVE) read into memory for playing: integer PCM of 8, 16 or 32 bits and 32-bit
// float samples, from the plain and the extensible format chunk. Anything else, or a damaged file, is refused
// with a reason; a data chunk cut short keeps the whole frames that are there.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct WavSound {
    enum class Sample { UInt8, Int16, Int32, Float };
    Sample sample = Sample::Int16;
    int channels = 0;
    int sampleRate = 0;
    int bytesPerFrame = 0;
    std::vector<std::uint8_t> data;  // whole frames only

    std::int64_t Frames() const { return bytesPerFrame ? static_cast<std::int64_t>(data.size()) / bytesPerFrame : 0; }
    std::int64_t LengthMs() const { return sampleRate ? Frames() * 1000 / sampleRate : 0; }
};

// Files above this size are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxWavFileBytes = 256u << 20;

bool ParseWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string* reason = nullptr);
bool ReadWavFile(const std::filesystem::path& path, WavSound& out, std::string* reason = nullptr);
