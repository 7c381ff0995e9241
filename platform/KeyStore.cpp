/*
 * Keeps 32-bit numbers in an INI file through Profile, one section per key path; the object holds
 * just the file path and makes a new Profile for each call.
 */
#include "platform/KeyStore.h"

#include <charconv>
#include <string>

#include "platform/Profile.h"

namespace plat {

KeyStore::KeyStore(std::filesystem::path file) : file_(std::move(file)) {}

bool KeyStore::HasKey(std::string_view key) const
{
    return !Profile(file_).KeyNames(key).empty();
}

std::optional<std::uint32_t> KeyStore::ReadDword(std::string_view key, std::string_view name) const
{
    const Profile profile(file_);
    if (!profile.HasKey(key, name)) return std::nullopt;
    const std::string text = profile.GetString(key, name);
    std::string_view digits = text;
    int base = 10;
    // "0x378" gives 888; "0x" alone is too short for this branch, is read as decimal and is
    // refused at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The whole text must be used up and fit: "12ab" and "4294967296" both give none.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool KeyStore::WriteDword(std::string_view key, std::string_view name, std::uint32_t value)
{
    std::error_code error;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    return Profile(file_).WriteString(key, name, std::to_string(value));
}

}  // namespace plat
