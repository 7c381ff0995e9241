#include "sim3d/CellSim/LatheBuilders.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/MachineBuilders.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"

#include "platform/Profile.h"

namespace sim3d {

namespace {

constexpr gfx::Vec3 kSpindleAxis{1, 0, 0};

bool poseTurn(gfx::Clump& model, int tag, float degrees)
{
    return PoseTaggedPart(model, tag, gfx::Matrix::rotation(kSpindleAxis, degrees));
}

bool poseAt(gfx::Clump& model, int tag, gfx::Vec3 at) { return PoseTaggedPart(model, tag, gfx::Matrix::translation(at)); }

// Station 101 + i turned by 180 - 45 i about the turret's axis, so station c points at the stock when the turret
// is turned by 45 c.
bool poseTurretStations(gfx::Clump& model)
{
    for (int i = 0; i < 8; ++i)
        if (!poseTurn(model, 101 + i, 180.0f - 45.0f * float(i))) return false;
    return true;
}

// The small tool blocks of the odd stations shown in robot cells and the CIM modes.
bool addStationBlocks(gfx::Clump& model)
{
    for (int station : {101, 103, 105, 107}) {
        gfx::Clump* holder = model.findTagged(station);
        if (!holder) return false;
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(station + 10);
        m.setSurface(0.6f, 0.3f, 0.2f);
        m.setColor(0.8f, 0.8f, 0);
        m.translate({0, 0.019f, 0});
        m.block({0.006f, 0.015f, 0.002f});
        gfx::ClumpPtr block = m.endClump();
        if (!block) return false;
        holder->addChild(std::move(block));
    }
    return true;
}

// The vertex the builders of the CIM modes keep in the pending record (word 100).
void addReachVertex(SimContext& ctx, gfx::Clump& model, gfx::Vec3 at)
{
    const int index = model.addVertex(at);
    ctx.pending.solidText = index;
}

bool isCimMode(int mode) { return mode == kModeCimSetup || mode == kModeCimSimulation; }

// The chuck settings of a plain cell, unless a robot cell was loaded before (they then stay as they were).
void robotCheckOrClampSettings(SimContext& ctx, int mode)
{
    const bool wasRobotCell = cellGlobals().robotCellFlag == 1;
    if (!RobotCellCheck(ctx.layoutPath) && !wasRobotCell && !isCimMode(mode)) ReadLatheClampSettings(ctx.layoutPath);
}

}  // namespace

void ReadLatheClampSettings(const std::string& layoutPath)
{
    const plat::Profile layout(layoutPath);
    int type = layout.GetInt("General", "ChuckType", -1);
    int output = layout.GetInt("General", "ChuckACC", -1);
    if (type == -1 || output == -1) {
        type = layout.GetInt("Axes1", "ChuckType", 0);
        output = layout.GetInt("Axes1", "ChuckACC", 0);
    }
    cellGlobals().clampType = type;
    cellGlobals().clampOutput = output;
}

bool PoseChuckJaws(gfx::Clump& machine, float travel)
{
    gfx::Clump* a = machine.findTagged(201);
    gfx::Clump* b = machine.findTagged(202);
    gfx::Clump* c = machine.findTagged(203);
    if (!a || !b || !c) return false;
    a->setJoint(gfx::Matrix::translation({0, travel, 0}));
    b->setJoint(gfx::Matrix::translation({0, -travel / 2, -0.866f * travel}));
    c->setJoint(gfx::Matrix::translation({0, -travel / 2, 0.866f * travel}));
    return true;
}

void PoseKavlatheDoor(gfx::Clump& machine, int open)
{
    poseTurn(machine, 60, open ? -8.1f : -11.4f);
    poseAt(machine, 61, open ? gfx::Vec3{0, 0.0283f, 0} : gfx::Vec3{0, 0.15f, 0});
    poseTurn(machine, 62, open ? -60.0f : 0.0f);
    poseTurn(machine, 63, open ? 60.0f : 0.0f);
}

void PoseZorlatheShield(gfx::Clump& machine, int open)
{
    gfx::Clump* shield = machine.findTagged(18);
    if (!shield) return;
    shield->setJoint(open ? gfx::Matrix::rotation(kSpindleAxis, -220) : gfx::Matrix());
    if (open) shield->transformJoint(gfx::Matrix::translation({0, 0.233f, -0.2795f}), gfx::Combine::Postcat);
}

gfx::ClumpPtr BuildZorlatheModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    if (!poseTurn(*model, 50, -30) || !poseTurretStations(*model)) return nullptr;
    const int mode = globals().mode;
    robotCheckOrClampSettings(ctx, mode);
    if (cellGlobals().robotCellFlag == 1 || isCimMode(mode)) {
        // The turret stays on its cross slide where the lathe program puts it with no offset: this model's mount
        // rests at its working height, and lifting it leaves the turret hanging in the air above the machine.
        if (!PoseChuckJaws(*model, 0.03f) || !poseAt(*model, 76, {0, 0, 0})) return nullptr;
        PoseZorlatheShield(*model, 1);
        if (!addStationBlocks(*model)) return nullptr;
        addReachVertex(ctx, *model, {-0.1f, 0.33f, 0.6f});
    }
    return model;
}

gfx::ClumpPtr BuildKavlatheModel(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr model = BuildTypeShape(ctx, position, angle);
    if (!model) return nullptr;
    if (!poseTurn(*model, 64, -29.5f) || !poseTurretStations(*model)) return nullptr;
    const int mode = globals().mode;
    const bool wasRobotCell = cellGlobals().robotCellFlag == 1;
    const bool robot = RobotCellCheck(ctx.layoutPath);
    if (!robot && !wasRobotCell && !isCimMode(mode)) {
        PoseKavlatheDoor(*model, 0);
        for (int tag : {111, 121, 113, 123, 115, 125, 117, 127}) RemoveTaggedPart(*model, tag);
        ReadLatheClampSettings(ctx.layoutPath);
    }
    if (cellGlobals().robotCellFlag == 1 || isCimMode(mode)) {
        if (!PoseChuckJaws(*model, 0.03f)) return nullptr;
        RemoveTaggedPart(*model, 66);
        RemoveTaggedPart(*model, 67);
        PoseKavlatheDoor(*model, 1);
        addReachVertex(ctx, *model, {-0.0625f, 0.35f, 0.25f});
    }
    return model;
}

}  // namespace sim3d
