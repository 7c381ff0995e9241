/*
 * Converts between text and numbers without consulting the process locale. Both scanners skip
 * blanks, take a sign, parse the longest number that follows and report through used how far they
 * got, counting the blanks and the sign. They work on a bounded view and need no terminating zero.
 * The formatters write into fixed stack buffers large enough for their longest output.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <limits>

namespace plat {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any base up to 36, so a character that is no digit ends the scan by the same test
  // as a digit too big for the base.
  return 99;
}

}  // namespace

std::optional<long long> ScanInteger(std::string_view text, int base, std::size_t* used) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (base == 0) {
    base = 10;
    if (i < text.size() && text[i] == '0') {
      base = 8;
      // "0x" counts as a prefix only when a hexadecimal digit follows;
      // otherwise the number is the lone zero.
      if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
        base = 16;
        i += 2;
      }
    }
  }
  // Marks where the digits must begin. The lone zero of "0" or "0xg" is not skipped above, so it
  // still counts as a digit.
  const std::size_t first = i;
  // Accumulate as a negative magnitude so the most negative value fits.
  constexpr long long kMin = std::numeric_limits<long long>::min();
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i]);
    if (d >= base) break;
    if (overflow) continue;
    // Division truncates toward zero, which here gives the smallest value that can still take this
    // digit. In base 10 with value -922337203685477580, digit 8 passes and lands exactly on kMin,
    // while digit 9 overflows. After an overflow the loop goes on, so used covers all the digits.
    if (value < (kMin + d) / base) {
      overflow = true;
      continue;
    }
    value = value * base - d;
  }
  if (i == first) {
    if (used) *used = 0;
    return std::nullopt;
  }
  if (used) *used = i;
  if (overflow) return negative ? kMin : kMax;
  if (negative) return value;
  // kMin has no positive counterpart, so negating it would overflow; 9223372036854775808 therefore
  // saturates to kMax.
  return value == kMin ? kMax : -value;
}

std::optional<double> ScanDouble(std::string_view text, std::size_t* used) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  std::size_t signEnd = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    signEnd = ++i;
  }
  const char* begin = text.data() + signEnd;
  const char* end = text.data() + text.size();
  double value = 0.0;
  std::from_chars_result r{begin, std::errc::invalid_argument};
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    r = std::from_chars(begin + 2, end, value, std::chars_format::hex);
    // For "0xg" only the "0" is parsed again, so used stops before the "x".
    if (r.ptr == begin + 2) {  // "0x" without digits: the zero alone
      r = std::from_chars(begin, begin + 1, value);
    }
  } else {
    r = std::from_chars(begin, end, value, std::chars_format::general);
  }
  if (r.ptr == begin) {
    if (used) *used = 0;
    return std::nullopt;
  }
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; strtod gives the overflowed or
    // underflowed result. Tell them apart by the exponent's sign.
    const std::string_view digits(begin, static_cast<std::size_t>(r.ptr - begin));
    const auto e = digits.find_last_of("eEpP");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (used) *used = static_cast<std::size_t>(r.ptr - text.data());
  return negative ? -value : value;
}

std::string FormatDouble(double value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

std::string FormatInteger(long long value) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace plat
