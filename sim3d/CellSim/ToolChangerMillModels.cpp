#include "sim3d/CellSim/ToolChangerMillModels.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/MachineBuilders.h"
#include "sim3d/CellSim/SpindleAssembly.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/ShapeFile.h"

#include "platform/Profile.h"

namespace sim3d {

namespace {

bool cimModeOf(int mode) { return mode == kModeCimSetup || mode == kModeCimSimulation; }
bool cellModeOf(int mode) { return mode == kModeCellSimulation || mode == kModeCellSetup; }

// A shape of the resource folder with the tag, hung under the parent at the offset; null when missing.
gfx::Clump* hangShape(gfx::Clump& parent, const char* file, int tag, gfx::Vec3 at)
{
    gfx::ClumpPtr shape = gfx::readShape(file);
    if (!shape) return nullptr;
    if (tag) shape->setTag(tag);
    shape->setJoint(gfx::Matrix::translation(at));
    return parent.addChild(std::move(shape));
}

// A tool holder with its end mill, under the part.
bool holderWithTool(gfx::Clump& under, int tag, gfx::Vec3 at)
{
    gfx::Clump* holder = hangShape(under, "DovemillSpindle.rwx", tag, at);
    return holder && hangShape(*holder, "ENDMILL.RWX", 0, {0, -0.03f, 0});
}

// The way covers as they stand at zero travel: each stretched to its length in millimetres along its axis,
// shifted by half of it so that one end stays put.
void coversAtZero(gfx::Clump& model, float a, float b, float c, float d)
{
    const float l61 = a, l62 = b - l61, l63 = c, l64 = d - l63;
    PoseTaggedPart(model, 61, gfx::Matrix::scaling({1, 1, l61}) * gfx::Matrix::translation({0, 0, -l61 / 2000}));
    PoseTaggedPart(model, 62, gfx::Matrix::scaling({1, 1, l62}) * gfx::Matrix::translation({0, 0, l62 / 2000}));
    PoseTaggedPart(model, 63, gfx::Matrix::scaling({1, l63, 1}) * gfx::Matrix::translation({0, -l63 / 2000, 0}));
    PoseTaggedPart(model, 64, gfx::Matrix::scaling({1, l64, 1}) * gfx::Matrix::translation({0, l64 / 2000, 0}));
}

// The DOVEMILL's tooling: its pendant arm (required), linkage at rest, and what hangs on it where the model and
// the resource folder have it: the spindle holder and tool, the pneumatic vise and the carousel on the table.
bool dovemillTooling(gfx::Clump& model)
{
    if (!PoseTaggedPart(model, 31, gfx::Matrix::rotation({1, 0, 0}, -40) * gfx::Matrix::translation({0, 0.345f, -0.12f})))
        return false;
    for (int tag = 71; tag <= 78; ++tag) PoseTaggedPart(model, tag, gfx::Matrix());
    if (gfx::Clump* spindle = model.findTagged(100)) holderWithTool(*spindle, 101, {0, -0.045f, 0});
    gfx::Clump* table = model.findTagged(2);
    if (!table) return true;
    if (gfx::Clump* vise = hangShape(*table, "PneuVise.rwx", 200, {0.05f, 0.01f, 0})) {
        PoseTaggedPart(*vise, 201, gfx::Matrix::translation({-0.125f, 0, 0}));
        PoseTaggedPart(*vise, 202, gfx::Matrix::translation({0, 0, 0.08f}));
    }
    gfx::Clump* atc = hangShape(*table, "DovemillAtc.rwx", 300, {0.15f, 0.01f, 0});
    for (int station = 311; atc && station <= 314; ++station) {
        gfx::Clump* marker = atc->findTagged(station);
        if (!marker) continue;
        marker->setState(gfx::kClumpOff);
        if (station <= 313) holderWithTool(*marker, 0, {0, 0, 0});
    }
    return true;
}

}  // namespace

void ReadAxes1ClampSettings(const std::string& layoutPath)
{
    const plat::Profile layout(layoutPath);
    cellGlobals().clampType = layout.GetInt("Axes1", "ViseType", 0);
    cellGlobals().clampOutput = layout.GetInt("Axes1", "ViseACC", 0);
}

gfx::ClumpPtr BuildQuillmillModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    const int mode = globals().mode;
    if (cellModeOf(mode)) {
        if (!RobotCellCheck(ctx.layoutPath))
            ReadAxes1ClampSettings(ctx.layoutPath);
        else if (!AttachRobotVise(ctx, *model, 2, {-0.24f, 0.022f, 0}))
            return nullptr;
    }
    if (cellGlobals().robotCellFlag == 1 || cimModeOf(mode)) {
        for (int tag : {61, 62, 63, 64}) RemoveTaggedPart(*model, tag);
        gfx::Clump* head = model->findTagged(4);
        if (!model->findTagged(2) || !model->findTagged(3) || !head) return nullptr;
        gfx::ClumpPtr spindle = BuildSpindleAssembly();
        if (!spindle) return nullptr;
        head->addChild(std::move(spindle))->setJoint(gfx::Matrix::translation({0, -0.155f, 0.187f}));
        PoseTaggedPart(*model, 3, gfx::Matrix::translation({0, 0, -0.09f}));
        PoseTaggedPart(*model, 2, gfx::Matrix::translation({-0.28f, 0, 0}));
    }
    return model;
}

gfx::ClumpPtr BuildDovemillModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    // The door linkage in its closed pose.
    const float closed[4] = {94, 68, -73.4f, -6};
    for (int k = 0; k < 8; ++k)
        if (!PoseTaggedPart(*model, 71 + k, gfx::Matrix::rotation({1, 0, 0}, closed[k % 4]))) return nullptr;
    const int mode = globals().mode;
    if (cellModeOf(mode) && !RobotCellCheck(ctx.layoutPath)) ReadAxes1ClampSettings(ctx.layoutPath);
    const bool cim = cimModeOf(mode);
    if (cim && !dovemillTooling(*model)) return nullptr;
    if (cim) coversAtZero(*model, 0, 180, 5.4f, 254);
    if (cellGlobals().robotCellFlag == 1) {
        // Tooled once more for the robot cell (when the CIM pass above has not), and without way covers.
        if (!cim && !dovemillTooling(*model)) return nullptr;
        for (int tag : {61, 62, 63, 64}) RemoveTaggedPart(*model, tag);
        // The robot loads the pneumatic vise on the table.
        cellGlobals().clampType = 2;
        cellGlobals().clampOutput = 1;
    }
    if (cim || cellGlobals().robotCellFlag == 1) ctx.pending.solidText = model->addVertex({-0.242f, 0.4f, 0.44f});
    return model;
}

}  // namespace sim3d
