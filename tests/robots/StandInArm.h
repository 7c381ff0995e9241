#pragma once
// A stand-in arm for the robot tests: a chain of 5 cm links tagged by the kind's slots 1 to 7, the base
// and upper links raised 0.3 m above the wrist (as an arm's links keep clear of its gripper), with its
// object record, registered in the window's task table and bound to an axes set.
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"
#include "gfx/Scene.h"

#include <string>
#include <tuple>
#include <vector>

namespace robottest {

inline gfx::ClumpPtr armLink(int tag, float up)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.translate({0, up, 0});
    m.block({0.05f, 0.05f, 0.05f});
    return m.endClump();
}

inline gfx::Clump* addStandInArm(sim3d::SimContext& ctx, const std::string& type, const std::string& name, gfx::Vec3 at,
                                 int set, float reach = 0)
{
    const sim3d::DeviceKind& kind = sim3d::globals().deviceKinds[std::size_t(sim3d::DeviceKindIndex(type))];
    gfx::ClumpPtr root = armLink(kind.partTags[0], 0.3f);
    gfx::Clump* last = root.get();
    for (int slot = 2; slot <= 7; ++slot)
        if (kind.partTags[std::size_t(slot - 1)] != 0)
            last = last->addChild(armLink(kind.partTags[std::size_t(slot - 1)], slot <= 4 ? 0.3f : 0.0f));
    root->setJoint(gfx::Matrix::translation(at));
    sim3d::WyObjectData r = sim3d::WyObjectData::zeroed();
    r.setName(name);
    r.setType(type);
    r.reach = reach;
    sim3d::attachRecord(*root, r);
    gfx::Clump* arm = ctx.scene->add(std::move(root));
    sim3d::CellState& cell = *sim3d::CellStateOf(ctx);
    sim3d::RegisterRobotTask(cell.tasks, *arm, *sim3d::recordOf(arm));
    cell.axes.objects[std::size_t(set)] = arm->handle();
    return arm;
}

// A block of the size (its origin the centre) with its object record, placed at `at` in the scene or under a part.
inline gfx::Clump* placeObject(sim3d::SimContext& ctx, const std::string& name, const std::string& type, float size, gfx::Vec3 at,
                               gfx::Clump* under = nullptr)
{
    gfx::Modeller m;
    m.beginClump();
    m.block({size, size, size});
    gfx::ClumpPtr c = m.endClump();
    c->setJoint(gfx::Matrix::translation(at));
    sim3d::WyObjectData r = sim3d::WyObjectData::zeroed();
    r.setName(name);
    r.setType(type);
    sim3d::attachRecord(*c, r);
    return under ? under->addChild(std::move(c)) : ctx.scene->add(std::move(c));
}

// The layout keys of a catalogue gripper 613 (40 x 30 x 20 mm body, 10 x 16 x 30 mm fingers) for the robot.
inline std::vector<std::tuple<std::string, std::string, std::string>> catalogueGripperKeys(const std::string& robot)
{
    const std::string section = robot + "_Gripper";
    return {{section, "Type", "2"}, {section, "GripperCatNum", "613"}, {section, "Dim613", "40 30 20 10 16 30 0"}};
}

}  // namespace robottest
