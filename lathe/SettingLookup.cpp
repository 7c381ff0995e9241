/*
 * Wraps an INI profile as a lookup that asks whether a key exists before reading its text.
 */
#include "lathe/SettingLookup.h"

#include "platform/Profile.h"

SettingLookup ProfileLookup(const plat::Profile& file)
{
    return [&file](std::string_view section, std::string_view key) -> std::optional<std::string> {
        if (!file.HasKey(section, key)) return std::nullopt;
        return file.GetString(section, key);
    };
}
