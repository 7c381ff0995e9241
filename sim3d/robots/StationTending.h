#pragma once
// The two generic machining stations a robot tends, the milling station ("BXFM") and the turning station
// ("BXFL"): their door, their clamp and their cycle, driven by the robot controller's outputs. A cycle plays on
// the timed actions with the station's input on until it ends and its panel showing the running picture.
// Each action answers 1 when done and 0 when it refused or the station lacks a part it moves.
namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// Value 1 closes the station's doors, 0 opens them; a door already in that pose stays where it is.
int MoveStationDoor(SimContext& ctx, gfx::Clump& station, int value);
// Value 1 closes the clamp on the part between its jaws (taking it from the robot); 0 opens it and forgets the part.
int CloseStationClamp(SimContext& ctx, gfx::Clump& station, int value);
// Value 1 starts the station's cycle while its input is off; refused while the robot is in the way.
int StartStationCycle(SimContext& ctx, gfx::Clump& station, int value);

}  // namespace sim3d
