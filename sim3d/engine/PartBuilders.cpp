/*
 * Makes the clumps of parts, templates and lettering from the sizes, names and colour in the
 * context's pending record. A builder models the shape around its own origin, by code or from a
 * shape file, and then places it in the scene; whoever calls it owns the result, and null means
 * that nothing was made. The remaining functions recolour objects that already exist and hang a
 * vise under a machine model.
 */
#include "sim3d/engine/PartBuilders.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include "gfx/ShapeFile.h"
#include "gfx/Texture.h"

#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <cmath>
#include <cstdio>

namespace sim3d {

namespace {

// A tenth of a millimetre in scene metres. It keeps the bottom face out of the plane of the
// surface below, where the two would flicker.
constexpr float kLift = 0.0001f;

// The vertex at the origin must come first: the object labels are drawn at vertex 1. The clump is
// left open for the caller's geometry until finishGiven ends it.
gfx::Modeller& startPart(gfx::Modeller& m, const WyObjectData& record)
{
    m.beginClump();
    m.vertex({0, 0, 0});
    setPartSurface(m, record);
    return m;
}

// The height comes from the given position through givenHeight, not from the type's row in the
// table.
gfx::ClumpPtr finishGiven(SimContext& ctx, gfx::Modeller& m, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = endModelled(m);
    if (c) placeClump(ctx, *c, position, givenHeight(position), angle);
    return c;
}

// Reaches the polygons of this one clump; to colour its parts too, the caller walks them with
// forEach.
void colourPolygons(gfx::Clump& clump, gfx::Color c)
{
    clump.forEachPolygon([&](gfx::Polygon& p) { p.color = c; });
}

}  // namespace

gfx::ClumpPtr BuildBall(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    gfx::Modeller m;
    startPart(m, r);
    // size1 is the diameter. For 0.05 the centre goes to 0.0251, which leaves the lowest point at
    // the lift of 0.0001.
    m.translate({0, r.size1 / 2 + kLift, 0});
    m.sphere(r.size1 / 2, 16);
    return finishGiven(ctx, m, position, angle);
}

gfx::ClumpPtr BuildBoxShape(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    gfx::Modeller m;
    startPart(m, r);
    // size2 is the height, size1 and size3 the sides on the ground. The block is centred on its
    // own middle, so a box 0.04 high is raised by 0.0201.
    m.translate({0, r.size2 / 2 + kLift, 0});
    m.block({r.size1, r.size2, r.size3});
    return finishGiven(ctx, m, position, angle);
}

gfx::ClumpPtr BuildCylinderShape(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    gfx::Modeller m;
    startPart(m, r);
    m.translate({0, kLift, 0});
    // size1 is the diameter and size2 the length. The lying form is raised by its radius and set
    // back by half its length, 0.02 and 0.05 for sizes 0.04 and 0.1, then turned so that its axis
    // runs along z, centred on the object's point. The moves must come before the turns, which
    // change the axes for what follows.
    if (r.isType("HCYLINDER")) {
        m.translate({0, r.size1 / 2, -r.size2 / 2});
        m.rotate({0, 0, 1}, 90);
        m.rotate({1, 0, 0}, 90);
    }
    m.disc(r.size2, r.size1 / 2, 20);
    m.disc(0, -r.size1 / 2, 20);
    // Set after the two end discs, so it acts on the curved side alone. All three pieces use 20
    // sides so that their edges meet.
    m.setLightSampling(2);
    m.cylinder(r.size2, r.size1 / 2, r.size1 / 2, 20);
    return finishGiven(ctx, m, position, angle);
}

gfx::ClumpPtr BuildWeldPlate(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    // Surface and colour are set directly here rather than through setPartSurface.
    m.setSurface(0.6f, 0.3f, 0.2f);
    const gfx::Color c = ColorRefToRgb(r.color);
    m.setColor(c.r, c.g, c.b);
    const float h = r.size2 / 2 + kLift;
    // The block is a part of its own, so that the plate's marker vertices are its vertices 2 to 6.
    m.beginChild();
    m.translate({0, h, 0});
    m.block({r.size1, r.size2, r.size3});
    m.endChild();
    gfx::ClumpPtr plate = endModelled(m);
    if (!plate) return nullptr;
    // Four corners and the centre, at half the plate's height and in the plate's own coordinates.
    // A plate of 0.2 by 0.01 by 0.1 gets vertex 2 at (-0.1, 0.0051, 0.05). The order fixes the
    // vertex numbers, so new vertices belong after these.
    for (gfx::Vec3 v : {gfx::Vec3{-r.size1 / 2, h, r.size3 / 2}, gfx::Vec3{-r.size1 / 2, h, -r.size3 / 2},
                        gfx::Vec3{r.size1 / 2, h, -r.size3 / 2}, gfx::Vec3{r.size1 / 2, h, r.size3 / 2},
                        gfx::Vec3{0, h, 0}})
        plate->addVertex(v);
    placeClump(ctx, *plate, position, givenHeight(position), angle);
    return plate;
}

// The cube's own clump holds only two vertices, the foot and the centre; its polygons are in a
// child. A colour set on the object alone therefore does not reach the body, while one set on the
// whole hierarchy does.
gfx::ClumpPtr BuildCncCube(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    auto surface = [&](gfx::Modeller& m) {
        setPartSurface(m, r);
        // Must follow setPartSurface, because it replaces the surface values set there and keeps
        // the rest.
        m.setSurface(0.6f, 0.1f, 0.1f);
    };
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    surface(m);
    const gfx::Vec3 centre{0, r.size2 / 2 + kLift, 0};
    m.vertex(centre);
    gfx::ClumpPtr cube = endModelled(m);
    if (!cube) return nullptr;
    gfx::Modeller child;
    child.beginClump();
    surface(child);
    child.translate(centre);
    child.block({r.size1, r.size2, r.size3});
    gfx::ClumpPtr body = endModelled(child);
    if (!body) return nullptr;
    // The cube takes ownership of the body, which must not be used through this pointer
    // afterwards.
    cube->addChild(std::move(body));
    placeClump(ctx, *cube, position, givenHeight(position), angle);
    return cube;
}

gfx::ClumpPtr BuildTemplate(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    // A missing row or an unreadable shape is not an error here: the template is then modelled in
    // code.
    if (gfx::ClumpPtr shape = row ? gfx::readShape(row->shapeFile) : nullptr) {
        m.embed(std::move(shape));
    } else {
        m.setClumpTag(1);
        m.setSurface(0.2f, 0.5f, 0.3f);
        m.setColor(1, 1, 1);
        // The plate is 0.02 thick, so it reaches from 0.0001 to 0.0201. The next move adds 0.025,
        // which puts the centre of the 0.03 cube at 0.0351 and its underside exactly on the plate.
        m.translate({0, 0.0101f, 0});
        m.block({0.17f, 0.02f, 0.12f});
        m.translate({0, 0.025f, -0.045f});
        m.beginChild();
        m.setClumpTag(2);
        m.setSurface(0.1f, 0.3f, 0.2f);
        m.block({0.03f, 0.03f, 0.03f});
        m.endChild();
    }
    return finishGiven(ctx, m, position, angle);
}

namespace {

// Wraps the shape in a new clump so that vertex 1 is at the origin, whatever vertices the file
// has.
gfx::ClumpPtr embedNamedShape(const std::string& file)
{
    gfx::ClumpPtr shape = readShapeOrReport(file);
    if (!shape) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(shape));
    return endModelled(m);
}

}  // namespace

