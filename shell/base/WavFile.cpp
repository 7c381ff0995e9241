/*
 * Turns the bytes of a RIFF/WAVE file into a WavSound. ReadWavFile loads the whole file, within
 * the size limit, and hands it to ParseWav, which walks the chunks once to find the format and the
 * samples, then checks the format fields against each other. The caller's sound is written only
 * after the last check, so a refused file leaves it as it was. Refusals go through Fail, which
 * returns false and gives the reason where the caller passed a string.
 */
#include "shell/base/WavFile.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool Is(const std::uint8_t* p, const char* id) { return std::equal(p, p + 4, id); }

bool Fail(std::string* reason, const char* text)
{
    if (reason) *reason = text;
    return false;
}

std::optional<WavSound::Sample> SampleOf(std::uint16_t format, int bits)
{
    if (format == kFormatPcm) {
        if (bits == 8) return WavSound::Sample::UInt8;
        if (bits == 16) return WavSound::Sample::Int16;
        if (bits == 32) return WavSound::Sample::Int32;
    }
    if (format == kFormatFloat && bits == 32) return WavSound::Sample::Float;
    return std::nullopt;
}

}  // namespace

bool ParseWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string* reason)
{
    if (bytes.size() < 12 || !Is(bytes.data(), "RIFF") || !Is(bytes.data() + 8, "WAVE"))
        return Fail(reason, "not a RIFF/WAVE file");
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    // The offset is never past the end here, so the unsigned subtraction cannot wrap; the last
    // break in the loop keeps that true when the final pad byte is absent.
    while (bytes.size() - at >= 8) {
        const std::uint8_t* header = bytes.data() + at;
        const std::size_t declared = Le32(header + 4);
        const std::size_t present = std::min(declared, bytes.size() - at - 8);
        if (Is(header, "fmt ")) {
            if (present < 16) return Fail(reason, "format chunk too short");
            // A later format chunk replaces an earlier one, while the first data chunk is the one
            // kept.
            fmt = header + 8;
            fmtSize = present;
        } else if (Is(header, "data") && !haveData) {
            data = bytes.subspan(at + 8, present);
            haveData = true;
        }
        if (declared > bytes.size() - at - 8) break;  // cut short: nothing follows
        // Chunks start on even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + declared + (declared & 1);
        if (at > bytes.size()) break;
    }
    if (!fmt) return Fail(reason, "no format chunk");
    if (!haveData) return Fail(reason, "no data chunk");

    std::uint16_t format = Le16(fmt);
    const int channels = Le16(fmt + 2);
    const std::uint32_t rate = Le32(fmt + 4);
    const int blockAlign = Le16(fmt + 12);
    const int bits = Le16(fmt + 14);
    if (format == kFormatExtensible) {
        if (fmtSize < 40) return Fail(reason, "extensible format chunk too short");
        format = Le16(fmt + 24);  // the first two bytes of the sub-format's identifier
    }
    const auto sample = SampleOf(format, bits);
    if (!sample) return Fail(reason, "compressed or unsupported sample format");
    if (channels < 1 || channels > 8) return Fail(reason, "bad channel count");
    if (rate < 1000 || rate > 384000) return Fail(reason, "bad sample rate");
    // Stereo at 16 bits gives 2 * 16 / 8 = 4. With at least one channel of 8 bits the size cannot
    // be zero, which the remainder taken below relies on.
    if (blockAlign != channels * bits / 8) return Fail(reason, "block size does not match the format");

    out.sample = *sample;
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.bytesPerFrame = blockAlign;
    const std::size_t whole = data.size() - data.size() % static_cast<std::size_t>(blockAlign);
    out.data.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
    return true;
}

bool ReadWavFile(const std::filesystem::path& path, WavSound& out, std::string* reason)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return Fail(reason, "cannot be read");
    if (size > kMaxWavFileBytes) return Fail(reason, "too large");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file passes here and is refused by ParseWav; one that shrank after its size was
    // taken fails the read.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Fail(reason, "cannot be read");
    return ParseWav(bytes, out, reason);
}
