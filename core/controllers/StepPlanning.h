#pragma once
// Routines that turn lengths into steps for the step generator, without any state.

#include <array>
#include <cstdint>
#include <vector>

inline constexpr std::int64_t kMaxSegmentSteps = 65535;   // the width of the card's step counters

// To the nearest integer, halves away from zero.
double RoundHalfAway(double v);

// |distance / path length| per axis of the mask, with the distances steps / steps per unit.
std::array<double, 3> ComputeDirectionFractions(const std::array<std::int64_t, 4>& steps, std::uint8_t mask,
                                                const std::array<double, 3>& axisSpu);

// Whether some axis travels farther from a to b than one segment can load (kMaxSegmentSteps at that axis's
// steps per unit, less the tolerance in units).
bool ExceedsOneSegment(const std::array<double, 3>& a, const std::array<double, 3>& b,
                       const std::array<double, 3>& axisSpu, double tolerance = 0.0001);

// A straight move from start to end cut at midpoints until no axis travels more than kMaxSegmentSteps
// (less the tolerance, in units) in one piece: the end point of each piece in order, the last is end.
std::vector<std::array<double, 3>> SplitLongMove(const std::array<double, 3>& start, const std::array<double, 3>& end,
                                                 const std::array<double, 3>& axisSpu, double tolerance = 0.0001);
