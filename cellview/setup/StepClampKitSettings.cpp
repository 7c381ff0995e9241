/*
 * Carries the six-set clamp scene between the program INI and memory. Reading fills the scene's
 * numbers and flags and builds no models, so the caller has to build the sets afterwards. Writing
 * gathers the values in one batch and applies it at the end. Both directions make the per-set keys
 * with the same helper, and a set's closed flag is written but not read back.
 */
#include "cellview/setup/StepClampKitSettings.h"

#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"
#include "verify/StockSettings.h"

#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <string>

namespace stocksetup {

namespace {

std::string KitVector(const ProfileVector& v)
{
    return plat::FormatDouble(v[0]) + "," + plat::FormatDouble(v[1]) + "," + plat::FormatDouble(v[2]);
}

// Set numbers in the keys start at 1 while the array starts at 0: index 0 with "Show" gives
// "Clamp1Show", index 5 gives "Clamp6Show".
std::string KitKey(int i, const char* what) { return "Clamp" + std::to_string(i + 1) + what; }

}  // namespace

void ReadStepClampKit(const std::filesystem::path& programIni, clampkit::StepClampKitScene& scene)
{
    const plat::Profile settings(programIni);
    scene.stockColor = ReadStockSettings(settings, scene.stock, scene.spacer, false);
    scene.partX = sceneparts::SettingReal(settings, "Graphic", "ViseX", 0);
    scene.partY = sceneparts::SettingReal(settings, "Graphic", "ViseY", 0);
    scene.partAngle = sceneparts::SettingReal(settings, "Graphic", "ViseAngle", 0);
    // A vise's offsets and turn under the same keys are no place of the part: it starts where a new machine has it.
    if (settings.GetInt("Graphic", "ViseType", 0) != 0) scene.partX = scene.partY = scene.partAngle = 0;
    for (int i = 0; i < clampkit::kPlaces; ++i) {
        // A set's model, stud and slot limits keep the values they had, as the file holds none of
        // them.
        clampkit::StepClampSet& s = scene.sets[std::size_t(i)];
        s.inUse = settings.GetInt("Graphic", KitKey(i, "Show"), 0) != 0;
        s.angle = sceneparts::SettingReal(settings, "Graphic", KitKey(i, "Angle"), 0);
        s.shift = sceneparts::SettingReal(settings, "Graphic", KitKey(i, "Shift"), 0);
        // Without a key the even indices, the left places, start at 0 and the odd ones at 495 mm,
        // so a missing "Clamp2Pos" gives 495. The last position is set to the same value, so a
        // freshly read set shows no move for its slot to follow.
        s.position = s.lastPosition =
            sceneparts::SettingReal(settings, "Graphic", KitKey(i, "Pos"), i % 2 == 0 ? 0 : clampkit::kTableLength);
        s.clampSize = KitSizeOr(settings.GetInt("Graphic", KitKey(i, "Clamp"), 0), 0);
        s.blockSize = KitSizeOr(settings.GetInt("Graphic", KitKey(i, "Block"), 1), 1);
        s.closed = false;
    }
}

bool WriteStepClampKit(const std::filesystem::path& programIni, const clampkit::StepClampKitScene& scene)
{
    plat::ProfileBatch batch;
    batch.WriteInt("Graphic", "ViseType", 0)
        .WriteDouble("Graphic", "ViseX", scene.partX)
        .WriteDouble("Graphic", "ViseY", scene.partY)
        .WriteDouble("Graphic", "ViseAngle", scene.partAngle);
    const auto& sets = scene.sets;
    // Each kind of key has its own loop, so all six "Show" keys come before the first "Angle" key.
    // One loop over the sets would change the order in the batch.
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteInt("Graphic", KitKey(i, "Show"), sets[std::size_t(i)].inUse ? 1 : 0);
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteDouble("Graphic", KitKey(i, "Angle"), sets[std::size_t(i)].angle);
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteDouble("Graphic", KitKey(i, "Shift"), sets[std::size_t(i)].shift);
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteDouble("Graphic", KitKey(i, "Pos"), sets[std::size_t(i)].position);
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteInt("Graphic", KitKey(i, "Clamp"), sets[std::size_t(i)].clampSize);
    for (int i = 0; i < clampkit::kPlaces; ++i) batch.WriteInt("Graphic", KitKey(i, "Block"), sets[std::size_t(i)].blockSize);
    for (int i = 0; i < clampkit::kPlaces; ++i)
        batch.WriteInt("Graphic", KitKey(i, "IsClosed"), sets[std::size_t(i)].closed ? 1 : 0);
    batch.WriteString("Verify", "StockDim", KitVector(scene.stock)).WriteString("Verify", "SpacerDim", KitVector(scene.spacer));
    plat::Profile file(programIni);
    return file.Apply(batch);
}

}  // namespace stocksetup
