/*
 * Stores vectors and window placements as comma-separated numbers under one key of a profile, and
 * reads them back. Both readers consume the text from the front, a number and then a comma at a
 * time, and fill a local copy. The caller's variable gets that copy only when the last number has
 * been read, so a text that breaks off early never leaves a mix of old and new values.
 */
#include "core/base/ProfileRoutines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "platform/NumberText.h"

namespace {

// One "%d" or "%u" conversion of sscanf: skips blanks, reads a decimal number
// and moves past it; "%u" takes a minus sign as the wrapped value.
template <typename T>
std::optional<T> ScanDecimal(std::string_view& text) {
  std::size_t used = 0;
  const auto value = plat::ScanInteger(text, 10, &used);
  if (!value) return std::nullopt;
  text.remove_prefix(used);
  if constexpr (std::is_unsigned_v<T>) {
    // The clamp comes first, then the cast wraps modulo 2^32: "-1" gives 4294967295, while
    // "5000000000" is held at 4294967295.
    return static_cast<T>(static_cast<long long>(std::clamp<long long>(*value, -static_cast<long long>(UINT_MAX), UINT_MAX)));
  } else {
    // Clamped before narrowing, so "3000000000" reads as 2147483647 and does not turn negative.
    return static_cast<T>(std::clamp<long long>(*value, INT_MIN, INT_MAX));
  }
}

// A literal character of a scanf format: must come next, no blanks skipped.
bool Expect(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool WriteProfileDouble(plat::Profile& file, std::string_view section, std::string_view key, double value) {
  return file.WriteDouble(section, key, value);
}

double GetProfileDouble(const plat::Profile& file, std::string_view section, std::string_view key, double fallback) {
  return file.GetDouble(section, key, fallback);
}

bool WriteProfileVector(plat::Profile& file, std::string_view section, std::string_view key, const ProfileVector& value) {
  return file.WriteString(section, key,
                          plat::FormatDouble(value[0]) + "," + plat::FormatDouble(value[1]) + "," +
                              plat::FormatDouble(value[2]));
}

int GetProfileVector(const plat::Profile& file, std::string_view section, std::string_view key, ProfileVector& out,
                     const ProfileVector* fallback) {
  const std::string text = file.GetString(section, key, "");
  std::string_view rest = text;
  ProfileVector read{};
  int count = 0;
  for (; count < 3; ++count) {
    // The comma must follow the number directly: "1 ,2,3" stops here with count 1 and fails.
    if (count > 0 && !Expect(rest, ',')) break;
    std::size_t used = 0;
    const auto value = plat::ScanDouble(rest, &used);
    // "nan" or "inf" in a hand-edited file is no size or place: sizes, limits and poses drawn from it would be
    // nonsense, shown and written back as such.
    if (!value || !std::isfinite(*value)) break;
    read[static_cast<std::size_t>(count)] = *value;
    rest.remove_prefix(used);
  }
  if (count == 3) {
    out = read;
    return 1;
  }
  // For "1,2" the loop ends with count 2, and the two numbers already read are dropped in favour
  // of the fallback.
  out = fallback ? *fallback : ProfileVector{};
  return 0;
}

bool WriteProfilePlacement(plat::Profile& file, const WindowPlacement& p, std::string_view section,
                           std::string_view key) {
  // This order is the stored format and must match the reading order in GetProfilePlacement. The
  // wider type holds both the unsigned and the signed fields unchanged; length is not stored.
  const long long numbers[] = {p.flags, p.showCommand, p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom};
  std::string text;
  for (long long n : numbers) {
    if (!text.empty()) text += ',';
    text += plat::FormatInteger(n);
  }
  return file.WriteString(section, key, text);
}

int GetProfilePlacement(const plat::Profile& file, WindowPlacement& placement, std::string_view section,
                        std::string_view key) {
  const std::string text = file.GetString(section, key, "");
  std::string_view rest = text;
  WindowPlacement p;
  // Same order as the last eight numbers that WriteProfilePlacement writes; changing one side
  // alone would swap coordinates silently.
  std::int32_t* const signedFields[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};

  const auto flags = ScanDecimal<std::uint32_t>(rest);
  if (!flags || !Expect(rest, ',')) return 0;
  const auto show = ScanDecimal<std::uint32_t>(rest);
  if (!show) return 0;
  p.flags = *flags;
  p.showCommand = *show;
  for (std::int32_t* field : signedFields) {
    if (!Expect(rest, ',')) return 0;
    const auto value = ScanDecimal<std::int32_t>(rest);
    if (!value) return 0;
    *field = *value;
  }
  // Reached only with all ten numbers read; the earlier returns leave the caller's placement
  // untouched.
  p.length = sizeof(WindowPlacement);
  placement = p;
  return 1;
}

std::string NumberedName(const char* format, int n)
{
    char text[32];
    // Names are cut to 31 characters, and the format must take no argument beyond the one int.
    std::snprintf(text, sizeof text, format, n);
    return text;
}
