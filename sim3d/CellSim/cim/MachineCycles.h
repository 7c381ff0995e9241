#pragma once
// Machine cycles of a CIM cell ("START"/"END" with one identifier): the working or idle pose of each
// machine type, its status picture, the parts lying in it re-seated at its work place, a process
// station's internal transfer; the glue and calibration processes ("START"/"END" with three
// identifiers) and the tool nodes of the movement list.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

int StartMachine(SimContext& ctx, CimState& cim, int id, bool start);
// The cycle of a machine object itself (no lookup, no message for a missing identifier).
int MachineCycle(SimContext& ctx, CimState& cim, gfx::Clump& machine, bool start);
// The reset's end of a machine: as "END" on the object.
int EndMachineQuietly(SimContext& ctx, CimState& cim, gfx::Clump& machine);
int StartCimProcess(SimContext& ctx, CimState& cim, int device, int robot, int target, bool start);
int GlueProcess(SimContext& ctx, CimState& cim, gfx::Clump& device, gfx::Clump& robot, gfx::Clump& target, bool start);

// The status picture "%s%d.BMP" of the type's first bitmap name on the polygon tagged 1 of the part.
int SetMachineStatus(SimContext& ctx, gfx::Clump& part, const std::string& baseName, int state);

// Tool nodes (take and put back) of arm robots: glue guns, calibration probes and welding torches.
void RunToolNode(SimContext& ctx, CimRobotEntry& entry, const MovementNode& node);

}  // namespace sim3d
