#pragma once
// Where a click in next-click mode 7 sends the robot of set 1 in a welding cell: onto the gun's weld point
// (gun or stand clicked), to the start or the end of a jig's seam with the torch tilted along it, to a
// template's corner; any other object at its origin.
#include "gfx/Vec3.h"

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

struct WeldClickTarget {
    gfx::Vec3 point;       // world
    bool ownPose = false;  // pitch and roll are the target's and no approach applies
    double pitch = 0, roll = 0;  // degrees
    int joint5 = 0;        // after solving: 0 as solved, 1 the roll plus joint 1 (the gun), 2 the roll (a jig)
    double lowerZ = 0;     // metres, on the robot's Z
};

WeldClickTarget WeldingClickTarget(SimContext& ctx, gfx::Clump& picked);

}  // namespace sim3d
