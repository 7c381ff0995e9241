/*
 * Models the room as separate clumps and swaps their textures in place. RebuildScenery reads the
 * context's environment and floor size, builds a clump for each shown surface and records its
 * handle in the matching slot of ctx.ground. SetObjectTexture finds a clump again through the same
 * slot, so both must agree on the slot order. It also stores the file name in the environment,
 * where a later rebuild picks it up for surfaces marked as pictures.
 */
#include "sim3d/engine/Scenery.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"

#include "gfx/Modeller.h"
#include "gfx/Texture.h"

#include <array>

namespace sim3d {

namespace {

using gfx::Uv;
using gfx::Vec3;

// A quad whose corners are turned so that it faces along `facing`, with its texture coordinates.
void facingQuad(gfx::Modeller& m, std::array<Vec3, 4> p, std::array<Uv, 4> uv, Vec3 facing)
{
    // The cross products of successive corners add up to a vector along the quad's normal,
    // wherever the quad lies. For a land square from 0 to 100 in x and z the y part is -20000,
    // against an upward facing, so that quad is turned.
    Vec3 n{};
    for (int i = 0; i < 4; ++i) n += gfx::cross(p[std::size_t(i)], p[std::size_t((i + 1) % 4)]);
    if (gfx::dot(n, facing) < 0) {
        // Exchanging corners 1 and 3 reverses the winding and keeps corner 0 first; the texture
        // coordinates must move along or the picture would be skewed.
        std::swap(p[1], p[3]);
        std::swap(uv[1], uv[3]);
    }
    int idx[4];
    for (int i = 0; i < 4; ++i) idx[i] = m.vertex(p[std::size_t(i)]);
    m.polygon(std::span<const int>(idx, 4), std::span<const Uv>(uv.data(), 4));
}

// Sets either a plain colour or a texture, so it runs before the polygons are added. The folder
// has to be the element name that SetObjectTexture uses, because the environment stores only the
// file name.
void surfaceOf(gfx::Modeller& m, const EnvironmentSurface& s, const char* folder)
{
    if (s.isPicture == 0) {
        m.setSurface(0.6f, 0.3f, 0.2f);
        gfx::Color c = ColorRefToRgb(s.color);
        m.setColor(c.r, c.g, c.b);
    } else {
        m.setTextureMode(2);
        m.setTexture(std::string("Textures\\") + folder + "\\" + s.texture);
    }
}

// One ring of walls 0.03 thick inside the floor's edges, from y0 to y1: outer and inner faces and
// the tops, no bottoms.
void wallRing(gfx::Modeller& m, float w, float d, float y0, float y1)
{
    const float hx = w / 2, hz = d / 2, t = 0.03f;
    const Uv top0{0, 0}, foot0{0, 1};
    // Builds one wall: fixed is the coordinate of its outer face and sign the outward direction.
    // With w = 8 the walls across x have outer faces at 4 and -4 and inner faces at 3.97 and
    // -3.97.
    auto side = [&](float fixed, bool alongZ, float sign) {
        const float len = alongZ ? d : w;
        const float half = len / 2;
        auto at = [&](float f, float y, float s) {
            return alongZ ? Vec3{f, y, s} : Vec3{s, y, f};
        };
        const Vec3 out = alongZ ? Vec3{sign, 0, 0} : Vec3{0, 0, sign};
        const float inner = fixed - sign * t;
        // u runs with the wall's length and v from 1 at the foot to 0 at the top, so an 8 long
        // wall spans u 0 to 8 but one picture height.
        std::array<Uv, 4> uv{Uv{0, foot0.v}, Uv{len, 1}, Uv{len, top0.v}, Uv{0, 0}};
        facingQuad(m, {at(fixed, y0, -half), at(fixed, y0, half), at(fixed, y1, half), at(fixed, y1, -half)}, uv, out);
        facingQuad(m, {at(inner, y0, -half), at(inner, y0, half), at(inner, y1, half), at(inner, y1, -half)}, uv, out * -1);
        facingQuad(m, {at(fixed, y1, -half), at(fixed, y1, half), at(inner, y1, half), at(inner, y1, -half)},
                   {Uv{0, 0}, Uv{len, 0}, Uv{len, 1}, Uv{0, 1}}, Vec3{0, 1, 0});
    };
    side(hx, true, 1);
    side(-hx, true, -1);
    side(hz, false, 1);
    side(-hz, false, -1);
}

gfx::Clump* addToScene(SimContext& ctx, gfx::ClumpPtr c)
{
    return c ? ctx.scene->add(std::move(c)) : nullptr;
}

}  // namespace

// Old clumps go first, before any early return, so a call with a zero extent clears the room and
// still succeeds. One failed surface leaves its slot at 0 and makes the result false, but the
// others are still built.
bool RebuildScenery(SimContext& ctx)
{
    for (std::uint32_t& h : ctx.ground) {
        if (gfx::Clump* c = gfx::Clump::fromHandle(h)) gfx::Clump::destroy(c);
        h = 0;
    }
    if (!ctx.scene) return false;
    const float w = ctx.floorX, d = ctx.floorZ;
    if (w == 0 || d == 0) return true;
    const Environment& env = ctx.environment;
    bool ok = true;
    // Moves a finished clump into the scene and records its handle; null means modelling failed,
    // and callers must check before setting a joint.
    auto keep = [&](int slot, gfx::ClumpPtr c) -> gfx::Clump* {
        if (!c) {
            ok = false;
            return nullptr;
        }
        gfx::Clump* added = addToScene(ctx, std::move(c));
        ctx.ground[std::size_t(slot)] = added->handle();
        return added;
    };

    if (env.floor.show) {
        gfx::Modeller m;
        m.beginClump();
        surfaceOf(m, env.floor, "Floor");
        // The floor lies at -0.005 and the land at -0.02, which keeps the two planes from
        // coinciding inside the room.
        facingQuad(m, {Vec3{w / 2, -0.005f, d / 2}, Vec3{w / 2, -0.005f, -d / 2}, Vec3{-w / 2, -0.005f, -d / 2},
                       Vec3{-w / 2, -0.005f, d / 2}},
                   {Uv{0, d}, Uv{w, d}, Uv{w, 0}, Uv{0, 0}}, Vec3{0, 1, 0});
        keep(kGroundFloor, m.endClump());
    }
    if (env.wall.show) {
        gfx::Modeller m;
        m.beginClump();
        surfaceOf(m, env.wall, "Wall");
        wallRing(m, w, d, 0.001f, 1.0f);
        // The second ring spans 4.001 to 5, above the glass. Both rings share one clump, so a wall
        // texture reaches both.
        m.translate({0, 4, 0});
        wallRing(m, w, d, 0.001f, 1.0f);
        if (gfx::Clump* walls = keep(kGroundWalls, m.endClump()))
            walls->setJoint(gfx::Matrix::translation({0, 0.002f, 0}));

        // The glass fills the gap from 1 to 4 between the rings. It is a clump of its own, which
        // keeps its opacity and colour apart from the walls' texture.
        gfx::Modeller g;
        g.beginClump();
        g.setSurface(0.6f, 0.3f, 0.2f);
        g.setColor(0.8f, 0.8f, 1.0f);
        g.setOpacity(0.3f);
        const float hx = w / 2, hz = d / 2;
        const Vec3 corners[4] = {{hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}, {-hx, 0, hz}};
        int lo[4], hi[4];
        for (int i = 0; i < 4; ++i) lo[i] = g.vertex(corners[i] + Vec3{0, 1, 0});
        for (int i = 0; i < 4; ++i) hi[i] = g.vertex(corners[i] + Vec3{0, 4, 0});
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            // Each pane is added twice with opposite winding, to be seen from inside and outside.
            g.quad(lo[i], lo[j], hi[j], hi[i]);
            g.quad(lo[j], lo[i], hi[i], hi[j]);
        }
        if (gfx::Clump* glass = keep(kGroundGlass, g.endClump()))
            glass->setJoint(gfx::Matrix::translation({0, 0.002f, 0}));
    }
    if (env.land.show) {
        gfx::Modeller m;
        m.beginClump();
        m.setMode(1);
        surfaceOf(m, env.land, "Land");
        // A grid of 10 by 10 squares of 100 covers -500 to 500 on both axes; i = 9 gives x from
        // 400 to 500.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const float x0 = -500.0f + 100.0f * float(i), z0 = -500.0f + 100.0f * float(j);
                facingQuad(m, {Vec3{x0, -0.02f, z0}, Vec3{x0 + 100, -0.02f, z0}, Vec3{x0 + 100, -0.02f, z0 + 100},
                               Vec3{x0, -0.02f, z0 + 100}},
                           {Uv{0, 0}, Uv{100, 0}, Uv{100, 100}, Uv{0, 100}}, Vec3{0, 1, 0});
            }
        keep(kGroundLand, m.endClump());
    }
    {
        // The marker has vertices but no polygons, and is built whichever surfaces are hidden.
        gfx::Modeller m;
        m.beginClump();
        const float y = kPlacementHeights[0] - 0.001f;
        m.vertex({0.2f, y, 0});
        m.vertex({-0.2f, y, 0});
        m.vertex({0, y, 0.2f});
        m.vertex({0, y, -0.2f});
        keep(kGroundMarker, m.endClump());
    }
    return ok;
}

