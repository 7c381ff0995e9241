/*
 * Supplies the texts and verdicts that fixture checks on OK have in common. Lengths are compared
 * in the unit they come in and converted to mm only for the messages. An empty result from
 * SizeRefusal means the caller goes on, while HoldingResult gives a final verdict.
 */
#include "cellview/setup/ClampChecks.h"

#include <cstdio>

namespace clampsetup {

std::string LimitText(double inches, bool metric)
{
    char text[64];
    // Fifteen significant digits with %g hide rounding noise and trailing zeros: 4 inches in
    // metric reads 101.6.
    std::snprintf(text, sizeof text, "%.*g", 15, metric ? inches * 25.4 : inches);
    return text;
}

bool OverLimit(const ProfileVector& size, const ProfileVector& limit)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (size[i] > limit[i]) return true;
    return false;
}

std::string StockLimitMessage(const char* fixture, const ProfileVector& stockMax, bool metric)
{
    const std::string f = fixture;
    return "The currently defined stock cannot be used with this " + f +
           ".\nThe maximum dimensions of the stock that can be used with this " + f + " are\n" +
           LimitText(stockMax[0], metric) + " x " + LimitText(stockMax[1], metric) + " x " +
           LimitText(stockMax[2], metric) + " " + (metric ? "mm" : "inch") + ".\nResize the stock in order to save.";
}

std::string SpacerLimitMessage(const char* fixture, const ProfileVector& spacerMax, bool metric)
{
    const std::string f = fixture;
    return "The currently defined spacer cannot be used with this " + f +
           ".\nThe maximum height of the spacer that can be used with this " + f + " is " +
           LimitText(spacerMax[2], metric) + " " + (metric ? "mm" : "inch") + ".\nResize the spacer in order to save.";
}

std::optional<CheckResult> SizeRefusal(const ProfileVector& stock, const ProfileVector& spacer,
                                       const ProfileVector& stockMax, const ProfileVector& spacerMax, bool noRoom,
                                       const char* fixture, bool metric)
{
    // The stock goes before the spacer, so with both too large only the stock is reported. Having
    // no room gives the same text as an oversized stock.
    if (OverLimit(stock, stockMax) || noRoom) return CheckResult{false, StockLimitMessage(fixture, stockMax, metric), false};
    if (OverLimit(spacer, spacerMax)) return CheckResult{false, SpacerLimitMessage(fixture, spacerMax, metric), false};
    return std::nullopt;
}

CheckResult HoldingResult(bool anyInUse, bool anyClosed, const char* clamps)
{
    if (anyInUse && !anyClosed) return {false, "The part is not clamped.\nClamp the part in order to save.", false};
    // The result is marked as not passed although the user may accept it, so the caller has to
    // look at vacuumQuestion before refusing.
    if (!anyInUse)
        return {false,
                std::string("The part is not clamped.\nIs it fixed by some other method like a vacuum table or double "
                            "sided tape?\nIf not, select \"No\" and use ") +
                    clamps + " to fix the part.",
                true};
    return {};
}

}  // namespace clampsetup
