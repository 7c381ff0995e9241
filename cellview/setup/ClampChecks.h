#pragma once
// What the clamps set-ups' checks on OK share: the result, the stock and spacer sizes against the settings'
// limits and the last word on whether anything holds the part.
#include "core/base/ProfileRoutines.h"

#include <optional>
#include <string>

namespace clampsetup {

// What a check on OK found: the message and whether it is the question whether the part is held by other means.
struct CheckResult {
    bool passed = true;
    std::string message;
    bool vacuumQuestion = false;
};

// "The currently defined stock cannot be used with this <fixture>...": the sizes' limits in display units.
std::string StockLimitMessage(const char* fixture, const ProfileVector& stockMax, bool metric);
std::string SpacerLimitMessage(const char* fixture, const ProfileVector& spacerMax, bool metric);
// A length in inches as the limit messages show it ("%.*g", 15 digits) in inches or mm.
std::string LimitText(double inches, bool metric);
// True when a size is above its limit.
bool OverLimit(const ProfileVector& size, const ProfileVector& limit);

// The first check of every OK: a stock over its limit, or one the table leaves no room for (`noRoom`), then a
// spacer over its limit, refused with the limits named for `fixture`; nothing when the sizes pass.
std::optional<CheckResult> SizeRefusal(const ProfileVector& stock, const ProfileVector& spacer,
                                       const ProfileVector& stockMax, const ProfileVector& spacerMax, bool noRoom,
                                       const char* fixture, bool metric);
// The last check: clamps in use of which none closes on the part refuse it; no clamp in use asks whether the part
// is held by other means (the answer is the user's), naming `clamps` as what to use instead.
CheckResult HoldingResult(bool anyInUse, bool anyClosed, const char* clamps);

}  // namespace clampsetup
