/*
 * Equips a robot with a hinged gripper and poses it for a given opening. Building either adopts
 * the tagged fingers already in the robot's shape or loads a shape file and mounts it in place of
 * the last joint part, then records handles and vertex indices in the Gripper. Drawing relies on
 * that record: it turns the stored fingers and links, or the robot's tagged links when ownHinges
 * is set, so building has to come first.
 */
#include "sim3d/robots/HingedGripper.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/GripperParts.h"

#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/Clump.h"
#include "gfx/ShapeFile.h"

#include <array>

namespace sim3d {

namespace {

struct HingedKind {
    FingerPoints points;
    gfx::Vec3 wrist16, wrist17;  // on joint part 4
};

// The finger points and wrist points of the three hinged grippers.
constexpr HingedKind kSmallArmOwn{{-0.028f, -0.018f, -0.008f, 0.007f, 0.004f, 0.08f, -0.028f, 0.08f, -0.004f, 0.007f, 0.004f, -0.017f},
                                  {0.1446f, 0, 0},
                                  {-0.098f, 0, 0}};
constexpr HingedKind kWy3Grip{{-0.015f, -0.005f, 0.005f, 0.009f, -0.01f, 0.11f, -0.015f, 0.12f, -0.005f, 0.0075f, -0.01f, 0.01f},
                              {0.136f, 0, 0},
                              {-0.083f, 0, 0}};
constexpr HingedKind kWy2Grip{{-0.015f, -0.005f, 0, 0.009f, -0.011f, 0.11f, -0.015f, 0.115f, -0.01f, 0.01f, -0.011f, 0.008f},
                              {0.155f, 0, -0.01f},
                              {-0.117f, 0, 0}};

// The turn of a hinged part replaces its joint's turn; the hinge (its joint's translation) stays.
void turnAboutHinge(gfx::Clump* part, float degrees)
{
    // The angle is absolute, so drawing the same opening twice gives the same pose. The rotation
    // stands before the translation so that the hinge point itself is not turned.
    if (part) part->setJoint(gfx::Matrix::rotation({0, 1, 0}, degrees) * gfx::Matrix::translation(part->joint().origin()));
}

void addWristPoints(RobotTaskEntry& e, Gripper& g, const HingedKind& k)
{
    gfx::Clump* wrist = e.joint(4);
    if (!wrist) return;
    g.wristVertex = wrist->addVertex(k.wrist16);
    wrist->addVertex(k.wrist17);
}

}  // namespace

bool BuildHingedGripper(SimContext& ctx, RobotTaskEntry& e, Gripper& g, int type, bool robotsOwnFingers)
{
    gfx::Clump* robot = e.objectClump();
    if (!robot) return false;
    if (robotsOwnFingers) {
        gfx::Clump* f1 = robot->findTagged(1);
        gfx::Clump* f2 = robot->findTagged(2);
        if (!f1 || !f2) return false;
        g.finger1 = f1->handle();
        g.finger2 = f2->handle();
        g.ownHinges = true;
        if (gfx::Clump* body = e.joint(e.jointCount)) g.body = body->handle();
        AddFingerPoints(*f1, *f2, kSmallArmOwn.points, g);
        addWristPoints(e, g, kSmallArmOwn);
        return true;
    }
    // Read before the robot's own gripper goes, so a missing file leaves the robot as it was.
    gfx::ClumpPtr shape = gfx::readShape(type == 3 ? "WY2GRIP.RWX" : "WY3GRIP.RWX");
    // These pointers lead into the loaded shape and are still used after it is mounted, as the
    // move hands over ownership without copying the clumps.
    gfx::Clump* body = shape ? shape->findTagged(3) : nullptr;
    gfx::Clump* f1 = shape ? shape->findTagged(11) : nullptr;
    gfx::Clump* f2 = shape ? shape->findTagged(13) : nullptr;
    if (!body || !f1 || !f2) {
        SendLineMsg(&ctx, "IDS_CannotFindGripperAtRESOURCEDir");
        return false;
    }
    // The links are optional, unlike the body and fingers: a missing one is stored as handle 0.
    // They must be looked up before shape is moved from.
    gfx::Clump* l1 = shape->findTagged(10);
    gfx::Clump* l2 = shape->findTagged(12);
    const HingedKind& k = type == 3 ? kWy2Grip : kWy3Grip;
    AddFingerPoints(*f1, *f2, k.points, g);
    if (!MountGripper(e, std::move(shape), GripperMountJoint(e), true)) return false;
    g.body = body->handle();
    g.finger1 = f1->handle();
    g.finger2 = f2->handle();
    g.link1 = l1 ? l1->handle() : 0;
    g.link2 = l2 ? l2->handle() : 0;
    // The body, not the root of the loaded file, becomes the robot's last joint part. The table
    // counts from 0 and joint() from 1, hence the minus one.
    e.joints[std::size_t(e.jointCount - 1)] = body->handle();
    e.rest[std::size_t(e.jointCount - 1)] = body->joint();
    addWristPoints(e, g, k);
    return true;
}

void DrawHingedOpening(const RobotTaskEntry& e, const Gripper& g, std::int32_t o)
{
    const float mm = float(double(o) / 1000);
    if (g.ownHinges) {
        // The small arm's finger links: each pair's outer link one way, the link at its end the other.
        const float phi = mm * 0.638f;
        constexpr std::array<float, 8> sign{-1, 1, -1, 1, 1, -1, 1, -1};
        gfx::Clump* robot = e.objectClump();
        for (int k = 0; k < 8 && robot; ++k) turnAboutHinge(robot->findTagged(21 + k), sign[std::size_t(k)] * phi);
        return;
    }
    // The angle shrinks as the gripper opens: at 20 mm it is 27.1 - 9 = 18.1 degrees, or 17.3 for
    // type 3.
    const float beta = (g.type == 3 ? 26.3f : 27.1f) - mm * 0.45f;
    turnAboutHinge(gfx::Clump::fromHandle(g.finger1), beta);
    turnAboutHinge(gfx::Clump::fromHandle(g.finger2), -beta);
    turnAboutHinge(gfx::Clump::fromHandle(g.link1), -beta);
    turnAboutHinge(gfx::Clump::fromHandle(g.link2), beta);
}

}  // namespace sim3d
