#pragma once
// What the digital channels do to the lathe models in a plain cell: the accessory output of the air chuck opens
// and closes the jaws on the stock, the shield opener's output tells the host (a pick notice with tag -1, so the
// host can follow the shield with its input) and on the Kavlathe moves the door; the door input opens the
// Zorlathe's shield and the Kavlathe's door (the latter only with a shield opened by hand, "ShieldType" 0). In a
// robot cell the same two outputs close the chuck on the robot's part and run the turning cycle.
#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/DigitalIoTable.h"

namespace sim3d {

DigitalAction LatheOutputAction(CncModel model, int action);
DigitalAction LatheInputAction(CncModel model, int action);

// The jaws open (value 1) to 0.03 from the axis, or close on the shown stock (part 400), 0.002 inside its
// radius (on the axis without a stock).
void MoveChuckJaws(SimContext& ctx, gfx::Clump& machine, int value);

}  // namespace sim3d
