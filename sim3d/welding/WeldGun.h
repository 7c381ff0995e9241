#pragma once
// The welding gun in the robot's gripper: taken from its stand when the gripper closes on it, put back
// when the gripper opens over the stand, and its hose and cable following it to the welder.
namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;
struct Gripper;

// The gripper closing on the gun: 1 when the gripper is lined up with the gun's handle (within 3 degrees
// and 3 mm when the host takes every reply, else 5 degrees and 1 cm) and now holds it.
int PickUpWeldGun(SimContext& ctx, RobotTaskEntry& entry);
// The gripper opening while it holds the gun: 1 when the handle is over the stand's grip point (the same
// windows), the gun then hanging in its stand again; else 0 and the gripper stays closed.
int PutDownWeldGun(SimContext& ctx, RobotTaskEntry& entry);
// The hose from the gun straight up to height 2 and the cable from there to the welder.
void UpdateWeldGunHose(SimContext& ctx);

// The gripper's hooks. Closing found `part`: -1 when it is no welding gun, else the closing's result.
int CloseGripperOnWeldGun(SimContext& ctx, int set, RobotTaskEntry& entry, Gripper& gripper, gfx::Clump& part);
// Opening with a held part: -1 when it is not the gun, else the opening's result (0 opening refused:
// the gripper drawn at `opening` again with "ErrorCannotOpenGripper").
int OpenGripperOnWeldGun(SimContext& ctx, int set, RobotTaskEntry& entry, Gripper& gripper, int opening);
// Closing on a part of a welded assembly takes the whole assembly: its root, or null (nothing taken) when a
// link of the assembly is broken; any other part itself.
gfx::Clump* PartToTake(SimContext& ctx, gfx::Clump& part);
// A part welded to others (its assembly link is set): the gripper takes it as it lies.
bool IsWeldedPart(const gfx::Clump& part);
// The lowest world height of the welded assembly's parts (the assembly falls until that one lands), at most
// `own`.
float WeldedAssemblyBottom(gfx::Clump& assembly, float own);
// After a robot motion: the hose follows a held gun, and an active welding process takes its step.
void AfterRobotMotion(SimContext& ctx, RobotTaskEntry& entry);

}  // namespace sim3d
