#pragma once
// Byte layout of the lathes' verification stream ("VERIFY.NCP"): records without a file header, each starting
// with one header byte (kind in bits 0..3, a count n in bits 4..7), little-endian numbers, coordinates as
// millionths of a program unit truncated toward zero (verify/VerifyRecordStream.h keeps the framing and the
// number helpers the mills' stream shares). Axis 0 is Z, axis 1 X; the second coordinate of every position,
// centre and outline point is stored negated (the recording hooks negate it).
//
//   kind 1 feed, 2 rapid   header (n = values), axis mask, n int32 (axes 0..2 in order)        2 + 4n bytes
//   kind 3 arc             header (n = values + 2), mask, plane, direction (1 counter-clockwise),
//                          the end point's values, the centre's offset from the start along axes 0 and 1
//                                                                                              4 + 4n bytes
//   kind 4 tool            header 0x04, tool int16, outline count c int16 (0 when written before in this
//                          recording), a word (always 0x00800000), then c (axis 0, axis 1) int32 pairs
//                                                                                              9 + 8c bytes
//   kind 5 data            header, length L uint16, a code byte, L bytes (read and handed on, never written)
//                                                                                              4 + L bytes

#include <cstddef>
#include <cstdint>

namespace turn_stream {

enum TurnRecordKind : std::uint8_t {
  kTurnFeed = 1,
  kTurnRapid = 2,
  kTurnArc = 3,
  kTurnTool = 4,
  kTurnData = 5,
};

// The word every tool record carries.
inline constexpr std::uint32_t kToolWord = 0x00800000;
inline constexpr std::size_t kToolHeadSize = 9;  // header, tool, count, word
// The most outline points one tool record carries: the whole record fits the recorder's 4096-byte buffer, so a
// reader never meets half a record. Longer outlines are thinned to this many points.
inline constexpr int kMostOutlinePoints = 500;

// The bytes of each record (header included) as the lathe writes them.
inline constexpr std::size_t MoveRecordSize(int values) { return 2 + 4 * static_cast<std::size_t>(values); }
inline constexpr std::size_t ArcRecordSize(int endValues) { return 4 + 4 * static_cast<std::size_t>(endValues + 2); }
inline constexpr std::size_t ToolRecordSize(int points) { return kToolHeadSize + 8 * static_cast<std::size_t>(points); }

}  // namespace turn_stream
