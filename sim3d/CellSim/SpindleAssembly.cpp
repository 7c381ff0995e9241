/*
 * Models the spindle assembly by walking a table of pieces from bottom to top, moving one
 * modelling origin upwards as it goes, and then hangs the default tool under the result. The tool
 * is a clump of its own with its own tag, so it can be found apart from the stack.
 */
#include "sim3d/CellSim/SpindleAssembly.h"

#include "gfx/Modeller.h"

namespace sim3d {

namespace {

struct SpindlePiece {
    float rise;            // the modelling origin moves up this much first
    float length, bottom, top;
    bool topCap, bottomCap;
    gfx::Vec3 surface;
    gfx::Color color;
};

constexpr gfx::Vec3 kMatte{0.6f, 0.3f, 0.2f}, kShiny{0.6f, 0.5f, 0.4f};
constexpr gfx::Color kDark{0.2f, 0.2f, 0.2f};

constexpr SpindlePiece kPieces[] = {
    {0, 0.004f, 0.009f, 0.016f, false, true, kMatte, kDark},
    {0.004f, 0.015f, 0.016f, 0.016f, true, false, kMatte, kDark},
    {0.015f, 0.002f, 0.01f, 0.01f, false, false, kMatte, kDark},
    {0.002f, 0.004f, 0.017f, 0.023f, false, true, kMatte, kDark},
    {0.004f, 0.018f, 0.023f, 0.023f, true, false, kMatte, kDark},
    {0.018f, 0.02f, 0.016f, 0.016f, false, false, kShiny, {0.6f, 0.6f, 0.6f}},
    {0.005f, 0.01f, 0.019f, 0.019f, true, true, kMatte, kDark},
    {0.015f, 0.015f, 0.021f, 0.021f, true, true, kShiny, {0.3f, 0.3f, 0.3f}},
    {0.015f, 0.005f, 0.032f, 0.032f, true, true, kMatte, kDark},
};

}  // namespace

gfx::ClumpPtr BuildDefaultToolModel(int tag)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.8f, 0.8f, 0);
    // The origin goes down by the cylinder's length, so the mill ends at the clump's own origin.
    m.translate({0, -0.04f, 0});
    m.cylinder(0.04f, 0.003f, 0.003f, 16);
    m.disc(0.04f, 0.003f, 16);
    m.disc(0, -0.003f, 16);
    return m.endClump();
}

gfx::ClumpPtr BuildSpindleAssembly()
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(100);
    m.vertex({0, 0, 0});
    for (const SpindlePiece& p : kPieces) {
        m.translate({0, p.rise, 0});
        m.setSurface(p.surface.x, p.surface.y, p.surface.z);
        m.setColor(p.color.r, p.color.g, p.color.b);
        if (!m.cylinder(p.length, p.bottom, p.top, 16)) return nullptr;
        if (p.topCap) m.disc(p.length, p.top, 16);
        if (p.bottomCap) m.disc(0, -p.bottom, 16);
    }
    gfx::ClumpPtr assembly = m.endClump();
    gfx::ClumpPtr tool = BuildDefaultToolModel(111);
    if (!assembly || !tool) return nullptr;
    assembly->addChild(std::move(tool));
    return assembly;
}

}  // namespace sim3d
