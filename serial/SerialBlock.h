// The framing of one received block as it is delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kSerialBlockSize = 4096;

// Below a full block the byte after the data becomes 0 and goes with the block (length n + 1), so that a
// receiver may treat it as text; a full block of 4096 bytes is delivered whole. The buffer holds at least
// kSerialBlockSize bytes. Returns the delivered length.
inline std::size_t terminateBlock(std::span<std::uint8_t> buffer, std::size_t n) {
  if (n >= kSerialBlockSize || n >= buffer.size()) return n;
  buffer[n] = 0;
  return n + 1;
}
