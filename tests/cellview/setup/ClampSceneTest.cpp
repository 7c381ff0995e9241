// The clamps' set-up scene without a display: where the part may stand, the clamps placed on the table read from
// its shape, the jaw that slides with an unlocked clamp, and the checks of an OK in their order.
#include "cellview/setup/ClampSetupScene.h"
#include "cellview/setup/StockSetupSettings.h"

#include "cellview/scene/CellTags.h"

#include "gfx/ShapePath.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace clampsetup;

namespace {

// Exercises a clamp scene at three levels: the bare range functions, the models it builds and
// moves, and the verdict of its check. The model and check tests fill the scene's public fields,
// call BuildAll, and then read world positions or call Check; after a later change of position
// they call PlaceClamp before looking again. Part and clamp positions are in millimetres, stock
// and spacer sizes in inches, jaw shifts and model coordinates in metres, so the expected values
// convert between them. The last tests compare limit texts and take the settings through an INI
// file in a temporary folder.
constexpr double kInch = 0.0254;

// The scene on the table read from the installed shape, with a 3 x 2 x 0.75 inch stock (low enough for the
// clamps' reach) at the table's start.
struct ClampScene {
    ClampScene()
    {
        // The shape path has to be set before the table is loaded by its bare file name.
        gfx::shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", gfx::ShapePath::Mode::Replace);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(scene.LoadTableShape("ZORMILLTABLE.RWX"));
        scene.stock = {3, 2, 0.75};
    }
    // Clamp k in use at the position (mm).
    void Use(int k, double position, double angle = 0)
    {
        // Fills the record only, with k counted from zero; the model appears when the test calls
        // BuildAll afterwards.
        ClampRecord& c = scene.clamps[std::size_t(k)];
        c.inUse = true;
        c.position = position;
        c.angle = angle;
    }
    // The limits are in inches: 20 x 20 x 20 for the stock and 2 for the spacer's height. The
    // metric flag concerns the texts, not these numbers.
    CheckResult Check(bool metric = false) { return scene.Check({20, 20, 20}, {20, 20, 2}, metric); }

