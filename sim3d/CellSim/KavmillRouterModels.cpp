/*
 * Finishes the generic type shape of two machine models for the current mode and cell. Each
 * builder returns null when the shape or a part it depends on is missing, and otherwise hands the
 * finished model to the caller. In the Kavmill builder the robot cell check has to run before the
 * head and slide changes, because it sets the shared flag they test.
 */
#include "sim3d/CellSim/KavmillRouterModels.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/MachineBuilders.h"
#include "sim3d/CellSim/SpindleAssembly.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"

namespace sim3d {

namespace {

bool cimMode(int mode) { return mode == kModeCimSetup || mode == kModeCimSimulation; }

}  // namespace

gfx::ClumpPtr BuildKavmillModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    // These parts are only switched off, so a later search by tag still finds them; one that is
    // absent is skipped.
    for (int tag : {71, 81, 91})
        if (gfx::Clump* part = model->findTagged(tag)) part->setStateAll(gfx::kClumpOff);
    const int mode = globals().mode;
    if (mode == kModeCellSimulation || mode == kModeCellSetup) {
        if (RobotCellCheck(ctx.layoutPath)) {
            if (!AttachRobotVise(ctx, *model, 12, {-0.079375f, 0.2245f, 0.219f})) return nullptr;
        } else {
            RemoveTaggedPart(*model, 180);
            ReadMillClampSettings(ctx.layoutPath);
        }
    }
    // The flag is process-wide and RobotCellCheck never clears it, so a robot cell loaded earlier
    // also brings a model here.
    if (cellGlobals().robotCellFlag == 1 || cimMode(mode)) {
        for (int tag : {61, 62, 63, 64}) RemoveTaggedPart(*model, tag);
        gfx::Clump* head = model->findTagged(7);
        // Slides 13 and 14 are checked here, which is why the results of the two poses below can
        // be ignored.
        if (!model->findTagged(14) || !model->findTagged(13) || !head) return nullptr;
        RemoveTaggedPart(*model, 18);
        gfx::ClumpPtr spindle = BuildSpindleAssembly();
        if (!spindle) return nullptr;
        head->addChild(std::move(spindle))->setJoint(gfx::Matrix::translation({0, 0.438f, 0.1155f}));
        PoseTaggedPart(*model, 13, gfx::Matrix::translation({0, 0, -0.112f}));
        PoseTaggedPart(*model, 14, gfx::Matrix::translation({-0.28f, 0, 0}));
    }
    return model;
}

gfx::ClumpPtr BuildPelrouterModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    if (cimMode(globals().mode)) {
        if (!PoseTaggedPart(*model, 18, gfx::Matrix::rotation({0, 1, 0}, -180))) return nullptr;
        gfx::Clump* mount = model->findTagged(111);
        gfx::ClumpPtr tool = BuildDefaultToolModel(112);
        // Both are checked before attaching, since the tool is given away to the mount by the
        // move.
        if (!mount || !tool) return nullptr;
        mount->addChild(std::move(tool));
        // The point where a robot takes parts out of the router, kept in the record (word 100).
        ctx.pending.solidText = model->addVertex({-0.6f, 0.4f, 0});
    }
    return model;
}

}  // namespace sim3d
