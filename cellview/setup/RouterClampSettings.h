#pragma once
// The router's clamps in its program INI: "StepClamps" or "GripClamps" (the places in use, 1 to 49), the stock's
// corner and turn in "Graphic" and the stock and spacer in "Verify". A write empties the kind's section and
// writes only the places in use, in one update of the file; the other kind's section is left as it is.
#include "cellview/setup/RouterClampScene.h"

#include <filesystem>

namespace stocksetup {

void ReadRouterClamps(const std::filesystem::path& programIni, routerclamps::RouterClampScene& scene);
bool WriteRouterClamps(const std::filesystem::path& programIni, const routerclamps::RouterClampScene& scene);

}  // namespace stocksetup
