/*
 * Reads and writes the clamp scene and the vise set-up in the program INI. Both use "ViseX",
 * "ViseY" and "ViseAngle", and "ViseType" tells whose values they are: 0 for the clamps' part
 * corner, anything else for a vise. The file's lengths under these keys are in mm, which the clamp
 * scene takes as they stand and the vise set-up converts to inches. Each writer fills one batch
 * and returns whether it was applied.
 */
#include "cellview/setup/StockSetupSettings.h"

#include "cellview/scene/CellDefaults.h"
#include "cellview/scene/SceneParts.h"
#include "verify/StockSettings.h"

#include "core/base/ProfileRoutines.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <string>

namespace stocksetup {

namespace {

constexpr double kMmPerInch = 25.4;

std::string Vector(const ProfileVector& v)
{
    return plat::FormatDouble(v[0]) + "," + plat::FormatDouble(v[1]) + "," + plat::FormatDouble(v[2]);
}

// Index 0 with "Show" gives "Clamp1Show". The suffix keeps these keys apart from the vise's plain
// "Clamp1" and "Clamp2", which hold something else.
std::string ClampKey(int k, const char* what) { return "Clamp" + std::to_string(k + 1) + what; }

}  // namespace

// A file without the key counts as type 0, the clamps.
int ReadViseType(const std::filesystem::path& programIni)
{
    return plat::Profile(programIni).GetInt("Graphic", "ViseType", 0);
}

// The checks are on unless the key is there and 0.
bool ChecksWanted(const std::filesystem::path& programIni)
{
    return plat::Profile(programIni).GetInt("Graphic", "CheckStockVise", 1) != 0;
}

void ReadClampSetup(const std::filesystem::path& programIni, clampsetup::ClampSetupScene& scene)
{
    const plat::Profile settings(programIni);
    scene.stockColor = ReadStockSettings(settings, scene.stock, scene.spacer, false);
    scene.partX = settings.GetDouble("Graphic", "ViseX", celldefault::kClampPartX);
    scene.partY = settings.GetDouble("Graphic", "ViseY", celldefault::kClampPartY);
    scene.partAngle = settings.GetDouble("Graphic", "ViseAngle", 0);
    // A vise's offsets and turn under the same keys are no place of the part: it starts where a new machine has it.
    if (settings.GetInt("Graphic", "ViseType", 0) != 0) {
        // These are the same defaults that a missing key gives above, so a file last written for a
        // vise and an empty one put the part in the same place.
        scene.partX = celldefault::kClampPartX;
        scene.partY = celldefault::kClampPartY;
        scene.partAngle = 0;
    }
    for (int k = 0; k < 4; ++k) {
        clampsetup::ClampRecord& c = scene.clamps[std::size_t(k)];
        c.inUse = settings.GetInt("Graphic", ClampKey(k, "Show"), 0) != 0;
        c.angle = settings.GetDouble("Graphic", ClampKey(k, "Angle"), 0);
        c.shift = settings.GetDouble("Graphic", ClampKey(k, "Shift"), 0);
        // The fallback is the position the clamp already has in the scene, so a missing key leaves
        // it where it stood.
        c.position = c.lastPosition = settings.GetDouble("Graphic", ClampKey(k, "Pos"), c.position);
        // The stored "IsClosed" is not taken over, so a clamp counts as open after a read.
        c.closed = false;
    }
}

bool WriteClampSetup(const std::filesystem::path& programIni, const clampsetup::ClampSetupScene& scene)
{
    plat::ProfileBatch batch;
    // The 0 marks the next three values as the part's place. With a vise's type left in the file,
    // ReadClampSetup would throw them away and use the defaults.
    batch.WriteInt("Graphic", "ViseType", 0)
        .WriteDouble("Graphic", "ViseX", scene.partX)
        .WriteDouble("Graphic", "ViseY", scene.partY)
        .WriteDouble("Graphic", "ViseAngle", scene.partAngle);
    for (int k = 0; k < 4; ++k) {
        const clampsetup::ClampRecord& c = scene.clamps[std::size_t(k)];
        batch.WriteInt("Graphic", ClampKey(k, "Show"), c.inUse ? 1 : 0)
            .WriteDouble("Graphic", ClampKey(k, "Angle"), c.angle)
            .WriteDouble("Graphic", ClampKey(k, "Shift"), c.shift)
            .WriteDouble("Graphic", ClampKey(k, "Pos"), c.position)
            .WriteInt("Graphic", ClampKey(k, "IsClosed"), c.closed ? 1 : 0);
    }
    batch.WriteString("Verify", "StockDim", Vector(scene.stock)).WriteString("Verify", "SpacerDim", Vector(scene.spacer));
    plat::Profile file(programIni);
    return file.Apply(batch);
}

ViseSettings ReadViseSetup(const std::filesystem::path& programIni, int type)
{
    const plat::Profile settings(programIni);
    ViseSettings v;
    visesetup::ViseSetup& s = v.setup;
    // Taken from the caller and not from the file, so the set-up can be read for a type that has
    // not been written yet. The family is not set here; WriteViseSetup chooses its keys by it, so
    // the caller has to see that it is right.
    s.type = type;
    ReadStockSettings(settings, s.stock, s.spacer, false);
    // A stored 50.8 mm becomes 2 inches.
    s.x = sceneparts::SettingReal(settings, "Graphic", "ViseX", 0) / kMmPerInch;
    s.y = sceneparts::SettingReal(settings, "Graphic", "ViseY", 0) / kMmPerInch;
    s.partOffset = sceneparts::SettingReal(settings, "Graphic", "PartOffset", 0) / kMmPerInch;
    const double angle = sceneparts::SettingReal(settings, "Graphic", "ViseAngle", 0);
    // Just the exact quarter turns are kept; 45, 360 or -90 all become 0.
    s.angle = angle == 90 || angle == 180 || angle == 270 ? int(angle) : 0;
    s.clamp1 = settings.GetInt("Graphic", "Clamp1", 0) != 0;
    s.clamp2 = settings.GetInt("Graphic", "Clamp2", 0) != 0;
    // With no keys in the file, clamps 5 and 6 are on while 1 and 2 are off.
    s.clamp5 = settings.GetInt("Graphic", "Clamp5", 1) != 0;
    s.clamp6 = settings.GetInt("Graphic", "Clamp6", 1) != 0;
    // Anything but 2 falls back to 1, so the result is one of these two.
    v.output = settings.GetInt("Graphic", "ViseACC", 1) == 2 ? 2 : 1;
    // Brings any stored number into 0 to 3. C++ keeps the sign in a remainder, hence the added 4:
    // -1 gives -1, then 3, and 3 stays; 5 gives 1, then 5, then 1 again.
    s.jigPos = ((settings.GetInt("Graphic", "JigPos", 0) % 4) + 4) % 4;
    return v;
}

bool WriteViseSetup(const std::filesystem::path& programIni, const ViseSettings& v)
{
    const visesetup::ViseSetup& s = v.setup;
    plat::ProfileBatch batch;
    // The way back from inches to the file's mm: 2 becomes 50.8. A length stored without the
    // factor would come back 25.4 times too small.
    batch.WriteDouble("Graphic", "ViseX", s.x * kMmPerInch)
        .WriteDouble("Graphic", "ViseY", s.y * kMmPerInch)
        .WriteDouble("Graphic", "PartOffset", s.partOffset * kMmPerInch)
        .WriteDouble("Graphic", "ViseAngle", s.angle)
        .WriteInt("Graphic", "ViseType", s.type)
        .WriteInt("Graphic", "ViseACC", v.output);
    // The router's jig has its turn instead of the manual vise's hold-downs.
    if (s.family == visesetup::ViseFamily::Router)
        batch.WriteInt("Graphic", "JigPos", s.jigPos);
    else
        batch.WriteInt("Graphic", "Clamp1", s.clamp1 ? 1 : 0)
            .WriteInt("Graphic", "Clamp2", s.clamp2 ? 1 : 0)
            .WriteInt("Graphic", "Clamp5", s.clamp5 ? 1 : 0)
            .WriteInt("Graphic", "Clamp6", s.clamp6 ? 1 : 0);
    batch.WriteString("Verify", "StockDim", Vector(s.stock))
        .WriteString("Verify", "SpacerDim", Vector(s.spacer));
    plat::Profile file(programIni);
    return file.Apply(batch);
}

}  // namespace stocksetup
