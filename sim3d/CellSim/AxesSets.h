#pragma once
// The axes sets a cell layout binds to its machines ("Axes%d"/"Robot"), and "CNCSETPOS", which
// moves the CNC machine model of a set. The robots' joints, grippers and peripheral axes belong to
// the robot cells.
#include "sim3d/CellSim/CncModels.h"

#include <string_view>

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

// Binds the object named by "Robot" of sections "Axes1" to "Axes25" to its set; "0" leaves a set
// unused. An object that is not found, or that has no robot task, is reported as a status text.
void ReadAxesFromINI(SimContext& ctx);

// The task entry of the object bound to the set: null without one (for a set outside 1 to 25 or
// bound to nothing silently; for an object that is not registered with the status text given).
RobotTaskEntry* TaskEntryOfSet(SimContext& ctx, int set, std::string_view missingText);

// Moves the machine of the set: 0 for a set outside 1 to 25 or without an object; "Cannot find CNC"
// and 0 when the object has no robot task; otherwise 1, whatever the model's animation gives.
int HandleCncSetPos(SimContext& ctx, int set, const AxisValues& values);

}  // namespace sim3d
