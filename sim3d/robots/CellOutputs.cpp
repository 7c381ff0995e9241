/*
 * Supplies the handlers behind a cell's digital outputs and decides which one a channel gets.
 * CellObjectOutputAction and RobotCellMachineOutput only hand back a handler, while
 * BindRobotGripperOutput writes the channel's slot itself. A handler takes the context, the bound
 * clump and the value and passes on what the tending or gripper code needs. The machine models'
 * handlers read the robot cell flag when they run, not when they are bound, so the same binding
 * does nothing while the flag is 0.
 */
#include "sim3d/robots/CellOutputs.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/MachineTending.h"
#include "sim3d/robots/StationTending.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/MachineIoActions.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <string>

namespace sim3d {

namespace {

bool outputsInRobotCell()
{
    return cellGlobals().robotCellFlag != 0;
}

void outputBeep()
{
    if (IWindowSystem* w = globals().windows) w->beep();
}

void tableLamp(SimContext&, gfx::Clump& table, int value)
{
    if (gfx::Clump* lamp = table.findTagged(1)) SwitchLamp(*lamp, value != 0);
}

// Three rising tones when switched on, falling when off; the platform's beep stands for each tone.
void tableBeeps(SimContext&, gfx::Clump&, int)
{
    // The value is not looked at, so on and off sound alike here.
    for (int i = 0; i < 3; ++i) outputBeep();
}

void feederOutput(SimContext& ctx, gfx::Clump& feeder, int value)
{
    FeedPart(ctx, feeder, value);
}

void clampOutput(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (outputsInRobotCell()) CloseMachineClamp(ctx, machine, value);
}

void cycleOutput(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (outputsInRobotCell()) StartMillCycle(ctx, machine, value);
}

// The robot closes the door on the host's 1: the output's value is inverted.
void latheDoorOutput(SimContext& ctx, gfx::Clump& machine, int value)
{
    if (!outputsInRobotCell()) return;
    // Every nonzero value counts as on: 1 and 5 both pass 0, and 0 passes 1.
    MoveLatheDoor(ctx, machine, value ? 0 : 1);
    outputBeep();
}

void stationDoorOutput(SimContext& ctx, gfx::Clump& station, int value)
{
    MoveStationDoor(ctx, station, value);
}

void stationClampOutput(SimContext& ctx, gfx::Clump& station, int value)
{
    CloseStationClamp(ctx, station, value);
}

void stationCycleOutput(SimContext& ctx, gfx::Clump& station, int value)
{
    StartStationCycle(ctx, station, value);
}

void linkageOutput(SimContext&, gfx::Clump& machine, int value)
{
    // Both the flag test and the sense are the reverse of DoorLinkageInput: here 0 passes true,
    // there 1 does, and just one of the two acts for a given flag.
    if (outputsInRobotCell()) PoseDoorLinkage(machine, value == 0);
}

// The axes set whose object the robot is (the first), 0 for none.
int setOfRobot(SimContext& ctx, const gfx::Clump& robot)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return 0;
    // Index 0 is left out of the search, which frees 0 to mean that no set has this robot.
    for (int set = 1; set < kAxesSets; ++set)
        if (cell->axes.objects[std::size_t(set)] == robot.handle()) return set;
    return 0;
}

// On: the held part is let go and the gripper opens all the way; off: it closes on what lies between its fingers.
void gripperOutput(SimContext& ctx, gfx::Clump& robot, int value)
{
    CellState* cell = CellStateOf(ctx);
    RobotTaskEntry* e = cell ? FindRobotTask(ctx, &robot) : nullptr;
    Gripper* g = e ? GripperOf(ctx, *e) : nullptr;
    const int set = setOfRobot(ctx, robot);
    if (!g || set == 0) return;
    if (value == 0) {
        // OperateRobotGripper closes only from an opening above 0 with nothing held, so a repeated
        // off with a part in the fingers does not grip again.
        OperateRobotGripper(ctx, set, 1);
        return;
    }
    ReleaseHeldPart(ctx, *e);
    // The gripper's value sits right after the arm's joints: with a jointCount of 6 the joints
    // take 0 to 5 and the gripper 6. SetGripperOpening moves the fingers without storing this
    // value, so both are set.
    cell->axes.jointValues[std::size_t(set)][std::size_t(e->jointCount)] = g->maxOpening;
    SetGripperOpening(ctx, *e, g->maxOpening);
}

}  // namespace

