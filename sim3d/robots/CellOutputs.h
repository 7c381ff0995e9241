#pragma once
// The outputs of a robot cell that are not a machine's own: a table's lamp and beeper, a feeder that puts out
// its next part, a robot's gripper driven as a digital output ("<robot>_Gripper"), and the door linkage; and
// the machine models' outputs that tend them in a robot cell (clamp, cycle, lathe door), which do their plain
// cell's action, or nothing, in a plain cell.
#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/DigitalIoTable.h"

#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// The action of an output bound to an object of a type other than a machine model (null: the channel only
// follows the host's value); false when the type takes no output bindings.
bool CellObjectOutputAction(std::string_view type, int action, DigitalAction& out);
// True when the object can carry the binding; an EXTABLE without its lamp (part tagged 1) sends
// "CannotFindLamp" and cannot.
bool CellObjectOutputBindable(SimContext& ctx, gfx::Clump& object);
// The robot-cell actions of a machine model's output (clamp, cycle, lathe door, door linkage); null for the codes
// that have none.
DigitalAction RobotCellMachineOutput(CncModel model, int action);

// An output named "<robot of set n>_Gripper" in section n: bound to the gripper of a robot whose gripper is of
// type 2 or 4 (1); "IDS_GripperOfRobotIsNotDigitalType" for other grippers, "ThereIsNoDigitalOutAction" when
// the name is no robot's gripper (0).
int BindRobotGripperOutput(SimContext& ctx, std::string_view name, int controller, int slot);

// The door linkage's input in a plain cell: 1 opens it, 0 closes it.
void DoorLinkageInput(SimContext& ctx, gfx::Clump& machine, int value);

}  // namespace sim3d
