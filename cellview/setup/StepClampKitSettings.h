#pragma once
// The Kavmill's step-clamp kit in the program INI: the stock and spacer ("Verify"), the part's corner and turn and
// the six sets ("Graphic"/"Clamp<n>Show", "Angle", "Shift", "Pos", "Clamp", "Block", "IsClosed"). The write is
// one update of the file, in the kit's key order: all the keys or none.
#include "cellview/setup/StepClampKitScene.h"

#include <filesystem>

namespace stocksetup {

void ReadStepClampKit(const std::filesystem::path& programIni, clampkit::StepClampKitScene& scene);
bool WriteStepClampKit(const std::filesystem::path& programIni, const clampkit::StepClampKitScene& scene);

}  // namespace stocksetup
