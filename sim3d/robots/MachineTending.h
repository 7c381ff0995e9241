#pragma once
// What a robot cell's outputs do to the machines the robot of axes set 1 tends: the machine's clamp closes
// on the part the robot laid in (a probe from one jaw to the other finds it; the robot lets go of it), a
// mill or lathe cycle plays on the timed actions with the machine's input on until it ends, the lathe's
// door and the linkage door move, and a feeder puts out its next part. Each action answers 1 when done
// and 0 when it refused (the robot in the way, a feeder that is empty or still holds its last part).
#include "sim3d/robots/TimedActions.h"

#include "gfx/Vec3.h"

#include <cstdint>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// Value 1 closes the clamp (vise or chuck) on what lies between its jaws; 0 opens it and forgets the part.
int CloseMachineClamp(SimContext& ctx, gfx::Clump& machine, int value);
// Value 1 starts the mill's cycle while its input is off; refused ("ImpactWith" the machine, and "IMPACT"
// to a simulating host) while the robot still grips the clamped part.
int StartMillCycle(SimContext& ctx, gfx::Clump& machine, int value);
// Value 1 starts the lathe's cycle while its input is off; refused when the carriage, run to its far end,
// would meet the robot.
int StartLatheCycle(SimContext& ctx, gfx::Clump& machine, int value);
// The lathe's door in its pose of the value (1 the open pose).
int MoveLatheDoor(SimContext& ctx, gfx::Clump& machine, int value);
// The door of a linkage: the open or closed pose; 0 when a linkage part is missing.
int PoseDoorLinkage(gfx::Clump& machine, bool open);
// Value 1 puts the feeder's next part on its top and switches the feeder's input on.
int FeedPart(SimContext& ctx, gfx::Clump& feeder, int value);

// What the stations share with the machine models:
// the probe from jaw A's sight vertex to jaw B's finds a grippable part; it becomes the machine's clamped part
// (word 92, 0 when none), is taken from a robot still holding it and hangs under the clamp body in its place.
gfx::Clump* TakePartIntoClamp(SimContext& ctx, gfx::Clump& machine, gfx::Clump& body, int jawA, int vertexA, int jawB,
                              int vertexB);
// A cycle starts on the output's 1 while the machine's input says it is not busy: a second start is ignored.
bool MachineCycleMayStart(SimContext& ctx, const gfx::Clump& machine, int value);
// True (with "ImpactWith" the machine, and "IMPACT" to a simulating host) while the tending robot still grips the
// clamped part.
bool RefuseCycleWhileGripped(SimContext& ctx, gfx::Clump& machine);
// True when the two parts run by their travels would meet the tending robot; they are put back either way.
bool ToolTravelMeetsRobot(SimContext& ctx, gfx::Clump& first, gfx::Vec3 firstTravel, gfx::Clump& second,
                          gfx::Vec3 secondTravel);
// A step of a cycle on the timed actions, the machine as its object.
void QueueMachineStep(SimContext& ctx, gfx::Clump& machine, std::int64_t due, ActionKind kind, gfx::Clump* part,
                      gfx::Vec3 v, int code = 0);

// The seconds of a machine's cycle: "CycleTime" of the machine's own layout section (the default by
// model), an even number raised to the next odd one.
int MachineCycleTime(SimContext& ctx, const gfx::Clump& machine);

}  // namespace sim3d
