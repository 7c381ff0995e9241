#pragma once
// What the digital channels do to the machine models: the vise jaws an output closes and opens (by
// the cell's vise type), the push button and the door an input moves, and the lamps of DIGITALIO
// panels.
#include "sim3d/CellSim/DigitalIoTable.h"

#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// The action of an output channel bound to an object of this type with this action code (null: the
// channel only follows the host's value). False when the type takes no output bindings.
bool MachineOutputAction(std::string_view type, int action, DigitalAction& out);
// The action of an input bound to a machine model; null for other types and codes.
DigitalAction MachineInputAction(std::string_view type, int action);

// The pneumatic vise under the machine: value 1 closes it on the stock (part 400), 0 opens it.
void MoveViseJaws(SimContext& ctx, gfx::Clump& machine, int value);

// A lamp's polygons lit (ambient 0.7) or dark (0.2), with the asterisk sound.
void SwitchLamp(gfx::Clump& lamp, bool on);

}  // namespace sim3d
