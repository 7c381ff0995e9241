/*
 * Small building steps for shapes: shapePart opens and closes a clump around a drawing callback,
 * hangPart gives the result to a parent, and the drawing helpers put back the modeller's transform
 * so that calls can follow in any order. Colour and surface persist until the next paintSurface.
 */
#include "sim3d/CellSim/cim/CimShapeKit.h"

#include <cmath>

namespace sim3d::cimshape {

using gfx::Modeller;
using gfx::Vec3;

gfx::ClumpPtr shapePart(int tag, const std::function<void(Modeller&)>& body)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.vertex({0, 0, 0});
    body(m);
    return m.endClump();
}

gfx::Clump* hangPart(gfx::Clump& parent, gfx::ClumpPtr child, Vec3 at)
{
    if (!child) return nullptr;
    child->setJoint(gfx::Matrix::translation(at));
    return parent.addChild(std::move(child));
}

void paintSurface(Modeller& m, ShapeRgb c, float ambient, float diffuse)
{
    m.setSurface(ambient, diffuse, 0.2f);
    m.setColor(c.r, c.g, c.b);
}

void boxAt(Modeller& m, Vec3 size, Vec3 at)
{
    m.translate(at);
    m.block(size);
    m.translate(-at);
}

void cylinderAt(Modeller& m, float h, float r, Vec3 at, int sides)
{
    m.translate(at);
    m.cylinder(h, r, r, sides);
    m.disc(h, r, sides);
    m.translate(-at);
}

void barBetween(Modeller& m, Vec3 a, Vec3 b, float t)
{
    const gfx::Matrix saved = m.modellingTransform();
    const float dx = b.x - a.x, dz = b.z - a.z;
    m.translate((a + b) * 0.5f);
    m.rotate({0, 1, 0}, float(std::atan2(dx, dz) * 180.0 / 3.14159265358979));
    // The block's long side lies along z before the turn. From (0, 0) to (0.3, 0.4) in x and z it
    // turns about 36.9 degrees and is 0.5 + t long, reaching t / 2 past each end.
    m.block({t, t, std::sqrt(dx * dx + dz * dz) + t});
    m.transform(saved, gfx::Combine::Replace);
}

gfx::ClumpPtr tagBlock(int tag, ShapeRgb c, Vec3 size, Vec3 centre)
{
    return shapePart(tag, [=](Modeller& m) {
        paintSurface(m, c);
        boxAt(m, size, centre);
    });
}

}  // namespace sim3d::cimshape
