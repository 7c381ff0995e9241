/*
 * Builds the clump of one weld bead in the scene, glowing at first, and gives it its cooled look
 * later. Laying a bead takes the gas and wire settings, the previous bead's size and the next free
 * tag from the window's welding state, adds a record to that state's list, and queues a timed
 * action holding the bead's handle. The texture number chosen at laying travels in that action's
 * code, so cooling finds the matching picture without looking at the record again.
 */
#include "sim3d/welding/WeldBead.h"

#include "sim3d/welding/WeldBeadTable.h"
#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include "gfx/Camera.h"
#include "gfx/Modeller.h"
#include "gfx/Scene.h"
#include "gfx/Texture.h"

namespace sim3d {

namespace {

// Covers the clumps below the bead as well; a texture that did not load leaves the polygons as
// they are.
void textureBead(gfx::Clump& bead, const gfx::TexturePtr& texture)
{
    if (!texture) return;
    bead.forEach([&](gfx::Clump& c) { c.forEachPolygon([&](gfx::Polygon& p) { p.texture = texture; }); });
}

}  // namespace

gfx::Clump* CreateWeldBead(SimContext& ctx, gfx::Vec3 position, gfx::Vec3 previous, float distance, const WeldBead& bead,
                           int motion)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ctx.scene || !ws->camera) return nullptr;
    const WeldSettings& s = ws->settings;
    const bool ball = bead.shape == 4;
    // Without shielding gas the number is 0 whatever the shape; with gas a ball shares picture 1.
    // A shape 3 bead laid with gas loads WELD31.bmp now and weld32.bmp when it cools.
    const int textureIndex = s.shieldingGas == 0 ? 0 : ball ? 1 : bead.shape;
    // Millimetres of diameter to a radius in metres: 3 mm gives 0.0015.
    const float radius = bead.diameter / 2000;
    const float previousRadius = ws->lastBeadSize / 2000;
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(ws->nextBeadTag);
    m.setSurface(0.6f, 0.4f, 0.3f);
    m.setColor(1.0f, 0.55f, 0.2f);  // glowing until the bead cools
    // Modelled along +z, towards the previous bead: a seam bead rounds off where it ends (its dome facing away
    // from the previous bead), a stitch bead at both ends.
    const gfx::Matrix frame = m.modellingTransform();
    // Puts the frame back after the dome, then turns it so that the cylinder that follows, built
    // along y, runs along z.
    auto domeAway = [&](float degrees) {
        m.rotate({1, 0, 0}, -degrees);
        m.hemisphere(radius, 8);
        m.transform(frame, gfx::Combine::Replace);
        m.rotate({1, 0, 0}, 90);
    };
    switch (bead.shape) {
    case 1:
        domeAway(90);
        m.cylinder(distance, radius, previousRadius > 0 ? previousRadius : radius, 8);
        break;
    case 3:
        domeAway(80);
        m.cylinder(distance, radius, radius, 8);
        m.translate({0, distance, 0});
        m.hemisphere(radius, 8);
        break;
    case 2:
    case 4: m.sphere(radius, 8); break;
    default: return nullptr;
    }
    gfx::ClumpPtr clump = m.endClump();
    if (!clump) return nullptr;
    // The weld camera turned from the bead towards the previous one gives the bead's orientation.
    gfx::Matrix placed = gfx::Matrix::translation(position);
    // At distance 0 there is no direction to point along, so the bead keeps the unturned
    // placement.
    if (distance > 0) {
        ws->camera->setPosition(position);
        ws->camera->pointAt(previous);
        placed = ws->camera->matrix();
    }
    clump->setJoint(placed);
    textureBead(*clump, gfx::Texture::load(format("WELD%d%s", textureIndex, "1.bmp")));
    // The tag is used up only once the clump exists, so a failed bead leaves no gap in the
    // numbering.
    const int tag = ws->nextBeadTag++;
    gfx::Clump* laid = ctx.scene->add(std::move(clump));
    WeldRecord r;
    r.bead = laid->handle();
    r.index = tag - kFirstBeadTag;
    r.shape = ball ? 1 : bead.shape;
    r.shieldingGas = s.shieldingGas;
    r.wireSpeed = s.wireSpeed;
    r.wireDiameter = s.wireDiameter;
    r.voltageTap = s.voltageTap;
    r.motion = motion;
    ws->beads.push_back(r);

    TimedAction cool;
    cool.kind = std::int16_t(ActionKind::WeldSpot);
    cool.object = laid->handle();
    cool.code = std::int16_t(textureIndex);
    cool.due = tickCountMs() + 3000;
    AddTimedAction(ctx, cool);
    return laid;
}

int CoolWeldSpot(gfx::Clump& bead, int code)
{
    // The colour turns from glowing orange to grey even when the cooled texture cannot be loaded.
    bead.forEach([](gfx::Clump& c) { c.forEachPolygon([](gfx::Polygon& p) { p.color = {0.55f, 0.55f, 0.6f}; }); });
    textureBead(bead, gfx::Texture::load(format("weld%d%s", code, "2.bmp")));
    return 1;
}

}  // namespace sim3d
