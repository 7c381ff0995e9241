#pragma once
// The application profile of a control program: the settings routines that the
// application object (CWKAV32App) owns and forwards, usable long before it
// exists and from any thread.
//
//   program INI        data folder + "ZORMILL.INI" (per build): the framework's
//                      profile calls and the typed routines
//   active INI         a file and default section chosen by the caller
//                      (machine description and settings)
//   user-interface     data folder + "WZORMILL" + ".INI" (per build)
//   settings file
//
// Every call names its file by path: nothing is "pointed at" another file for
// the duration of a call, so no thread can see another's switch, and a failed
// call leaves nothing to restore.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "core/base/ProfileRoutines.h"
#include "platform/Profile.h"

class AppProfile {
 public:
  // Application flag: settings are read-only (the active-INI writers do nothing).
  static constexpr std::uint32_t kSettingsReadOnly = 0x100000;
  static constexpr std::size_t kMaxUiString = 4095;

  // dataFolder: the application data folder; programIni: "ZORMILL.INI" and so
  // on; uiWord: "WZORMILL" and so on. The active INI starts as the program INI
  // with the section "Settings".
  AppProfile(std::filesystem::path dataFolder, std::string programIni, std::string uiWord);

  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  std::filesystem::path ProgramIniPath() const { return dataFolder_ / programIni_; }
  std::filesystem::path UiFilePath() const { return dataFolder_ / (uiWord_ + ".INI"); }
  plat::Profile ProgramProfile() const { return plat::Profile(ProgramIniPath()); }

  // The application object's flag word, kept here so that the settings
  // routines see 0x100000 without reaching back into the application object.
  std::uint32_t AppFlags() const { return appFlags_.load(); }
  void SetAppFlags(std::uint32_t mask) { appFlags_.fetch_or(mask); }
  void ClearAppFlags(std::uint32_t mask) { appFlags_.fetch_and(~mask); }

  // The framework's profile calls, on the program INI (not affected by the flags).
  int GetProfileInt(std::string_view section, std::string_view key, int fallback) const;
  std::string GetProfileString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  bool WriteProfileInt(std::string_view section, std::string_view key, int value);
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

  // The typed routines on the program INI (see core/base/ProfileRoutines.h).
  bool WriteProfileDouble(std::string_view section, std::string_view key, double value);
  double GetProfileDouble(std::string_view section, std::string_view key, double fallback) const;
  bool WriteProfileVector(std::string_view section, std::string_view key, const ProfileVector& value);
  int GetProfileVector(std::string_view section, std::string_view key, ProfileVector& out,
                       const ProfileVector* fallback) const;
  bool WriteProfilePlacement(const WindowPlacement& placement, std::string_view section, std::string_view key);
  int GetProfilePlacement(WindowPlacement& placement, std::string_view section, std::string_view key) const;

  // Active INI: data folder + name, made writable (an existing file loses its
  // read-only state); the default section goes back to "Settings".
  void SetIniFile(std::string_view name);
  // The default section; "Settings" for an empty name.
  void SetIniSection(std::string_view section = {});
  std::filesystem::path IniFile() const;
  std::string IniSection() const;

  int GetIniInt(std::string_view key, int fallback) const;
  // "%li": "0x10" is 16, "010" is 8; the default when missing or not a number.
  long GetIniLong(std::string_view key, long fallback) const;
  double GetIniDouble(std::string_view key, double fallback) const;
  std::string GetIniString(std::string_view key, std::string_view fallback = {}) const;
  // Each does nothing and returns true while kSettingsReadOnly is set; else
  // false when the file could not be written.
  bool WriteIniInt(std::string_view key, int value);
  bool WriteIniDouble(std::string_view key, double value);
  bool WriteIniString(std::string_view key, std::string_view text);

  // The user-interface settings file.
  int GetUiInt(std::string_view section, std::string_view key, int fallback) const;
  bool WriteUiInt(std::string_view section, std::string_view key, int value);
  // At most kMaxUiString characters.
  std::string GetUiString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  bool WriteUiString(std::string_view section, std::string_view key, std::string_view text);

 private:
  struct Active {
    plat::Profile file;
    std::string section;
  };
  Active CurrentIni() const;

  const std::filesystem::path dataFolder_;
  const std::string programIni_;
  const std::string uiWord_;
  std::atomic<std::uint32_t> appFlags_{0};

  mutable std::mutex activeMutex_;  // guards the two fields below
  std::filesystem::path iniFile_;
  std::string iniSection_;
};
