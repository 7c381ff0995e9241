#pragma once
// Settings read by section and key from wherever they are (a program INI, a layer of defaults over one), and the
// entries such a reading decides to write.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A key's text, or nothing when the key is missing.
using SettingLookup = std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

struct SettingEntry {
    std::string section, key, value;
    bool operator==(const SettingEntry&) const = default;
};

namespace plat {
class Profile;
}
// A lookup over an INI file (held by the caller while the lookup is in use).
SettingLookup ProfileLookup(const plat::Profile& file);
