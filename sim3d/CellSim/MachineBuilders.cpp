/*
 * Holds the helpers the machine builders share for posing and removing tagged parts, detecting a
 * robot cell and choosing the clamp settings, and builds the Zormill with them. The clamp type and
 * output go into process-wide values: from the layout in a plain cell, or fixed by the vise that
 * is attached in a robot cell. RobotCellCheck must run before code that reads the robot cell flag.
 */
#include "sim3d/CellSim/MachineBuilders.h"

#include "sim3d/CellSim/AxesTables.h"
#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/SpindleAssembly.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/PartBuilders.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/Modeller.h"

#include "platform/Profile.h"

#include <cctype>

namespace sim3d {

// The joint is replaced, not combined with the old one, so repeating a pose does not add up. False
// means the tag was not found and nothing changed.
bool PoseTaggedPart(gfx::Clump& model, int tag, const gfx::Matrix& joint)
{
    gfx::Clump* part = model.findTagged(tag);
    if (!part) return false;
    part->setJoint(joint);
    return true;
}

void RemoveTaggedPart(gfx::Clump& model, int tag)
{
    // An absent tag is ignored, so callers need not check first. The model itself is never
    // destroyed here, because the caller still owns it.
    gfx::Clump* part = model.findTagged(tag);
    if (part && part != &model) gfx::Clump::destroy(part);
}

namespace {

// The pneumatic vise a robot loads, open, on a part of the machine.
bool addRobotVise(SimContext& ctx, gfx::Clump& model, int onTag, gfx::Vec3 at)
{
    gfx::Clump* on = model.findTagged(onTag);
    gfx::Clump* vise = on ? AddVise(ctx, *on, 2, at) : nullptr;
    if (!vise) return false;
    // Set only once the vise exists, so a failed attachment leaves the previous clamp values in
    // place. The layout's vise keys are not consulted for this vise.
    cellGlobals().clampType = 2;
    cellGlobals().clampOutput = 1;
    return PoseTaggedPart(*vise, 201, gfx::Matrix::translation({-0.125f, 0, 0})) &&
           PoseTaggedPart(*vise, 202, gfx::Matrix::translation({0, 0, 0.08f}));
}

// The see-through guard of the Zormill in a robot cell: two panels over the table.
gfx::ClumpPtr zormillGuard()
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(11);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.8f, 0.8f, 0.9f);
    m.setOpacity(0.22f);
    m.translate({0.22f, 0.2636f, -0.14f});
    m.block({0.12f, 0.004f, 0.28f});
    // This move adds to the one before, giving a centre of x 0.22 - 0.165 = 0.055, so the two
    // panels meet at x = 0.16.
    m.translate({-0.165f, 0, 0.121f});
    m.block({0.21f, 0.004f, 0.042f});
    return m.endClump();
}

}  // namespace

bool AttachRobotVise(SimContext& ctx, gfx::Clump& model, int onTag, gfx::Vec3 at)
{
    return addRobotVise(ctx, model, onTag, at);
}

bool RobotCellCheck(const std::string& layoutPath)
{
    std::string robot = plat::Profile(layoutPath).GetString("Axes1", "Robot", "").substr(0, kMaxAxesRobotName);
    // The comparison ignores case; the cast is needed because toupper is undefined for negative
    // char values.
    for (char& c : robot) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Returning false leaves the flag as it was, so a false result does not mean that the flag is
    // 0.
    if (robot != "ROBOT1") return false;
    cellGlobals().robotCellFlag = 1;
    return true;
}

void ReadMillClampSettings(const std::string& layoutPath)
{
    const plat::Profile layout(layoutPath);
    int type = layout.GetInt("General", "ViseType", -1);
    int output = layout.GetInt("General", "ViseACC", -1);
    // Type and output are taken as a pair: with ViseType in "General" but no ViseACC, that type is
    // dropped and both come from "Axes1".
    if (type == -1 || output == -1) {
        type = layout.GetInt("Axes1", "ViseType", 0);
        output = layout.GetInt("Axes1", "ViseACC", 0);
    }
    cellGlobals().clampType = type;
    cellGlobals().clampOutput = output;
}

gfx::ClumpPtr BuildZormillModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    const int mode = globals().mode;
    if (mode == kModeCellSimulation || mode == kModeCellSetup) {
        if (!RobotCellCheck(ctx.layoutPath))
            ReadMillClampSettings(ctx.layoutPath);
        else if (!addRobotVise(ctx, *model, 2, {-0.26f, 0.125f, -0.024f}))
            return nullptr;
    }
    if (cellGlobals().robotCellFlag == 1 || mode == kModeCimSetup || mode == kModeCimSimulation) {
        // The old part 11 goes first, since the new guard carries the same tag and a search should
        // find only one.
        if (gfx::Clump* old = model->findTagged(11); old && old != model.get()) gfx::Clump::destroy(old);
        model->addChild(zormillGuard());
        if (!PoseTaggedPart(*model, 3, gfx::Matrix::translation({0, 0, -0.07f}))) return nullptr;
        gfx::Clump* mount = model->findTagged(111);
        if (!mount) return nullptr;
        mount->addChild(BuildDefaultToolModel(112));
    }
    return model;
}

}  // namespace sim3d
