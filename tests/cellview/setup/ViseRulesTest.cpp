// The vises' rules: the offset ranges by type and angle, the checks of an OK in their order, and the settings
// the vise dialog writes.
#include "cellview/setup/StockSetupSettings.h"
#include "cellview/setup/ViseSetupRules.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace visesetup;

namespace {

// Limits in inches, passed to CheckVise in every check here. The stock and spacer messages quote
// them: 20 x 20 x 20 for the stock, and for the spacer the third value, 1, as its greatest height.
const ProfileVector kStockMax{20, 20, 20}, kSpacerMax{20, 20, 1};

// Keeps the message and drops the passed flag. An empty message alone does not prove a pass, since
// a check can fail silently, so tests that need the verdict call CheckVise themselves.
std::string Check(const ViseSetup& s, bool metric = false) { return CheckVise(s, kStockMax, kSpacerMax, metric).message; }

TEST(ViseRanges, ByTypeAndAngle)
{
    struct Case {
        int type, angle;
        double xMin, xMax, yMax;
    };
    // All rows use a stock length of 3. Type 1 has the same range at opposite angles and loses 2
    // at a quarter turn (10.4 to 8.4), while types 2 and 3 change range when turned by 180.
    const Case cases[] = {
        {1, 0, 0.6, 10.4, 1},   {1, 180, 0.6, 10.4, 1}, {1, 90, 0.6, 8.4, 1}, {1, 270, 0.6, 8.4, 1},
        {2, 0, 0, 2.6, 1},      {2, 180, 0, 4, 1},      {3, 0, 0, 6.5, 1.3},  {3, 180, 9, 13.4, 1.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.angle));
        const auto r = OffsetRangeFor(c.type, c.angle, 3);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->xMin, c.xMin);
        EXPECT_DOUBLE_EQ(r->xMax, c.xMax);
        // The Y range is symmetric about zero, so a row gives only its upper end: 1.3 stands for
        // -1.3 to 1.3.
        EXPECT_DOUBLE_EQ(r->yMin, -c.yMax);
        EXPECT_DOUBLE_EQ(r->yMax, c.yMax);
    }
    // The result is empty, not a zero-width range, when types 2 and 3 are at a quarter turn or the
    // type is 0, so callers must test it before reading the limits.
    EXPECT_FALSE(OffsetRangeFor(2, 90, 3));
    EXPECT_FALSE(OffsetRangeFor(3, 270, 3));
    EXPECT_FALSE(OffsetRangeFor(0, 0, 3));
}

TEST(ViseRanges, OffsetsOutsideTheRangeMoveToItsNearestPlaceAndThenPassTheChecks)
{
    // The fit fields hold the offsets expected after the call. In the third row Y goes from -2 to
    // -1 and the part offset from 4 to 2.4, while X stays at 5, already within 0.6 to 10.4.
    struct Case {
        int type, angle;
        double x, y, partOffset, stockLength;
        double fitX, fitY, fitPart;
        bool moved;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 3, 0.6, 0, 0, true},           // the clamps' part place of a first start
        {1, 90, 10, 0, 0, 3, 8.4, 0, 0, true},         // turned: a shorter range
        {1, 0, 5, -2, 4, 3, 5, -1, 2.4, true},         // Y and the part offset held too
        {2, 180, 3, 0.5, 9, 3, 3, 0.5, 9, false},      // inside: nothing moves (no part offset on this vise)
        {3, 180, 0, 0, 0, 3, 9, 0, 0, true},           // the range starts beyond the stock
        {3, 0, 1, 0, 0, 12, 1, 0, 0, false},           // a stock too long leaves no range: nothing moves
        {2, 90, 50, 50, 0, 3, 50, 50, 0, false},       // no range for the angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.angle) + ", x " + std::to_string(c.x));
        // Fields a row does not set, such as the hold-downs and the other stock sizes, keep their
        // defaults, and the check below depends on them too.
        ViseSetup s;
        s.type = c.type;
        s.angle = c.angle;
        s.x = c.x;
        s.y = c.y;
        s.partOffset = c.partOffset;
        s.stock[0] = c.stockLength;
        // The setup is changed in place, and the result tells whether any offset moved. False does
        // not mean the offsets are valid: the last row stays at 50 because there is no range to
        // fit to.
        EXPECT_EQ(FitOffsetsToVise(s), c.moved);
        EXPECT_DOUBLE_EQ(s.x, c.fitX);
        EXPECT_DOUBLE_EQ(s.y, c.fitY);
        EXPECT_DOUBLE_EQ(s.partOffset, c.fitPart);
        // Only moved rows at angle 0 are checked, which are the two of type 1.
        if (c.moved && c.angle == 0) {
            EXPECT_EQ(Check(s), "") << "a fitted place passes the offset checks";
        }
    }
}

