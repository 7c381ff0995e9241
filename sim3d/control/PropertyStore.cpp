/*
 * Keeps properties as keys in one section of a profile, creating a new Profile object for each
 * read or write.
 */
#include "sim3d/control/PropertyStore.h"

#include "platform/Profile.h"

namespace sim3d {

ProfilePropertyStore::ProfilePropertyStore(std::string file, std::string section)
    : file_(std::move(file)), section_(std::move(section))
{
}

std::optional<std::string> ProfilePropertyStore::get(std::string_view name) const
{
    const plat::Profile profile(file_);
    // Testing the key first keeps a stored empty value distinct from a missing one.
    if (!profile.HasKey(section_, name)) return std::nullopt;
    return profile.GetString(section_, name);
}

bool ProfilePropertyStore::put(std::string_view name, std::string_view value)
{
    return plat::Profile(file_).WriteString(section_, name, value);
}

}  // namespace sim3d
