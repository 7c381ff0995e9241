/*
 * Gives a gripper's fingers the extra vertices that are later found by index, and hangs the
 * gripper in the robot's joint chain. The mount joint has to be read while the old gripper part
 * still exists, because mounting with replacement destroys that part. The robot's joint table is
 * not updated here; BuildHingedGripper does so after mounting.
 */
#include "sim3d/robots/GripperParts.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/WyObjectData.h"

namespace sim3d {

void AddFingerPoints(gfx::Clump& finger1, gfx::Clump& finger2, const FingerPoints& s, Gripper& g)
{
    for (int n = 0; n < 2; ++n) {
        gfx::Clump& f = n == 0 ? finger1 : finger2;
        // Finger 2 mirrors finger 1 in z only: g = -0.01 puts the line points at z = -0.01 on
        // finger 1 and at 0.01 on finger 2.
        const float side = n == 0 ? 1.0f : -1.0f;
        const float gz = side * s.g;
        // Only the first index of each group is kept, so the order of these calls must stay.
        const int line = f.addVertex({s.p, s.v, gz});
        f.addVertex({s.p, -s.v, gz});
        f.addVertex({s.q, 0, gz});
        f.addVertex({s.r, s.v, gz});
        f.addVertex({s.r, -s.v, gz});
        const float z1 = side * s.z1, z2 = side * s.z2;
        const int check = f.addVertex({s.a, s.w, z1});
        f.addVertex({s.b, s.w, z1});
        f.addVertex({s.a, -s.w, z1});
        f.addVertex({s.b, -s.w, z1});
        f.addVertex({s.c, s.w, z2});
        f.addVertex({s.d, s.w, z2});
        f.addVertex({s.c, -s.w, z2});
        f.addVertex({s.d, -s.w, z2});
        // Both fingers of one gripper are made alike, so their points share indices.
        if (n == 0) g.lineVertex = line, g.checkVertex = check;
    }
}

gfx::Matrix GripperMountJoint(const RobotTaskEntry& e)
{
    const gfx::Clump* old = e.joint(e.jointCount);
    gfx::Matrix joint = old ? old->joint() : gfx::Matrix();
    if (e.kindRow >= 0 && globals().deviceKinds[std::size_t(e.kindRow)].kindCode == 14)
        joint = gfx::Matrix::rotation({0, 0, 1}, 90) * joint;
    return joint;
}

gfx::Clump* MountGripper(RobotTaskEntry& e, gfx::ClumpPtr gripper, const gfx::Matrix& joint, bool replace)
{
    const int n = e.jointCount;
    gfx::Clump* wrist = e.joint(n - 1);
    // Checked before the old part is destroyed, so a refusal leaves it standing.
    if (!wrist || !gripper) return nullptr;
    if (gfx::Clump* old = e.joint(n); old && replace) gfx::Clump::destroy(old);
    gripper->setJoint(joint);
    return wrist->addChild(std::move(gripper));
}

std::string RobotShapeFile(const WyObjectData& robot)
{
    const ObjectType* row = objectTypeRow(ObjectTypeIndex(robot.typeText()));
    if (!row) return "";
    // A row without a file of its own is drawn from the file named after its type.
    return row->shapeFile.empty() || row->shapeFile == " " ? std::string(robot.typeText()) + ".RWX" : row->shapeFile;
}

}  // namespace sim3d
