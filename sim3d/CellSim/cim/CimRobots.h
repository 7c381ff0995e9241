#pragma once
// The CIM robot table: every robot-like object of a CIM cell (arms, storage systems, stations,
// machines) with its moving parts, the joint values it will have once its queued nodes have run, and
// its list of timed movement nodes; the robot step of the tick runs the nodes that are due.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

struct DeviceKind;

// Registers an object with a reach (while fewer than 24 are registered); false for a type without a
// device-kind row.
bool RegisterCimRobot(SimContext& ctx, CimState& cim, gfx::Clump& object);
CimRobotEntry* FindCimRobot(CimState& cim, const gfx::Clump* robot);

// Nodes are appended at the tail whatever their due time: a robot runs them in planning order.
void AddMovementNode(CimRobotEntry& entry, const std::array<float, 5>& inc, float extra, std::int64_t due,
                     int type = kNodeJoint, std::uint32_t second = 0);
void AddGripperNode(CimRobotEntry& entry, int type, float angle, gfx::Vec3 offset, std::uint32_t object,
                    std::uint32_t holder, std::int64_t due);

// Runs every robot's due nodes in table order; 1 when any node changed what is drawn.
int StepCimRobots(SimContext& ctx, CimState& cim);

// The device-kind row of an entry, or null.
DeviceKind* EntryKind(const CimRobotEntry& entry);
int EntryKindCode(const CimRobotEntry& entry);

}  // namespace sim3d