    ClampSetupScene scene;
};

// The X range is 330 mm less the turned stock's extent, the Y range 35 mm less half of it, on both
// sides of nought. For 3 x 2 inches at 0 degrees that gives 330 - 76.2 = 253.8 and 35 - 25.4 =
// 9.6. At 90 degrees 35 - 38.1 = -3.1, a maximum below its minimum, which marks an empty range.
TEST(PartRange, TheTurnedStockLeavesTheTableAndItsSlot)
{
    struct Case {
        double length, width, angle;  // inches, degrees
        double xMax, yMax;            // mm
    };
    const Case cases[] = {
        {3, 2, 0, 253.8, 9.6},
        {3, 2, 90, 279.2, -3.1},               // 3 inches across: wider than the slot
        {3, 2, 180, 253.8, 9.6},
        {14, 2, 0, 330 - 355.6, 9.6},          // longer than the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const PartRange r = PartPositionRange(c.length * kInch, c.width * kInch, c.angle);
        EXPECT_NEAR(r.xMin, 0, 1e-9);
        EXPECT_NEAR(r.xMax, c.xMax, 0.01);
        EXPECT_NEAR(r.yMax, c.yMax, 0.01);
        EXPECT_NEAR(r.yMin, -c.yMax, 0.01);
    }
    // At 45 degrees both half extents are (l + w) / 2 / sqrt(2).
    const PartRange turned = PartPositionRange(3 * kInch, 2 * kInch, 45);
    // The full extent is twice the half extent: 2 * 63.5 / 1.414 = 89.8 mm, which leaves about
    // 240.2 mm of travel.
    EXPECT_NEAR(turned.xMax, 330 - 2 * 63.5 / std::sqrt(2.0), 0.01);
}

TEST(PartRange, AnEmptyRangePinsThePositionAtNought)
{
    // The minimum 3.1 lies above the maximum -3.1, so neither end is a valid answer and the result
    // is 0. The third call has a real range and stops at its upper end.
    EXPECT_EQ(LimitTo(12, 3.1, -3.1), 0);
    EXPECT_EQ(LimitTo(-400, 0, -25.6), 0);
    EXPECT_EQ(LimitTo(400, 0, 253.8), 253.8);

    ClampSetupScene scene;
    scene.stock = {14, 3, 1};
    scene.partX = 100;
    scene.partY = 5;
    // The angle is held at 360, not wrapped to 40. At 360 degrees the stock lies as at 0, so 14
    // inches exceed the table's 330 mm and 3 inches exceed the slot; both ranges are empty and
    // both positions fall to 0.
    scene.partAngle = 400;
    EXPECT_TRUE(scene.LimitPart());
    EXPECT_EQ(scene.partAngle, 360);
    EXPECT_EQ(scene.partX, 0);
    EXPECT_EQ(scene.partY, 0);
    EXPECT_TRUE(scene.Range().XEmpty());
    EXPECT_TRUE(scene.Range().YEmpty());
}

TEST(ClampSceneModels, TheStockAndTheClampsStandOnTheTablesTop)
{
    ClampScene t;
    auto& scene = t.scene;
    scene.partX = 50;
    scene.spacer = {0, 0, 0.25};
    t.Use(0, 40);
    scene.BuildAll();
    gfx::Clump* stock = scene.StockModel();
    ASSERT_TRUE(stock);
    const gfx::Box box = stock->worldBounds();
    // World X is the position in metres less kTableStart, for the stock's left edge here and for
    // the clamp's origin further down.
    EXPECT_NEAR(box.min.x, 0.050 - kTableStart, 1e-5);
    EXPECT_NEAR(box.max.x, 0.050 - kTableStart + 3 * kInch, 1e-5);
    // The spacer rests on the table and carries the stock, which therefore starts 6.35 mm higher.
    EXPECT_NEAR(box.min.y, kTableTop + 0.25 * kInch, 1e-5);
    EXPECT_NEAR(scene.SpacerModel()->worldBounds().min.y, kTableTop, 1e-5);

    gfx::Clump* clamp = scene.ClampModel(0);
    ASSERT_TRUE(clamp);
    EXPECT_EQ(clamp->tag(), 10);
    const gfx::Vec3 at = clamp->worldOrigin();
    EXPECT_NEAR(at.x, 0.040 - kTableStart, 1e-6);
    EXPECT_NEAR(at.z, -kClampRow, 1e-6);
    // The toe is lifted onto the stock's top: stock and spacer 1 inch, less 6 mm.
    const gfx::Clump* toe = clamp->findTagged(celltag::kClampToe);
    // Read from the joint, so the height is relative to the toe's parent: 0.013 + 0.0254 - 0.006 =
    // 0.0324 m.
    EXPECT_NEAR(toe->joint().origin().y, 0.013 + 1 * kInch - 0.006, 1e-6);
    EXPECT_TRUE(clamp->findTagged(celltag::kClampStud));
}

TEST(ClampSceneModels, TheNutKeepsTheTablesOrientationWhenTheClampTurns)
{
    ClampScene t;
    auto& scene = t.scene;
    t.Use(1, 300, 30);
    scene.BuildAll();
    gfx::Clump* nut = scene.ClampModel(1)->findTagged(celltag::kClampNut);
    const gfx::Matrix world = nut->localToWorld();
    // Both diagonal elements would be cos 30 = 0.866 if the nut turned with its clamp; 1 means it
    // has been turned back. Its origin still follows the clamp.
    EXPECT_NEAR(world.element(0, 0), 1, 1e-5);
    EXPECT_NEAR(world.element(2, 2), 1, 1e-5);
    EXPECT_NEAR(world.origin().x, 0.300 - kTableStart, 1e-5);
}

TEST(ClampSceneModels, AnUnlockedClampLeavesItsStepBlockWhereItStandsUpToTheJawsTravel)
{
    ClampScene t;
    auto& scene = t.scene;
    scene.lockStud = false;
    t.Use(0, 40);
    t.Use(1, 300);
    scene.BuildAll();
    gfx::Clump* step1 = scene.ClampModel(0)->findTagged(celltag::kClampStep);
    gfx::Clump* step2 = scene.ClampModel(1)->findTagged(celltag::kClampStep);
    // The starting places are kept as numbers, since the later PlaceClamp calls move these same
    // models.
    const double x1 = step1->worldOrigin().x, x2 = step2->worldOrigin().x;

    scene.clamps[0].position = 50;
    scene.PlaceClamp(0);
    EXPECT_NEAR(scene.clamps[0].shift, 0.010, 1e-6);
    EXPECT_NEAR(step1->worldOrigin().x, x1, 1e-6);
    // Beyond the 14 mm of travel the step block goes with the clamp.
    scene.clamps[0].position = 60;
    scene.PlaceClamp(0);
    // From 40 to 60 is 20 mm of movement: the jaw takes up 14 and the step block is dragged the
    // other 6.
    EXPECT_NEAR(scene.clamps[0].shift, kMaxShift, 1e-6);
    EXPECT_NEAR(step1->worldOrigin().x, x1 + 0.006, 1e-6);
    // Back again: the jaw slides in.
    scene.clamps[0].position = 52;
    scene.PlaceClamp(0);
    // The block now stands where a closed clamp at 46 would have it, so 52 leaves 6 mm of shift
    // and the block stays put.
    EXPECT_NEAR(scene.clamps[0].shift, 0.006, 1e-6);
    EXPECT_NEAR(step1->worldOrigin().x, x1 + 0.006, 1e-6);

    // The right-hand clamps face the other way: moving in towards the middle opens the jaw.
    scene.clamps[1].position = 292;
    scene.PlaceClamp(1);
    EXPECT_NEAR(scene.clamps[1].shift, 0.008, 1e-6);
    EXPECT_NEAR(step2->worldOrigin().x, x2, 1e-6);

    // Locked, the whole clamp moves.
    scene.lockStud = true;
    scene.clamps[1].position = 282;
    scene.PlaceClamp(1);
    // The shift from the unlocked move is kept, not reset, and the block takes the full 10 mm from
    // 292 to 282.
    EXPECT_NEAR(scene.clamps[1].shift, 0.008, 1e-6);
    EXPECT_NEAR(step2->worldOrigin().x, x2 - 0.010, 1e-6);
}

// Each case gets a fresh scene and names the one message expected first. The oversized stock and
// spacer cases have no clamp in use and still report their limit, so those checks come before the
// question about a vacuum table. The 14 inch stock is within the 20 inch limit but longer than the
// table, and gets the same text.
TEST(ClampSceneChecks, ChecksOfAnOkInTheirOrder)
{
    struct Case {
        const char* what;
        std::function<void(ClampScene&)> set;
        std::string message;
    };
    const Case cases[] = {
        {"no clamp", [](ClampScene&) {},
         "The part is not clamped.\nIs it fixed by some other method like a vacuum table or double sided tape?\n"
         "If not, select \"No\" and use clamps to fix the part."},
        {"toe on the part",
         [](ClampScene& t) {
             t.scene.partX = 50;
             t.Use(0, 40);
         },
         ""},
        {"stock over its limit",
         [](ClampScene& t) { t.scene.stock = {21, 2, 0.75}; },
         "The currently defined stock cannot be used with this clamp.\nThe maximum dimensions of the stock that "
         "can be used with this clamp are\n20 x 20 x 20 inch.\nResize the stock in order to save."},
        {"stock longer than the table",
         [](ClampScene& t) { t.scene.stock = {14, 2, 0.75}; },
         "The currently defined stock cannot be used with this clamp.\nThe maximum dimensions of the stock that "
         "can be used with this clamp are\n20 x 20 x 20 inch.\nResize the stock in order to save."},
        {"spacer over its limit",
         [](ClampScene& t) { t.scene.spacer = {0, 0, 2.5}; },
         "The currently defined spacer cannot be used with this clamp.\nThe maximum height of the spacer that can "
         "be used with this clamp is 2 inch.\nResize the spacer in order to save."},
        {"stock above the toe's reach",
         [](ClampScene& t) {
             t.scene.stock[2] = 1.5;
             t.Use(0, 40);
         },
         "The left rear clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save."},
        {"two toes in one place",
         [](ClampScene& t) {
             t.scene.partX = 200;
             t.Use(0, 40);
             t.Use(1, 80);
         },
         "The left rear clamp is impacting the right rear clamp.\nReposition the clamps in order to save."},
        {"step block off the slide",
         [](ClampScene& t) {
             t.scene.partX = 200;
             t.Use(2, 40, 90);
             t.scene.clamps[2].shift = kMaxShift;
         },
         "The left front step block is not on the cross-slide.\nReposition the step block in order to save."},
        {"toe beside the part",
         [](ClampScene& t) {
             t.scene.partX = 200;
             t.Use(0, 40);
         },
         "The part is not clamped.\nClamp the part in order to save."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClampScene t;
        c.set(t);
        t.scene.BuildAll();
        const CheckResult r = t.Check();
        EXPECT_EQ(r.passed, c.message.empty());
        EXPECT_EQ(r.message, c.message);
        // Only a scene with no clamp in use asks the question; a clamp that misses the part gets a
        // plain refusal.
        EXPECT_EQ(r.vacuumQuestion, std::string(c.what) == "no clamp");
    }
}

// One closed clamp is enough to pass: clamp 0 reaches the part, which spans 50 to 126.2 mm, while
// clamp 2 at 300 does not. After the move the flag must drop, or a stale one would pass a loose
// part.
TEST(ClampSceneChecks, TheClosedFlagsAreFoundAgainAtEveryCheck)
{
    ClampScene t;
    auto& scene = t.scene;
    scene.partX = 50;
    t.Use(0, 40);
    t.Use(2, 300);
    scene.BuildAll();
    EXPECT_TRUE(t.Check().passed);
    EXPECT_TRUE(scene.clamps[0].closed);
    EXPECT_FALSE(scene.clamps[2].closed);
    // Moved off the part, the clamp holds nothing any more.
    scene.clamps[0].position = 10;
    scene.PlaceClamp(0);
    EXPECT_EQ(t.Check().message, "The part is not clamped.\nClamp the part in order to save.");
    EXPECT_FALSE(scene.clamps[0].closed);
}

// Without a table no clamp model is built. The clamp still counts as in use, so the answer is the
// plain refusal and not the vacuum question.
TEST(ClampSceneChecks, WithoutATableNoClampIsTakenForHoldingThePart)
{
    ClampSetupScene bare;
    bare.stock = {3, 2, 0.75};
    bare.clamps[0].inUse = true;
    bare.BuildAll();
    EXPECT_FALSE(bare.ClampModel(0));
    EXPECT_EQ(bare.Check({20, 20, 20}, {20, 20, 2}, false).message,
              "The part is not clamped.\nClamp the part in order to save.");
}

TEST(LimitMessages, MetricLimitsAreShownInMillimetres)
{
    // The limits are passed in inches and multiplied by 25.4 for the text: 6 becomes 152.4, 4
    // becomes 101.6 and 3 becomes 76.2.
    EXPECT_EQ(StockLimitMessage("vise", {6, 4, 3}, true),
              "The currently defined stock cannot be used with this vise.\nThe maximum dimensions of the stock that can "
              "be used with this vise are\n152.4 x 101.6 x 76.2 mm.\nResize the stock in order to save.");
    // Pins the number format to fifteen significant digits.
    EXPECT_EQ(LimitText(1.0 / 3.0, false), "0.333333333333333");
}

TEST(ClampSettings, WrittenAndReadBackWithTheOtherKeysKept)
{
    // mkdtemp writes the folder's name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/clampsettings-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::filesystem::path ini = folder / "ZORMILL.INI";
    // A key the scene does not own, written first to show that saving leaves it alone.
    plat::Profile(ini).WriteString("Graphic", "StockDimMax0", "6,4,3");
    ClampSetupScene scene;
    scene.stock = {4, 2.5, 1};
    scene.spacer = {0, 0, 0.5};
    scene.partX = 12.5;
    scene.partY = -3;
    scene.partAngle = 15;
    // Saved under Clamp3, because the keys count from 1. The closing true is the closed flag.
    scene.clamps[2] = {0, true, 120, -30, 0.004, 120, {}, true};
    ASSERT_TRUE(stocksetup::WriteClampSetup(ini, scene));
    const plat::Profile p(ini);
    EXPECT_EQ(p.GetString("Graphic", "StockDimMax0"), "6,4,3");
    EXPECT_EQ(p.GetString("Verify", "StockDim"), "4,2.5,1");
    EXPECT_EQ(p.GetString("Verify", "SpacerDim"), "0,0,0.5");
    EXPECT_EQ(p.GetString("Graphic", "ViseType"), "0");
    EXPECT_EQ(p.GetString("Graphic", "Clamp3Pos"), "120");
    EXPECT_EQ(p.GetString("Graphic", "Clamp3Shift"), "0.004");
    EXPECT_EQ(p.GetString("Graphic", "Clamp3IsClosed"), "1");
    // A clamp that is not in use is written too, here with its starting position.
    EXPECT_EQ(p.GetString("Graphic", "Clamp2Pos"), "330");

    ClampSetupScene back;
    stocksetup::ReadClampSetup(ini, back);
    EXPECT_EQ(back.stock, scene.stock);
    EXPECT_EQ(back.partY, -3);
    EXPECT_TRUE(back.clamps[2].inUse);
    EXPECT_EQ(back.clamps[2].angle, -30);
    EXPECT_FALSE(back.clamps[2].closed);  // found again by the next check
    std::filesystem::remove_all(folder);
}

}  // namespace
