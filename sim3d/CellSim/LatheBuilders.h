#pragma once
// The builders of the two lathe models (the object-builder contract of the engine's type table) and the poses
// their cells share: the chuck's jaws, the Zorlathe's shield and the Kavlathe's door, which a machine-tending
// robot cell opens and closes too.
#include "gfx/Clump.h"

#include <string>

namespace sim3d {

struct SimContext;

// The Zorlathe: turret stations turned round the turret, the control panel tilted; the chuck settings of a
// plain cell; in a robot cell (and in the CIM modes) the jaws open, the turret mount moved out, the shield
// open and a tool block on every odd station.
gfx::ClumpPtr BuildZorlatheModel(SimContext& ctx, gfx::Vec3 position, float angle);
// The Kavlathe: the same, with its door closed and its station blocks removed in a plain cell, and its way
// covers removed and the door open in a robot cell.
gfx::ClumpPtr BuildKavlatheModel(SimContext& ctx, gfx::Vec3 position, float angle);

// "ChuckType" and "ChuckACC" of "General", both from "Axes1" (default 0) when either is missing there.
void ReadLatheClampSettings(const std::string& layoutPath);

// The three jaws at `travel` from the axis (201 up, 202 and 203 at 240 and 120 degrees). False when one is
// missing.
bool PoseChuckJaws(gfx::Clump& machine, float travel);
// The Kavlathe's door (the lathe door of the machine-tending cells): open (1) or closed (0). Parts 60 to 63.
void PoseKavlatheDoor(gfx::Clump& machine, int open);
// The Zorlathe's shield (part 18): open (1) turned up over the machine, closed (0) at its place.
void PoseZorlatheShield(gfx::Clump& machine, int open);

}  // namespace sim3d
