/*
 * Produces the two default files by letting the program's own classes save their initial state, so
 * the formats follow whatever those classes write. The preferences pass through a scratch folder,
 * lose their folder keys and are then renamed into place; the security table goes directly to its
 * file.
 */
#include "shell/settings/FactoryDefaults.h"

#include "core/base/AppProfile.h"
#include "core/machine/SecurityTable.h"
#include "platform/Profile.h"
#include "shell/base/Preferences.h"
#include "shell/base/ProgramBuild.h"

bool WriteFactoryDefaults(const std::filesystem::path& folder, const ProgramBuild& build)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    // The preferences by their defaults, written where a settings file of this name cannot be in the way.
    const fs::path scratch = folder / ".factory";
    fs::create_directories(scratch, error);
    AppProfile profile(scratch, std::string(build.programIni), std::string(build.uiWord));
    Preferences defaults;
    defaults.initialMode = build.initialMode;
    bool ok = defaults.Save(profile, 0);
    plat::Profile ui(profile.UiFilePath());
    plat::ProfileBatch folders;
    // Deleted after Save(), which works on the same file.
    folders.DeleteKey("Preferences", "DefaultDir").DeleteKey("Preferences", "AutoSaveDir").DeleteKey("Preferences", "RunPrefs");
    ok = ok && ui.Apply(folders);
    const fs::path target = folder / (std::string(build.uiWord) + ".FIB");
    if (ok) {
        // The scratch folder lies inside the target folder, so this is a move within one tree; it
        // replaces a file of that name left from an earlier run.
        fs::rename(profile.UiFilePath(), target, error);
        ok = !error;
    }
    plat::Profile::Forget(profile.UiFilePath());
    fs::remove_all(scratch, error);
    SecurityTable table;
    table.Build(build.securityIds.data(), static_cast<int>(build.securityIds.size()));
    table.SetAll(1);
    // Save() stands before ok, so the table is written even when the preferences failed.
    return table.Save(folder / "Security.fib") != 0 && ok;
}
