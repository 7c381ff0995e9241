#pragma once
// The lathes' tool turret in the machine context: eight stations driven by the motion card's third step channel,
// in the place of the mills' tool changer (the same enable setting, capability 0x40 from "Settings"/"EnableATC").
//
//   InitTurret (context);          // at set-up: the state, and with the turret enabled its "Turret" settings
//   InstallTurretHooks (context);  // the T word always; with the turret the controller hooks 31, 32, 0, 62, 55
//
// Chained controller hooks (each keeps the entry it replaced and calls it afterwards): 31 run start (the run
// copies of the station state), 32 run end, 0 close (the state goes; chained without the turret too, so that its
// state never outlives the context), 62 settings store (the turret writes none), 55 run start at a line (an M6
// passed over on the way there is made first).
//
// M6 and the T word: lathe/TurretChange.h; the index motion: lathe/TurretIndex.h.
//
// Threads: set-up, the close hook and the dialogs' data side on the user-interface thread; the hooks, the
// sequence and the index blocks on the run thread.

#include <array>
#include <string>

struct MachineContext;
struct TurretState;

// What the turret asks of the operator; each may be null (a dialog that cannot be shown answers Cancel).
struct TurretDialogs {
    // "Set Turret Home Position" for the current station (shown 1 to 8; below 1: none): kTurretHomeOnly,
    // kTurretHomeAndReturn or kTurretHomeCancel.
    int (*setTurretHome)(int station) = nullptr;
    // "Configure Turret": the tool of each station (0 none); true on OK with the operator's choice written.
    bool (*configureTurret)(std::array<int, 8>& stationTools) = nullptr;
    // The application's dialog-open flag, set while the homing lines run.
    void (*dialogOpen)(bool open) = nullptr;
};
inline constexpr int kTurretHomeOnly = 1;
inline constexpr int kTurretHomeCancel = 2;
inline constexpr int kTurretHomeAndReturn = 1333;
void SetTurretDialogs(const TurretDialogs& dialogs);

inline constexpr const char* kTurretMustBeHomed =
    "The Turret must be homed to insure it is in a known, safe position.\n\nUse the following dialog box to home the "
    "Turret.";
inline constexpr const char* kTurretVerify = "Please verify the Turret configuration";
inline constexpr const char* kTurretM6Skipped =
    "An M06 was skipped.  It will be performed now.\nThe tool change will also correct any position difference.";

// Set-up: allocates the state (0 when that fails) and reads the "Turret" settings when the turret is enabled.
int InitTurret(MachineContext* context);
void LoadTurretSettings(TurretState& state, MachineContext* context);
void InstallTurretHooks(MachineContext* context);
// Registers the turret's extension points of the machine context (set-up, run check, station table) in the
// place of the mills' tool changer.
void RegisterTurretExtensions();
int IsTurretEnabled();
// The turret moves for the run in progress: it is enabled, and the run is neither a verification nor a runtime
// estimate (a list of NC lines, which runs flagged like an estimate, moves it).
bool TurretMoves(const MachineContext* context);

// The homing lines "M105(Locating Turret Home)", "M6T0" and, for a station 0 .. 7, "M6T<its tool>", run as a
// line list while the state's homing word is set; they end before this returns. 1 when the lines ran.
int RunTurretHoming(MachineContext* context, int station);
// The check before a run (not in a verification or estimate): 1 allows it. Homing runs first when the turret
// was not homed and the operator asks for it; an unverified configuration goes to "Configure Turret".
int CheckTurretBeforeRun(TurretState* state);
// "Configure Turret" with the dialog of SetTurretDialogs: 1 when the operator confirmed.
int RunConfigureTurretDialog();
// The dialog's OK: the station tools are stored, the current tool follows the current station, the station
// buttons are redrawn (1235), the configuration counts as verified, the offsets are applied and the 3D tool
// models rebuilt.
void ApplyTurretConfiguration(MachineContext* context, const std::array<int, 8>& stationTools);
// Each station's tool checked against the library: a tool that is not defined or not assigned to the station
// leaves it (the current tool with it). 0 when something was cleared.
int ValidateTurretStations(MachineContext* context);

// The 3D cell's turret, turned to a station (-1: the current one); a no-op until the lathe cell is there.
void SetTurretStationSeam(void (*show)(MachineContext* context, int station));
void ShowTurretStation3D(MachineContext* context, int station);
