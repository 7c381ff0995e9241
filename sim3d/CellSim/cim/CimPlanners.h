#pragma once
// How a CIM robot of each device kind reaches a point: the planner cuts the move into joint-step
// nodes ("RenderSteps" of them, s / R / 3 apart) computed from the joint values the robot will have
// when its queued nodes have run; the joint-step handler applies a node's increments to its parts;
// and the gripper fingers open and close.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

// Plans a move of the robot's tool to the world point with the approach angle (degrees), the first
// node due at `start`. 1 also when nothing needs to move; 0 when the robot has no base part.
int PlanCimRobotMove(SimContext& ctx, CimState& cim, CimRobotEntry& entry, gfx::Vec3 target, float approach,
                     std::int64_t start);

// An arm's move along a welding seam: planned as any arm move, but every joint step also refits the
// station's hose.
int PlanWeldSeamMove(SimContext& ctx, CimState& cim, CimRobotEntry& entry, gfx::Clump& station, gfx::Vec3 target,
                     float approach, std::int64_t start);

// The joint values (degrees) that put an arm's tool at the world point, and the base slide's change
// when only the slide brings it in reach ("Out of range for %s." and a pointing pose when nothing
// does; "Base not found." and found = false without a base part).
struct ArmSolution {
    bool found = false;
    double joints[5] = {};
    float slideChange = 0;
};
ArmSolution SolveArmTarget(SimContext& ctx, CimRobotEntry& entry, gfx::Clump& robot, gfx::Vec3 target, float approach);
// The first joint's change towards `target` from the joint values after the queued nodes: counted from
// the robot's own direction and turning the short way round.
double FirstJointChange(const CimRobotEntry& entry, const gfx::Clump& robot, double target);

// The joint step of a node, by the robot's kind code.
void ApplyJointNode(SimContext& ctx, CimRobotEntry& entry, const MovementNode& node);

// "RenderSteps" and "GripperSteps" as whole counts, at least 1.
int RenderStepCount(const CimState& cim);
int GripperStepCount(const CimState& cim);

// The robot's place in its own frame: forward u, sideways w and height h of a world point, seen from
// the robot object's origin turned by its angle about the vertical axis.
struct RobotFramePoint {
    double u = 0, w = 0, h = 0;
};
RobotFramePoint ToRobotFrame(const gfx::Clump& robot, gfx::Vec3 target);

// Gripper fingers: by amount (1 closes on a part, -1 opens; 2, 2.5 and 3 take tools) in
// "GripperSteps" steps, or closed on the object's width in one step.
void AnimateGripperFingers(SimContext& ctx, gfx::Clump& robot, int row, float amount);
void AnimateGripperOnPart(SimContext& ctx, gfx::Clump& robot, int row, gfx::Clump* object, bool closing);

}  // namespace sim3d
