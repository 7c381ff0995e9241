#pragma once
// The settings backups of the data folder: the user-interface settings file ("WZORMILL.INI" for
// Zormill) and the command-security table ("Security.dat") kept as the user's defaults (".INB",
// "Security.DAB", read-only) and brought back from them or from the factory's defaults that the
// installation provides (".FIB", "Security.fib"). Copies are byte for byte and replace their target in
// one step.
//
//   SettingsFiles files{dataFolder, "WZORMILL"};
//   unsigned saved = SaveSettingsFiles(files, kGroupApplication | kGroupSecurity);
//   unsigned restored = RestoreSettingsFiles(files, kGroupApplication | kFactoryDefaults);

#include <filesystem>
#include <string>

// The settings groups of the backup dialogs and of "Defaults"/"SaveSettings" and "RestoreSettings".
enum SettingsGroup : unsigned {
    kGroupControl = 0x1,
    kGroupWindows = 0x2,
    kGroupApplication = 0x4,
    kGroupTools = 0x8,
    kGroupSecurity = 0x10,
    kFactoryDefaults = 0x4000,
};

struct SettingsFiles {
    std::filesystem::path dataFolder;
    std::string uiWord;  // "WZORMILL" and so on

    std::filesystem::path UiFile() const { return dataFolder / (uiWord + ".INI"); }
    std::filesystem::path UiUserDefaults() const { return dataFolder / (uiWord + ".INB"); }
    std::filesystem::path UiFactoryDefaults() const { return dataFolder / (uiWord + ".FIB"); }
    std::filesystem::path Security() const { return dataFolder / "Security.dat"; }
    std::filesystem::path SecurityUserDefaults() const { return dataFolder / "Security.DAB"; }
    std::filesystem::path SecurityFactoryDefaults() const { return dataFolder / "Security.fib"; }
};

// Copies the files of the application (0x4) and security (0x10) groups to the user's defaults, which
// are then read-only; the other groups have no backup. The groups saved.
unsigned SaveSettingsFiles(const SettingsFiles& files, unsigned groups);
// Copies the user's defaults (or with kFactoryDefaults the factory's) of the application and security
// groups back over the settings, which are then plain files again. The groups restored (never the
// control, window or tool groups, and not kFactoryDefaults).
unsigned RestoreSettingsFiles(const SettingsFiles& files, unsigned groups);
// One file copied over another byte for byte; the target's read-only state is lifted first and
// afterwards set as asked.
bool CopySettingsFile(const std::filesystem::path& from, const std::filesystem::path& to, bool readOnlyAfter);
