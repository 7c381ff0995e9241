#include "preview/RecordNumber.h"

#include <charconv>
#include <cstdint>

namespace preview {

const char* ReadRecordNumber(const char* first, const char* last, double& value) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  std::uint64_t digits = 0;
  int count = 0, scale = 0;
  bool any = false;
  for (; p < last && *p >= '0' && *p <= '9'; ++p, any = true)
    if (count < 19) digits = digits * 10 + static_cast<unsigned>(*p - '0'), count += digits != 0;
    else ++scale;
  if (p < last && *p == '.')
    for (++p; p < last && *p >= '0' && *p <= '9'; ++p, any = true)
      if (count < 19) digits = digits * 10 + static_cast<unsigned>(*p - '0'), count += digits != 0, --scale;
  if (!any) return nullptr;
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    int e = 0;
    bool exponentDigits = false;
    for (; p < last && *p >= '0' && *p <= '9'; ++p, exponentDigits = true) e = e < 10000 ? e * 10 + (*p - '0') : e;
    if (!exponentDigits) return nullptr;
    scale += down ? -e : e;
  }
  if (digits < (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    const double n = static_cast<double>(digits);
    value = scale < 0 ? n / kTens[-scale] : n * kTens[scale];
    if (negative) value = -value;
    return p;
  }
  const char* from = *first == '+' ? first + 1 : first;
  const auto [end, error] = std::from_chars(from, p, value);
  return error == std::errc() && end == p ? p : nullptr;
}

bool ParseRecordNumber(const char* first, const char* last, double& value) {
  return ReadRecordNumber(first, last, value) == last;
}


}  // namespace preview
