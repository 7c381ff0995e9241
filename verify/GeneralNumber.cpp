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
std::uint64_t RoundScaledExactly(std::uint64_t mantissa, int shift, int q) {
  const u128 scaled = static_cast<u128>(mantissa) * kPow10[q];
  if (shift >= 128) return 0;
  const u128 whole = scaled >> shift;
  const u128 rest = scaled - (whole << shift);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  std::uint64_t n = static_cast<std::uint64_t>(whole);
  if (rest > half || (rest == half && (n & 1))) ++n;
  return n;
}

// The same for magnitude = m * 2^-shift, below 10^6 * 10^-q here. One
// multiplication by the power of ten (exact in a double) rounds the product by
// at most half a unit in its last place, under 10^-10 for products below 2^20:
// unless its fraction lies that near a half, rounding it gives the exact
// product's rounding. Records write millions of numbers; the exact way takes
// several times as long.
std::uint64_t RoundScaled(double magnitude, std::uint64_t mantissa, int shift, int q) {
  static constexpr double kTensExact[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  const double scaled = magnitude * kTensExact[q];
  if (scaled < 1048576.0) {
    const auto whole = static_cast<std::uint64_t>(scaled);  // positive: cut towards zero is the floor
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > 1e-9) return whole + (fraction > 0.5 ? 1 : 0);
  }
  return RoundScaledExactly(mantissa, shift, q);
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
    m = RoundScaled(magnitude, mantissa, shift, q);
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

  // The six digits by pairs; the text is put together in a local buffer by
  // copies of fixed size (a caller's buffer holds 32 bytes), which the
  // compiler makes into a few moves rather than calls.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[16] = {};
  const auto m32 = static_cast<std::uint32_t>(m);
  const std::uint32_t high = m32 / 10000, low = m32 % 10000;
  std::memcpy(digits, kPairs + 2 * high, 2);
  std::memcpy(digits + 2, kPairs + 2 * (low / 100), 2);
  std::memcpy(digits + 4, kPairs + 2 * (low % 100), 2);
  int last = 5;  // the last digit kept: trailing zeros go
  while (last > 0 && digits[last] == '0') --last;
  if (value < 0) *out++ = '-';
  char text[24] = {};
  int length;
  if (x >= 0) {
    // d..d[.d..d]
    std::memcpy(text, digits, 8);
    text[x + 1] = '.';
    std::memcpy(text + x + 2, digits + x + 1, 8);
    length = last > x ? last + 2 : x + 1;
  } else {
    // 0.0..0d..d
    std::memcpy(text, "0.000000", 8);
    std::memcpy(text + 1 - x, digits, 8);
    length = 2 - x + last;
  }
  std::memcpy(out, text, 16);
  out += length;
  return out;
}
