/*
 * Builds a pneumatic gripper from its catalogue number and seven layout dimensions, and mounts it
 * as the robot's last joint. The number and the robot's shape first select link lengths, which are
 * written to the shared kind row, and a tool point. The body and two fingers are then made from
 * blocks or read from a shape file, given their gripping points and mounted. The caller's tool
 * point is written only at the end, so a failure leaves it as it was.
 */
#include "sim3d/robots/CatalogueGripper.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/GripperParts.h"

#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include "platform/Profile.h"

#include <cstdio>

namespace sim3d {

namespace {

// A block of the size whose centre stands at `at` in the clump's own frame.
gfx::ClumpPtr catalogueBlock(gfx::Vec3 size, int tag, gfx::Vec3 at)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.setSurface(0.15f, 0.2f, 0.4f);
    m.setColor(1, 1, 1);
    m.translate(at);
    m.block(size);
    return m.endClump();
}

// The arm's link lengths and tool point with the gripper of the number; false when the shape has no such
// gripper (message box shown).
bool lengthenArm(DeviceKind& kind, const std::string& shape, int number, std::optional<float>& toolPoint)
{
    // The lengths are assigned, not added, so building the same gripper again leaves the same arm.
    // Here 614 gives links 243500 and 420000 with the tool point at -0.207.
    if (shape == "WY9.RWX" && (number == 613 || number == 614)) {
        kind.links[2] = 243500;
        kind.links[5] = number == 613 ? 390000 : 420000;
        toolPoint = number == 613 ? -0.224f : -0.207f;
        return true;
    }
    if (shape == "WY9CELL.RWX") {
        kind.links[5] = 390000;
        if (number == 613 || number == 614 || number == 633) {
            kind.links[2] = number == 613 ? 244000 : 217000;
            toolPoint = number == 613 ? -0.229f : -0.207f;
            return true;
        }
    }
    // An unknown shape gets the first message; a known shape with a number it does not take, such
    // as 633 on WY9.RWX, gets the second.
    if (shape != "WY9.RWX" && shape != "WY9CELL.RWX")
        ShowEngineMessage(kLevelInternalError, "Cannot create gropper.");
    else
        ShowEngineMessage(kLevelInternalError, format("Cannot find dimetions for gripper type #%d.", number));
    return false;
}

}  // namespace

bool BuildCatalogueGripper(SimContext&, const plat::Profile& layout, const std::string& section, RobotTaskEntry& e,
                           Gripper& g, std::optional<float>& toolPoint)
{
    const WyObjectData* robot = recordOf(e.objectClump());
    if (!robot || e.kindRow < 0) return false;
    DeviceKind& kind = globals().deviceKinds[std::size_t(e.kindRow)];
    // A missing number reads as 0, which lengthenArm refuses.
    const int number = layout.GetInt(section, "GripperCatNum", 0);
    std::optional<float> tool;
    if (!lengthenArm(kind, RobotShapeFile(*robot), number, tool)) return false;
    const std::string dims = layout.GetString(section, format("Dim%d", number), "0");
    if (dims == "0") {
        ShowEngineMessage(kLevelInternalError, format("Cannot find dimetions for gripper type #%d.", number));
        return false;
    }
    float A, B, C, D, E, F, G;
    // All seven numbers must be there even for 633, whose gripping points and mounting use some of
    // them.
    if (std::sscanf(dims.c_str(), "%f %f %f %f %f %f %f", &A, &B, &C, &D, &E, &F, &G) != 7) {
        ShowEngineMessage(kLevelInternalError, format("Wrong dimetions array for gripper type #%d.", number));
        return false;
    }
    // The layout gives A to F in millimetres and G in tenths of a millimetre; the scene is in
    // metres. A = 80 becomes 0.08, and G = 150 becomes 0.015.
    A /= 1000, B /= 1000, C /= 1000, D /= 1000, E /= 1000, F /= 1000, G /= 10000;
    gfx::ClumpPtr body;
    gfx::Clump *f1 = nullptr, *f2 = nullptr;
    // Puts a finger's centre where the finger just touches the body's end face: A = 80 and D = 20
    // give 0.05, so the finger spans x from -0.06 to -0.04, where the body ends.
    const float half = A / 2 + D / 2;
    float offset = 0;  // of the gripping lines from the body's frame
    if (number == 633) {
        body = gfx::readShape("PNEUGRIP.RWX");
        if (!body) {
            ShowEngineMessage(kLevelInternalError, "Cannot create gropper.");
            return false;
        }
        body->setTag(kind.partTags[6]);
        f2 = body->findTagged(kind.partTags[7]);
        f1 = body->findTagged(kind.partTags[8]);
        offset = -0.014f;
    } else {
        body = catalogueBlock({A, B, C}, kind.partTags[6], {0, 0, 0});
        // Each finger's inner face lies 0.5 mm beyond its own z = 0, which the opening moves.
        f2 = body->addChild(catalogueBlock({D, E, F}, kind.partTags[7], {-half, 0, F / 2 + 0.0005f}));
        f1 = body->addChild(catalogueBlock({D, E, F}, kind.partTags[8], {-half, 0, -(F / 2 + 0.0005f)}));
    }
    // Only the shape file can fail here, when it lacks a clump with one of the finger tags.
    if (!f1 || !f2) {
        ShowEngineMessage(kLevelInternalError, "Cannot create gropper.");
        return false;
    }
    const float a = 0.125f - (A / 2 + D), b = -(A / 2 + D);
    // With A = 80, D = 20 and no offset, the first three values are -0.0675, -0.0575 and -0.0475,
    // in steps of 10 mm; for 633 each moves by -0.014.
    AddFingerPoints(*f1, *f2,
                    {offset - (half + 0.0175f), offset - (half + 0.0075f), 0.0025f - half + offset, E / 2 - 0.001f, 0, a, b, a, b,
                     E / 2, 0, -F},
                    g);
    // Ownership of the body passes on here, so from now on it is reached through the returned
    // clump.
    gfx::Clump* added = MountGripper(e, std::move(body), gfx::Matrix::translation({G, 0, 0}) * GripperMountJoint(e), true);
    if (!added) return false;
    // The gripper takes the last joint slot, which needs a jointCount of at least 1; its joint as
    // mounted is kept as the rest position.
    e.joints[std::size_t(e.jointCount - 1)] = added->handle();
    e.rest[std::size_t(e.jointCount - 1)] = added->joint();
    g.body = added->handle();
    g.finger1 = f1->handle();
    g.finger2 = f2->handle();
    toolPoint = tool;
    return true;
}

}  // namespace sim3d
