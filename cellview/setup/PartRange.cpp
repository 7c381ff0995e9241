/*
 * Finds the half extents of the upright box round a turned stock, and holds values to a range.
 */
#include "cellview/setup/PartRange.h"

#include "cellview/scene/SceneColor.h"

#include <algorithm>
#include <cmath>

namespace clampsetup {

double HalfExtentX(double lengthM, double widthM, double degrees)
{
    const double a = degrees * kSceneRadiansPerDegree;
    return std::fabs(std::cos(a) * lengthM / 2) + std::fabs(std::sin(a) * widthM / 2);
}

double HalfExtentY(double lengthM, double widthM, double degrees)
{
    const double a = degrees * kSceneRadiansPerDegree;
    return std::fabs(std::sin(a) * lengthM / 2) + std::fabs(std::cos(a) * widthM / 2);
}

double LimitTo(double value, double low, double high)
{
    // std::clamp is undefined when high is below low, so an empty range has to be caught first.
    if (high < low) return 0;
    return std::clamp(value, low, high);
}

}  // namespace clampsetup
