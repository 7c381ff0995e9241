#pragma once
// The automatic tool changer of the mills (four stations, a pneumatic drawbar, sensors on the accessory
// board, core/toolchanger/AccessoryBoard.h), as the machine control core runs it:
//
//   ParseAtcOptions (context);          // at set-up: active by capability 0x40 or "SIMATC"; "TD" debug bits
//   InitToolChanger (context, port);    // opens the board, reads "ATC", chains its controller hooks
//
// Without a tool changer only the T-word hook acts: a T word selects the tool at once. With one, a T word
// makes a pending tool and M6 builds the tool-change sequence (core/toolchanger/ToolChangeSequence.h).
//
// Chained controller hooks (the previous entry of each slot is kept and called): 0 close, 31 run start,
// 32 run end, 36 error text, 41 settings written, 42 link check, 44 jog start, 54 spindle allowed,
// 55 run start at a line, 62 settings store.
//
// Threads: set-up, the close hook, SetAtcStation and the settings hooks run on the user-interface thread;
// the code hooks, the run hooks and the sequence on the run thread. The board's lock serialises the port.

#include <cstdint>

struct AtcState;
struct BlockList;
struct InterpreterState;
struct MachineContext;

// --- start-up and shut-down ------------------------------------------------------------------------
int ParseAtcOptions(MachineContext* context);          // 1
// Allocates the state (always), then with the tool changer active opens the board on the port, falling
// back to ports 0, 1, 2 (the one that answers is written as "ATCPort"), reads the settings and chains the
// hooks. 0 when the board cannot be opened (the tool changer is then off for good; 1 in "TD" mode).
int InitToolChanger(MachineContext* context, int port);
// Registers the tool changer's extension points of the machine context (options, set-up, the run check,
// the station table of the current tool's restore).
void RegisterToolChangerExtensions();

int IsAtcActive();
// The run in progress moves the tool changer: neither a verification nor a runtime estimate. A list of NC
// lines (the dialogs' "M6T%d", the reference commands) is flagged like an estimate but moves it.
bool AtcMovesMachine(const MachineContext* context);
int AtcDebugBits();        // of the "TD" option ("A": 255); bit 0 skips the air wait, bit 3 the spindle wait
int IsAtcDebugMode();      // the "TD" option was given
int AtcPort();

// The application ends the program when the tool changer asks it to (after its last warning about an
// unsafe state); none installed: the request only lowers the stations and clamps the drawbar.
void SetAtcExitRequest(void (*request)());
// The warning about an unsafe tool changer that the settings write at the program's end would give, asked by
// the application while its main window still stands (the box is owned by it); that write then passes on.
// Counts as one of the five warnings; after the last the stations lower and the drawbar clamps. 1 when the
// tool changer stood safe (or there is none).
int WarnAboutAtcAtExit(MachineContext* context);

// --- settings ----------------------------------------------------------------------------------------
void ReadAtcSettings(AtcState* state);
int WriteAtcSettings(AtcState* state);   // section "ATC"; clears dirty; 0 when the file could not be written
// stationX = x, stationY = y, stationZ = ZRef + z; written at once.
void SetAtcStation(AtcState* state, int station, const double position[3]);

// --- queries and small operations -------------------------------------------------------------------
double GetAtcStationX(const AtcState* state, int station);   // 0 outside 0..3
double GetAtcStationY(const AtcState* state, int station);
double GetAtcStationZ(const AtcState* state, int station);
double GetAtcDX(const AtcState* state);
double GetAtcDZ(const AtcState* state);
int GetAtcDelayRaise(const AtcState* state);
int GetAtcDelayRelease(const AtcState* state);
void SetAtcVerified(AtcState* state, int value);
// 1 when the position's X lies closer than ATCSafeMargin to station 1's X.
int IsNearToolChanger(const AtcState* state, const double position[4]);
// 0 when every station is lowered and the drawbar clamped; otherwise the operator is told and 1.
int CheckAtcSafeState(AtcState* state);
// 1 unless the board reports a reset; then it is opened again (1) or reported not responding (0).
int CheckAtcReset(AtcState* state);
// The check before a run: 0 refuses it.
int CheckAtcBeforeRun(AtcState* state);
int WaitForAirPressure(MachineContext* context);
int WaitForSpindleStop(MachineContext* context);
// TestInputBit (bit n of the input set) lives with the machine context (core/context/MachineContext.h).

// --- code hooks ----------------------------------------------------------------------------------------
// T word (hook 1, 3) and M6 (hook 1, 9). The M6 hook hands the call to the manual tool change when no tool
// changer is active, while verifying and while estimating.
int AtcTWordHook(int phase, InterpreterState* state, BlockList* output);
int AtcM6Hook(int phase, InterpreterState* state, BlockList* output);
