#pragma once
// The tool changer's accessory board on a parallel port (core/machine/HardwareIO.h): 12 outputs and 32 inputs,
// multiplexed. An output is written as selector and value on the data lines and clocked in with control
// bit 0; an input is read by selecting its group of four on the data lines and reading the status lines.
// A safety lock keeps the outputs locked until it has received its clock pulses.
//
// One board per process. Every exchange with it holds the board lock, so the selector, value and clock
// of one exchange never interleave with another thread's. The 3D animation of an output runs after the
// lock is released. Delays sleep on the machine context's clock, except under the simulated controller.
//
// Inputs: 0 tool in spindle, 4 spindle rotating, 5 tool in position (active low), 6 air pressure OK
// (active low), 16 + n station n raised, 20 drawbar unclamped, 23 hardware locked.
// Outputs: 6 + n station n lift, 10 drawbar (1 unclamps).

inline constexpr int kAccStationOutput = 6;
inline constexpr int kAccDrawbarOutput = 10;
inline constexpr int kAccOutputs = 12;

void AccDelay(int milliseconds);
int AccReadInput(int number);                  // 0 or 1; 0 for a number outside 0..31
int AccSetOutput(int output, int value);       // 1
void AccClockBit(int bit);
void AccClockReset();

// Named sensors (0 or 1).
int AccToolInSpindle();        // 2 while the drawbar is unclamped, else input 0
int AccSpindleRotating();
int AccToolInPosition();
int AccAirPressureOk();
int AccStationRaised(int station);   // 0 for a station outside 0..3
int AccDrawbarUnclamped();
int AccHardwareLocked();

// Actuators: 1 when the sensor does not show the command right after it (the caller reports it), else 0.
// A station outside 0..3 is refused (1, nothing written).
int AccSetStation(int station, int raise);
int AccSetDrawbar(int unclamp);

// Whether the sensors answer for the outputs: always on a board, and under the simulated controller only
// where the simulated sensors follow the outputs (the edition allows them).
bool AccSensorsFollowOutputs();

// Clocks the lock until the board unlocks: 1 (with the status text "Unlocked in %ld clocks"), or 0
// after `count` clock bits that did not unlock it.
int WaitDoorUnlock(long count);

// Opens the board on a port (0..3): 1 when ready. Under the simulated controller no device is touched.
// Reads "Settings"/"MaxUnlockAttempts" (default 25). A board that fails keeps its port open, so it is
// still seen locked.
int AccOpen(int port);
// Resets the lock and closes the port once the board reports locked.
void AccRelease();
int AccPort();

// The board lock is taken by another thread right now (what a 3D call served elsewhere must never see).
bool AccBoardBusy();

// Moves the 3D cell's machine model as an output changed (core/base/ICellModel.h): stations rise and fall,
// the drawbar hands the tool between the spindle and a raised station.
void AnimateAccessoryOutput(int output, int value);
