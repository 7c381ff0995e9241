#include "verify/GeneralNumber.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[] = {1,      10,      100,      1000,      10000,      100000,
                                    1000000, 10000000, 100000000, 1000000000, 10000000000};

// round(m * 2^-shift * 10^q) to the nearest integer, ties to even: the double's
// exact value scaled by 10^q (0 <= q <= 10), shift > 0.
std::uint64_t RoundScaled(std::uint64_t mantissa, int shift, int q) {
  const u128 scaled = static_cast<u128>(mantissa) * kPow10[q];
  if (shift >= 128) return 0;
  const u128 whole = scaled >> shift;
  const u128 rest = scaled - (whole << shift);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  std::uint64_t n = static_cast<std::uint64_t>(whole);
  if (rest > half || (rest == half && (n & 1))) ++n;
  return n;
}

}  // namespace

char* WriteGeneralNumber(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 999999.4)) {
    if (value == 0) {
      if (std::signbit(value)) *out++ = '-';
      *out++ = '0';
      return out;
    }
    return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
  }
  // magnitude = mantissa * 2^-shift exactly (a normal double; shift > 0 here).
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  // The decimal exponent of the rounded value: six digits are m = value *
  // 10^(5 - x) rounded, 100000 <= m < 1000000. A first guess from the powers
  // of ten; the rounding below puts it right.
  static constexpr double kTens[] = {1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5};
  int x = -4;
  while (x < 5 && magnitude >= kTens[x + 4]) ++x;
  std::uint64_t m = 0;
  for (int tries = 0; tries < 3; ++tries) {
    const int q = 5 - x;
    if (q < 0 || q > 10) return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
    m = RoundScaled(mantissa, shift, q);
    if (m >= 1000000) {
      ++x;
    } else if (m < 100000) {
      --x;
    } else {
      break;
    }
  }
  if (x < -4 || x >= 6 || m < 100000 || m >= 1000000)
    return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;

  char digits[6];
  for (int k = 5; k >= 0; --k, m /= 10) digits[k] = static_cast<char>('0' + m % 10);
  int last = 5;  // the last digit kept: trailing zeros go
  while (last > 0 && digits[last] == '0') --last;
  if (value < 0) *out++ = '-';
  if (x >= 0) {
    for (int k = 0; k <= x; ++k) *out++ = digits[k];
    if (last > x) {
      *out++ = '.';
      for (int k = x + 1; k <= last; ++k) *out++ = digits[k];
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int k = 0; k < -x - 1; ++k) *out++ = '0';
    for (int k = 0; k <= last; ++k) *out++ = digits[k];
  }
  return out;
}
