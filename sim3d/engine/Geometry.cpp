/*
 * Measures clumps and reads their angle about the y axis, from either the joint or the world
 * matrix, and offers small helpers for part states and the shape path. The angle functions share
 * one routine and differ only in matrix, precision and divisor.
 */
#include "sim3d/engine/Geometry.h"

#include "gfx/ShapePath.h"

#include <algorithm>
#include <cmath>

namespace sim3d {

float VectorDistance(gfx::Vec3 a, gfx::Vec3 b)
{
    gfx::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

gfx::Clump* GetRootClump(gfx::Clump* clump)
{
    return clump ? clump->root() : nullptr;
}

namespace {
double yAngleRadians(const gfx::Matrix& m)
{
    // Rounding can push an element just past 1, where acos would give NaN.
    const double e00 = std::clamp(double(m.element(0, 0)), -1.0, 1.0);
    const double e02 = std::clamp(double(m.element(0, 2)), -1.0, 1.0);
    // acos alone cannot tell left from right, so the sign comes from e02: e00 = 0 with e02 = -1
    // gives +90 degrees, with e02 = 1 it gives -90.
    return e02 < 0 ? std::acos(e00) : -std::acos(e00);
}
}  // namespace

float MatrixYAngle(const gfx::Matrix& m)
{
    return float(yAngleRadians(m)) / 0.017453289f;
}

float GetClumpJointAngle(const gfx::Clump& clump)
{
    return MatrixYAngle(clump.joint());
}

float GetClumpWorldAngle(const gfx::Clump& clump)
{
    return MatrixYAngle(clump.localToWorld());
}

double JointYAngle(const gfx::Clump& clump)
{
    return yAngleRadians(clump.joint()) / 0.01745328888888889;
}

float ClumpWorldExtent(const gfx::Clump& clump, int kind, gfx::Vec3* minCorner, gfx::Vec3* maxCorner)
{
    const gfx::Matrix ltm = clump.localToWorld();
    const gfx::Vec3 origin = ltm.origin();
    if (kind < 0 || kind > 6) return 0;
    // Starting at the origin means it always counts, even without vertices. Child clumps are not
    // measured.
    gfx::Vec3 lo = origin, hi = origin;
    for (int i = 1; i <= clump.vertexCount(); ++i) {
        gfx::Vec3 w = ltm.transformPoint(clump.vertex(i));
        lo = gfx::vmin(lo, w);
        hi = gfx::vmax(hi, w);
    }
    switch (kind) {
    case 0:
        if (minCorner) *minCorner = lo;
        if (maxCorner) *maxCorner = hi;
        return 0;
    case 1: return hi.x;
    case 2: return lo.x;
    case 3: return hi.y;
    case 4: return lo.y;
    case 5: return hi.z;
    default: return lo.z;
    }
}

bool SetTaggedClumpsState(gfx::Clump& clump, int state, std::initializer_list<int> tags)
{
    for (int tag : tags) {
        gfx::Clump* part = clump.findTagged(tag);
        // Stops at the first missing tag; parts already handled keep their new state.
        if (!part) return false;
        part->setState(state);
    }
    return true;
}

std::string FirstShapeFolder()
{
    std::string path = gfx::shapePath().get();
    // Without a ';' find gives npos and the whole path is returned.
    return path.substr(0, path.find(';'));
}

}  // namespace sim3d
