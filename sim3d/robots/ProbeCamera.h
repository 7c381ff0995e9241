#pragma once
// The probe cameras of the robot cells: a small camera placed at a point, turned towards another and
// picking its centre pixel, so that what a gripper, a falling part or an impact check point finds is
// what the scene shows there (not a bounding box). Clumps switched off are not seen.
#include "gfx/Scene.h"

namespace sim3d {

struct SimContext;

// A 100 x 100 camera at `from` looking at `toward`, moved back by `back` along its view and seeing
// from `back` (so nothing behind `from` is met) to `reach`; the pick of its centre pixel.
gfx::PickResult ProbeTowards(SimContext& ctx, gfx::Vec3 from, gfx::Vec3 toward, float back, float reach);

// Straight down from the point: the height of the first surface below (hit), or the miss.
gfx::PickResult ProbeBelow(SimContext& ctx, gfx::Vec3 from, float reach = 1000);

}  // namespace sim3d
