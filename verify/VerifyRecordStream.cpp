#include "verify/VerifyRecordStream.h"

#include <cmath>

namespace verify_stream {

std::uint8_t PlaneAxisMask(int plane) {
  switch (plane) {
    case kPlaneXY: return 3;
    case kPlaneZX: return 5;
    case kPlaneYZ: return 6;
    default: return 0;
  }
}

int AxisCount(int mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1); }

bool EncodeCoordinate(double value, std::int32_t& out) {
  if (!std::isfinite(value)) return false;
  const double scaled = value * kScale;
  // The product of a decimal value and a million misses the whole number by a
  // few units in the last place; such values are whole millionths.
  constexpr double kSlop = 1e-6;
  if (scaled > 2147483647.0 + kSlop || scaled < -2147483648.0 - kSlop) return false;
  // The nearest whole number, ties to even as nearbyint gives it under the default rounding: adding and taking
  // away 1.5 x 2^52 leaves no fraction in a number this small (the range check above keeps it below 2^31). The
  // library call would save and restore the floating-point state for every coordinate of every move.
  constexpr double kRoundingShift = 6755399441055744.0;
  const double nearest = (scaled + kRoundingShift) - kRoundingShift;
  double stored = std::fabs(scaled - nearest) <= kSlop ? nearest : std::trunc(scaled);
  if (stored > 2147483647.0 || stored < -2147483648.0) return false;
  out = static_cast<std::int32_t>(stored);
  return true;
}

}  // namespace verify_stream
