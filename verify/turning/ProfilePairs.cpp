/*
 * Turns a settings string into two doubles and back; the reader keeps its numbers aside until both
 * are parsed, so a half-read pair never reaches the caller.
 */
#include "verify/turning/ProfilePairs.h"

#include <cmath>
#include <string>

#include "platform/NumberText.h"

int GetProfileVectorXZ(const plat::Profile& file, std::string_view section, std::string_view key, ProfilePair& out,
                       const ProfilePair* fallback) {
  const std::string text = file.GetString(section, key, "");
  std::string_view rest = text;
  ProfilePair read{};
  int count = 0;
  for (; count < 2; ++count) {
    if (count > 0) {
      if (rest.empty() || rest.front() != ',') break;
      rest.remove_prefix(1);
    }
    // For "1.5,2" the first pass uses up "1.5" and the second drops the comma and reads 2. Text
    // after the second number is ignored: "1,2,3" reads as 1 and 2.
    std::size_t used = 0;
    const auto value = plat::ScanDouble(rest, &used);
    // A pair that is not two finite numbers is no pair: sizes and windows drawn from it would be nonsense.
    if (!value || !std::isfinite(*value)) break;
    read[static_cast<std::size_t>(count)] = *value;
    rest.remove_prefix(used);
  }
  if (count == 2) {
    out = read;
    return 1;
  }
  out = fallback ? *fallback : ProfilePair{0, 0};
  return 0;
}

bool WriteProfileVectorXZ(plat::Profile& file, std::string_view section, std::string_view key,
                          const ProfilePair& value) {
  return file.WriteString(section, key, plat::FormatDouble(value[0]) + "," + plat::FormatDouble(value[1]));
}
