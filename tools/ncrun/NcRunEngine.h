#pragma once
// The engine of the control program --config names, over the core's layers: the lathes' (two axes, their tool
// library, cycles, controllers and turret; the Kavlathe's two-range spindle), the mills' with their tool library,
// and on the stepper controller the reference-switch search of the Kavmill and the Pelrouter. Made after the core's layers
// are registered and before the machine context is set up; what it installed goes again with it.

#include <memory>
#include <string>
#include <vector>

#include "lathe/SettingLookup.h"
#include "tools/ncrun/NcRunOptions.h"

struct MachineContext;
class ConsoleOperator;
class CToolLibrary;
class CTToolLibrary;

class NcRunEngine {
public:
    explicit NcRunEngine(const NcRunOptions& options);
    ~NcRunEngine();
    NcRunEngine(const NcRunEngine&) = delete;
    NcRunEngine& operator=(const NcRunEngine&) = delete;

    static bool IsLatheConfig(const std::string& config) { return config == "zorlathe" || config == "kavlathe"; }
    bool Lathe() const { return lathe_; }
    // The tool library in the INI (the program INI keeps it): the lathes' or the mills'. A mill has none without
    // an INI; a lathe's is read with the lathe's starting settings over the INI (LatheDefaultWrites).
    void LoadTools(const std::string& ini, const std::vector<SettingEntry>& latheDefaults);
    // Once the context is set up: the tool in use as a lathe program takes it back at its start ("Settings"/
    // "Current Tool", a tool of the library), its offsets in force.
    void RestoreCurrentTool(MachineContext* context);
    // Before the run: the operator's "Configure Turret" (each station holds the first library tool assigned to
    // it) and the turret's homing, back to the station of the tool in use. False when the homing did not end at
    // that station.
    bool PrepareTurret(MachineContext* context, ConsoleOperator& console);

private:
    bool lathe_ = false;
    bool homeSwitches_ = false;
    std::unique_ptr<CToolLibrary> millTools_;
    std::unique_ptr<CTToolLibrary> latheTools_;
};
