#pragma once
// When a cell layout is loaded every part is dropped once, as if let go where the layout put it: it lands
// on what lies under it, and what it lands on may take it in. A part placed on a feeder becomes the
// feeder's template, parked out of sight (the feeder names it); parts over a gravity feeder's slot are
// stacked in the feeder; a part on a linear slide's carriage rides on it.
#include "gfx/Vec3.h"

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// Drops every part of the scene once with the load flag set.
void DropPartsAtLoad(SimContext& ctx);

enum class LoadLanding {
    Fall,     // the part falls on to the landing point (its height possibly changed)
    Refused,  // the part stays where it is (a gravity feeder's slot that already holds one)
    Taken,    // the part was taken in where it stands: no fall
};

// What a support does with a part the load drops on it. `hit` is what the probe met under the part,
// `support` the object that carries it; the landing point's height may change.
LoadLanding LandAtLoad(SimContext& ctx, gfx::Clump& part, gfx::Clump& hit, gfx::Clump& support, gfx::Vec3& landing);

}  // namespace sim3d
