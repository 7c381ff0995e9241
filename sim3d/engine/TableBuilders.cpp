// Tables, the welding table with its curtain and the poster: modelled around the centre of their top,
// which stands at the table height whatever the placement mode.
#include "sim3d/engine/Builders.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/ShapeFile.h"

#include <array>
#include <cmath>

namespace sim3d {

namespace {

using gfx::Uv;
using gfx::Vec3;

// Height of the table top above the floor. BuildTable models around the top, so its parts below
// have negative y: feet at -0.797 end up 0.003 above the floor.
constexpr float kTop = 0.8f;

// A quad over x and z at height y, corners (+x,+z), (+x,-z), (-x,-z), (-x,+z); reversed for the
// underside.
void quadXZ(gfx::Modeller& m, float x0, float x1, float z0, float z1, float y, const std::array<Uv, 4>& uv, bool down)
{
    int v[4] = {m.vertex({x1, y, z1}), m.vertex({x1, y, z0}), m.vertex({x0, y, z0}), m.vertex({x0, y, z1})};
    std::array<Uv, 4> u = uv;
    // Swapping corners 1 and 3, with their texture coordinates, reverses the winding so the quad
    // faces down.
    if (down) {
        std::swap(v[1], v[3]);
        std::swap(u[1], u[3]);
    }
    m.polygon(std::span<const int>(v, 4), std::span<const Uv>(u.data(), 4));
}

// Four feet, as those of a slide's support frame, at the corners given.
gfx::ClumpPtr feet(float x, float y, float z, float ambient)
{
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, ambient);
    m.setColor(0.1f, 0.1f, 0.1f);
    m.setGeometrySampling(4);
    m.setLightSampling(2);
    for (Vec3 at : {Vec3{x, y, z}, Vec3{-x, y, z}, Vec3{-x, y, -z}, Vec3{x, y, -z}}) {
        // Without the reset each foot would be offset from the previous one instead of from the
        // table's centre.
        m.resetTransform();
        m.translate(at);
        m.cylinder(0.016f, 0.03f, 0.03f, 32);
        m.disc(0.016f, 0.03f, 32);
        // The thin stem starts on top of the 0.016 high base, giving a foot 0.044 high in all.
        m.translate({0, 0.016f, 0});
        m.cylinder(0.028f, 0.01f, 0.01f, 16);
    }
    return m.endClump();
}

// A shape that cannot be read is left out and the table is still built without it.
void profilePiece(gfx::Clump& table, const char* shape, Vec3 at, float turn, Vec3 scaling)
{
    gfx::ClumpPtr piece = gfx::readShape(shape);
    if (!piece) return;
    gfx::Matrix m = gfx::Matrix::translation(at);
    // With Precat the scaling acts first, in the shape's own axes, then the turn, then the move. A
    // rail scaled by s2 along its x and turned by 90 therefore runs along z with length s2.
    if (turn != 0) m.rotate({0, 1, 0}, turn, gfx::Combine::Precat);
    m.scale(scaling, gfx::Combine::Precat);
    piece->setJoint(m);
    table.addChild(std::move(piece));
}

// Four walls round a rectangle: at x = +-wx (length lz along z) and z = +-wz (length lx along x).
void walls(gfx::Modeller& m, float wx, float lz, float wz, float lx, float height, float centreY)
{
    for (float sx : {1.0f, -1.0f}) {
        m.resetTransform();
        m.translate({sx * wx, centreY, 0});
        m.block({0.005f, height, lz});
    }
    for (float sz : {1.0f, -1.0f}) {
        m.resetTransform();
        m.translate({0, centreY, sz * wz});
        m.block({lx, height, 0.005f});
    }
}

gfx::ClumpPtr simpleTable(SimContext& ctx, Vec3 position, float angle, bool welding)
{
    const WyObjectData& r = ctx.pending;
    const gfx::Color own = ColorRefToRgb(r.color);
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    // The welding table gets no legs or shelf here, since the frame added below carries posts of
    // its own.
    if (!welding) {
        m.setColor(0.4f, 0.4f, 0.4f);
        for (float x : {0.45f, -0.45f})
            for (float z : {0.45f, -0.45f}) {
                m.resetTransform();
                m.translate({x, 0.375f, z});
                m.block({0.03f, 0.75f, 0.03f});
            }
        m.setColor(0.6f, 0.6f, 0.6f);
        m.resetTransform();
        m.translate({0, 0.175f, 0});
        m.block({0.9f, 0.03f, 0.9f});
    }
    m.setColor(own.r, own.g, own.b);
    m.resetTransform();
    // The slab is 0.05 thick around 0.775, so it rests on the 0.75 high legs and ends at 0.8.
    m.translate({0, 0.775f, 0});
    m.block({1, 0.05f, 1});
    gfx::ClumpPtr table = endModelled(m);
    if (!table) return nullptr;
    ctx.workMatrix = gfx::Matrix::translation({position.x, 0, position.z});
    ctx.workMatrix.rotate({0, 1, 0}, angle, gfx::Combine::Precat);
    ctx.workMatrix.scale({r.size1, 1, r.size2}, gfx::Combine::Precat);
    table->setJoint(ctx.workMatrix);
    if (!welding) return table;

    // The minimum corner is negative, so adding to it moves inwards. With x0 = -0.5 the posts are
    // centred at 0.48 on either side and the rails between them are 0.92 long, exactly the space
    // between the posts' inner faces.
    const gfx::Box box = table->bounds();
    const float x0 = box.min.x, z0 = box.min.z;
    gfx::Modeller fm;
    fm.beginClump();
    fm.vertex({0, 0, 0});
    fm.setSurface(0.6f, 0.3f, 0.2f);
    fm.setColor(0.9f, 0.9f, 0.9f);
    for (float sx : {1.0f, -1.0f})
        for (float sz : {1.0f, -1.0f}) {
            fm.resetTransform();
            fm.translate({sx * (x0 + 0.02f), 0, sz * (z0 + 0.02f)});
            fm.block({0.04f, 1.8f, 0.04f});
        }
    for (float sz : {1.0f, -1.0f}) {
        fm.resetTransform();
        fm.translate({0, 0.88f, sz * (z0 + 0.02f)});
        fm.block({2 * std::fabs(x0 + 0.04f), 0.04f, 0.04f});
    }
    for (float sx : {1.0f, -1.0f}) {
        fm.resetTransform();
        fm.translate({sx * (x0 + 0.02f), 0.88f, 0});
        fm.block({0.04f, 0.04f, 2 * std::fabs(z0 + 0.04f)});
    }
    gfx::ClumpPtr frame = endModelled(fm);
    gfx::Modeller cm;
    cm.beginClump();
    cm.vertex({0, 0, 0});
    cm.setSurface(0.6f, 0.3f, 0.2f);
    cm.setColor(0, 0, 1);
    cm.setOpacity(0.5f);
    cm.setClumpTag(10);
    for (float sx : {1.0f, -1.0f}) {
        cm.resetTransform();
        // Heights here are relative to 0.9 above the floor, the offset given to the joint below.
        // The curtain thus reaches from 0.8, the table top, to 1.76, the underside of the rails.
        cm.translate({sx * (x0 + 0.0025f), 0.38f, 0});
        cm.block({0.005f, 0.96f, 2 * std::fabs(z0 + 0.04f)});
    }
    for (float sz : {1.0f, -1.0f}) {
        cm.resetTransform();
        cm.translate({0, 0.38f, sz * (z0 + 0.02f)});
        cm.block({2 * std::fabs(x0 + 0.04f), 0.96f, 0.005f});
    }
    gfx::ClumpPtr curtain = endModelled(cm);
    if (!frame || !curtain) return nullptr;
    // The curtain starts switched off; it carries the same tag as the one in BuildTable.
    curtain->setState(gfx::kClumpOff);
    // Both keep their place in the world and do not turn with the table.
    const gfx::Matrix tableWorld = table->localToWorld();
    for (gfx::ClumpPtr* piece : {&frame, &curtain}) {
        // The joint is first written as the wanted world placement, without the table's angle.
        // Appending the inverse of the table's world matrix then cancels what the parent will
        // apply. A table scaled to zero has no inverse, and the joint stays as it is.
        gfx::Matrix j = gfx::Matrix::translation(tableWorld.origin() + Vec3{0, 0.9f, 0});
        j.scale({r.size1, 1, r.size2}, gfx::Combine::Precat);
        if (auto inv = tableWorld.inverse()) j.combine(*inv, gfx::Combine::Postcat);
        (*piece)->setJoint(j);
        table->addChild(std::move(*piece));
    }
    return table;
}

}  // namespace

