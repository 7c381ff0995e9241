#pragma once
// The CIM robot commands: pick a part or template from a device place ("MOVE", "DEMO_MOVE") or put
// the one held ("CLOSE"), send the tool above a place ("SETPOS"), turn the first joint ("ROTATE"),
// and the speed commands ("SETSPEED", "GETSPEED"). Each plans timed nodes at once; the tick runs them.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

// A robot found by its external identifier with its table entry; both null after the refusal was sent
// ("Robot %d not found.", "Object %d is not a robot.", not on the device-kind table, not registered).
struct RobotLookup {
    gfx::Clump* clump = nullptr;
    CimRobotEntry* entry = nullptr;
};
RobotLookup FindCimRobotById(SimContext& ctx, CimState& cim, int robot);

int PickOrPlace(SimContext& ctx, CimState& cim, int robot, int object, int device, int position, bool pick);
int SendRobotToDevice(SimContext& ctx, CimState& cim, int robot, int device, int position);
int RotateCimRobot(SimContext& ctx, CimState& cim, int robot, int count);
int SetCimSpeed(SimContext& ctx, CimState& cim, int factor);
int ReloadCimSpeed(SimContext& ctx, CimState& cim);

// The approach point above a pick or put point for the holder, and the approach angle chosen for a
// move from one holder to another.
gfx::Vec3 AboveApproachPoint(const CimState& cim, const gfx::Clump* holder, gfx::Vec3 point);
float ChooseApproachAngle(const CimState& cim, const gfx::Clump* source, const gfx::Clump* target);
// The vertex of a machine where an arm leaves it after putting a part in; false when it has none.
bool MachineExitPoint(const gfx::Clump& device, gfx::Vec3* point);

}  // namespace sim3d