TEST(ViseChecks, InTheirOrder)
{
    ViseSetup s;
    // X must lie within 0.6 to 10.4, or the offset check would fail before the hold-downs are
    // judged.
    s.x = 1;
    // The manual vise at 0 degrees spans -3.25 to 0.75: the front hold-downs, set by default, hold both sides.
    EXPECT_EQ(Check(s), "");
    EXPECT_TRUE(CheckVise(s, kStockMax, kSpacerMax, false).passed);

    struct Case {
        const char* what;
        std::function<void(ViseSetup&)> change;
        std::string message;
    };
    // Each case spoils a setup that passes, so its message comes from that change. With the back
    // hold-downs, Y is -1, still within its range, so the complaint is about clamping and not the
    // offset.
    const Case cases[] = {
        {"stock", [](ViseSetup& v) { v.stock[1] = 21; },
         "The currently defined stock cannot be used with this vise.\nThe maximum dimensions of the stock that can "
         "be used with this vise are\n20 x 20 x 20 inch.\nResize the stock in order to save."},
        {"spacer", [](ViseSetup& v) { v.spacer[2] = 1.5; },
         "The currently defined spacer cannot be used with this vise.\nThe maximum height of the spacer that can be "
         "used with this vise is 1 inch.\nResize the spacer in order to save."},
        {"angle the vise cannot take", [](ViseSetup& v) { v.type = 2, v.angle = 90; }, "Invalid Vise Data."},
        {"x", [](ViseSetup& v) { v.x = 10.5; },
         "The X offset is out of range.\nPlease enter an offset between 0.6 and 10.4 inch."},
        {"x within the slack", [](ViseSetup& v) { v.x = 10.40009; }, ""},
        {"y", [](ViseSetup& v) { v.y = -1.2; },
         "The Y offset is out of range.\nPlease enter an offset between -1 and 1 inch."},
        {"part offset", [](ViseSetup& v) { v.partOffset = -2.5; },
         "The part offset is out of range.\nPlease enter an offset between -2.4 and 2.4 inch."},
        {"the pneumatic vises have no part offset", [](ViseSetup& v) { v.type = 2, v.partOffset = 9; }, ""},
        {"one side held", [](ViseSetup& v) { v.clamp6 = false; },
         "The vise is not clamped.\nClamp the vise in order to save."},
        {"back hold-downs out of reach", [](ViseSetup& v) { v.y = -1, v.clamp1 = v.clamp2 = true, v.clamp5 = v.clamp6 = false; },
         "The vise is not clamped.\nClamp the vise in order to save."},
        {"back hold-downs at 90 degrees", [](ViseSetup& v) { v.angle = 90, v.clamp1 = v.clamp2 = true, v.clamp5 = v.clamp6 = false; },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one change from leaking into the next.
        ViseSetup v = s;
        c.change(v);
        const clampsetup::CheckResult r = CheckVise(v, kStockMax, kSpacerMax, false);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.passed, c.message.empty());
    }
    // A manual vise at an angle it cannot take fails without a message.
    ViseSetup odd = s;
    // The flag is the only sign of this failure, so a caller that looks just at the message would
    // take it for a pass.
    odd.angle = 45;
    EXPECT_FALSE(CheckVise(odd, kStockMax, kSpacerMax, false).passed);
    // Metric machines see millimetres.
    ViseSetup far = s;
    // The setup stays in inches and only the message is converted: 0.6 x 25.4 = 15.24 and 10.4 x
    // 25.4 = 264.16.
    far.x = 11;
    EXPECT_EQ(Check(far, true), "The X offset is out of range.\nPlease enter an offset between 15.24 and 264.16 mm.");
}

TEST(ViseSettings, OffsetsInMillimetresAndTheDefaultsOfANewInstallation)
{
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/visesettings-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::filesystem::path ini = folder / "ZORMILL.INI";
    // The angle is the only setting in the file, so the other values read back are defaults.
    plat::Profile(ini).WriteString("Graphic", "ViseAngle", "45");
    stocksetup::ViseSettings v = stocksetup::ReadViseSetup(ini, 2);
    EXPECT_EQ(v.setup.angle, 0);  // an angle no list holds
    EXPECT_FALSE(v.setup.clamp1);
    EXPECT_TRUE(v.setup.clamp5);
    EXPECT_EQ(v.output, 1);

    v.setup.x = 2;
    v.setup.y = -0.5;
    v.setup.angle = 180;
    v.output = 2;
    ASSERT_TRUE(stocksetup::WriteViseSetup(ini, v));
    const plat::Profile p(ini);
    // Offsets are stored in millimetres whatever the unit in memory: 2 x 25.4 = 50.8 and -0.5 x
    // 25.4 = -12.7.
    EXPECT_EQ(p.GetString("Graphic", "ViseX"), "50.8");
    EXPECT_EQ(p.GetString("Graphic", "ViseY"), "-12.7");
    EXPECT_EQ(p.GetString("Graphic", "ViseAngle"), "180");
    EXPECT_EQ(p.GetString("Graphic", "ViseType"), "2");
    EXPECT_EQ(p.GetString("Graphic", "ViseACC"), "2");
    EXPECT_EQ(p.GetString("Graphic", "Clamp5"), "1");
    // The stock goes to the Verify section and, unlike the offsets, is not converted. The test
    // never set it, so these are the default sizes.
    EXPECT_EQ(p.GetString("Verify", "StockDim"), "3,2,1.5");
    const stocksetup::ViseSettings back = stocksetup::ReadViseSetup(ini, 2);
    // The offset has been through millimetres and text, so it is compared with a tolerance.
    EXPECT_NEAR(back.setup.x, 2, 1e-12);
    EXPECT_EQ(back.setup.angle, 180);
    std::filesystem::remove_all(folder);
}

}  // namespace
