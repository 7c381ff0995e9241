// The Kavmill's vise limits (its clamping kit included) and the router's car jig: the offset ranges by type and
// angle, and the checks of an OK with their texts.
#include "cellview/setup/ViseSetupRules.h"

#include <gtest/gtest.h>

namespace {

using visesetup::OffsetRange;
using visesetup::ViseFamily;
using visesetup::ViseSetup;

// Checks the offset ranges and verdicts of two vise families, table by table. This helper fills in
// what each case needs to pick its range, namely family, type, angle and stock, and leaves the
// other fields at their defaults for the test to set. One test reads the ranges straight from
// OffsetRangeOf; the other two go through CheckVise and compare both the passed flag and the whole
// text. Offsets and sizes are in inches throughout.
ViseSetup MakeSetup(ViseFamily family, int type, int angle, ProfileVector stock)
{
    ViseSetup s;
    s.family = family;
    s.type = type;
    s.angle = angle;
    s.stock = stock;
    return s;
}

TEST(KavRouterViseRules, OffsetRangesByTypeAndAngle)
{
    struct Case {
        ViseFamily family;
        int type, angle;
        ProfileVector stock;
        std::optional<OffsetRange> range;
    };
    const ProfileVector four{4, 2, 1};
    // Each entry names its type, because a loop over a braced list can only deduce it from
    // elements of one type.
    for (const Case& c : {
             Case{ViseFamily::Kavmill, 1, 0, four, OffsetRange{2.5, 14, -1.7, 1.7}},
             Case{ViseFamily::Kavmill, 1, 270, four, OffsetRange{2.5, 9.5, -1.7, 1.7}},
             Case{ViseFamily::Kavmill, 2, 180, four, OffsetRange{4, 8.5, -0.5, 0.5}},
             Case{ViseFamily::Kavmill, 3, 0, four, OffsetRange{0, 9.5, -1.3, 1.3}},
             Case{ViseFamily::Kavmill, 3, 180, four, OffsetRange{10, 19.5, -1.3, 1.3}},
             Case{ViseFamily::Kavmill, 4, 0, four, OffsetRange{0, 12.315, -2.75, 2.75}},
             Case{ViseFamily::Kavmill, 4, 180, four, OffsetRange{5.945, 18.26, -2.75, 2.75}},
             Case{ViseFamily::Kavmill, 2, 90, four, std::nullopt},
             Case{ViseFamily::Kavmill, 0, 0, four, std::nullopt},
             Case{ViseFamily::Router, 2, 180, four, OffsetRange{0, 8, 0, 27.4}},
             Case{ViseFamily::Router, 2, 90, four, OffsetRange{0, 19.4, 0, 16}},
             Case{ViseFamily::Router, 1, 0, four, std::nullopt},
         }) {
        SCOPED_TRACE(std::to_string(int(c.family)) + " " + std::to_string(c.type) + " " + std::to_string(c.angle));
        const std::optional<OffsetRange> range = visesetup::OffsetRangeOf(MakeSetup(c.family, c.type, c.angle, c.stock));
        // Ends the test if just one side has a range, so past the next line both optionals can be
        // dereferenced.
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (!range) continue;
        EXPECT_NEAR(range->xMin, c.range->xMin, 1e-9);
        EXPECT_NEAR(range->xMax, c.range->xMax, 1e-9);
        EXPECT_NEAR(range->yMin, c.range->yMin, 1e-9);
        EXPECT_NEAR(range->yMax, c.range->yMax, 1e-9);
    }
}

// The limits themselves still pass: 19.4 is accepted and 19.41 is not, likewise -1.76 and -1.77.
// The metric case has the same inch input and changes only the text, 19.4 * 25.4 = 492.76. An
// angle of 45 or type 0 gives the general message, with no limits to name.
TEST(KavRouterViseRules, TheJigsChecksInTheirOrderWithTheirTexts)
{
    // Far above the 4 x 3 x 1 stock, so that the size limits do not answer in place of the check
    // under test.
    const ProfileVector big{20, 20, 20};
    struct Case {
        int type, angle;
        double x, partOffset;
        bool metric;
        const char* message;  // empty: passes
    };
    for (const Case& c : {
             Case{2, 90, 19.4, 0, false, ""},
             Case{2, 90, 19.41, 0, false, "The X offset is out of range.\nPlease enter an offset between 0 and 19.4 inch."},
             Case{2, 90, 19.41, 0, true, "The X offset is out of range.\nPlease enter an offset between 0 and 492.76 mm."},
             Case{2, 0, 1, -1.76, false, ""},
             Case{2, 0, 1, -1.77, false,
                  "The part offset is out of range.\nPlease enter an offset between -1.76 and 1.76 inch."},
             Case{2, 45, 1, 0, false, "Invalid Vise Data."},
             Case{0, 0, 1, 0, false, "Invalid Vise Data."},
         }) {
        ViseSetup s = MakeSetup(ViseFamily::Router, c.type, c.angle, {4, 3, 1});
        s.x = c.x;
        s.y = 1;
        s.partOffset = c.partOffset;
        const clampsetup::CheckResult r = visesetup::CheckVise(s, big, big, c.metric);
        EXPECT_EQ(r.passed, std::string(c.message).empty()) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(KavRouterViseRules, TheKavmillsManualViseIsHeldByItsHoldDownsWithItsPartInReach)
{
    // As on the Zormill: the part offset within half the stock's length and 0.9 inch, one hold-down on each side.
    const ProfileVector big{20, 20, 20};
    // Hold-downs 5 and 6 pass and so do 1 and 6, but 1 and 5 fail, so 1 and 5 count as the same
    // side. The last case has a passing pair, which leaves the offset as its only fault: 3 / 2 +
    // 0.9 = 2.4, and 2.41 is beyond it.
    const struct {
        const char* name;
        double partOffset;
        bool clamp1, clamp2, clamp5, clamp6;
        const char* message;
    } cases[] = {
        {"the front pair", 2.4, false, false, true, true, ""},
        {"one on each side", -2.4, true, false, false, true, ""},
        {"none", 0, false, false, false, false, "The vise is not clamped.\nClamp the vise in order to save."},
        {"one side only", 0, true, false, true, false, "The vise is not clamped.\nClamp the vise in order to save."},
        {"the part beyond its reach", 2.41, false, false, true, true,
         "The part offset is out of range.\nPlease enter an offset between -2.4 and 2.4 inch."},
    };
    for (const auto& c : cases) {
        ViseSetup s = MakeSetup(ViseFamily::Kavmill, 1, 0, {3, 2, 1});
        // Lies inside the 2.5 to 14 expected above for this type and angle, so the X offset does
        // not decide a case.
        s.x = 3;
        s.partOffset = c.partOffset;
        s.clamp1 = c.clamp1, s.clamp2 = c.clamp2, s.clamp5 = c.clamp5, s.clamp6 = c.clamp6;
        const clampsetup::CheckResult r = visesetup::CheckVise(s, big, big, false);
        // The case's name is added to the output, as this loop sets no trace.
        EXPECT_EQ(r.passed, std::string(c.message).empty()) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

}  // namespace
