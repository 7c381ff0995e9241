/*
 * Gives the fixture builders their common pieces: small clumps to tag and place, joints, the
 * removal of old parts, and the fixture's settings read in scene units. ReadFixturePlace passes
 * the offsets and the angle through SettingReal, so a value that is not finite becomes 0 before it
 * reaches a joint.
 */
#include "cellview/scene/SceneParts.h"

#include "verify/StockSettings.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "platform/Profile.h"

#include <cmath>

namespace sceneparts {

gfx::ClumpPtr Wrapped(const std::string& shape)
{
    gfx::ClumpPtr read = gfx::readShape(shape);
    if (!read) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(read));
    return m.endClump();
}

gfx::ClumpPtr LitBlock(gfx::Vec3 size, gfx::Color color)
{
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(color.r, color.g, color.b);
    m.setGeometrySampling(4);
    m.block(size);
    return m.endClump();
}

gfx::ClumpPtr Anchor()
{
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    return m.endClump();
}

gfx::Matrix TurnThenMove(gfx::Vec3 axis, float degrees, gfx::Vec3 at)
{
    gfx::Matrix joint = gfx::Matrix::rotation(axis, degrees);
    // Added after the rotation, the move is not turned with it: at 90 degrees about y, a move of
    // 0.1 along x stays along x.
    joint.combine(gfx::Matrix::translation(at), gfx::Combine::Postcat);
    return joint;
}

void DestroyAllTagged(gfx::Clump* under, int tag)
{
    if (!under) return;
    // Searches anew after each removal, since destroying a part also ends its children. Meeting
    // `under` itself ends the loop, which would otherwise destroy the caller's clump.
    while (gfx::Clump* old = under->findTagged(tag)) {
        if (old == under) return;
        gfx::Clump::destroy(old);
    }
}

double SettingReal(const plat::Profile& settings, std::string_view section, std::string_view key, double fallback)
{
    const double value = settings.GetDouble(section, key, fallback);
    return std::isfinite(value) ? value : fallback;
}

FixturePlace ReadFixturePlace(const std::filesystem::path& programIni)
{
    const plat::Profile settings(programIni);
    FixturePlace f;
    f.type = settings.GetInt("Graphic", "ViseType", 0);
    f.x = float(SettingReal(settings, "Graphic", "ViseX", 0) * 0.001);
    f.y = float(SettingReal(settings, "Graphic", "ViseY", 0) * 0.001);
    f.angle = float(SettingReal(settings, "Graphic", "ViseAngle", 0));
    ReadStockSettings(settings, f.stock, f.spacer, true);
    return f;
}

}  // namespace sceneparts
