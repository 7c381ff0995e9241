// The arc cycles (13, 14): passes of concentric arcs about the arc centre C, from the corner p of the stock
// towards the programmed arc from S to T.
#include "lathe/LatheCycles.h"

#include "core/base/EngineErrors.h"
#include "lathe/LatheInterpreter.h"

#include <cmath>
#include <numbers>

namespace {

// Largest mismatch allowed between the radii to S and T; a radius below it is also rejected, since
// it gives no usable direction.
constexpr double kRadiiTolerance = 0.004;

// The counter-clockwise angle from a to b, 0 to 2 pi.
double CounterClockwiseAngle(const double a[2], const double b[2])
{
    double angle = std::atan2(b[1], b[0]) - std::atan2(a[1], a[0]);
    // The difference of two atan2 results can be negative; one turn brings it into range, so -90
    // degrees becomes 270.
    if (angle < 0) angle += 2 * std::numbers::pi;
    return angle;
}

// Rounding can push a difference of squares just below zero; clamping keeps NaN out of the
// targets.
double RootOrZero(double square) { return square > 0 ? std::sqrt(square) : 0.0; }

}  // namespace

int ArcCycleSetup(CycleWorkRecord& r)
{
    const double tol = r.tolerance;
    const double a[2] = {r.start[0] - r.centre[0], r.start[1] - r.centre[1]};
    const double b[2] = {r.target[0] - r.centre[0], r.target[1] - r.centre[1]};
    const double r1 = std::hypot(a[0], a[1]);
    const double r2 = std::hypot(b[0], b[1]);
    if (std::fabs(r1 - r2) > kRadiiTolerance || r1 < kRadiiTolerance) return kErrArcRadiiDiffer;
    const double sweep = CounterClockwiseAngle(a, b);
    // Accepts up to 90 degrees either way round: a clockwise quarter turn shows up here as 270.
    if (sweep > std::numbers::pi / 2 + tol && sweep < 3 * std::numbers::pi / 2 - tol) return kErrArcNotInQuadrant;

    const bool lower = a[1] <= 0 && b[1] <= 0;
    const bool left = a[0] <= 0 && b[0] <= 0;
    const int quadrant = lower ? (left ? 2 : 1) : (left ? 3 : 4);

    const double q = r.cycleQ;
    r.radiusStep = q;
    if (q >= 0) {
        r.k = a[1] > b[1] ? 1 : 0;
    } else {
        r.radiusStep = -q;
        r.k = a[0] < b[0] ? 1 : 0;
    }
    r.m = 1 - r.k;
    // The corner mixes S and T. With S (10, 0), T (0, 10) from C and cycleQ 2, k is 0, the corner
    // (10, 10) and its radius 14.142; radiusStep becomes -2.
    r.corner[r.k] = a[r.k];
    r.corner[r.m] = b[r.m];
    // Roots lose their sign, so the quadrant restores it: negateFirst for coordinate m,
    // negateSecond for coordinate k.
    r.negateFirst = r.k == 1 ? (quadrant == 2 || quadrant == 3) : quadrant < 3;
    r.negateSecond = r.k == 1 ? quadrant < 3 : (quadrant == 2 || quadrant == 3);
    if (lower == (q < 0)) r.radiusStep = -r.radiusStep;
    r.radius = std::hypot(r.corner[0], r.corner[1]);
    r.finalRadius = r1;
    return 0;
}

// Yields one move per call: rapid to the corner, rapid to the arc's start, arc. Setup leaves step
// and lastPass alone, so they must begin as 0 and false.
bool ArcCycleStep(CycleWorkRecord& r, LatheMove& move)
{
    const double tol = r.tolerance;
    const int k = r.k, m = r.m;
    move = LatheMove{};
    move.mask = 0x3;
    switch (r.step) {
    case 0:
        move.kind = LatheMove::Rapid;
        move.target[0] = r.centre[0] + r.corner[0];
        move.target[1] = r.centre[1] + r.corner[1];
        r.step = 1;
        return true;
    case 1: {
        r.radius += r.radiusStep;
        const double left = r.finalRadius - r.radius;
        // A pass that would reach or overshoot the final radius is cut to it: 12.142, 10.142, then
        // 10 instead of 8.142.
        if ((r.radiusStep > 0 && left < tol) || (r.radiusStep <= 0 && left > -tol)) {
            r.lastPass = true;
            r.radius = r.finalRadius;
        }
        double q[2];
        q[k] = r.corner[k];
        q[m] = RootOrZero(r.radius * r.radius - r.corner[k] * r.corner[k]);
        if (r.negateFirst) q[m] = -q[m];
        move.kind = LatheMove::Rapid;
        move.target[0] = r.centre[0] + q[0];
        move.target[1] = r.centre[1] + q[1];
        r.step = 2;
        return true;
    }
    case 2: {
        double e[2];
        e[m] = r.corner[m];
        e[k] = RootOrZero(r.radius * r.radius - r.corner[m] * r.corner[m]);
        if (r.negateSecond) e[k] = -e[k];
        move.kind = LatheMove::Arc;
        move.arcKind = r.command == 13 ? 6 : 5;
        move.target[0] = r.centre[0] + e[0];
        move.target[1] = r.centre[1] + e[1];
        move.centre[0] = r.centre[0];
        move.centre[1] = r.centre[1];
        // After the last arc, -1 falls to the default case and ends the cycle.
        r.step = r.lastPass ? -1 : 0;
        return true;
    }
    default:
        return false;
    }
}