gfx::ClumpPtr BuildNamedShape(SimContext& ctx, gfx::Vec3 position, float angle)
{
    // The file is chosen by the object's name, not by its type: the name "GEAR" reads "GEAR.RWX".
    gfx::ClumpPtr c = embedNamedShape(std::string(ctx.pending.nameText()) + ".RWX");
    if (c) placeClump(ctx, *c, position, givenHeight(position), angle);
    return c;
}

gfx::ClumpPtr BuildDemoPart(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = embedNamedShape(ctx.pendingDemoName + ".RWX");
    if (!c) return nullptr;
    gfx::Clump* owner = c.get();
    int face = c->polygonTagged(1);
    // The face tagged 1 is looked for in the clump itself, then in a part tagged 1. The owner is
    // kept along with the face, because a face number is valid only within its own clump.
    if (!face)
        if (gfx::Clump* p1 = c->findTagged(1); p1 && p1 != c.get()) {
            owner = p1;
            face = p1->polygonTagged(1);
        }
    if (face) {
        // A shape without the tagged face stays as it is, but one that has the face and no
        // readable bitmap is not made at all.
        gfx::TexturePtr tex = gfx::Texture::load(ctx.pendingDemoName + ".BMP");
        if (!tex) return nullptr;
        owner->editPolygon(face).texture = tex;
    }
    placeClump(ctx, *c, position, givenHeight(position), angle);
    return c;
}

