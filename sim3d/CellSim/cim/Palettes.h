#pragma once
// Palettes on the CIM conveyors: the palette path prepared when a CIM layout loads, the controller's
// "STOP", "RELEASE" and "PASS", and the conveyor step of the tick that moves running palettes on,
// at least five points apart and halted five points before the next station.
#include "sim3d/CellSim/cim/CimState.h"

namespace sim3d {

void PrepareConveyorPaths(SimContext& ctx, CimState& cim);

int StopPalette(SimContext& ctx, CimState& cim, int palette, int conveyor, int station);
int ReleasePalette(SimContext& ctx, CimState& cim, int palette, int conveyor, int station);
int PassPalette(SimContext& ctx, CimState& cim, int palette, int conveyor, int station);

// One step of every palette of the slot; 1 when any moved.
int MovePalettes(ConveyorSlot& slot);
// The tick's conveyor step: as many palette steps as whole intervals passed, at most 8.
int StepConveyors(CimState& cim);

}  // namespace sim3d
