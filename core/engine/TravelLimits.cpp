/*
 * Tests moves against per-axis travel limits. CheckBlockLimits takes the points out of a block,
 * puts an arc's axes in plane order and hands over to the line or arc test, which work on plain
 * arrays and know nothing of the engine. Whether the limits count at the moment is a separate
 * question, answered by SoftLimitsTested; the block test does not ask it, but the retract helper
 * does.
 */
#include "core/engine/TravelLimits.h"

#include "core/base/CommandBlock.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void Vec3Difference(double out[3], const double a[3], const double b[3])
{
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

int CheckLineLimits(const double start[3], double end[3], const AxisLimits limits, int options)
{
    double d[3];
    Vec3Difference(d, end, start);
    bool violation = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(options & (1 << axis))) continue;
        // An axis is tested on the side it moves towards, so a machine already beyond a limit can
        // come back: with a maximum of 10, a move from 12 to 11 passes.
        if (d[axis] > 0 ? end[axis] > limits[axis][1] : end[axis] < limits[axis][0]) violation = true;
    }
    if (!violation) return 0;
    if (options & kLimitClip) {
        double t = 10;
        for (int axis = 0; axis < 3; ++axis) {
            // An axis that does not move sets no bound: dividing by its zero change would give an infinite or
            // negative factor and stretch the move.
            if (!(options & (1 << axis)) || d[axis] == 0) continue;
            double limit = d[axis] > 0 ? limits[axis][1] : limits[axis][0];
            // The smallest fraction wins, so all tested axes stop together on the line: from 0
            // towards 20 with a maximum of 10 gives 0.5, and another axis going from 0 to 8 then
            // ends at 4. A start already beyond the limit gives a negative fraction, which the
            // clamp turns into no move.
            t = std::min(t, (limit - start[axis]) / d[axis]);
        }
        t = std::clamp(t, 0.0, 1.0);  // clipping only ever shortens the move
        for (int axis = 0; axis < 3; ++axis)
            if (options & (1 << axis)) end[axis] = start[axis] + t * d[axis];
    }
    return 1;
}

int CheckArcLimits(const double start[3], const double end[3], const double centre[3], double radius,
                   int counterClockwise, const AxisLimits limits, int options)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!(options & (1 << axis))) continue;
        if (end[axis] > limits[axis][1] || end[axis] < limits[axis][0]) return 1;
    }
    double c[2] = {start[0] + centre[0], start[1] + centre[1]};
    double r1[2] = {start[0] - c[0], start[1] - c[1]};
    double r2[2] = {end[0] - c[0], end[1] - c[1]};
    // A clockwise arc covers the same curve as the counter-clockwise one from its end to its
    // start, so after the swap the sweep always rises from a1 to a2.
    if (!counterClockwise) std::swap(r1, r2);
    constexpr double twoPi = 2 * std::numbers::pi;
    double a1 = std::atan2(r1[1], r1[0]);
    double a2 = std::atan2(r2[1], r2[0]);
    if (a1 < 0) a1 += twoPi;
    if (a2 < 0) a2 += twoPi;
    // Equal angles mean a full circle. An arc from 350 to 10 degrees becomes 350 to 370, and the
    // loop below then finds the quarter point at 360. As a2 stays below two full turns, j need not
    // pass 8.
    if (a2 <= a1) a2 += twoPi;
    double r = (options & kLimitRadiusGiven) ? radius : std::hypot(start[0] - c[0], start[1] - c[1]);
    const double tolerance = GetTolerance();
    for (int j = static_cast<int>(std::floor(a1 / (std::numbers::pi / 2))); j <= 8; ++j) {
        double angle = j * std::numbers::pi / 2;
        if (angle <= a1 + tolerance) continue;
        if (angle > a2) break;
        static const double kDir[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        double p[2] = {c[0] + r * kDir[j % 4][0], c[1] + r * kDir[j % 4][1]};
        for (int axis = 0; axis < 2; ++axis) {
            if (!(options & (1 << axis))) continue;
            if (p[axis] > limits[axis][1] || p[axis] < limits[axis][0]) return 1;
        }
    }
    return 0;
}

namespace {
// The arc's plane order of the machine axes (G17 XY, G18 ZX, G19 YZ), the third axis last.
constexpr int kPlaneAxes[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
}  // namespace

int CheckBlockLimits(EngineRecord* engine, CommandBlock* block)
{
    if (!engine || !block) return 0;
    AxisVector* target = GetBlockEndPoint(block);
    double* start = GetBlockStartPoint(block);
    if (!target || !start) return 0;
    if (block->kind == BlockArcCw || block->kind == BlockArcCcw) {
        const int* order = kPlaneAxes[std::clamp(block->arc.plane, 0, 2)];
        double s[3], e[3], c[3];
        AxisLimits limits;
        for (int i = 0; i < 3; ++i) {
            int axis = order[i];
            s[i] = start[axis];
            e[i] = (target->mask & (1u << axis)) ? target->values[axis] : start[axis];
            c[i] = block->arc.centre.values[axis];
            // CheckArcLimits adds the start to the centre, so an absolute one is made relative
            // first: start 5 and centre 8 give 3.
            if ((block->arc.centre.kind & 0xF) == CoordAbsolute && (block->arc.centre.mask & (1u << axis))) c[i] -= s[i];
            limits[i][0] = engine->softLimits[axis][0];
            limits[i][1] = engine->softLimits[axis][1];
        }
        // The plane's two axes only: a helix's third axis is tested by the straight segments it is cut in, so the
        // stop comes at the segment that crosses the limit, not before the arc starts.
        return CheckArcLimits(s, e, c, 0, block->kind == BlockArcCcw, limits, 0x3);
    }
    double s[3], e[3];
    int options = 0;
    for (int axis = 0; axis < 3; ++axis) {
        s[axis] = start[axis];
        e[axis] = target->values[axis];
        if (target->mask & (1u << axis)) options |= 1 << axis;
    }
    // Works on copies and without kLimitClip, so the block keeps its end point; axes the target
    // does not name have no option bit and are not tested.
    return CheckLineLimits(s, e, engine->softLimits, options);
}

bool SoftLimitsTested(EngineRecord* engine)
{
    MachineContext* c = engine ? engine->context : nullptr;
    if (!c) return false;
    return EngineSwitches(engine).softLimitMode && (c->flags.load() & kFlagSoftLimits) &&
           !(c->capabilities & 0x80000000u) && !c->limitOverride.load() && !c->toolChangeMark.load();
}

double RetractWithinSoftLimit(EngineRecord* engine, int axis, double start, double wanted)
{
    if (axis < 0 || axis >= 3 || wanted <= start || !SoftLimitsTested(engine)) return wanted;
    return std::min(wanted, engine->softLimits[axis][1]);
}