gfx::ClumpPtr BuildCncBox(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const WyObjectData& r = ctx.pending;
    float k = r.size3;
    // size3 scales the height if it lies above 0 and up to 50. Otherwise the ending of the type
    // decides: with size3 0, a type ending in "_M" gets 0.6. Writing the test as a negation also
    // sends a value that is not a number down this path.
    if (!(k > 0 && k <= 50)) {
        const std::string_view t = r.typeText();
        k = t.ends_with("_S") ? 0.3f : t.ends_with("_M") ? 0.6f : 1.0f;
    }
    gfx::ClumpPtr shape = readShapeOrReport(row->shapeFile);
    if (!shape) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    // The scale must be set before the shape is embedded. size2 goes to z here, unlike in the box
    // builder, where it is the height.
    m.scale({r.size1, k, r.size2});
    m.embed(std::move(shape));
    gfx::ClumpPtr c = endModelled(m);
    if (!c) return nullptr;
    // Returns true also when the shape has no such face, so only an unreadable bitmap stops the
    // builder.
    auto texture = [&](int tag, const std::string& bitmap) {
        int face = c->polygonTagged(tag);
        if (!face) return true;
        gfx::TexturePtr tex = gfx::Texture::load(bitmap);
        if (!tex) {
            ShowEngineMessage(kLevelFatal, "Cannot read bitmap " + bitmap);
            return false;
        }
        c->editPolygon(face).texture = tex;
        return true;
    };
    // bitmap1 is a base name here, so "DOOR" loads "DOOR0.BMP"; bitmap2 is used as the full file
    // name.
    if (!texture(1, row->bitmap1 + "0.BMP") || !texture(2, row->bitmap2)) return nullptr;
    placeClump(ctx, *c, position, placementHeight(ctx, *row), angle);
    return c;
}

gfx::ClumpPtr BuildText(SimContext& ctx, gfx::Vec3 position, float /*angle*/)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const std::string file = std::string(ctx.pending.nameText()) + ".BMP";
    gfx::TexturePtr tex = gfx::Texture::load(file);
    if (!tex) {
        ShowEngineMessage(kLevelError, "IDS_CREATOBJErrorBitmapForTextCannotBeRead " + file);
        return nullptr;
    }
    // The label faces the front from both sides: a sprite standing at its point.
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setTexture(tex);
    const int a = m.vertex({-0.5f, -0.5f, 0}), b = m.vertex({0.5f, -0.5f, 0}), c = m.vertex({0.5f, 0.5f, 0}),
              d = m.vertex({-0.5f, 0.5f, 0});
    // The same four corners are wound both ways, giving one quad for each side of the sprite.
    m.quad(b, a, d, c);
    m.quad(a, b, c, d);
    gfx::ClumpPtr sprite = endModelled(m);
    if (!sprite) return nullptr;
    // The height is that of the type's level, and position.y is not used. The scale is put in
    // front of the move, so it makes the unit square 0.6 by 0.3 without shifting its place.
    ctx.workMatrix = gfx::Matrix::translation({position.x, levelHeight(*row), position.z});
    ctx.workMatrix.scale({0.6f, 0.3f, 1}, gfx::Combine::Precat);
    sprite->setJoint(ctx.workMatrix);
    // With external number 0, LabelText writes no number at an object.
    ctx.pending.extId = 0;
    return sprite;
}

// The array still holds the third line when the loop ends. A line of more than 255 characters is
// read in pieces, and each piece counts as a line.
float ReadGlyphWidth(const std::string& glyphFile)
{
    const std::string path = ResourceFilePath(glyphFile);
    if (path.empty()) return -1;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    int lines = 0;
    while (lines < 3 && std::fgets(line, sizeof line, f)) ++lines;
    std::fclose(f);
    if (lines < 3) return -1;
    std::string third(line);
    if (!third.empty()) third.pop_back();
    CommandScanner scan(third);
    // Six items are skipped and the seventh is the width: "a b c d e f 0.62" gives 0.62.
    for (int i = 0; i < 6; ++i)
        if (!scan.word()) return -1;
    std::optional<float> width = scan.real();
    if (!width || *width < 0 || *width > 1000) return -1;
    return *width;
}

