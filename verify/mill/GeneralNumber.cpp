#include "verify/mill/GeneralNumber.h"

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
// Out of line: the usual way needs none of the registers it takes.
[[gnu::noinline]] std::uint64_t RoundScaledExactly(std::uint64_t mantissa, int shift, int q) {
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
// product's rounding. Near a half (a decimal tie such as 1.234565, one
// coordinate in ten) a fused multiply-add tells on which side of the half the
// exact product lies: it rounds only once, so its sign is exact. Records write
// millions of numbers; the exact integer way takes several times as long.
std::uint64_t RoundScaled(double magnitude, std::uint64_t mantissa, int shift, int q) {
  static constexpr double kTensExact[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  const double scaled = magnitude * kTensExact[q];
  if (scaled < 1048576.0) {
    const auto whole = static_cast<std::uint64_t>(scaled);  // positive: cut towards zero is the floor
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > 1e-9) return whole + (fraction > 0.5 ? 1 : 0);
    // whole + 0.5 is exact below 2^20; so is the product inside the fused operation.
    const double beyondHalf = std::fma(magnitude, kTensExact[q], -(static_cast<double>(whole) + 0.5));
    if (beyondHalf != 0) return whole + (beyondHalf > 0 ? 1 : 0);
    return whole + (whole & 1);  // an exact tie: to even, as printf rounds
  }
  return RoundScaledExactly(mantissa, shift, q);
}

// The six digits of m (below 10^6) as characters, the first in the lowest byte of the word and bytes 6 and 7
// zero: put together in a register from three pairs of a table, so that the text leaves in one or two stores and is
// never read back from memory (a store of pieces read back as a whole waits for the pieces).
std::uint64_t SixDigits(std::uint32_t m) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const std::uint32_t high = m / 10000, low = m % 10000;
  auto pair = [](std::uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint16_t two;
      std::memcpy(&two, kPairs + 2 * n, sizeof two);
      return static_cast<std::uint64_t>(two);
    }
    return static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * n])) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * n + 1])) << 8;
  };
  return pair(high) | pair(low / 100) << 16 | pair(low % 100) << 32;
}

char* GeneralForm(char* out, double value) {
  return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
}

}  // namespace

int ShortGeneralNumber(double value, std::uint64_t text[2]) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 999999.4)) {
    if (value != 0) return 0;
    text[0] = std::signbit(value) ? 0x302d : 0x30, text[1] = 0;  // "-0", "0"
    return std::signbit(value) ? 2 : 1;
  }
  // magnitude = mantissa * 2^-shift exactly (a normal double; shift > 0 here).
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  // The decimal exponent x of the rounded value: six digits are m = value * 10^(5 - x) rounded, 100000 <= m <
  // 1000000. The binary exponent times log10(2) gives x or one less; one comparison decides, and the rounding puts
  // right a value that rounds up into the next power of ten.
  static constexpr double kTens[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  const int binary = static_cast<int>(bits >> 52) - 1023;
  int x = (binary * 1233) >> 12;  // floor(binary * log10(2)) for these exponents
  if (magnitude >= kTens[x + 6]) ++x;
  std::uint64_t m = 0;
  for (int tries = 0;; ++tries) {
    const int q = 5 - x;
    if (tries == 3 || q < 0 || q > 10) return 0;
    m = RoundScaled(magnitude, mantissa, shift, q);
    if (m == 1000000) {
      m = 100000, ++x;  // rounded up to the next power of ten
      break;
    }
    if (m > 1000000) {
      ++x;
    } else if (m < 100000) {
      --x;
    } else {
      break;
    }
  }
  if (x < -4 || x >= 6) return 0;

  const std::uint64_t digits = SixDigits(static_cast<std::uint32_t>(m));
  // The last digit kept (trailing zeros go): the highest byte of the digits' values that is not zero.
  const int last = (63 - std::countl_zero(digits - 0x303030303030u)) >> 3;
  std::uint64_t low, high = 0;
  int length;
  if (x >= 0 && last <= x) {
    // d..d
    low = digits, length = x + 1;
  } else if (x >= 0) {
    // d..d.d..d: the x + 1 whole digits, the point and the rest moved up by one character.
    const int whole = 8 * (x + 1);
    low = (digits & ((std::uint64_t{1} << whole) - 1)) | std::uint64_t{'.'} << whole | (digits >> whole) << (whole + 8);
    length = last + 2;
  } else {
    // 0.0..0d..d: "0." and -x - 1 zeros before the digits.
    const int lead = 8 * (1 - x);
    low = (0x303030303030'2e30u & ((std::uint64_t{1} << lead) - 1)) | digits << lead;
    high = digits >> (64 - lead);
    length = 2 - x + last;
  }
  if (value < 0) {
    high = high << 8 | low >> 56;
    low = low << 8 | '-';
    ++length;
  }
  text[0] = low, text[1] = high;
  return length;
}

char* WriteGeneralNumber(char* out, double value) {
  std::uint64_t text[2];
  const int length = ShortGeneralNumber(value, text);
  if (length == 0) return GeneralForm(out, value);
  StoreGeneralText(out, text[0], text[1]);
  return out + length;
}
