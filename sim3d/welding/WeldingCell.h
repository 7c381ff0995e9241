#pragma once
// The welding cell of a cell layout: a welder "WELDING1", a gun "GUN1" in its stand and the robot of axes
// set 1 that takes the gun and moves it along the seams of weld plates. A digital output bound to the
// welder switches it on and off; while it is on, every robot motion takes a welding step (WeldStep.h) and
// every fifth tick of the render window turns the wire drum, ending the process when the gun has laid no
// bead with a motion for 41 steps.
#include <cstdint>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct WeldingState;

// The welding state of the window's cell simulation, or null.
WeldingState* WeldingOf(SimContext& ctx);

// A fresh state with its weld camera; false when the camera cannot be had.
bool InitWeldingState(WeldingState& state);
// At every world reset: the beads' records go and the state starts again (the camera is kept).
void ResetWeldingState(WeldingState& state);

// After a cell layout's objects are loaded: 1 when the layout is a welding cell (robot on set 1, "WELDING1",
// "GUN1"), whose flames, stand, hose, cable, stick-out and gripper adapter are then built and whose settings
// are read from section "WELDING".
int BuildWeldFlameAndStand(SimContext& ctx);

// The action of a digital output bound to a "WELDING" object.
void StartStopWelding(SimContext& ctx, gfx::Clump& welder, int on);
// Turns the welder's dials to the settings and judges them; false (with a status text) when welding cannot
// start with them.
bool ValidateWeldSettings(SimContext& ctx);
// Ends the process: 0 normal end, 1 and 2 the distance error, any other a general error.
void EndWeldingProcess(SimContext& ctx, int reason);
// One step of the welding timer: the wire drum turns; past the step limit the process ends (reason 2).
void StepWeldingAnimation(SimContext& ctx);

// WeldSetting: the settings (voltage tap, wire diameter, wire speed, gas, reserved) copied out when get is
// nonzero, else stored, written to the layout and shown on the dials. 1 when done.
int ExchangeWeldSettings(SimContext& ctx, std::int16_t* values[5], int get);
// WeldCharacteristic: the selected bead's 36-byte record into the host's buffer and the bead lit (get
// nonzero), or the bead's own colours back and the selection cleared. 1 when a bead is selected.
int ExchangeWeldCharacteristic(SimContext& ctx, void* buffer, int get);
// A bead double-clicked in a view becomes the selected one.
void SelectWeldBead(SimContext& ctx, gfx::Clump& bead);

// "STARTMOTIONA" and "ENDMOTIONA" into the cell command table.
void InstallWeldingCommands();

}  // namespace sim3d
