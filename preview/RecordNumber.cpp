#include "preview/RecordNumber.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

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
[[gnu::always_inline]] inline const char* NumberFromDigits(const char* first, const char* p, bool negative, std::uint64_t digits, int scale,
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

// Eight characters as one word, the first in the lowest byte.
std::uint64_t LoadEight(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k) swapped |= (word >> (56 - 8 * k) & 0xFF) << (8 * k);
    word = swapped;
  }
  return word;
}

// The characters of the word that are not decimal digits, as the top bit of their bytes, after each character was
// taken exclusive-or '0' (a digit is then a byte of 0 to 9). A byte above 127 may carry into the byte after it:
// the lowest flag is always right, which is all that is asked of them.
std::uint64_t NonDigits(std::uint64_t values) {
  return ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
}

// The number of the first `count` bytes of the values (1 to 8 digits, the first in the lowest byte): they go to
// the top of the word, behind leading zeros, and are put together by pairs, fours and eights in three
// multiplications.
std::uint64_t DigitsValue(std::uint64_t values, int count) {
  std::uint64_t v = values << (8 * (8 - count));
  v = (v & 0x0F0F0F0F0F0F0F0Fu) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FFu) * 6553601 >> 16;
  return (v & 0x0000FFFF0000FFFFu) * 42949672960001u >> 32;
}

// A number of at most seven digits with or without a point read from the word of the eight characters at p (the
// first in the lowest byte; where the text ends sooner, zero bytes past its end): where its digits end, or nullptr
// when they may go on past the eight (the caller reads it the long way).
[[gnu::always_inline]] inline const char* ReadShortDigits(std::uint64_t word, const char* p, std::uint64_t& digits,
                                                        int& scale, long& count) {
  const std::uint64_t values = word ^ 0x3030303030303030u;
  const std::uint64_t flags = NonDigits(values);
  if (flags == 0) return nullptr;
  const int whole = std::countr_zero(flags) >> 3;
  if ((word >> (8 * whole) & 0xFF) != '.') {
    if (whole > 0) digits = DigitsValue(values, whole);
    count = whole, scale = 0;
    return p + whole;
  }
  // The point taken out: the bytes after it moved down by one, a zero byte (not a digit) coming in at the top.
  const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
  const std::uint64_t joined = (values & below) | ((values >> 8) & ~below) | (std::uint64_t{0x30} << 56);
  const int all = std::countr_zero(NonDigits(joined)) >> 3;
  // Seven digits with the point fill the word: an eighth may follow.
  if (all == 7) return nullptr;
  if (all > 0) digits = DigitsValue(joined, all);
  count = all, scale = whole - all;
  return p + all + 1;
}

}  // namespace

const char* ReadRecordNumber(const char* first, const char* last, double& value, const char* readable) {
  // The usual number has a few digits: those of a number with eight characters to read at its digits are put
  // together a word at a time; others add up one by one without a check at every digit, and a number of more than
  // 19 digits (which a 64-bit sum may not hold) is read again the careful way.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  std::uint64_t digits = 0;
  long count = 0;
  int scale = 0;
  // A number at the end of a line (its last coordinate) has fewer than eight characters left: the eight that end
  // the text are read instead, where it has them, and moved down to begin at the number.
  const char* shortEnd = nullptr;
  if (last - p >= 8)
    shortEnd = ReadShortDigits(LoadEight(p), p, digits, scale, count);
  else if (last > p && readable && readable <= p && last - readable >= 8)
    shortEnd = ReadShortDigits(LoadEight(last - 8) >> (8 * (8 - (last - p))), p, digits, scale, count);
  if (shortEnd) {
    p = shortEnd;
  } else {
    digits = 0, scale = 0;
    const char* whole = p;
    for (; p < last && IsDecimalDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    count = p - whole;
    if (p < last && *p == '.') {
      const char* fraction = ++p;
      for (; p < last && IsDecimalDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
      count += p - fraction;
      scale = -static_cast<int>(p - fraction);
    }
  }
  if (count == 0) return nullptr;
  if (count > 19) return ReadLongNumber(first, last, value);
  p = ReadExponent(p, last, scale);
  return p ? NumberFromDigits(first, p, negative, digits, scale, value) : nullptr;
}

const char* ReadShortRecordInteger(const char* first, const char* last, long& value) {
  if (last - first < 8) return nullptr;
  const std::uint64_t word = LoadEight(first);
  const std::uint64_t values = word ^ 0x3030303030303030u;
  const std::uint64_t flags = NonDigits(values);
  if (flags == 0) return nullptr;
  const int count = std::countr_zero(flags) >> 3;
  const unsigned after = static_cast<unsigned>(word >> (8 * count) & 0xFF);
  if (count == 0 || (after != ' ' && after != '\t' && after != '\n' && after != '\r')) return nullptr;
  value = static_cast<long>(DigitsValue(values, count));
  return first + count;
}

bool ParseRecordNumber(const char* first, const char* last, double& value) {
  return ReadRecordNumber(first, last, value) == last;
}


}  // namespace preview