// Several record fields have another use for lettering: link is the scale, and size1 to size3 are
// the axis of the turn.
gfx::ClumpPtr BuildText3D(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const WyObjectData& r = ctx.pending;
    const std::string text(r.nameText());
    const float scale = float(r.link);
    const bool uniform = std::int16_t(r.uniformScale) == 1;
    const bool solid = std::int16_t(r.solidText) != 0;
    const gfx::Color colour = ColorRefToRgb(r.color);
    const float opacity = r.partState == 0 ? 0.7f : 1.0f;  // as setPartSurface gives it

    ctx.workMatrix = gfx::Matrix::translation(position);
    const gfx::Vec3 axis{r.size1, r.size2, r.size3};
    // An axis of length zero has no direction, so the text is then left unturned.
    if (gfx::length(axis) > 0) ctx.workMatrix.rotate(axis, angle, gfx::Combine::Precat);

    gfx::ClumpPtr root = gfx::Clump::create();
    float advance = 0;
    for (unsigned char ch : text) {
        // Glyph files are named by character code with one zero in front below 100: "A" is "065"
        // and "z" is "122". The unsigned type keeps codes above 127 positive.
        const std::string name = ch < 100 ? format("0%d", int(ch)) : format("%d", int(ch));
        const std::string glyphFile = std::string(solid ? "TextSolid\\" : "Text\\") + name + ".RWX";
        gfx::ClumpPtr glyph = gfx::readShape(glyphFile);
        // One glyph that cannot be read drops the whole text; the glyphs added so far go with the
        // root.
        if (!glyph) return nullptr;
        glyph->forEach([&](gfx::Clump& g) {
            g.forEachPolygon([&](gfx::Polygon& p) {
                p.surface.ambient = 0.6f;
                p.color = colour;
                p.opacity = opacity;
            });
        });
        const float width = ReadGlyphWidth(glyphFile);
        if (width < 0) return nullptr;
        // Each glyph starts where the widths before it end: after widths 0.6 and 0.5 the third
        // starts at 1.1.
        glyph->transformJoint(gfx::Matrix::translation({advance, 0, 0}), gfx::Combine::Postcat);
        advance += width;
        root->addChild(std::move(glyph));
    }
    const gfx::Vec3 s = uniform ? gfx::Vec3{scale, scale, scale} : gfx::Vec3{1, 1, 1};
    // Put in front, the scale acts before the turn and the move. It therefore enlarges the glyphs
    // and their spacing but not the distance to the position.
    ctx.workMatrix.scale(s, gfx::Combine::Precat);
    root->transformJoint(ctx.workMatrix, gfx::Combine::Postcat);
    return root;
}

// Only the polygons change; the colour in the object's record stays as it was.
int SetObjectColor(SimContext& ctx, int intId, std::int32_t colorRef)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    if (!c) return 0;
    colourPolygons(*c, ColorRefToRgb(colorRef));
    return 1;
}

int SetObjectColorByExtId(SimContext& ctx, int extId, std::int32_t colorRef)
{
    gfx::Clump* c = FindObjectByExtId(ctx, extId);
    if (!c) return 0;
    if (c->findTagged(101)) return 1;
    const gfx::Color colour = ColorRefToRgb(colorRef);
    c->forEach([&](gfx::Clump& each) { colourPolygons(each, colour); });
    return 1;
}

gfx::Clump* AddVise(SimContext& ctx, gfx::Clump& parent, int kind, gfx::Vec3 origin)
{
    gfx::ClumpPtr vise;
    float d = 0;
    // Kind 0 still gives a clump with one vertex and the tag, so the mounting point exists without
    // a visible vise.
    if (kind == 0) {
        vise = gfx::Clump::create();
        vise->addVertex({0, 0, 0});
    } else {
        const char* file = kind == 1 ? "ManualVise.rwx" : kind == 2 ? "PneuVise.rwx" : kind == 3 ? "PneuViseSingle.rwx" : nullptr;
        if (!file) return nullptr;
        gfx::ClumpPtr shape = gfx::readShape(file);
        if (!shape) return nullptr;
        gfx::Modeller m;
        m.beginClump();
        m.embed(std::move(shape));
        vise = m.endClump();
        if (!vise) return nullptr;
        d = kind == 1 ? 0.038f : kind == 2 ? 0.139f : 0.0f;
    }
    plat::Profile layout(ctx.layoutPath);
    auto millimetres = [&](const char* key) {
        // A missing key reads as "0", and text that is not a number counts as 0 as well. No more
        // than 64 characters are looked at.
        std::string text = layout.GetString("General", key, "0").substr(0, 64);
        return float(plat::ScanDouble(text).value_or(0.0));
    };
    const float viseX = millimetres("ViseX"), viseY = millimetres("ViseY");
    vise->setTag(200);
    // ViseY runs against z. A manual vise with ViseX 50 and ViseY 20 moves by 0.038 + 0.05 = 0.088
    // in x and by -0.02 in z.
    vise->setJoint(gfx::Matrix::translation({origin.x + d + viseX / 1000, origin.y, origin.z - viseY / 1000}));
    // The parent owns the vise; the returned pointer is only for access.
    return parent.addChild(std::move(vise));
}

}  // namespace sim3d
