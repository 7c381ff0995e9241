/*
 * Reduces box containment to interval comparisons along the world axes, by turning the box and the
 * tested point together until the box stands square. The two vertex tests place each vertex in the
 * world, pass it to the point test and stop at the first that settles the answer.
 */
#include "cellview/scene/BoxTests.h"

#include "cellview/scene/SceneColor.h"

#include <algorithm>
#include <cmath>

int PointInClumpBox(gfx::Vec3 point, gfx::Clump* clump, int mode)
{
    if (!clump) return 0;
    const gfx::Box box = clump->bounds();
    // An empty box shrinks to the clump's own origin.
    gfx::Vec3 a = box.empty() ? gfx::Vec3{} : box.min;
    gfx::Vec3 b = box.empty() ? gfx::Vec3{} : box.max;
    gfx::Matrix m = clump->localToWorld();
    // The heading from the first row of the placement; the box is turned back by it, the point with it.
    const double c = std::clamp(double(m.element(0, 0)), -1.0, 1.0);
    const double s = std::clamp(double(m.element(0, 2)), -1.0, 1.0);
    // The arccosine covers only 0 to 180 degrees, so the sine's sign picks the side: a first row
    // of (0, 0, 1) gives -90.
    const double g = std::asin(s) >= 0 ? -std::acos(c) : std::acos(c);
    const double degrees = g / kSceneRadiansPerDegree;
    if (std::fabs(degrees) >= 0.0001) {
        m.rotate({0, 1, 0}, gfx::Real(-degrees), gfx::Combine::Postcat);
        // The point must get the matrix's turn about the world origin, or their relative position
        // changes; at -90, (0, 0, 1) becomes (1, 0, 0).
        const double r = -degrees * kSceneRadiansPerDegree;
        const double x = std::cos(r) * point.x + std::sin(r) * point.z;
        const double z = std::cos(r) * point.z - std::sin(r) * point.x;
        point.x = gfx::Real(x);
        point.z = gfx::Real(z);
    }
    a = m.transformPoint(a);
    b = m.transformPoint(b);
    // Placement can reverse the corners' order along an axis.
    auto within = [](gfx::Real p, gfx::Real u, gfx::Real v) { return std::min(u, v) <= p && p <= std::max(u, v); };
    if (!within(point.x, a.x, b.x) || !within(point.z, a.z, b.z)) return 0;
    return mode != 1 || within(point.y, a.y, b.y) ? 1 : 0;
}

int AnyVertexInBox(gfx::Clump* a, gfx::Clump* b, int mode)
{
    if (!a || !b) return 0;
    const gfx::Matrix m = a->localToWorld();
    // Vertices count from 1.
    for (int i = 1; i <= a->vertexCount(); ++i)
        if (PointInClumpBox(m.transformPoint(a->vertex(i)), b, mode)) return 1;
    return 0;
}

int AllVerticesInBox(gfx::Clump* a, gfx::Clump* b, int mode)
{
    if (!a || !b) return 0;
    const gfx::Matrix m = a->localToWorld();
    for (int i = 1; i <= a->vertexCount(); ++i)
        if (!PointInClumpBox(m.transformPoint(a->vertex(i)), b, mode)) return 0;
    return 1;
}
