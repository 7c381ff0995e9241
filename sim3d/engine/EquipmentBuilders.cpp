// Cell equipment from shape files (with the parts the cell simulation moves, hides or aims at),
// process-control gauges, storage racks and buffers, feeders, sensors and the I/O panels.
#include "sim3d/engine/Builders.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/ShapeFile.h"
#include "gfx/Texture.h"

#include <cmath>
#include <initializer_list>

namespace sim3d {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// A rack of more columns or levels than this is refused: the counts come from layout files.
constexpr int kMaxRackCount = 100;

// The point is in the clump's own coordinates. As it becomes a real vertex, ClumpWorldExtent
// counts it when it measures the clump.
int serviceVertex(SimContext& ctx, gfx::Clump& c, gfx::Vec3 v)
{
    const int index = c.addVertex(v);
    ctx.pending.solidText = index;  // the service vertex index, at 100
    return index;
}

// findTagged may answer with the clump itself when its own tag matches. That counts as missing
// here, so callers only ever change or destroy a part below the clump, not the model they are
// about to return.
gfx::Clump* required(gfx::Clump& c, int tag)
{
    gfx::Clump* p = c.findTagged(tag);
    return p && p != &c ? p : nullptr;
}

// For parts a shape file may lack: a missing one is passed over and the build goes on.
void stateIfPresent(gfx::Clump& c, int tag, int state)
{
    if (gfx::Clump* p = required(c, tag)) p->setState(state);
}

}  // namespace

// BuildTypeShape supplies the model, then the type name selects the adjustments; a type not named
// here keeps its shape unchanged. Parts whose absence returns null are mandatory for that type,
// the others are optional. What a branch learns, such as the service vertex index or a part's
// handle, goes into ctx.pending, so the pending record must be the one of this object.
gfx::ClumpPtr BuildShapeEquipment(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    ObjectType* row = pendingRow(ctx);
    const std::string& t = row->typeName;
    WyObjectData& rec = ctx.pending;
    if (t == "GLUE") {
        serviceVertex(ctx, *c, {0.087f, 0.16f, 0});
        gfx::Clump* p8 = required(*c, 8);
        if (!p8) return nullptr;
        // The record keeps the part as a 32-bit handle, not as a pointer.
        rec.linkedObject = std::int32_t(p8->handle());
    } else if (t == "CALP") {
        if (gfx::Clump* p = required(*c, 101)) p->setJoint(gfx::Matrix::translation({-0.04f, 0, 0}));
        // The service point comes from the type table here, while the other types use fixed
        // coordinates.
        serviceVertex(ctx, *c, row->servicePoint);
        gfx::Clump* p100 = required(*c, 100);
        if (!p100) return nullptr;
        rec.linkedObject = std::int32_t(p100->handle());
    } else if (t == "READER") {
        stateIfPresent(*c, 10, gfx::kClumpOff);
    } else if (t == "VISION") {
        stateIfPresent(*c, 10, gfx::kClumpOff);
        serviceVertex(ctx, *c, {0, 0.2f, -0.36f});
    } else if (t == "BXFM") {
        // The part is removed for good, not switched off as in the branches above, so no later
        // state change can bring it back.
        if (gfx::Clump* p = required(*c, 10)) gfx::Clump::destroy(p);
        serviceVertex(ctx, *c, {0.3f, 0.3f, 0});
    } else if (t == "BXFL") {
        serviceVertex(ctx, *c, {0, 0.3f, -0.3f});
    } else if (t == "CMM") {
        serviceVertex(ctx, *c, {-0.55f, 0.3f, 0});
    } else if (t == "LSM") {
        gfx::Clump* p1 = required(*c, 1);
        if (!p1) return nullptr;
        p1->setState(gfx::kClumpOff);
    } else if (t == "LENGRV") {
        if (gfx::Clump* p4 = required(*c, 4)) p4->setJoint(gfx::Matrix::rotation({1, 0, 0}, -90));
        if (gfx::Clump* p11 = required(*c, 11))
            if (int face = p11->polygonTagged(1)) {
                // With bitmap1 "PIC" the file is "PIC0.BMP". A shape without part 11 or without a
                // polygon tagged 1 skips the picture, but a picture that cannot be read is
                // reported to the host and fails the build.
                const std::string bitmap = row->bitmap1 + "0.BMP";
                gfx::TexturePtr tex = gfx::Texture::load(bitmap);
                if (!tex) {
                    SendLineMsg(&ctx, "Error: Cannot read " + bitmap);
                    return nullptr;
                }
                p11->editPolygon(face).texture = tex;
            }
        serviceVertex(ctx, *c, {0, 1.1f, 0.4f});
    } else if (t == "PCMILL") {
        gfx::Clump* p17 = required(*c, 17);
        if (!p17) return nullptr;
        p17->setState(gfx::kClumpOff);
        serviceVertex(ctx, *c, {-0.362f, 1.1f, 0.5f});
    } else if (t == "PCTURN") {
        // All six parts are checked before the first is touched, which is why the calls below use
        // the results without testing them.
        for (int tag : {53, 29, 30, 21, 20, 22})
            if (!required(*c, tag)) return nullptr;
        required(*c, 53)->setState(gfx::kClumpOff);
        required(*c, 29)->setJoint(gfx::Matrix::rotation({1, 0, 0}, -17.3f));
        required(*c, 30)->setJoint(gfx::Matrix::translation({0.08f, 0, 0}));
        // Parts 21, 20 and 22 sit 0.03 m from the x axis and 120 degrees apart: the root of
        // 0.02598² + 0.015² is 0.03.
        required(*c, 21)->setJoint(gfx::Matrix::translation({0, -0.02598f, 0.015f}));
        required(*c, 20)->setJoint(gfx::Matrix::translation({0, 0.02598f, 0.015f}));
        required(*c, 22)->setJoint(gfx::Matrix::translation({0, 0, -0.03f}));
        serviceVertex(ctx, *c, {-0.341f, 1.15f, 0.55f});
    }
    return c;
}

