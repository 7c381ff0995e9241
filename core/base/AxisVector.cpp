/*
 * Looks up the axes of a plane code in one small table and averages axis values in place.
 */
#include "core/base/AxisVector.h"

namespace {

// mask holds one bit per axis: ZX is axes 2 and 0, so 4 + 1 = 5.
struct PlaneAxes {
    int mask, first, second;
};
// An unknown plane code reads as XY: the interpreter only produces 0 .. 2.
constexpr PlaneAxes kPlanes[3] = {{3, 0, 1}, {5, 2, 0}, {6, 1, 2}};

const PlaneAxes& Plane(int plane) { return kPlanes[(plane >= 0 && plane < 3) ? plane : 0]; }

}  // namespace

int PlaneAxisMask(int plane) { return Plane(plane).mask; }
int PlaneFirstAxis(int plane) { return Plane(plane).first; }
int PlaneSecondAxis(int plane) { return Plane(plane).second; }

// Both values are read before out is written, so the arrays may overlap: plane 1 turns {10, 20,
// 30} into 30, 10.
void GetPlaneCoords(int plane, const double values[kMaxAxes], double out[2])
{
    const PlaneAxes& p = Plane(plane);
    double first = values[p.first], second = values[p.second];
    out[0] = first;
    out[1] = second;
}

double* MidpointAxes(const double a[kMaxAxes], double b[kMaxAxes], unsigned mask)
{
    for (int i = 0; i < kMaxAxes; ++i)
        if (mask & (1u << i)) b[i] = (a[i] + b[i]) / 2;
    return b;
}
