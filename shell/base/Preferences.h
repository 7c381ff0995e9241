#pragma once
// The operator's preferences, section "Preferences" of the user-interface settings file.

#include <cstdint>
#include <filesystem>
#include <string>

class AppProfile;
struct ProgramBuild;

struct Preferences {
    int autoSave = 1;
    int promptBeforeSave = 1;
    int saveBeforeRun = 1;
    int autoSaveDelay = 5;         // minutes between automatic saves on idle
    int lockFiles = 1;
    int quickRun = 0;
    std::string defaultDir;        // documents folder + "Samples" when not set
    std::string defaultExt = "NC";
    int initialMode = 0;           // mode of the command-security table at start
    std::string autoSaveDir;       // empty: the data folder
    std::string autoSaveExt = "bak";

    void Load(const AppProfile& profile, const ProgramBuild& build, const std::filesystem::path& documentsFolder);
    // Also writes "RunPrefs" (the run options among the machine flags; nothing reads it back).
    bool Save(AppProfile& profile, std::uint32_t machineFlags) const;
};

// The run options kept in "RunPrefs".
inline constexpr std::uint32_t kRunPrefsMask = 0x20180C00;
