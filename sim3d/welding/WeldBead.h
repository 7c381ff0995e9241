#pragma once
// A weld bead laid where the wire meets the work: a clump tagged from 3001 on, textured hot, with its record
// in the window's weld list and a timed action that cools its texture three seconds later.
#include "gfx/Vec3.h"

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct WeldBead;

// The bead at `position`, reaching back towards the previous bead `distance` away; null when the bead's
// shape is none of the table's or its record cannot be kept.
gfx::Clump* CreateWeldBead(SimContext& ctx, gfx::Vec3 position, gfx::Vec3 previous, float distance, const WeldBead& bead,
                           int motion);
// The timed action of the weld-spot kind: the bead's texture of the code, cooled ("weld%d2.bmp").
int CoolWeldSpot(gfx::Clump& bead, int code);

}  // namespace sim3d
