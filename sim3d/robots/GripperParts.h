#pragma once
// What every built gripper adds to its robot: the gripper clump mounted where the robot's own gripper
// part stood, the five gripping-line points on each finger that closing looks along, and the eight
// check points on each finger that the impact probes join.
#include "gfx/Clump.h"
#include "gfx/Matrix.h"

#include <string>

namespace sim3d {

struct Gripper;
struct RobotTaskEntry;
struct WyObjectData;

// A finger's points in its own frame (metres): gripping lines at x = p, q, r (y = +v, -v; 0 for q) on
// z = g (finger 2: -g); check points from x = a to b on z = z1 and from c to d on z = z2, at y = +w and -w
// (finger 2: z negated).
struct FingerPoints {
    float p, q, r, v, g;
    float a, b, c, d, w, z1, z2;
};

// Adds the points to both fingers and keeps the index of the first line and check point in the gripper.
void AddFingerPoints(gfx::Clump& finger1, gfx::Clump& finger2, const FingerPoints& points, Gripper& gripper);

// The joint a new gripper takes over from the robot's gripper part n (joint count): that part's joint,
// turned first by 90 degrees about z on the horizontal two-link arms (kind 14).
gfx::Matrix GripperMountJoint(const RobotTaskEntry& entry);
// Hangs the gripper under joint part n-1 with the joint, destroying joint part n first when it is
// replaced; the mounted clump, or null when the robot has no joint part n-1.
gfx::Clump* MountGripper(RobotTaskEntry& entry, gfx::ClumpPtr gripper, const gfx::Matrix& joint, bool replace);

// The shape file the robot's type row names (what the grippers branch on), upper case as the rows hold it.
std::string RobotShapeFile(const WyObjectData& robot);

}  // namespace sim3d
