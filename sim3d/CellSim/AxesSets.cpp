/*
 * Ties numbered axes sets to scene objects and their robot task entries. ReadAxesFromINI stores an
 * object handle for each set in the cell's state; TaskEntryOfSet turns such a handle back into the
 * object and its entry, through which HandleCncSetPos moves the model.
 */
#include "sim3d/CellSim/AxesSets.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PeripheralAxes.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include "platform/Profile.h"

namespace sim3d {

void ReadAxesFromINI(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return;
    const plat::Profile layout(ctx.layoutPath);
    for (int k = 1; k < kAxesSets; ++k) {
        // A missing key reads as "0", which skips the set and leaves its stored handle as it was.
        // An empty or unknown name instead stores handle 0 and is reported.
        const std::string name = layout.GetString(format("Axes%d", k), "Robot", "0").substr(0, kMaxAxesRobotName);
        if (name == "0") continue;
        gfx::Clump* object = name.empty() ? nullptr : FindObjectByName(ctx, name);
        cell->axes.objects[std::size_t(k)] = object ? object->handle() : 0;
        if (!object) {
            SendLineMsg(&ctx, "IDS_ReadAxesFromINIErrorRobotNotFound");
            continue;
        }
        RobotTaskEntry* entry = FindRobotTask(cell->tasks, object);
        if (!entry) {
            SendLineMsg(&ctx, "IDS_ReadAxesErrorCannotFindRobot");
            continue;
        }
        // Both reads come last because they need the task entry, the second for its joint count.
        ReadGripperDefinition(ctx, k, *entry);
        ReadPeripheralAxes(ctx, k, entry->jointCount);
    }
}

RobotTaskEntry* TaskEntryOfSet(SimContext& ctx, int set, std::string_view missingText)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isAxesSet(set)) return nullptr;
    // A handle without an object ends quietly; only an object without a task entry is reported,
    // with the caller's text.
    gfx::Clump* object = gfx::Clump::fromHandle(cell->axes.objects[std::size_t(set)]);
    if (!object) return nullptr;
    RobotTaskEntry* entry = FindRobotTask(cell->tasks, object);
    if (!entry) SendLineMsg(&ctx, missingText);
    return entry;
}

int HandleCncSetPos(SimContext& ctx, int set, const AxisValues& values)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return 0;
    // Stored before the set is looked up, so the command values change even when 0 is returned for
    // a set without an entry.
    cell->commandValues = values;
    RobotTaskEntry* entry = TaskEntryOfSet(ctx, set, "Cannot find CNC");
    if (!entry) return 0;
    AnimateCncModel(ctx, *entry, set, values);
    return 1;
}

}  // namespace sim3d