// The file is looked up before the element name is tested, so an unknown element with a missing
// file also brings up the message box. Each return of 0 comes before the environment is changed.
int SetObjectTexture(SimContext& ctx, const std::string& element, const std::string& texture)
{
    const std::string relative = "Textures/" + element + "/" + texture;
    const std::string full = ResourceFilePath(relative);
    if (full.empty()) {
        if (globals().windows)
            globals().windows->messageBox(kNoWindow, "Can't find the texture file:\n" + globals().resourceFolder + "/" + relative,
                                          kEngineCaption, kBoxIconError);
        return 0;
    }
    std::string stored = texture.substr(0, 255);
    if (element == "Backdrop") {
        auto r = gfx::readBmpFile(full);
        if (!r) return 0;
        // The picture is decoded once and the views share the raster.
        auto raster = std::make_shared<gfx::Raster>(std::move(*r));
        ctx.forEachView([&](ViewRecord& v) {
            if (v.camera) v.camera->setBackdrop(raster);
        });
        ctx.environment.backdrop.texture = stored;
    } else if (element == "Land" || element == "Wall" || element == "Floor") {
        gfx::TexturePtr tex = gfx::Texture::load(relative);
        if (!tex) return 0;
        const int slot = element == "Land" ? kGroundLand : element == "Wall" ? kGroundWalls : kGroundFloor;
        // A hidden surface has no clump; then only the stored name changes, for a later rebuild.
        if (gfx::Clump* c = gfx::Clump::fromHandle(ctx.ground[std::size_t(slot)])) textureAllPolygons(*c, tex);
        (element == "Land" ? ctx.environment.land : element == "Wall" ? ctx.environment.wall : ctx.environment.floor).texture =
            stored;
    } else {
        // An element of another name (also "floor" in lower case) changes nothing: not a success.
        return 0;
    }
    RedrawAllViews(ctx);
    return 1;
}

}  // namespace sim3d
