#pragma once
// What a robot holding the welding gun may run into: the probes from the fingers' check points go to the
// gun's nozzle, one runs along the gun from the nozzle to its hose socket and two between the gun's own check
// points; the held-part probes do not apply to the gun.
namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;
struct Gripper;

// True while the gripper holds the welding gun.
bool GripperHoldsWeldGun(SimContext& ctx, const Gripper& gripper);
// The gripper test with the gun held: 1 on the first impact.
int WeldGunImpactTest(SimContext& ctx, RobotTaskEntry& entry, Gripper& gripper);
// The gun stand has no object record, but a probe that meets it names it "GUNSTAND1".
bool IsWeldGunStand(SimContext& ctx, gfx::Clump* hit);

}  // namespace sim3d
