/*
 * Installs the lathe engine or the reference search the options call for, loads the matching tool
 * library, and readies the tool in use and the turret. The constructor's two flags steer the later
 * methods and tell the destructor what to remove. On a lathe LoadTools has to come before
 * RestoreCurrentTool and PrepareTurret, because both ask which tools are defined.
 */
#include "tools/ncrun/NcRunEngine.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/machine/CToolLibrary.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheEngine.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "machines/kavlathe/KavlatheEngine.h"
#include "machines/pelrouter/ReferenceSearchTask.h"
#include "platform/Profile.h"
#include "tools/ncrun/ConsoleOperator.h"

#include <array>
#include <string>

NcRunEngine::NcRunEngine(const NcRunOptions& options)
{
    lathe_ = IsLatheConfig(options.config);
    if (lathe_) InstallLatheEngine(options.config == "kavlathe" ? KavlatheModel() : ZorlatheModel());
    // The machines with home switches search them on the stepper controller.
    homeSwitches_ = options.controller == "stepper" && (options.config == "kavmill" || options.config == "pelrouter");
    if (homeSwitches_) InstallReferenceSearch();
}

NcRunEngine::~NcRunEngine()
{
    // The libraries are members and die after this body, so the global pointers to them are
    // cleared first.
    SetActiveToolLibrary(nullptr);
    SetLatheToolLibrary(nullptr);
    if (lathe_) RemoveLatheEngine();
    if (homeSwitches_) RemoveReferenceSearch();
}

void NcRunEngine::LoadTools(const std::string& ini, const std::vector<SettingEntry>& latheDefaults)
{
    if (lathe_) {
        latheTools_ = std::make_unique<CTToolLibrary>(CTToolLibrary::Create());
        std::unique_ptr<plat::Profile> file;
        if (!ini.empty()) file = std::make_unique<plat::Profile>(ini);
        latheTools_->Server()->Load([&](std::string_view section, std::string_view key) -> std::optional<std::string> {
            // A starting setting wins over the file. A key found in neither gives no value, which
            // the loader can tell from an empty one.
            for (const SettingEntry& e : latheDefaults)
                if (e.section == section && e.key == key) return e.value;
            if (file && file->HasKey(section, key)) return file->GetString(section, key);
            return std::nullopt;
        });
        SetLatheToolLibrary(latheTools_.get());
        return;
    }
    if (ini.empty()) return;
    millTools_ = std::make_unique<CToolLibrary>();
    LoadToolLibrary(millTools_.get(), ini);
    SetActiveToolLibrary(millTools_.get());
}

void NcRunEngine::RestoreCurrentTool(MachineContext* context)
{
    if (!lathe_) return;
    const int tool = ReadSettingInt(context, "Settings", "Current Tool", 0);
    // Without a usable tool number the context keeps the tool and offsets it was set up with.
    if (tool <= 0 || !IsLatheToolDefined(tool)) return;
    context->currentTool.store(tool);
    ApplyActiveOffsets(context);
}

bool NcRunEngine::PrepareTurret(MachineContext* context, ConsoleOperator& console)
{
    if (!lathe_ || !IsTurretEnabled() || !context->turret) return true;
    std::array<int, 8> stations{};
    // Counting down lets the lowest number win: with tools 7 and 3 both on station 2, 7 is stored
    // first and 3 then replaces it. A station without a tool stays 0.
    for (int tool = GetLatheToolCount(); tool >= 1; --tool) {
        const int station = GetToolStationIndex(tool);
        if (IsLatheToolDefined(tool) && station >= 0 && station < 8) stations[static_cast<size_t>(station)] = tool;
    }
    ApplyTurretConfiguration(context, stations);
    std::string text = "Configure Turret: stations";
    for (int tool : stations) text += " " + std::to_string(tool);
    console.Print("turret", text);
    // Homed, and back to the tool in use, as the operator's "Move Turret Home, then Move Back" does.
    const int tool = context->currentTool.load();
    // No tool, or a tool without a turret station, homes with -1, and the turret is then expected
    // at station 0, printed as station 1.
    const int station = tool > 0 ? GetToolStationIndex(tool) : -1;
    RunTurretHoming(context, IsTurretStation(station) ? station : -1);
    const int at = IsTurretStation(station) ? station : 0;
    const bool home = context->turret->homed.load() != 0 && context->turret->currentStation.load() == at;
    console.Print("turret", home ? "homed at station " + std::to_string(at + 1) : "not homed");
    return home;
}
