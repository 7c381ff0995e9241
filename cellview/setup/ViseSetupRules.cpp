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

bool FitOffsetsToVise(ViseSetup& s)
{
    const std::optional<OffsetRange> range = OffsetRangeFor(s.type, s.angle, s.stock[0]);
    if (!range) return false;
    bool moved = false;
    auto fit = [&moved](double& v, double low, double high) {
        if (!(low <= high) || (v >= low && v <= high)) return;
        v = v < low ? low : high;
        moved = true;
    };
    fit(s.x, range->xMin, range->xMax);
    fit(s.y, range->yMin, range->yMax);
    if (s.type == 1) {
        const double h = s.stock[0] / 2 + 0.9;
        fit(s.partOffset, -h, h);
    }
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
    const std::optional<OffsetRange> range = OffsetRangeFor(s.type, s.angle, s.stock[0]);
    if (!range) return fail("Invalid Vise Data.");
    auto outside = [](double v, double low, double high) { return v < low - kSlack || v > high + kSlack; };
    auto between = [&](const char* axis, double low, double high) {
        return std::string("The ") + axis + " offset is out of range.\nPlease enter an offset between " +
               LimitText(low, metric) + " and " + LimitText(high, metric) + " " + unit + ".";
    };
    if (outside(s.x, range->xMin, range->xMax)) return fail(between("X", range->xMin, range->xMax));
    if (outside(s.y, range->yMin, range->yMax)) return fail(between("Y", range->yMin, range->yMax));
    if (s.type != 1) return {};

    const double h = s.stock[0] / 2 + 0.9;
    if (std::fabs(s.partOffset) > h + kSlack)
        return fail("The part offset is out of range.\nPlease enter an offset between -" + LimitText(h, metric) +
                    " and " + LimitText(h, metric) + " " + unit + ".");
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
