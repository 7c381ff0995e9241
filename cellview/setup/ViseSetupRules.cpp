#include "cellview/setup/ViseSetupRules.h"

#include <cmath>

namespace visesetup {

namespace {

constexpr double kSlack = 0.0001;  // inches an offset may stand outside its range

// Where the hold-down clamps sit across the manual vise (inches): Clamp1 and Clamp2 behind, Clamp5 and Clamp6
// in front.
constexpr double kHoldDownBack = 0.744, kHoldDownFront = -0.744;

}  // namespace

std::optional<OffsetRange> OffsetRangeFor(int type, int angle, double stockLength)
{
    switch (type) {
    case 1:
        if (angle == 0 || angle == 180) return OffsetRange{0.6, 10.4, -1, 1};
        if (angle == 90 || angle == 270) return OffsetRange{0.6, 8.4, -1, 1};
        break;
    case 2:
        if (angle == 0) return OffsetRange{0, 2.6, -1, 1};
        if (angle == 180) return OffsetRange{0, 4, -1, 1};
        break;
    case 3:
        if (angle == 0) return OffsetRange{0, 15.5 - (stockLength + 6), -1.3, 1.3};
        if (angle == 180) return OffsetRange{stockLength + 6, 13.4, -1.3, 1.3};
        break;
    default: break;
    }
    return std::nullopt;
}

std::optional<OffsetRange> OffsetRangeOf(const ViseSetup& s)
{
    const double sx = s.stock[0], sy = s.stock[1];
    const bool straight = s.angle == 0 || s.angle == 180, right = s.angle == 90 || s.angle == 270;
    switch (s.family) {
    case ViseFamily::Zormill: return OffsetRangeFor(s.type, s.angle, sx);
    case ViseFamily::Kavmill:
        switch (s.type) {
        case 1:
            if (straight) return OffsetRange{2.5, 14, -1.7, 1.7};
            if (right) return OffsetRange{2.5, 9.5, -1.7, 1.7};
            break;
        case 2:
            if (s.angle == 0) return OffsetRange{0, 4.5, -0.5, 0.5};
            if (s.angle == 180) return OffsetRange{4, 8.5, -0.5, 0.5};
            break;
        case 3:
            if (s.angle == 0) return OffsetRange{0, 19.5 - (sx + 6), -1.3, 1.3};
            if (s.angle == 180) return OffsetRange{sx + 6, 19.5, -1.3, 1.3};
            break;
        case 4:
            if (s.angle == 0) return OffsetRange{0, 19.5 - (sx + 3.185), -(sy / 2 + 1.75), sy / 2 + 1.75};
            if (s.angle == 180) return OffsetRange{sx + 1.945, 18.26, -(sy / 2 + 1.75), sy / 2 + 1.75};
            break;
        default: break;
        }
        break;
    case ViseFamily::Router:
        if (s.type != 2) break;
        if (straight) return OffsetRange{0, 8, 0, 27.4};
        if (right) return OffsetRange{0, 19.4, 0, 16};
        break;
    }
    return std::nullopt;
}

bool ViseDialogType(ViseFamily family, int type)
{
    switch (family) {
    case ViseFamily::Zormill: return type >= 1 && type <= 3;
    case ViseFamily::Kavmill: return type >= 1 && type <= 4;
    case ViseFamily::Router: return type == 2;
    }
    return false;
}

// How far the part may stand off the vise's middle, inches; none where the fixture has no part offset.
static std::optional<double> PartOffsetBound(const ViseSetup& s)
{
    if (s.family != ViseFamily::Router && s.type == 1) return s.stock[0] / 2 + 0.9;  // either mill's manual vise
    if (s.family == ViseFamily::Router && s.type == 2) return s.stock[1] / 2 + 0.36 - 0.1;
    return std::nullopt;
}

void PlaceAtNewMachineStock(ViseSetup& s)
{
    // Millimetres on the table, from each machine's fixture placement: where the vise's X and Y offsets put the
    // stock's left end and its front edge, against where a new machine's stock lies (the step clamps' place at
    // their defaults, 3 x 2 inches).
    const double l = s.stock[0] * 25.4, w = s.stock[1] * 25.4;
    double x = 0, y = 0;
    switch (s.family) {
    case ViseFamily::Zormill:
        // The left end 35.186 from the table's zero mark, the front edge 1.2 before the table's middle line.
        switch (s.type) {
        case 1: x = 10.186 + l / 2, y = w - 38.0776; break;  // centred between the jaws, 25 right of the vise's X
        case 2: x = -26.814, y = 17.9224; break;              // against the stops, 62 right of X
        case 3: x = 5.186, y = w - 47.5776; break;            // against the stop, 30 right of X
        default: break;
        }
        break;
    case ViseFamily::Kavmill:
        // The left end at position 0 of the table, the front edge 25.4 before its middle slot.
        switch (s.type) {
        case 1: x = l / 2 - 36.5, y = w - 39.275; break;
        case 2: x = -62, y = 17.6; break;
        case 3: x = -30, y = w - 47.9; break;
        case 4: x = l / 2 - 15.7, y = 0; break;  // the kit stays on the slot: Y moves its jaw
        default: break;
        }
        break;
    case ViseFamily::Router:
        // The front edge and the left end at the stock's place 0 (the table's corner); the jig holds the blank
        // 50 along X and 22.5 less half its width along Y from its own place.
        if (s.type == 2) x = -50, y = w / 2 - 22.5;
        break;
    }
    s.x = x / 25.4;
    s.y = y / 25.4;
    s.partOffset = 0;
}

bool FitOffsetsToVise(ViseSetup& s)
{
    const std::optional<OffsetRange> range = OffsetRangeOf(s);
    if (!range) return false;
    bool moved = false;
    auto fit = [&moved](double& v, double low, double high) {
        if (!(low <= high) || (v >= low && v <= high)) return;
        v = v < low ? low : high;
        moved = true;
    };
    fit(s.x, range->xMin, range->xMax);
    fit(s.y, range->yMin, range->yMax);
    if (const std::optional<double> h = PartOffsetBound(s)) fit(s.partOffset, -*h, *h);
    return moved;
}

clampsetup::CheckResult CheckVise(const ViseSetup& s, const ProfileVector& stockMax, const ProfileVector& spacerMax,
                                  bool metric)
{
    using clampsetup::LimitText;
    auto fail = [](std::string text) { return clampsetup::CheckResult{false, std::move(text), false}; };
    const char* unit = metric ? "mm" : "inch";
    if (clampsetup::OverLimit(s.stock, stockMax)) return fail(clampsetup::StockLimitMessage("vise", stockMax, metric));
    if (clampsetup::OverLimit(s.spacer, spacerMax))
        return fail(clampsetup::SpacerLimitMessage("vise", spacerMax, metric));
    const std::optional<OffsetRange> range = OffsetRangeOf(s);
    if (!range) return fail("Invalid Vise Data.");
    auto outside = [](double v, double low, double high) { return v < low - kSlack || v > high + kSlack; };
    auto between = [&](const char* axis, double low, double high) {
        return std::string("The ") + axis + " offset is out of range.\nPlease enter an offset between " +
               LimitText(low, metric) + " and " + LimitText(high, metric) + " " + unit + ".";
    };
    if (outside(s.x, range->xMin, range->xMax)) return fail(between("X", range->xMin, range->xMax));
    if (outside(s.y, range->yMin, range->yMax)) return fail(between("Y", range->yMin, range->yMax));
    if (const std::optional<double> bound = PartOffsetBound(s); bound && std::fabs(s.partOffset) > *bound + kSlack) {
        const double h = *bound;
        return fail("The part offset is out of range.\nPlease enter an offset between -" + LimitText(h, metric) +
                    " and " + LimitText(h, metric) + " " + unit + ".");
    }
    // The hold-down clamps are the manual vise's (the Zormill's and the Kavmill's).
    if (s.family == ViseFamily::Router || s.type != 1) return {};
    double o = 0, m = 0;
    if (s.angle == 0 || s.angle == 180) {
        o = 1.25;
        m = 2;
    } else if (s.angle == 90 || s.angle == 270) {
        m = 1;
    } else {
        return {false, {}, false};
    }
    const double top = s.y - o + m, bottom = s.y - o - m;
    auto holds = [&](bool set, double at) { return set && bottom < at && at < top; };
    // The middle pair of places (Clamp3 and Clamp4, at 0) never holds a clamp on this vise.
    const bool sideOne = holds(s.clamp1, kHoldDownBack) || holds(s.clamp5, kHoldDownFront);
    const bool sideTwo = holds(s.clamp2, kHoldDownBack) || holds(s.clamp6, kHoldDownFront);
    if (!sideOne || !sideTwo) return fail("The vise is not clamped.\nClamp the vise in order to save.");
    return {};
}

}  // namespace visesetup
