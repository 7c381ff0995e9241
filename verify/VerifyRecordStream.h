#pragma once
// Byte layout of the verification record stream ("VERIFY.NCP"): records
// without a file header, each starting with one header byte (kind in bits
// 0..3, number of 32-bit coordinate words in bits 4..7), little-endian values,
// coordinates as millionths truncated toward zero.

#include <cstddef>
#include <cstdint>

namespace verify_stream {

enum RecordKind : std::uint8_t {
  kFeedMove = 1,
  kRapidMove = 2,
  kArc = 3,
  kTool = 4,
  kDataBlock = 5,
};

enum ArcPlane : std::uint8_t { kPlaneXY = 0, kPlaneZX = 1, kPlaneYZ = 2 };

constexpr double kScale = 1000000.0;
constexpr std::size_t kToolBodySize = 21;
constexpr std::size_t kToolRecordSize = 22;

// The axis bits of each arc plane, lowest axis first (X before Y before Z).
std::uint8_t PlaneAxisMask(int plane);
// The number of X, Y, Z bits set in a mask (bit 3 never carries a value).
int AxisCount(int mask);

// Converts a coordinate to its stored integer. False (and out untouched) for
// a value that is not a number or lies outside the 32-bit range of the
// record, i.e. beyond 2147.483647 or below -2147.483648. A value that is a
// whole number of millionths but not exactly representable keeps its digits
// (1.2 stays 1200000, not 1199999).
bool EncodeCoordinate(double value, std::int32_t& out);
inline double DecodeCoordinate(std::int32_t stored) { return static_cast<double>(stored) / kScale; }

inline void PutI32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}
inline std::int32_t GetI32(const std::uint8_t* p) {
  const std::uint32_t u = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                          (std::uint32_t(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}
inline void PutI16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}
inline std::int16_t GetI16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace verify_stream
