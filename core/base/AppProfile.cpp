/*
 * Turns each settings read or write into a plat::Profile for one file and passes the request to it
 * or to the free typed routines. Program-INI and user-interface calls build their path from
 * members fixed at construction, so they take no lock. Active-INI calls first copy the file and
 * section under activeMutex_ through CurrentIni, then work on that copy with the lock released.
 * SetIniFile also resets the section, so a caller that wants another one calls SetIniSection after
 * it, not before.
 */
#include "core/base/AppProfile.h"

#include <sys/stat.h>

namespace {

constexpr std::string_view kDefaultSection = "Settings";

}  // namespace

// Members are initialised in the order the class declares them, so iniFile_ can be built from
// dataFolder_ and programIni_. The parameters have been moved from by then and must not be used in
// their place.
AppProfile::AppProfile(std::filesystem::path dataFolder, std::string programIni, std::string uiWord)
    : dataFolder_(std::move(dataFolder)),
      programIni_(std::move(programIni)),
      uiWord_(std::move(uiWord)),
      iniFile_(dataFolder_ / programIni_),
      iniSection_(kDefaultSection) {}

// --- Program INI -------------------------------------------------------------

int AppProfile::GetProfileInt(std::string_view section, std::string_view key, int fallback) const {
  return ProgramProfile().GetInt(section, key, fallback);
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view key,
                                         std::string_view fallback) const {
  return ProgramProfile().GetString(section, key, fallback);
}

bool AppProfile::WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return ProgramProfile().WriteInt(section, key, value);
}

bool AppProfile::WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  return ProgramProfile().WriteString(section, key, value);
}

bool AppProfile::WriteProfileDouble(std::string_view section, std::string_view key, double value) {
  plat::Profile file = ProgramProfile();
  // The leading :: picks the free routine. Without it the name would find this member, which hides
  // the free one. The other typed calls below need it for the same reason.
  return ::WriteProfileDouble(file, section, key, value);
}

double AppProfile::GetProfileDouble(std::string_view section, std::string_view key, double fallback) const {
  return ::GetProfileDouble(ProgramProfile(), section, key, fallback);
}

bool AppProfile::WriteProfileVector(std::string_view section, std::string_view key, const ProfileVector& value) {
  plat::Profile file = ProgramProfile();
  return ::WriteProfileVector(file, section, key, value);
}

int AppProfile::GetProfileVector(std::string_view section, std::string_view key, ProfileVector& out,
                                 const ProfileVector* fallback) const {
  return ::GetProfileVector(ProgramProfile(), section, key, out, fallback);
}

bool AppProfile::WriteProfilePlacement(const WindowPlacement& placement, std::string_view section,
                                       std::string_view key) {
  plat::Profile file = ProgramProfile();
  return ::WriteProfilePlacement(file, placement, section, key);
}

int AppProfile::GetProfilePlacement(WindowPlacement& placement, std::string_view section, std::string_view key) const {
  return ::GetProfilePlacement(ProgramProfile(), placement, section, key);
}

// --- Active INI --------------------------------------------------------------

void AppProfile::SetIniFile(std::string_view name) {
  // An absolute name replaces the data folder in this join, as std::filesystem::path defines it; a
  // relative one is placed below the folder.
  const std::filesystem::path file = dataFolder_ / std::filesystem::path(name);
  // A settings file copied from a CD or a backup may arrive read-only; the
  // program must be able to save into it.
  struct stat st {};
  // The file may not exist yet: stat then fails and the mode is left alone. The 07777 mask drops
  // the file-type bits before chmod, so a mode of 0100444 becomes 0444 | 0200 = 0644.
  if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
    ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR);
  }
  // Both fields change under one lock, so CurrentIni can't pair the new file with the old section.
  // The disk work above is done first, so other threads don't wait on it.
  std::lock_guard lock(activeMutex_);
  iniFile_ = file;
  iniSection_ = kDefaultSection;
}

void AppProfile::SetIniSection(std::string_view section) {
  std::lock_guard lock(activeMutex_);
  iniSection_ = section.empty() ? kDefaultSection : section;
}

std::filesystem::path AppProfile::IniFile() const {
  std::lock_guard lock(activeMutex_);
  return iniFile_;
}

std::string AppProfile::IniSection() const {
  std::lock_guard lock(activeMutex_);
  return iniSection_;
}

// Gives the file and section as one matching pair. Calling IniFile and then IniSection could
// straddle a SetIniFile from another thread. A call that already holds its copy finishes on the
// old file.
AppProfile::Active AppProfile::CurrentIni() const {
  std::lock_guard lock(activeMutex_);
  return {plat::Profile(iniFile_), iniSection_};
}

int AppProfile::GetIniInt(std::string_view key, int fallback) const {
  const Active ini = CurrentIni();
  return ini.file.GetInt(ini.section, key, fallback);
}

long AppProfile::GetIniLong(std::string_view key, long fallback) const {
  const Active ini = CurrentIni();
  return ini.file.GetLong(ini.section, key, fallback);
}

double AppProfile::GetIniDouble(std::string_view key, double fallback) const {
  const Active ini = CurrentIni();
  return ::GetProfileDouble(ini.file, ini.section, key, fallback);
}

std::string AppProfile::GetIniString(std::string_view key, std::string_view fallback) const {
  const Active ini = CurrentIni();
  return ini.file.GetString(ini.section, key, fallback);
}

bool AppProfile::WriteIniInt(std::string_view key, int value) {
  // Tested on each call, so a change of the flag takes effect at the next write without reopening
  // anything.
  if (AppFlags() & kSettingsReadOnly) return true;
  Active ini = CurrentIni();
  return ini.file.WriteInt(ini.section, key, value);
}

bool AppProfile::WriteIniDouble(std::string_view key, double value) {
  if (AppFlags() & kSettingsReadOnly) return true;
  Active ini = CurrentIni();
  return ::WriteProfileDouble(ini.file, ini.section, key, value);
}

bool AppProfile::WriteIniString(std::string_view key, std::string_view text) {
  if (AppFlags() & kSettingsReadOnly) return true;
  Active ini = CurrentIni();
  return ini.file.WriteString(ini.section, key, text);
}

// --- User-interface settings file --------------------------------------------

int AppProfile::GetUiInt(std::string_view section, std::string_view key, int fallback) const {
  return plat::Profile(UiFilePath()).GetInt(section, key, fallback);
}

// Not held back by kSettingsReadOnly, which is tested in the active-INI writers alone.
bool AppProfile::WriteUiInt(std::string_view section, std::string_view key, int value) {
  return plat::Profile(UiFilePath()).WriteInt(section, key, value);
}

std::string AppProfile::GetUiString(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::string text = plat::Profile(UiFilePath()).GetString(section, key, fallback);
  // The cut applies to whatever GetString returned, a fallback included: 5000 characters become
  // the first 4095.
  if (text.size() > kMaxUiString) text.resize(kMaxUiString);
  return text;
}

bool AppProfile::WriteUiString(std::string_view section, std::string_view key, std::string_view text) {
  return plat::Profile(UiFilePath()).WriteString(section, key, text);
}
