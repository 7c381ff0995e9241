#pragma once
// The vises' rules of the stock-and-vise set-up: where each vise may be put on the table (by its type and the
// angle it is turned to) and the checks of an OK. Vise types: 1 the manual vise with its four hold-down clamps,
// 2 the dual-axis and 3 the single-axis pneumatic vise (0 is the step clamps' set-up). Offsets in inches.
#include "cellview/setup/ClampSetupScene.h"

#include <optional>

namespace visesetup {

struct OffsetRange {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
// None for a type and angle the vise cannot take.
std::optional<OffsetRange> OffsetRangeFor(int type, int angle, double stockLength);

struct ViseSetup {
    int type = 1;
    int angle = 0;                    // degrees: 0, 90, 180 or 270
    double x = 0, y = 0, partOffset = 0;  // inches
    ProfileVector stock{3, 2, 1.5}, spacer{0, 0, 0};
    bool clamp1 = false, clamp2 = false, clamp5 = true, clamp6 = true;  // the manual vise's hold-downs
};

// Moves the offsets (and the manual vise's part offset) that lie outside the range of the vise's type and
// angle to the nearest place inside it; true when one moved. Offsets that another fixture or another vise left
// behind become a place this vise can take. Nothing moves for a type and angle without a range, nor where the
// range is empty (a single-axis vise too short for the stock).
bool FitOffsetsToVise(ViseSetup& setup);

// The checks in their order (stock, spacer, offsets, the part offset and the hold-downs of the manual vise).
clampsetup::CheckResult CheckVise(const ViseSetup& setup, const ProfileVector& stockMax,
                                  const ProfileVector& spacerMax, bool metric);

}  // namespace visesetup
