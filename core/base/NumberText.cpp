#include "core/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
constexpr int kExactDecimals = 22;
constexpr double kPowersOfTen[kExactDecimals + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

std::size_t ReadDecimal(std::string_view text, double& value)
{
  value = 0.0;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars takes neither a leading "+" nor a second sign, and it would read
  // "inf" or "nan", which are no numbers in these texts.
  std::size_t const start = i;
  bool digits = false;
  // The digits as one integer and the count of those after the point, for the exact short cut below.
  std::uint64_t mantissa = 0;
  int decimals = 0;
  bool wide = false;
  while (i < text.size() && IsDigit(text[i])) {
    mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
    wide = wide || mantissa > kExactMantissa;
    ++i;
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
      wide = wide || mantissa > kExactMantissa;
      ++decimals;
      ++i;
      digits = true;
    }
  }
  if (!digits) return 0;
  bool exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
      exponent = true;
    }
  }
  // The numbers of NC programs ("X1.2345"): an integer up to 2^53 and a power of ten up to 10^22 are both exact
  // doubles, and one division rounds correctly, so the quotient is the double nearest the text, as from_chars
  // gives it, without its general work. (Once wide, the mantissa may have wrapped: it is not used then.)
  if (!wide && !exponent && decimals <= kExactDecimals) {
    double const v = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    value = negative ? -v : v;
    return i;
  }
  double v = 0.0;
  auto const r = std::from_chars(text.data() + start, text.data() + i, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as strtod gives them.
    bool tiny = false;
    for (std::size_t k = start; k < i; ++k) {
      if (text[k] == 'e' || text[k] == 'E') {
        tiny = k + 1 < i && text[k + 1] == '-';
        break;
      }
    }
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc()) {
    return 0;
  }
  value = negative ? -v : v;
  return i;
}

std::size_t ReadInteger(std::string_view text, std::int64_t& value)
{
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  std::size_t digitsStart = i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    digitsStart = i + 2;
  } else if (i < text.size() && text[i] == '0') {
    base = 8;
  }
  std::uint64_t magnitude = 0;
  bool saturated = false;
  std::size_t j = digitsStart;
  for (; j < text.size(); ++j) {
    char const c = text[j];
    int d;
    if (IsDigit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / base) saturated = true;
    else magnitude = magnitude * base + d;
  }
  if (j == digitsStart) {
    // "0x" without hexadecimal digits reads as the number 0, as strtol does.
    if (base == 16) {
      value = 0;
      return digitsStart - 1;
    }
    return 0;
  }
  std::uint64_t const limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (saturated || magnitude > limit) magnitude = limit;
  value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return j;
}

namespace {

std::int32_t Saturate(double v)
{
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t CodeKey(double value)
{
  double const tenths = std::trunc(value * 10.0);
  if (std::isnan(tenths)) return 0;
  // Beyond this size no code can match; keep the arithmetic inside 64 bits.
  // (Plain comparisons: tenths is no NaN here, and fmin and fmax would be library calls for every word read.)
  double const bounded = tenths > 1e12 ? 1e12 : (tenths < -1e12 ? -1e12 : tenths);
  auto const k = static_cast<std::int64_t>(bounded);
  // One division by the constant, which becomes a multiplication; "k % 10 == 0 ? k / 10" made the compiler
  // divide for real.
  std::int64_t const tens = k / 10;
  std::int64_t const key = (k - tens * 10 == 0) ? tens : k * 10;
  return Saturate(static_cast<double>(key));
}

std::int32_t TruncateToKey(double value) { return Saturate(std::trunc(value)); }
