// The card's one device control: code and 12-byte buffer, the same layout in and out.
//   word 0  action: StepReadActionData (0) or StepWriteActionData (1)
//   word 4  byte offset into the card's register window (register k at 4 k)
//   word 8  value: out for a read (the register in bits 0-7), in for a write
// Words are 32-bit little-endian whatever the host's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::uint32_t IOCTL_STEP_ACTION = 0x222000;
inline constexpr std::uint32_t StepReadActionData = 0;
inline constexpr std::uint32_t StepWriteActionData = 1;

struct StepActionBuffer {
    static constexpr std::size_t kSize = 12;

    std::uint32_t action = 0;
    std::uint32_t offset = 0;
    std::uint32_t value = 0;

    std::array<std::byte, kSize> Encode() const
    {
        std::array<std::byte, kSize> bytes{};
        Put(bytes, 0, action);
        Put(bytes, 4, offset);
        Put(bytes, 8, value);
        return bytes;
    }

    // Reads the words a buffer holds; a short buffer leaves the missing words 0.
    static StepActionBuffer Decode(std::span<const std::byte> bytes)
    {
        StepActionBuffer b;
        b.action = Get(bytes, 0);
        b.offset = Get(bytes, 4);
        b.value = Get(bytes, 8);
        return b;
    }

    static void Put(std::span<std::byte> bytes, std::size_t at, std::uint32_t word)
    {
        for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            bytes[at + i] = static_cast<std::byte>((word >> (8 * i)) & 0xFF);
    }

    static std::uint32_t Get(std::span<const std::byte> bytes, std::size_t at)
    {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        return word;
    }
};
