/*
 * Moves the operator's preferences between the struct and one section of the settings file. Load
 * assigns every field, passing a default for each key, and Save writes the same keys back and adds
 * the run options.
 */
#include "shell/base/Preferences.h"

#include "core/base/AppProfile.h"
#include "shell/base/ProgramBuild.h"

namespace {
constexpr char kSection[] = "Preferences";
}

void Preferences::Load(const AppProfile& p, const ProgramBuild& build, const std::filesystem::path& documentsFolder)
{
    autoSave = p.GetUiInt(kSection, "AutoSave", 1);
    promptBeforeSave = p.GetUiInt(kSection, "PromptBeforeSave", 1);
    saveBeforeRun = p.GetUiInt(kSection, "SaveBeforeRun", 1);
    autoSaveDelay = p.GetUiInt(kSection, "AutoSaveDelay", 5);
    lockFiles = p.GetUiInt(kSection, "LockFiles", 1);
    quickRun = p.GetUiInt(kSection, "QuickRun", 0);
    // The default hangs on the folder passed in: /home/op gives /home/op/Samples.
    defaultDir = p.GetUiString(kSection, "DefaultDir", (documentsFolder / "Samples").string());
    defaultExt = p.GetUiString(kSection, "DefaultExt", "NC");
    // The default comes from the program's build record, not from the struct's initial 0.
    initialMode = p.GetUiInt(kSection, "InitialMode", build.initialMode);
    autoSaveDir = p.GetUiString(kSection, "AutoSaveDir", "");
    autoSaveExt = p.GetUiString(kSection, "AutoSaveExt", "bak");
}

bool Preferences::Save(AppProfile& p, std::uint32_t machineFlags) const
{
    bool ok = true;
    // The &= does not short-circuit: after a failed write the later keys are still written, and
    // the result stays false.
    ok &= p.WriteUiInt(kSection, "AutoSave", autoSave);
    ok &= p.WriteUiInt(kSection, "PromptBeforeSave", promptBeforeSave);
    ok &= p.WriteUiInt(kSection, "SaveBeforeRun", saveBeforeRun);
    ok &= p.WriteUiInt(kSection, "AutoSaveDelay", autoSaveDelay);
    ok &= p.WriteUiInt(kSection, "LockFiles", lockFiles);
    ok &= p.WriteUiInt(kSection, "QuickRun", quickRun);
    ok &= p.WriteUiString(kSection, "DefaultDir", defaultDir);
    ok &= p.WriteUiString(kSection, "DefaultExt", defaultExt);
    ok &= p.WriteUiInt(kSection, "InitialMode", initialMode);
    ok &= p.WriteUiString(kSection, "AutoSaveDir", autoSaveDir);
    ok &= p.WriteUiString(kSection, "AutoSaveExt", autoSaveExt);
    // Flags of 0x00000C01 are stored as 0xC00, that is 3072.
    ok &= p.WriteUiInt(kSection, "RunPrefs", static_cast<int>(machineFlags & kRunPrefsMask));
    return ok;
}
