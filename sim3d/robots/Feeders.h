#pragma once
// The places a robot takes parts from and puts them on, and what each one tells the cell's inputs: a
// feeder's input goes off when its part is taken; a gravity feeder counts its parts down and sends the
// next one into place once the gripper has left; a part on one of an experiment table's five places
// switches that place's inputs on, and taking it switches them off.
#include "gfx/Vec3.h"

#include <cstdint>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// A gravity feeder's next part, parked out of sight above its place until the gripper has left.
struct RefillPart {
    std::uint32_t part = 0;  // handle; 0 when none is pending
    bool seen = false;       // a probe of the last motion met it (or the gripper stood open over it)
    bool robotSent = false;  // the robot was sent to a clicked object since
};

// A part at the position is being gripped: the feeder or table it lies on is told.
void NotifyPartTaken(SimContext& ctx, gfx::Vec3 position, gfx::Clump& part);
// Puts a copy of the taken part into the gravity feeder, parked 10 above its place, and switches the
// feeder's input on; the copy, or null when it could not be made.
gfx::Clump* RefillFeeder(SimContext& ctx, gfx::Clump& feeder, gfx::Clump& taken);

// The place (1 to 5) of the experiment table under the point: within 0.015 of it across and 0.005 in
// height; 0 for none.
int ExtablePlaceIndex(const gfx::Clump& table, gfx::Vec3 point);
// Sets every input channel bound to the table's place under the point to the value.
void SwitchExtablePlace(SimContext& ctx, gfx::Clump& table, gfx::Vec3 point, int value);

// Moves the pending refill part by dy (the impact pass lowers it into place and lifts it again).
void LiftRefillPart(SimContext& ctx, float dy);

}  // namespace sim3d