// Wraps the shape in a clump of its own, places it and then sets the starting joints of the two
// jaws. Both jaws are mandatory, and a shape without either gives null. The height comes from
// levelHeight, not from placementHeight as for racks and buffers.
gfx::ClumpPtr BuildPneuJig(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    gfx::ClumpPtr shape = readShapeOrReport(row->shapeFile);
    if (!shape) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    // Ownership passes to the modeller, so shape must not be used after this.
    m.embed(std::move(shape));
    gfx::ClumpPtr c = m.endClump();
    if (!c) {
        ShowEngineMessage(kLevelInternalError, "CREATOBJ Error: PNEUVISE.RWX !");
        return nullptr;
    }
    placeClump(ctx, *c, position, levelHeight(*row), angle);
    gfx::Clump* jaw1 = required(*c, 201);
    gfx::Clump* jaw2 = required(*c, 202);
    if (!jaw1 || !jaw2) return nullptr;
    jaw1->setJoint(gfx::Matrix::translation({-0.125f, 0, 0}));
    jaw2->setJoint(gfx::Matrix::translation({0, 0, 0.08f}));
    return c;
}

// The cell simulation has the last word: if initGauge refuses the model or its record, the
// finished clump is dropped and null is returned.
gfx::ClumpPtr BuildGauge(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    if (!ctx.cell->initGauge(ctx, *c, ctx.pending)) return nullptr;
    return c;
}

// The pending record's link is the number of columns and uniformScale the number of levels, both
// from 1 to 100; other counts give null without a message. A column is 0.238 m wide, a 0.22 m
// shelf plus a 0.018 m divider, and n columns need n + 1 dividers, so the last one is added after
// the loop.
gfx::ClumpPtr BuildRack(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    const int n = ctx.pending.link, levels = ctx.pending.uniformScale;
    if (!row || n <= 0 || levels <= 0 || n > kMaxRackCount || levels > kMaxRackCount) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.1f, 0.2f, 0.2f);
    m.setColor(1, 1, 1);
    // Blocks are centred on the current position, so this is half the divider's height and puts
    // its foot at y = 0. Three levels give a height of 0.48 and a centre of 0.24.
    const float dividerY = 0.12f * (float(levels) / 2 + 0.5f);
    const gfx::Vec3 divider{0.018f, 0.12f * float(levels + 1), 0.18f};
    for (int col = 0; col < n; ++col) {
        m.resetTransform();
        m.translate({0.238f * float(col), dividerY, 0});
        m.block(divider);
        m.resetTransform();
        m.translate({0.238f * float(col) + 0.119f, 0, 0});
        // Runs one time more than there are levels, for a board below and above each. Moves add up
        // within a column, so the shelf centres lie at 0.009, 0.147, 0.285 and so on, 0.138 m
        // apart; the reset before the loop starts the next column at the floor.
        for (int s = 0; s <= levels; ++s) {
            m.translate({0, 0.009f, 0});
            m.block({0.22f, 0.018f, 0.18f});
            m.translate({0, 0.129f, 0});
        }
    }
    m.resetTransform();
    m.translate({0.238f * float(n), dividerY, 0});
    m.block(divider);
    gfx::ClumpPtr c = endModelled(m);
    if (c) placeClump(ctx, *c, position, placementHeight(ctx, *row), angle);
    return c;
}

