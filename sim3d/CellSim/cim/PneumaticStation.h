#pragma once
// The pneumatic station's own pick and place: two arms (A for templates, B for parts) that lift and
// turn in sixteen steps each way.
#include "sim3d/CellSim/cim/CimState.h"

namespace sim3d {

int PneuStationPickOrPlace(SimContext& ctx, CimState& cim, CimRobotEntry& entry, int robot, int object, int device,
                           int position, bool pick);

}  // namespace sim3d
