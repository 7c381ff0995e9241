#pragma once
// The lathes' turret as the windows serve it:
//   - the turret's questions (lathe/Turret.h) answered with the dialogs: "Set Turret Home Position" before a run
//     of an unhomed turret, "Configure Turret" for an unverified one; InstallTurretDialogs sets them up;
//   - while the homing lines run (the windows keep working meanwhile) the main window cannot close, and a request
//     to quit the program stops the turret first: the quit is made once the homing has ended;
//   - SelectTurretStationTool, the station's tool chosen by the operator (the station commands).
// All on the user-interface thread.

#include <array>

class CWKAV32App;
struct MachineContext;

void InstallTurretDialogs(CWKAV32App& app);
// "Set Turret Home Position" for the station shown (1 to 8; below 1 none): kTurretHomeOnly, kTurretHomeAndReturn
// or kTurretHomeCancel.
int ShowSetTurretHome(int station);
// "Configure Turret" over the eight station tools; true on OK with the choice written into them.
bool ShowConfigureTurret(std::array<int, 8>& stationTools);
// "Select Tool For Station" for a turret station (0..7) without a tool; OK stores the chosen tool in the station
// and the 3D tool models are built again. 1 on OK, 0 on Cancel.
int SelectTurretStationTool(MachineContext* context, int station);

// The 3D cell's tool models built again (a no-op until the lathe's cell is there).
void RebuildTurretToolModels(MachineContext* context);

// While the homing lines run (between the two calls): the application's dialog-open flag, and the guard that
// holds back a quit until the turret has stopped.
void BeginTurretHoming(CWKAV32App& app);
void EndTurretHoming(CWKAV32App& app);
