#pragma once
// The modelling steps the CIM cell's stand-in shapes are made of: a tagged part modelled about its own
// origin, hung under its parent at a place; painted blocks, cylinders and bars; the cell's colours.
#include "gfx/Clump.h"
#include "gfx/Modeller.h"
#include "gfx/Vec3.h"

#include <functional>

namespace sim3d::cimshape {

struct ShapeRgb {
    float r, g, b;
};

inline constexpr ShapeRgb kOrange{0.95f, 0.5f, 0.1f}, kCimDark{0.2f, 0.2f, 0.22f}, kGrey{0.6f, 0.6f, 0.62f},
    kLight{0.85f, 0.85f, 0.85f}, kBlue{0.2f, 0.4f, 0.9f}, kGlass{0.7f, 0.85f, 0.95f}, kRed{0.8f, 0.15f, 0.1f},
    kGreen{0.2f, 0.7f, 0.25f};

// A part of its own: one vertex at its origin, then its geometry modelled about that origin, tagged.
gfx::ClumpPtr shapePart(int tag, const std::function<void(gfx::Modeller&)>& body);
// Hangs the part under the parent, its origin at `at` in the parent's frame; null when there is no part.
gfx::Clump* hangPart(gfx::Clump& parent, gfx::ClumpPtr child, gfx::Vec3 at);
void paintSurface(gfx::Modeller& m, ShapeRgb c, float ambient = 0.4f, float diffuse = 0.6f);
// A block of the size whose centre is at `at`.
void boxAt(gfx::Modeller& m, gfx::Vec3 size, gfx::Vec3 at);
// An upright cylinder standing on `at`, closed at its top.
void cylinderAt(gfx::Modeller& m, float h, float r, gfx::Vec3 at, int sides = 16);
// A square bar of thickness t between two points at the same height.
void barBetween(gfx::Modeller& m, gfx::Vec3 a, gfx::Vec3 b, float t);
// A tagged part that is one painted block.
gfx::ClumpPtr tagBlock(int tag, ShapeRgb c, gfx::Vec3 size, gfx::Vec3 centre = {});

}  // namespace sim3d::cimshape
