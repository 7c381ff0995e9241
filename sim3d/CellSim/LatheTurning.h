#pragma once
// The lathe models' motion and turning cut, run for every "CNCSETPOS" of a lathe: the carriage and the cross
// slide follow the two axis values, the chuck turns while the spindle runs, and the stock is turned: it is a
// row of thin rings along the spindle axis (children 401, 402, ... of the stock the host names in the machine's
// record), and each ring the tool's edge reaches shrinks to the edge's distance from the axis. The edge is the
// union of the tool's outline where it stands now and where it stood at the previous command, so a fast move
// still takes the material between. While the host runs the control as its machine (INIT status 1), touching
// the stock with the spindle stopped answers "IMPACTSETJOINT", turning the spindle with the air chuck open
// "IMPACT", and (Zorlathe) the carriage coming within 0.0714 of the tailstock base "IMPACT3".
#include "sim3d/CellSim/CncModels.h"

#include "gfx/Vec3.h"

#include <span>
#include <vector>

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

// Moves a lathe for a "CNCSETPOS" and runs its turning stage. 0 when the model has no record.
int AnimateLathe(SimContext& ctx, RobotTaskEntry& entry, CncModel model, int set, AxisValues values);

// The cutting edge of one command (world points): `current` the tool's outline now, `stored` where it was at the
// previous command (empty at the first). The points that bound the material it removes, and the extremes.
struct TurningEdge {
    gfx::Vec3 leftmost{100, 100, 100}, rightmost{-100, 100, 100};
    std::vector<gfx::Vec3> retained;
};
TurningEdge TurningEdgeOf(std::span<gfx::Vec3> current, std::span<const gfx::Vec3> stored);

// The edge's point at x: linear between the retained points nearest on either side; `fallback` (the pair of the
// ring before) where one side has none, and it takes the pair used.
struct EdgePair {
    gfx::Vec3 left, right;
};
gfx::Vec3 EdgePointAt(const TurningEdge& edge, float x, EdgePair& fallback);

// Forgets the stored outlines of both lathes (a new cell in tests).
void ResetLatheTurning();

}  // namespace sim3d
