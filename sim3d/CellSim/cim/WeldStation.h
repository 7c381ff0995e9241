#pragma once
// The welding station of a CIM cell ("WELDST"): "START" has the arm robot standing on the station take
// the torch from its holder and bring it onto the seam, where the arc comes on and the robot follows
// the seam ring round and round; "END" switches the arc off and puts the torch back. The station's
// record counts the seam points: its link word is the ring's size n, its solid-text word the next
// seam vertex (3 to n + 2).
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

int WeldProcess(SimContext& ctx, CimState& cim, gfx::Clump& station, bool start);
// True while an arm welds on the station (its record links the station, its welding flag is set).
bool StationIsWelding(CimState& cim, const gfx::Clump& station);
// The welding robot's next seam point, reached at once; 0 when nothing applies.
int FollowWeldSeam(SimContext& ctx, CimState& cim, CimRobotEntry& entry);

}  // namespace sim3d