gfx::ClumpPtr BuildBuffer(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.1f, 0.2f, 0.2f);
    m.setColor(1, 1, 1);
    m.translate({0, 0.03f, 0});
    m.block({0.22f, 0.06f, 0.18f});
    if (row->typeName == "M2AS" || row->typeName == "2BUFFER") {
        // Relative to the first block, so the height of 0.03 carries over. A step of 0.23 leaves a
        // gap of 0.01 m between two blocks 0.22 m wide.
        m.translate({0.23f, 0, 0});
        m.block({0.22f, 0.06f, 0.18f});
    }
    gfx::ClumpPtr c = endModelled(m);
    if (c) placeClump(ctx, *c, position, placementHeight(ctx, *row), angle);
    return c;
}

// Builds two pairs of posts and a sloping chute between them. size1 is the height at x = 0, size2
// the height at x = -w and size3 the chute's length; a size of 0 takes its default. The part tags
// 1 to 8 and 10 are the same in every mode, only the shape and opacity of part 10 differ.
gfx::ClumpPtr BuildGravityFeeder(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const WyObjectData& r = ctx.pending;
    const float h1 = r.size1 != 0 ? r.size1 : 0.2f;
    const float h2 = r.size2 != 0 ? r.size2 : 0.28f;
    const float L = r.size3 != 0 ? r.size3 : 0.3f;
    // With the defaults the rise is 0.08 over a length of 0.2, so theta is about -21.8 degrees and
    // w = 0.2 * cos(theta), about 0.186. The negative angle puts the lower end of the chute at x =
    // 0.
    const double theta = -std::atan2(double(h2 - h1), double(L - 0.1f));
    const float w = float((L - 0.1f) * std::cos(theta));
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(1);
    m.vertex({-0.01f, h1, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.4f, 0.4f, 0.4f);
    m.setGeometrySampling(4);
    // Adds one block as a tagged child. Colour, surface and opacity are whatever was set on the
    // modeller before the call, so the order of those settings and the calls matters. For chute
    // parts the frame is first moved to the chute's middle and tilted, and centre is then measured
    // along the slope; swapping these steps would displace the part.
    auto child = [&](int tag, gfx::Vec3 centre, gfx::Vec3 size, bool inChute) {
        m.beginChild();
        m.setClumpTag(tag);
        m.resetTransform();
        if (inChute) {
            m.translate({-w / 2, (h1 + h2) / 2, 0});
            m.rotate({0, 0, 1}, float(theta * kDegreesPerRadian));
        }
        m.translate(centre);
        m.block(size);
        m.endChild();
    };
    child(2, {0, (h1 + 0.02f) / 2, -0.08f}, {0.02f, h1 + 0.02f, 0.01f}, false);
    child(3, {0, (h1 + 0.02f) / 2, 0.08f}, {0.02f, h1 + 0.02f, 0.01f}, false);
    child(4, {-w, (h2 + 0.02f) / 2, 0.08f}, {0.02f, h2 + 0.02f, 0.01f}, false);
    child(5, {-w, (h2 + 0.02f) / 2, -0.08f}, {0.02f, h2 + 0.02f, 0.01f}, false);
    m.setSurface(0.55f, 0.3f, 0.2f);
    // The strip is 0.06 m shorter than the side pieces, which leaves 0.03 m free at each end.
    // Across, it reaches z = 0.01665, exactly where part 7 begins (0.0483 - 0.03165).
    child(6, {0, 0, 0}, {L - 0.06f, 0.03f, 0.0333f}, true);
    m.setSurface(0.2f, 0.2f, 0.2f);
    child(7, {0, 0, 0.0483f}, {L, 0.03f, 0.0633f}, true);
    child(8, {0, 0, -0.0483f}, {L, 0.03f, 0.0633f}, true);
    m.setColor(1, 1, 1);
    m.setSurface(0.4f, 0.4f, 0.3f);
    // Part 10 fills the free 0.03 m at the lower end. In cell set-up it is a visible block whose
    // top, 0.005 + 0.01, is level with the strip's top at 0.015; in other modes it is a fully
    // transparent sheet 1 mm thick on that level.
    if (globals().mode == kModeCellSetup) {
        m.setOpacity(1);
        child(10, {L / 2 - 0.015f, 0.015f - 0.01f, 0}, {0.03f, 0.02f, 0.0333f}, true);
    } else {
        m.setOpacity(0);
        child(10, {L / 2 - 0.015f, 0.015f, 0}, {0.03f, 0.001f, 0.0333f}, true);
    }
    gfx::ClumpPtr c = endModelled(m);
    if (c) placeClump(ctx, *c, position, levelHeight(*row), angle);
    return c;
}

// Builds a foot and stem (tag 1) that carry a head (tag 2), with parts 3, 4 and 6 below the head
// and part 5 below part 4. Part 3 exists in cell set-up only, so code that looks it up must expect
// null in other modes.
gfx::ClumpPtr BuildSensor(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const WyObjectData& r = ctx.pending;
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(1);
    m.vertex({0, 0, 0});
    m.setOpacity(1);
    m.setSurface(0.15f, 0.3f, 0.3f);
    m.setColor(1, 1, 1);
    m.setGeometrySampling(4);
    m.translate({0, 0.0025f, 0});
    m.block({0.02f, 0.005f, 0.02f});
    // Added to the move above, this gives a centre of 0.105, so the 0.2 m stem starts on the
    // foot's top at 0.005.
    m.translate({0, 0.1025f, 0});
    m.block({0.01f, 0.2f, 0.01f});

    m.beginChild();
    m.setClumpTag(2);
    m.resetTransform();
    m.translate({0, 0.2025f, -0.01f});
    // Lays the head's y axis level. The later y offsets in this method therefore run along the
    // head, not upwards.
    m.rotate({1, 0, 0}, 90);
    m.setSurface(0.6f, 0.3f, 0.2f);
    // A colour of -1 means none was chosen: grey body and white caps. Otherwise both take the
    // chosen colour.
    const bool ownColour = r.color != -1;
    const gfx::Color body = ownColour ? ColorRefToRgb(r.color) : gfx::Color{0.5f, 0.5f, 0.5f};
    const gfx::Color caps = ownColour ? body : gfx::Color{1, 1, 1};
    m.setColor(body.r, body.g, body.b);
    m.cylinder(0.055f, 0.018f, 0.018f, 20);
    m.setColor(caps.r, caps.g, caps.b);
    m.disc(0, -0.018f, 20);
    m.disc(0.055f, 0.018f, 20);
    // Saved so that parts 4 and 6 can start from the head's own frame, whatever the children
    // before them did to the transform.
    const gfx::Matrix head = m.modellingTransform();
    if (globals().mode == kModeCellSetup) {
        m.beginChild();
        m.setClumpTag(3);
        m.setOpacity(1);
        m.setSurface(0.4f, 0.45f, 0.4f);
        m.setColor(0, 1, 0);
        m.translate({0, 0.055f, 0});
        m.cylinder(0.1f, 0.014f, 0.03f, 8);
        m.disc(0.1f, 0.03f, 8);
        m.endChild();
    }
    m.transform(head, gfx::Combine::Replace);
    m.beginChild();
    m.setClumpTag(4);
    m.setColor(0, 1, 0);
    m.translate({0, 0.055f, 0});
    m.block({0.01f, 0.01f, 0.01f});
    m.beginChild();
    m.setClumpTag(5);
    m.setColor(1, 0, 0);
    // Measured from part 4, so part 5 lies 0.055 + 0.125 = 0.18 m along the head's axis.
    m.translate({0, 0.125f, 0});
    m.block({0.0005f, 0.0005f, 0.0005f});
    m.endChild();
    m.endChild();
    m.transform(head, gfx::Combine::Replace);
    m.beginChild();
    m.setClumpTag(6);
    m.setSurface(0.2f, 0.6f, 0.4f);
    m.setColor(0.8f, 0.8f, 0);
    m.translate({0, -0.07f, 0});
    m.cylinder(0.015f, 0.01f, 0.01f, 20);
    m.disc(0, -0.01f, 20);
    m.endChild();
    m.endChild();
    gfx::ClumpPtr c = endModelled(m);
    if (!c) return nullptr;
    placeClump(ctx, *c, position, levelHeight(*row), angle);
    // Registered only after placement, so the simulation receives the sensor where it stands in
    // the cell.
    if (globals().mode == kModeCellSimulation) ctx.cell->registerSensor(ctx, *c);
    return c;
}

gfx::ClumpPtr BuildExTable(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(1, 0.5f, 0);
    m.translate({0, 0.042f, 0});
    m.block({0.318f, 0.084f, 0.178f});
    m.setSurface(0.2f, 0, 0);
    m.setColor(1, 1, 1);
    for (gfx::Vec3 place : {gfx::Vec3{0.121f, 0.084f, 0.039f}, gfx::Vec3{0.059f, 0.084f, -0.054f},
                            gfx::Vec3{-0.061f, 0.084f, -0.054f}, gfx::Vec3{-0.124f, 0.084f, 0.034f},
                            gfx::Vec3{-0.054f, 0.084f, 0.054f}}) {
        // The places are absolute, so the move to the previous disc has to be cleared first.
        m.resetTransform();
        m.translate(place);
        m.disc(0.002f, 0.016f, 20);
    }
    // A tagged child of its own, so it can be found and changed apart from the table.
    m.beginChild();
    m.setClumpTag(1);
    m.resetTransform();
    m.translate({0.041f, 0.084f, 0.054f});
    m.setLightSampling(2);
    m.setSurface(0.2f, 0.3f, 0.2f);
    m.setColor(1, 0, 0);
    m.cylinder(0.015f, 0.01f, 0.01f, 20);
    m.disc(0.015f, 0.01f, 20);
    m.endChild();
    gfx::ClumpPtr c = endModelled(m);
    if (c) placeClump(ctx, *c, position, placementHeight(ctx, *row), angle);
    return c;
}

// Builds a box with one small light per channel, n inputs and n outputs. The record's link is the
// channel count and must be 8 or 16, else the build fails. uniformScale is the controller ID; it
// is checked in cell simulation only, where a value outside 1 to 25 is reported and replaced by 1
// in the pending record, and the build goes on.
gfx::ClumpPtr BuildDigitalIo(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    WyObjectData& r = ctx.pending;
    const int n = r.link;
    if (n != 8 && n != 16) {
        ShowEngineMessage(kLevelFatal, "The N parameter for DIGITALIO can be 8 or 16 only.");
        return nullptr;
    }
    const bool cell = globals().mode == kModeCellSimulation;
    if (cell && (r.uniformScale < 1 || r.uniformScale > 25)) {
        ShowEngineMessage(kLevelFatal, "The M parameter for DIGITALIO is not a valid controller ID.");
        r.uniformScale = 1;
    }
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.3f, 0.3f, 0.2f);
    m.setColor(1, 1, 1);
    m.translate({0, 0.04f, 0});
    m.block({0.4f, 0.08f, 0.3f});
    gfx::ClumpPtr box = endModelled(m);
    if (!box) return nullptr;
    // The box's second face carries the panel's picture.
    if (box->polygonCount() >= 2)
        if (gfx::TexturePtr tex = gfx::Texture::load("dio.bmp")) {
            // Polygons count from 1, hence the test for at least two. Without the picture the box
            // simply stays plain.
            box->editPolygon(2).texture = tex;
            box->editPolygon(2).textureMode = 2;
        }
    for (int output = 0; output <= 1; ++output) {
        const float rowZ = output ? 0.07f : -0.07f;
        for (int ch = 0; ch < n; ++ch) {
            const int k = ch % 8;
            // Eight lights to a row, with 0.03 m extra after the fourth; channels 8 to 15 form a
            // second row 0.04 m further on. Output channel 12 has k = 4, so x = 0.16 - 0.16 + 0.03
            // = 0.03 and z = 0.07 + 0.04 = 0.11.
            const float x = 0.04f * float(k) - 0.16f + (k > 3 ? 0.03f : 0.0f);
            const float z = rowZ + (ch > 7 ? 0.04f : 0.0f);
            gfx::Modeller lm;
            lm.beginClump();
            lm.setSurface(0.2f, 0, 0);
            lm.setColor(0, 1, 0);
            // The corners run counter-clockwise seen from above, so the light faces up; the
            // reverse order would turn it down. At 0.081 it lies 1 mm above the box's top, clear
            // of that face.
            const int a = lm.vertex({x + 0.009f, 0.081f, z + 0.006f}), b = lm.vertex({x + 0.009f, 0.081f, z - 0.006f}),
                      c = lm.vertex({x - 0.009f, 0.081f, z - 0.006f}), d = lm.vertex({x - 0.009f, 0.081f, z + 0.006f});
            lm.quad(a, b, c, d);
            gfx::ClumpPtr light = endModelled(lm);
            if (!light) return nullptr;
            // The box owns the light from here on and light is empty, so registration uses the
            // returned pointer.
            gfx::Clump* added = box->addChild(std::move(light));
            if (cell) ctx.cell->registerIoLight(ctx, r.uniformScale, output == 1, ch, *added);
        }
    }
    placeClump(ctx, *box, position, placementHeight(ctx, *row), angle);
    return box;
}

}  // namespace sim3d
