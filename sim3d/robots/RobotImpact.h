#pragma once
// Impacts of a robot's gripper and held part: probe cameras between the fingers' check points, along
// their diagonals and through the held part's diagonals look for anything else of the scene; what they
// see is named in the status text ("ImpactWith") and answered with the set's last accepted values.
namespace gfx {
struct Vec3;
}

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

// A probe from one point to another: 1 when it sees an object (named in the status text).
int ImpactProbe(SimContext& ctx, gfx::Vec3 from, gfx::Vec3 to, RobotTaskEntry& entry);
// The probes of the gripper (and the held part when asked): 1 on the first impact.
int GripperImpactTest(SimContext& ctx, RobotTaskEntry& entry, bool heldPart);
// After a motion: 1 when the motion must be refused (an impact with a simulating host, or without one).
int CheckRobotImpact(SimContext& ctx, RobotTaskEntry& entry, int set, bool heldPart, int replyKind);

}  // namespace sim3d