// The result and the handler are separate answers: a FEEDER with action 2 returns true with a null
// handler, an unknown type returns false. An EXTABLE gets the beeps for every action but 1.
bool CellObjectOutputAction(std::string_view type, int action, DigitalAction& out)
{
    out = nullptr;
    if (type == "EXTABLE") {
        out = action == 1 ? tableLamp : tableBeeps;
        return true;
    }
    if (type == "FEEDER") {
        if (action == 1) out = feederOutput;
        return true;
    }
    if (type == "BXFM" || type == "BXFL") {
        out = action == 1 ? stationDoorOutput : action == 2 ? stationClampOutput : action == 3 ? stationCycleOutput : nullptr;
        return true;
    }
    // The welder's actions come with its cell.
    return type == "WELDING";
}

bool CellObjectOutputBindable(SimContext& ctx, gfx::Clump& object)
{
    const WyObjectData* r = recordOf(&object);
    if (!r || !r->isType("EXTABLE") || object.findTagged(1)) return true;
    SendLineMsg(&ctx, AppText("CannotFindLamp"));
    return false;
}

DigitalAction RobotCellMachineOutput(CncModel model, int action)
{
    switch (model) {
    case CncModel::Kavmill:
    case CncModel::Zormill: return action == 1 ? clampOutput : nullptr;
    case CncModel::Quillmill: return action == 1 ? clampOutput : action == 2 ? cycleOutput : nullptr;
    case CncModel::Dovemill:
        return action == 1 ? clampOutput : action == 2 ? cycleOutput : action == 3 ? linkageOutput : nullptr;
    case CncModel::Kavlathe:
    case CncModel::Zorlathe: return action == 1 ? latheDoorOutput : nullptr;
    default: return nullptr;
    }
}

int BindRobotGripperOutput(SimContext& ctx, std::string_view name, int controller, int slot)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || controller < 1 || controller >= kControllerRows || slot < 0 || slot >= kChannelSlots) return 0;
    gfx::Clump* robot = gfx::Clump::fromHandle(cell->axes.objects[std::size_t(controller)]);
    const WyObjectData* r = recordOf(robot);
    if (!r || name != std::string(r->nameText()) + "_Gripper") {
        SendLineMsg(&ctx, formatText(AppText("ThereIsNoDigitalOutAction"), {name}));
        return 0;
    }
    RobotTaskEntry* e = FindRobotTask(ctx, robot);
    const Gripper* g = e ? GripperOf(ctx, *e) : nullptr;
    // Types 2 and 4 are those whose fingers SetGripperOpening slides straight; 1 and 3 are hinged.
    if (!g || (g->type != 2 && g->type != 4)) {
        SendLineMsg(&ctx, "IDS_GripperOfRobotIsNotDigitalType " + std::string(r->nameText()));
        return 0;
    }
    // Reached only after every check, so a refused name leaves the slot as it was. Writing the
    // state directly runs no handler: binding does not move the gripper.
    DigitalSlot& s = cell->io.outputs[std::size_t(controller)][std::size_t(slot)];
    s.state = kChannelOff;
    s.object = robot->handle();
    s.handler = gripperOutput;
    s.action = 0;
    s.inversion = 0;
    return 1;
}

void DoorLinkageInput(SimContext&, gfx::Clump& machine, int value)
{
    if (!outputsInRobotCell()) PoseDoorLinkage(machine, value == 1);
}

}  // namespace sim3d
