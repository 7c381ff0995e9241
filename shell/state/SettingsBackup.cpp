/*
 * Copies settings files between their live place and their backups, reading each whole into memory
 * before its target is touched. Saving and restoring run the same copy in opposite directions.
 * Each group is copied on its own, and its bit enters the result only when its copy succeeded, so
 * a failed group does not hold up the other.
 */
#include "shell/state/SettingsBackup.h"

#include <fstream>
#include <iterator>

#include "platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kPlain = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read;
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

}  // namespace

bool CopySettingsFile(const fs::path& from, const fs::path& to, bool readOnlyAfter)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    std::error_code error;
    // Permission errors are not reported; the result tells whether the bytes were read and
    // written.
    if (fs::exists(to, error)) fs::permissions(to, kPlain, fs::perm_options::replace, error);
    if (!plat::AtomicFile::Write(to, bytes)) return false;
    fs::permissions(to, readOnlyAfter ? kReadOnly : kPlain, fs::perm_options::replace, error);
    return true;
}

unsigned SaveSettingsFiles(const SettingsFiles& files, unsigned groups)
{
    unsigned saved = 0;
    if ((groups & kGroupApplication) && CopySettingsFile(files.UiFile(), files.UiUserDefaults(), true))
        saved |= kGroupApplication;
    if ((groups & kGroupSecurity) && CopySettingsFile(files.Security(), files.SecurityUserDefaults(), true))
        saved |= kGroupSecurity;
    return saved;
}

unsigned RestoreSettingsFiles(const SettingsFiles& files, unsigned groups)
{
    // This bit only picks the source: 0x4004 restores the application group from the factory file
    // and returns 0x4, while 0x4000 alone copies nothing and returns 0.
    const bool factory = groups & kFactoryDefaults;
    unsigned restored = 0;
    if ((groups & kGroupApplication) &&
        CopySettingsFile(factory ? files.UiFactoryDefaults() : files.UiUserDefaults(), files.UiFile(), false))
        restored |= kGroupApplication;
    if ((groups & kGroupSecurity) &&
        CopySettingsFile(factory ? files.SecurityFactoryDefaults() : files.SecurityUserDefaults(), files.Security(),
                         false))
        restored |= kGroupSecurity;
    return restored;
}
