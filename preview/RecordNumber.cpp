#include "preview/RecordNumber.h"

#include <charconv>
#include <cstdint>

namespace preview {

namespace {

constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsDecimalDigit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'} <= 9; }

// Adds an exponent ("e-07") at p to scale; where it ends, or nullptr for an "e" without digits.
const char* ReadExponent(const char* p, const char* last, int& scale) {
  if (p >= last || (*p != 'e' && *p != 'E')) return p;
  ++p;
  const bool down = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  int e = 0;
  bool exponentDigits = false;
  for (; p < last && IsDecimalDigit(*p); ++p, exponentDigits = true) e = e < 10000 ? e * 10 + (*p - '0') : e;
  if (!exponentDigits) return nullptr;
  scale += down ? -e : e;
  return p;
}

// The digits and exponent as a double: by one exactly rounded multiplication or division where both are held
// exactly, else by std::from_chars over the number's text.
const char* NumberFromDigits(const char* first, const char* p, bool negative, std::uint64_t digits, int scale,
                   double& value) {
  if (digits < (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    const double n = static_cast<double>(digits);
    value = scale < 0 ? n / kExactTens[-scale] : n * kExactTens[scale];
    if (negative) value = -value;
    return p;
  }
  const char* from = *first == '+' ? first + 1 : first;
  const auto [end, error] = std::from_chars(from, p, value);
  return error == std::errc() && end == p ? p : nullptr;
}

// A number of more than 19 digits: the first 19 significant ones are kept (the rest only scale), which the
// exactness test in NumberFromDigits then sends to std::from_chars unless they were zeros.
const char* ReadLongNumber(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  std::uint64_t digits = 0;
  int count = 0, scale = 0;
  for (; p < last && IsDecimalDigit(*p); ++p)
    if (count < 19) digits = digits * 10 + static_cast<unsigned>(*p - '0'), count += digits != 0;
    else ++scale;
  if (p < last && *p == '.')
    for (++p; p < last && IsDecimalDigit(*p); ++p)
      if (count < 19) digits = digits * 10 + static_cast<unsigned>(*p - '0'), count += digits != 0, --scale;
  p = ReadExponent(p, last, scale);
  return p ? NumberFromDigits(first, p, negative, digits, scale, value) : nullptr;
}

}  // namespace

const char* ReadRecordNumber(const char* first, const char* last, double& value) {
  // The usual number has a few digits: they add up without a check at every digit, and a number of more than
  // 19 (which a 64-bit sum may not hold) is read again the careful way.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  const char* whole = p;
  std::uint64_t digits = 0;
  for (; p < last && IsDecimalDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  long count = p - whole;
  int scale = 0;
  if (p < last && *p == '.') {
    const char* fraction = ++p;
    for (; p < last && IsDecimalDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    count += p - fraction;
    scale = -static_cast<int>(p - fraction);
  }
  if (count == 0) return nullptr;
  if (count > 19) return ReadLongNumber(first, last, value);
  p = ReadExponent(p, last, scale);
  return p ? NumberFromDigits(first, p, negative, digits, scale, value) : nullptr;
}

bool ParseRecordNumber(const char* first, const char* last, double& value) {
  return ReadRecordNumber(first, last, value) == last;
}


}  // namespace preview
