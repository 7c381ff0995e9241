/*
 * Turns the accessory channels of the two lathes into movements of their parts. The two lookup
 * functions return a handler for an action number, or null when nothing is to move. The handlers
 * test the robot cell flag each time they run, not when they are looked up, so one handler serves
 * both plain and robot cells.
 */
#include "sim3d/CellSim/LatheIoActions.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/LatheBuilders.h"

#include "sim3d/robots/MachineTending.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimConstants.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "platform/Profile.h"

#include "gfx/Clump.h"

namespace sim3d {

namespace {

// The id sent is the one in the machine's record, or 0 when the clump has none.
void notice(SimContext& ctx, gfx::Clump& machine)
{
    const WyObjectData* record = recordOf(&machine);
    PostToHost(ctx, kWmSimObjectPicked, -1, record ? record->intId : 0);
}

// In a robot cell the shield opener's output closes the chuck on the part the robot holds in it, and the chuck's
// output runs the turning cycle.
void zorlatheOutput2(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (cellGlobals().robotCellFlag != 0) {
        CloseMachineClamp(ctx, machine, value);
        return;
    }
    notice(ctx, machine);
}

void kavlatheOutput2(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (cellGlobals().robotCellFlag != 0) {
        CloseMachineClamp(ctx, machine, value);
        return;
    }
    // A nonzero value opens the door, and the host is told only after the door has moved.
    PoseKavlatheDoor(machine, value);
    notice(ctx, machine);
}

void chuckOutput(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (cellGlobals().robotCellFlag == 0)
        MoveChuckJaws(ctx, machine, value);
    else
        StartLatheCycle(ctx, machine, value);
}

void zorlatheDoor(SimContext&, gfx::Clump& machine, int value)
{
    if (cellGlobals().robotCellFlag == 0) PoseZorlatheShield(machine, value);
}

void kavlatheDoor(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (cellGlobals().robotCellFlag != 0) return;
    // The layout is read again on every input change; a missing key counts as 0, so the door then
    // follows the input.
    if (plat::Profile(ctx.layoutPath).GetInt("General", "ShieldType", 0) == 0) PoseKavlatheDoor(machine, value);
}

}  // namespace

void MoveChuckJaws(SimContext&, gfx::Clump& machine, int value)
{
    float travel = 0.03f;
    if (!value) {
        travel = 0;
        gfx::Clump* stock = machine.findTagged(400);
        if (stock && stock->state() == gfx::kClumpOn) {
            // Half the stock's height in its own frame is its radius, so a stock 0.05 high puts
            // the jaws at 0.025 - 0.002 = 0.023. A hidden or empty stock leaves the travel at 0.
            const gfx::Box b = stock->bounds();
            if (!b.empty()) travel = (b.max.y - b.min.y) / 2 - 0.002f;
        }
    }
    PoseChuckJaws(machine, travel);
}

DigitalAction LatheOutputAction(CncModel model, int action)
{
    if (action == 1) return nullptr;  // the door of a robot cell
    if (action == 3) return chuckOutput;
    if (action != 2) return nullptr;
    // Any model other than the Kavlathe gets the Zorlathe's handler, so callers should pass lathe
    // models only.
    return model == CncModel::Kavlathe ? kavlatheOutput2 : zorlatheOutput2;
}

DigitalAction LatheInputAction(CncModel model, int action)
{
    if (action != 2) return nullptr;
    return model == CncModel::Kavlathe ? kavlatheDoor : zorlatheDoor;
}

}  // namespace sim3d
