/*
 * Gives the angle of an arc from the directions of its two ends as seen from the centre.
 */
#include "verify/ArcSweep.h"

#include <cmath>
#include <numbers>

#include "core/base/GeomLib.h"

double ArcSweep(const double start[2], const double centre[2], const double end[2], bool counterclockwise)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    const double tolerance = GetTolerance();
    if (std::fabs(end[0] - start[0]) <= tolerance && std::fabs(end[1] - start[1]) <= tolerance) return kTurn;
    const double from = std::atan2(start[1] - centre[1], start[0] - centre[0]);
    const double to = std::atan2(end[1] - centre[1], end[0] - centre[0]);
    // From 350 to 10 degrees counter-clockwise the difference is -340, and adding a turn gives 20;
    // clockwise it is 340 as it stands.
    const double sweep = std::fmod(counterclockwise ? to - from : from - to, kTurn);
    return sweep < 0 ? sweep + kTurn : sweep;
}
