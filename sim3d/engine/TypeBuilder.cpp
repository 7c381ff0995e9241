// The generic type builder and what every builder shares: the pending row, the placement rules, the
// surface of parts and the reports of missing shapes and failed clumps.
#include "sim3d/engine/Builders.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/ShapeFile.h"
#include "gfx/Texture.h"

namespace sim3d {

// The row comes from ctx.pending.typeIndex at the time of the call, so a builder that wants
// another row, as BuildWeldGun does, must change the index first. BuildTypeShape treats a null row
// as a failed build.
ObjectType* pendingRow(SimContext& ctx)
{
    return objectTypeRow(ctx.pending.typeIndex);
}

// The height argument replaces position.y, which is not read here. ctx.workMatrix is overwritten
// and keeps this placement afterwards.
void placeClump(SimContext& ctx, gfx::Clump& clump, gfx::Vec3 position, float height, float angle)
{
    ctx.workMatrix = gfx::Matrix::translation({position.x, height, position.z});
    // Precat puts the turn before the translation, so the clump spins about its own origin.
    // Applied after it, the turn would swing the clump round the world's vertical axis.
    ctx.workMatrix.rotate({0, 1, 0}, angle, gfx::Combine::Precat);
    clump.setJoint(ctx.workMatrix);
}

float givenHeight(gfx::Vec3 position)
{
    return position.y;
}

float levelHeight(const ObjectType& row)
{
    // A level outside the table falls back to entry 0, so a bad row still gets a height.
    const int level = row.level >= 0 && row.level < int(kPlacementHeights.size()) ? row.level : 0;
    return kPlacementHeights[std::size_t(level)];
}

float placementHeight(const SimContext& ctx, const ObjectType& row)
{
    const int mode = ctx.pending.placement;
    // Mode 0, a negative mode or one past the table leaves the choice to the row's level. Mode 1
    // reads the table here, whereas BuildTypeShape takes position.y for it.
    if (mode <= 0 || mode >= int(kPlacementHeights.size())) return levelHeight(row);
    return kPlacementHeights[std::size_t(mode)];
}

gfx::Color ColorRefToRgb(std::int32_t colorRef)
{
    // Red sits in the lowest byte: 0x0000FF80 gives r = 128/255, about 0.5, g = 1 and b = 0. The
    // top byte is dropped.
    const auto v = std::uint32_t(colorRef);
    return {float(v & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f};
}

void setPartSurface(gfx::Modeller& m, const WyObjectData& record)
{
    // Only state 0 is translucent. Otherwise the states differ in the middle surface coefficient,
    // and state 2 shares the default's 0.4 with unknown values.
    switch (record.partState) {
    case 0:
        m.setOpacity(0.7f);
        m.setSurface(0.5f, 0.7f, 0.5f);
        break;
    case 1:
        m.setOpacity(1);
        m.setSurface(0.5f, 0.5f, 0.5f);
        break;
    case 3:
        m.setOpacity(1);
        m.setSurface(0.5f, 0.2f, 0.5f);
        break;
    default:
        m.setOpacity(1);
        m.setSurface(0.5f, 0.4f, 0.5f);
        break;
    }
    const gfx::Color c = ColorRefToRgb(record.color);
    m.setColor(c.r, c.g, c.b);
}

// A null clump is reported but still returned, so the caller has to test it.
gfx::ClumpPtr endModelled(gfx::Modeller& m)
{
    gfx::ClumpPtr c = m.endClump();
    if (!c) ShowEngineMessage(kLevelInternalError, "CREATOBJ Error: RwClumpEnd is NULL !");
    return c;
}

gfx::ClumpPtr readShapeOrReport(const std::string& name)
{
    gfx::ClumpPtr c = gfx::readShape(name);
    if (!c) ShowEngineMessage(kLevelFatal, "Cannot read script " + name);
    return c;
}

bool resourceFileExists(const std::string& name)
{
    return ResourceFileExists(name);
}

void textureAllPolygons(gfx::Clump& clump, const gfx::TexturePtr& texture)
{
    clump.forEachPolygon([&](gfx::Polygon& p) { p.texture = texture; });
}

namespace {

// The texture of a bitmap on one face; false (after "Cannot read bitmap %s") when it cannot be read.
bool textureFace(gfx::Clump& clump, int polygon, const std::string& bitmap)
{
    gfx::TexturePtr tex = gfx::Texture::load(bitmap);
    if (!tex) {
        ShowEngineMessage(kLevelFatal, "Cannot read bitmap " + bitmap);
        return false;
    }
    clump.editPolygon(polygon).texture = tex;
    return true;
}

}  // namespace

gfx::ClumpPtr BuildTypeShape(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    gfx::ClumpPtr shape = readShapeOrReport(row->shapeFile);
    if (!shape) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    // This vertex precedes the embedded shape; BuildWeldStation later moves vertex 1 of the
    // finished clump.
    m.vertex({0, 0, 0});
    m.embed(std::move(shape));
    gfx::ClumpPtr clump = endModelled(m);
    if (!clump) return nullptr;

    // A polygon index counts only within its own clump, so faceOwner changes together with face
    // when the search moves to the part tagged 9.
    gfx::Clump* faceOwner = clump.get();
    int face = clump->polygonTagged(1);
    if (!face)
        if (gfx::Clump* p9 = clump->findTagged(9); p9 && p9 != clump.get()) {
            faceOwner = p9;
            face = p9->polygonTagged(1);
        }
    // A shape without the tagged face is built untextured, but a face whose bitmap cannot be read
    // fails the whole build.
    if (face && !textureFace(*faceOwner, face, row->bitmap1)) return nullptr;
    if (int face2 = clump->polygonTagged(2); face2 && !textureFace(*clump, face2, row->bitmap2)) return nullptr;

    float height = levelHeight(*row);
    if (ctx.pending.placement == 1)
        height = position.y;
    else if (ctx.pending.placement == 2)
        height = kPlacementHeights[2];
    placeClump(ctx, *clump, position, height, angle);
    return clump;
}

}  // namespace sim3d
