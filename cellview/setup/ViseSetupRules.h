#pragma once
// The vises' rules of the stock-and-vise set-up: where each vise may be put on the table (by its type and the
// angle it is turned to) and the checks of an OK. Vise types: 1 the manual vise with its part offset and its four
// hold-down clamps (on both mills), 2 the dual-axis and 3 the single-axis pneumatic vise (0 is the step clamps'
// set-up). Offsets in inches.
#include "cellview/setup/ClampSetupScene.h"

#include <optional>

namespace visesetup {

struct OffsetRange {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
// None for a type and angle the vise cannot take.
std::optional<OffsetRange> OffsetRangeFor(int type, int angle, double stockLength);

// Whose fixtures: the Zormill's vises, the Kavmill's (with the low profile clamping kit, type 4) or the router's
// car jig (type 2).
enum class ViseFamily { Zormill, Kavmill, Router };

struct ViseSetup {
    ViseFamily family = ViseFamily::Zormill;
    int type = 1;
    int jigPos = 0;                   // the router's jig: quarter turns of its turning part (0 to 3)
    int angle = 0;                    // degrees: 0, 90, 180 or 270
    double x = 0, y = 0, partOffset = 0;  // inches
    ProfileVector stock{3, 2, 1.5}, spacer{0, 0, 0};
    bool clamp1 = false, clamp2 = false, clamp5 = true, clamp6 = true;  // the manual vise's hold-downs
};

// The same for the setup's own family, stock and type (the Kavmill's clamping kit also by the stock's width).
std::optional<OffsetRange> OffsetRangeOf(const ViseSetup& setup);
// The types the family's vise dialog sets up itself (the others are its clamp dialogs').
bool ViseDialogType(ViseFamily family, int type);

// The vise, turned to 0 degrees, placed (X, Y and part offset in inches, not yet held to its range) so that its
// stock, of the setup's length and width, has its front left corner where a new machine's stock has it on the
// table: under the tool at X 1.5, Y -3, where the verification draws it and the samples cut it. A vise whose
// range cannot reach that place (FitOffsetsToVise takes it to the nearest it can) and a vise that raises the
// stock off the table leave it elsewhere: the work zero is then put on the stock. The angle is left as it is.
void PlaceAtNewMachineStock(ViseSetup& setup);

// Moves the offsets (and the manual vise's part offset) that lie outside the range of the vise's type and
// angle to the nearest place inside it; true when one moved. Offsets that another fixture or another vise left
// behind become a place this vise can take. Nothing moves for a type and angle without a range, nor where the
// range is empty (a single-axis vise too short for the stock).
bool FitOffsetsToVise(ViseSetup& setup);

// The checks in their order (stock, spacer, offsets, the part offset and the hold-downs of the manual vise).
clampsetup::CheckResult CheckVise(const ViseSetup& setup, const ProfileVector& stockMax,
                                  const ProfileVector& spacerMax, bool metric);

}  // namespace visesetup
