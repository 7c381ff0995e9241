/*
 * Moves clumps between parents without shifting them in the world, sends status texts, and finds
 * the welding robot, its gripper and a clump's object record, answering null where a link of the
 * lookup is absent.
 */
#include "sim3d/welding/WeldingParts.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Scene.h"

namespace sim3d {

gfx::Clump* ReparentKeepingPlace(SimContext& ctx, gfx::Clump& clump, gfx::Clump* parent)
{
    if (clump.parent() == parent && (parent || clump.scene())) return &clump;
    // Taken before the detach, because the world matrix depends on the parents. Combined with the
    // parent's inverse it gives the new joint: without rotation, world x 5 under a parent at x 2
    // becomes 3.
    gfx::Matrix placed = clump.localToWorld();
    if (parent) {
        const std::optional<gfx::Matrix> inverse = parent->localToWorld().inverse();
        // A parent matrix without an inverse leaves the clump where it was, still attached.
        if (!inverse) return &clump;
        placed.combine(*inverse, gfx::Combine::Postcat);
    }
    gfx::ClumpPtr loose = clump.detach();
    if (!loose) return &clump;  // a top clump of the scene that could not be taken out stays where it is
    loose->setJoint(placed);
    if (parent) return parent->addChild(std::move(loose));
    return ctx.scene ? ctx.scene->add(std::move(loose)) : nullptr;
}

void SendWeldText(SimContext& ctx, std::string_view key)
{
    SendLineMsg(&ctx, AppText(key));
}

RobotTaskEntry* WeldingRobot(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* object = cell ? gfx::Clump::fromHandle(cell->axes.objects[1]) : nullptr;
    return object ? FindRobotTask(cell->tasks, object) : nullptr;
}

Gripper* WeldingGripper(SimContext& ctx)
{
    RobotTaskEntry* e = WeldingRobot(ctx);
    return e ? GripperOf(ctx, *e) : nullptr;
}

WyObjectData* NearestRecord(gfx::Clump* clump, gfx::Clump** owner)
{
    for (; clump; clump = clump->parent())
        if (WyObjectData* r = recordOf(clump)) {
            // Written only on a match, so the caller's pointer keeps its old value when null is
            // returned.
            if (owner) *owner = clump;
            return r;
        }
    return nullptr;
}

}  // namespace sim3d
