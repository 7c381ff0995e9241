/*
 * Carries the router's clamps between the program's INI and the scene, with the corner in mm in
 * the file and in inches in the scene. A read fills both kinds of clamps whatever the scene's kind
 * is, and leaves the kind itself and the closed flags alone. A write takes those flags from the
 * last Check and the positions from the marks, so the scene needs its table and a finished Check
 * before it is written.
 */
#include "cellview/setup/RouterClampSettings.h"

#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"
#include "verify/StockSettings.h"

#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <cstdio>
#include <string>

namespace stocksetup {

namespace {

std::string RouterVector(double a, double b, double c)
{
    return plat::FormatDouble(a) + "," + plat::FormatDouble(b) + "," + plat::FormatDouble(c);
}

// Places count from 0 in the scene and from 1 in the file: place 0 shown is "Clamp1Show".
std::string RouterKey(int b, const char* what) { return "Clamp" + std::to_string(b + 1) + what; }

// Six significant digits are kept, so an angle of 12.345678 is written as 12.3457 and reads back
// as that.
std::string Real(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

void ReadRouterClamps(const std::filesystem::path& programIni, routerclamps::RouterClampScene& scene)
{
    const plat::Profile settings(programIni);
    scene.stockColor = ReadStockSettings(settings, scene.stock, scene.spacer, false);
    // A ViseX of 50.8 mm becomes 2 inches, and WriteRouterClamps multiplies by the same 25.4.
    scene.x = sceneparts::SettingReal(settings, "Graphic", "ViseX", 0) / 25.4;
    scene.y = sceneparts::SettingReal(settings, "Graphic", "ViseY", 0) / 25.4;
    scene.angle = sceneparts::SettingReal(settings, "Graphic", "ViseAngle", 0);
    // The jig's offsets and turn under the same keys are no place of the stock: it starts where a new machine has it.
    const int type = settings.GetInt("Graphic", "ViseType", 0);
    // Types 0 and 1 are the values a write stores from the scene's kind; another type belongs to
    // another fixture. The type is used for this test only, so the caller has to set the scene's
    // kind.
    if (type != 0 && type != 1) scene.x = scene.y = scene.angle = 0;
    for (int b = 0; b < routerclamps::kPlaces; ++b) {
        routerclamps::StepPlace& p = scene.steps[std::size_t(b)];
        p.inUse = settings.GetInt("StepClamps", RouterKey(b, "Show"), 0) != 0;
        p.angle = sceneparts::SettingReal(settings, "StepClamps", RouterKey(b, "Angle"), 0);
        p.clampSize = KitSizeOr(settings.GetInt("StepClamps", RouterKey(b, "Clamp"), 0), 0);
        p.blockSize = KitSizeOr(settings.GetInt("StepClamps", RouterKey(b, "Block"), 0), 0);
        p.shift = sceneparts::SettingReal(settings, "StepClamps", RouterKey(b, "Shift"), 0);
        routerclamps::GripPlace& g = scene.grips[std::size_t(b)];
        g.inUse = settings.GetInt("GripClamps", RouterKey(b, "Show"), 0) != 0;
        g.angle = sceneparts::SettingReal(settings, "GripClamps", RouterKey(b, "Angle"), 0);
    }
}

bool WriteRouterClamps(const std::filesystem::path& programIni, const routerclamps::RouterClampScene& scene)
{
    // Any other kind has no section of its own. It is turned away before a batch exists, so the
    // file stays untouched.
    if (scene.kind != 0 && scene.kind != 1) return false;
    const char* section = scene.kind == 0 ? "StepClamps" : "GripClamps";
    plat::ProfileBatch batch;
    // Goes in ahead of the writes, so the keys of places no longer in use do not come back as
    // clamps at the next read.
    batch.DeleteSection(section);
    for (int b = 0; b < routerclamps::kPlaces; ++b) {
        // Without its mark a place gives 0,0,0 here, and that would be written as its position.
        const gfx::Vec3 at = scene.PlacePosition(b);
        const std::string pos = RouterVector(at.x, at.y, at.z);
        if (scene.kind == 0) {
            const routerclamps::StepPlace& p = scene.steps[std::size_t(b)];
            if (!p.inUse) continue;
            batch.WriteInt(section, RouterKey(b, "Show"), 1)
                .WriteString(section, RouterKey(b, "Angle"), Real(p.angle))
                .WriteInt(section, RouterKey(b, "IsClosed"), p.closed ? 1 : 0)
                .WriteString(section, RouterKey(b, "Pos"), pos)
                .WriteInt(section, RouterKey(b, "Clamp"), p.clampSize)
                .WriteInt(section, RouterKey(b, "Block"), p.blockSize)
                .WriteString(section, RouterKey(b, "Shift"), Real(p.shift));
        } else {
            const routerclamps::GripPlace& g = scene.grips[std::size_t(b)];
            if (!g.inUse) continue;
            batch.WriteInt(section, RouterKey(b, "Show"), 1)
                .WriteString(section, RouterKey(b, "Angle"), Real(g.angle))
                .WriteInt(section, RouterKey(b, "IsClosed"), g.closed ? 1 : 0)
                .WriteString(section, RouterKey(b, "Pos"), pos);
        }
    }
    // The stock's corner goes in the same batch as the clamps, so the two can't come from
    // different saves. The kind becomes the type that the next read looks at.
    batch.WriteDouble("Graphic", "ViseX", scene.x * 25.4)
        .WriteDouble("Graphic", "ViseY", scene.y * 25.4)
        .WriteDouble("Graphic", "ViseAngle", scene.angle)
        .WriteInt("Graphic", "ViseType", scene.kind)
        .WriteString("Verify", "StockDim", RouterVector(scene.stock[0], scene.stock[1], scene.stock[2]))
        .WriteString("Verify", "SpacerDim", RouterVector(scene.spacer[0], scene.spacer[1], scene.spacer[2]));
    plat::Profile file(programIni);
    // Up to here the changes were only collected; the result tells the caller whether they reached
    // the file.
    return file.Apply(batch);
}

}  // namespace stocksetup
