#pragma once
// What a falling part finds: the surface under it (a camera looking straight down from a point), the face
// it will lie on (a camera looking up at it), the direction its edges take on that face, and whether what
// it lands on carries it (belts, tables, slides, feeders, other parts).
#include "gfx/Vec3.h"

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// The clump straight below the point, with `height` its world height (0 when nothing is there). The robot
// path points, the arm of set 1 beyond its joint part 2, the weld beads and `self` (the part that falls:
// it never lands on itself) are not seen. A camera that cannot be made shows "Can't Create Height
// Camera" and finds nothing.
gfx::Clump* ProbeHeightBelow(SimContext& ctx, gfx::Vec3 point, float& height, gfx::Clump* self = nullptr);
// The polygon of `part` a camera at the point looking straight up picks (1-based), 0 when it picks none
// of the part's.
int ProbeFaceBelow(SimContext& ctx, gfx::Vec3 point, gfx::Clump& part);
// The direction, in degrees about the vertical axis, of the line from the part's vertex `from` to its
// vertex `to` in the world (0 for a vertex the part does not have).
float PartRestingYaw(const gfx::Clump& part, int from, int to);
// True when the object hit carries a part that lands on it at the point. A part landing on an experiment
// table's lamp place switches that place's inputs on; on a gravity feeder its input goes on and `hit`
// becomes the feeder itself.
bool IsPartSupport(SimContext& ctx, gfx::Vec3 point, gfx::Clump*& hit);

}  // namespace sim3d