// Gives null when there is no pending row or when modelling the table or the welding curtain
// fails. The type name selects the poster or welding variant, and sizes and colour come from
// ctx.pending.
gfx::ClumpPtr BuildTable(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const std::string type = row->typeName;
    const bool poster = type == "POSTER", welding = type == "WTABLE";
    const WyObjectData& r = ctx.pending;
    const float s1 = r.size1, s2 = r.size2;
    // The shapes are read here only to test that they exist; if either is missing the block table
    // is used instead. The poster skips this test.
    if (!poster && (!gfx::readShape("TableProf1Leg.RWX") || !gfx::readShape("TableProf2.RWX")))
        return simpleTable(ctx, position, angle, welding);

    // c is how far the lower shelf stays back from the +z edge: 0.3 for deep tables, a third of
    // the depth below 0.8, nothing when either side is 0.2 or less. With s2 = 0.6 it is 0.2, so
    // the shelf runs from z = -0.3 to 0.1.
    float c = s2 >= 0.8f ? 0.3f : s2 / 3;
    if (s1 <= 0.2f || s2 <= 0.2f) c = 0;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    if (poster) {
        m.setTextureMode(2);
        m.setTexture("Textures\\Floor\\Floor_11.bmp");
        // The two poster quads show different parts of the same picture: u 0 to 0.25 with v 0 to
        // 0.5, then u 0.25 to 0.5 with v 0.5 to 1.
        quadXZ(m, -s1 / 2, s1 / 2, -s2 / 2, s2 / 2, 0, {Uv{0, 0.5f}, Uv{0.25f, 0.5f}, Uv{0.25f, 0}, Uv{0, 0}}, false);
        quadXZ(m, 1 - s1 / 2, 1 + s1 / 2, 1 - s2 / 2, 1 + s2 / 2, 0,
               {Uv{0.25f, 1}, Uv{0.5f, 1}, Uv{0.5f, 0.5f}, Uv{0.25f, 0.5f}}, false);
    } else {
        m.setSurface(0.6f, 0.3f, 0.2f);
        const gfx::Color own = ColorRefToRgb(r.color);
        m.setColor(own.r, own.g, own.b);
        const std::array<Uv, 4> top{Uv{0, s1}, Uv{s2, s1}, Uv{s2, 0}, Uv{0, 0}};
        // The top is one plane without thickness, so it needs a second quad to be visible from
        // below.
        quadXZ(m, -s1 / 2, s1 / 2, -s2 / 2, s2 / 2, 0, top, false);
        quadXZ(m, -s1 / 2, s1 / 2, -s2 / 2, s2 / 2, 0, top, true);
        const float d = s2 - c;
        quadXZ(m, -s1 / 2, s1 / 2, -s2 / 2, s2 / 2 - c, -0.584f, {Uv{0, s1}, Uv{d, s1}, Uv{d, 0}, Uv{0, 0}}, false);
    }
    gfx::ClumpPtr table = endModelled(m);
    if (!table) return nullptr;
    // The feet stand 0.02 outside the top's edges, the same offset as the legs, and must move
    // together with e.
    if (gfx::ClumpPtr f = feet(s1 / 2 + 0.02f, -0.797f, s2 / 2 + 0.02f, type == "TABLE" ? 0.1f : 0.2f))
        table->addChild(std::move(f));
    const float e = 0.02f;
    const float legY = welding ? -0.84f : -0.796f;
    const Vec3 legScale = welding ? Vec3{1, 2.2f, 1} : Vec3{1, 1, 1};
    for (float sx : {1.0f, -1.0f})
        for (float sz : {1.0f, -1.0f})
            profilePiece(*table, "TableProf1Leg.RWX", {sx * (s1 / 2 + e), legY, sz * (s2 / 2 + e)}, 0, legScale);
    // Scaling by s1 or s2 fits the profiles to the table's sides, which relies on the shapes being
    // one unit long in x.
    for (float sz : {1.0f, -1.0f}) profilePiece(*table, "TableProf2.RWX", {0, -0.036f, sz * (s2 / 2 + e)}, 0, {s1, 1, 1});
    for (float sx : {1.0f, -1.0f}) profilePiece(*table, "TableProf2.RWX", {sx * (s1 / 2 + e), -0.036f, 0}, 90, {s2, 1, 1});
    // This rail follows the shelf's set-back edge, while the other three lower rails lie at the
    // table's sides.
    profilePiece(*table, "TableProf1.RWX", {0, -0.6f, s2 / 2 - c + e}, 0, {s1, 1, 1});
    profilePiece(*table, "TableProf1.RWX", {0, -0.6f, -(s2 / 2 + e)}, 0, {s1, 1, 1});
    for (float sx : {1.0f, -1.0f}) profilePiece(*table, "TableProf1.RWX", {sx * (s1 / 2 + e), -0.6f, 0}, 90, {s2, 1, 1});
    if (welding) {
        for (float sz : {1.0f, -1.0f}) profilePiece(*table, "TableProf1.RWX", {0, 0.89f, sz * (s2 / 2 + e)}, 0, {s1, 1, 1});
        for (float sx : {1.0f, -1.0f})
            profilePiece(*table, "TableProf1.RWX", {sx * (s1 / 2 + e), 0.89f, 0}, 90, {s2, 1, 1});
    }
    placeClump(ctx, *table, position, kTop, angle);
    if (welding) {
        // x0 and z0 are negative, so the curtain's walls stand 0.02 outside the box: x0 = -0.5
        // gives 0.52. They rise from the table top to 0.87, just below the rails at 0.89.
        const gfx::Box box = table->bounds();
        const float x0 = box.min.x, z0 = box.min.z;
        gfx::Modeller cm;
        cm.beginClump();
        cm.vertex({0, 0, 0});
        cm.setSurface(0.6f, 0.3f, 0.2f);
        cm.setColor(0.4f, 0.4f, 0.4f);
        cm.setOpacity(0.5f);
        walls(cm, -(x0 - 0.02f), 2 * std::fabs(z0), -(z0 - 0.02f), 2 * std::fabs(x0), 0.87f, 0.435f);
        gfx::ClumpPtr curtain = endModelled(cm);
        if (!curtain) return nullptr;
        curtain->setTag(10);
        curtain->setState(gfx::kClumpOff);
        table->addChild(std::move(curtain));
    }
    return table;
}

}  // namespace sim3d
