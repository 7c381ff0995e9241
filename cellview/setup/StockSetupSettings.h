#pragma once
// The stock-and-fixture settings of the program INI as the set-up dialogs read and write them: the stock and the
// spacer ("Verify"/"StockDim", "SpacerDim", inches) and the fixture ("Graphic": the type, the part's or the
// vise's place, the step clamps' records, the manual vise's hold-downs and the pneumatic vise's output).
// A write is one update of the file: all the keys or none.
#include "cellview/setup/ClampSetupScene.h"
#include "cellview/setup/ViseSetupRules.h"

#include <filesystem>

namespace stocksetup {

// "Graphic"/"ViseType" (default 0).
int ReadViseType(const std::filesystem::path& programIni);
// "Graphic"/"CheckStockVise" (default 1): 0 turns the checks of an OK off.
bool ChecksWanted(const std::filesystem::path& programIni);

// The clamps' set-up: stock, spacer, colour, part place ("ViseX", "ViseY" in mm, "ViseAngle") and the four
// clamps (Show, Angle, Pos, Shift; the closed flags start cleared).
void ReadClampSetup(const std::filesystem::path& programIni, clampsetup::ClampSetupScene& scene);
bool WriteClampSetup(const std::filesystem::path& programIni, const clampsetup::ClampSetupScene& scene);

// The vise's set-up: offsets in inches (the settings hold mm), the angle (0 unless one of 0, 90, 180, 270),
// the hold-downs (Clamp1, Clamp2 default 0; Clamp5, Clamp6 default 1) and the output (1 or 2).
struct ViseSettings {
    visesetup::ViseSetup setup;
    int output = 1;  // "ViseACC"
};
ViseSettings ReadViseSetup(const std::filesystem::path& programIni, int type);
bool WriteViseSetup(const std::filesystem::path& programIni, const ViseSettings& vise);

}  // namespace stocksetup
