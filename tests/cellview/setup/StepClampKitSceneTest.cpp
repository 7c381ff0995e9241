// The Kavmill's step-clamp kit scene without a display: where the part may stand on the 495 mm table (and a stock
// that leaves no room), the stud that slides in the clamp's slot when unlocked, and the checks of an OK in order.
#include "cellview/setup/StepClampKitScene.h"

#include "gfx/ShapePath.h"

#include <gtest/gtest.h>

using namespace clampkit;

namespace {

constexpr double kKitInch = 0.0254;

struct KitScene {
    KitScene()
    {
        gfx::shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", gfx::ShapePath::Mode::Replace);
        EXPECT_TRUE(scene.LoadTableShape("KAVMILLTABLE.RWX"));
        scene.stock = {3, 2, 0.75};
        scene.partX = 150;
    }
    void Use(int i, double position, int clamp = 0, int block = 1)
    {
        StepClampSet& s = scene.sets[std::size_t(i)];
        s.inUse = true;
        s.position = position;
        s.clampSize = clamp;
        s.blockSize = block;
    }
    clampsetup::CheckResult Check() { return scene.Check({20, 20, 20}, {20, 20, 2}, false); }
    StepClampKitScene scene;
};

TEST(StepClampKitRange, TheTurnedStockLeavesTheCornerItsRangeOrNone)
{
    struct Case {
        double length, width, angle;  // inches, degrees
        double xMax, yMax;            // mm (yMin is -yMax)
        bool empty;
    };
    const Case cases[] = {
        {3, 2, 0, 495 - 76.2, 79 - 25.4, false},
        {3, 2, 90, 495 - 50.8, 79 - 38.1, false},
        {20, 2, 0, 495 - 508, 79 - 25.4, true},    // longer than the table
        {3, 7, 0, 495 - 76.2, 79 - 88.9, true},    // wider than the slot leaves
    };
    for (const Case& c : cases) {
        const clampsetup::PartRange r = KitPartRange(c.length * kKitInch, c.width * kKitInch, c.angle);
        EXPECT_NEAR(r.xMax, c.xMax, 1e-3) << c.length << " x " << c.width << " at " << c.angle;
        EXPECT_NEAR(r.yMax, c.yMax, 1e-3);
        EXPECT_NEAR(r.yMin, -c.yMax, 1e-3);
        EXPECT_EQ(r.XEmpty() || r.YEmpty(), c.empty);
    }
}

TEST(StepClampKitScene, AnUnlockedStudSlidesInTheSlotUntilItsEndAndALockedOneMovesTheSet)
{
    KitScene k;
    k.Use(0, 100);
    k.scene.BuildSet(0);
    StepClampSet& s = k.scene.sets[0];
    ASSERT_NE(k.scene.SetModel(0), nullptr);
    // 6 mm of slot left beyond the block.
    s.shift = s.slotEnd - s.slotStart - 0.006;
    k.scene.BuildSet(0);
    gfx::Clump* stud = k.scene.SetModel(0);
    const double studX = stud->worldOrigin().x, blockX = stud->findTagged(21)->worldOrigin().x;
    const double shift = s.shift;

    k.scene.lockStud = false;
    s.position += 10;
    k.scene.PlaceSet(0);
    EXPECT_NEAR(stud->worldOrigin().x - studX, 0.010, 1e-5);
    EXPECT_NEAR(stud->findTagged(21)->worldOrigin().x - blockX, 0.004, 1e-5);
    EXPECT_NEAR(s.shift - shift, 0.006, 1e-6);

    // Locked, the whole set moves and the shift stays.
    k.scene.lockStud = true;
    const double blockAt = stud->findTagged(21)->worldOrigin().x;
    s.position += 10;
    k.scene.PlaceSet(0);
    EXPECT_NEAR(stud->findTagged(21)->worldOrigin().x - blockAt, 0.010, 1e-5);
    EXPECT_NEAR(s.shift - shift, 0.006, 1e-6);
}

TEST(StepClampKitScene, TheStockAndSpacerAreFoundByHandleWhateverTheStudsAreTagged)
{
    KitScene k;
    for (int i = 0; i < kPlaces; ++i) k.Use(i, i % 2 ? 400 : 20);
    k.scene.BuildAll();
    ASSERT_NE(k.scene.StockModel(), nullptr);
    EXPECT_EQ(k.scene.StockModel()->tag(), 2);
    EXPECT_EQ(k.scene.SpacerModel()->tag(), 3);
    EXPECT_NE(k.scene.StockModel(), k.scene.SetModel(0));
}

TEST(StepClampKitScene, TheChecksOfAnOkComeInTheirOrder)
{
    {
        // A stock wider than the slot leaves is refused with the stock message, not squeezed into no range.
        KitScene k;
        k.scene.stock = {3, 7, 0.75};
        k.scene.BuildAll();
        const clampsetup::CheckResult r = k.Check();
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message.rfind("The currently defined stock cannot be used with this step clamp.\nThe maximum "
                                  "dimensions of the stock that can be used with this step clamp are\n20 x 20 x 20 inch.",
                                  0),
                  0u)
            << r.message;
    }
    {
        KitScene k;
        k.scene.spacer = {0, 0, 3};
        EXPECT_EQ(k.Check().message,
                  "The currently defined spacer cannot be used with this step clamp.\nThe maximum height of the spacer "
                  "that can be used with this step clamp is 2 inch.\nResize the spacer in order to save.");
    }
    {
        // A set standing inside the stock.
        KitScene k;
        k.Use(2, 190);
        k.scene.BuildAll();
        EXPECT_EQ(k.Check().message,
                  "The left middle clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
    }
    {
        // Two sets on one spot of the middle row, the stock out of their way.
        KitScene k;
        k.scene.partY = -50;
        k.Use(2, 300);
        k.Use(3, 300);
        k.scene.BuildAll();
        EXPECT_EQ(k.Check().message,
                  "The left middle clamp is impacting the right middle clamp.\nReposition the clamps in order to save.");
    }
    {
        // A set far from the stock holds nothing, whatever an earlier check found.
        KitScene k;
        k.Use(0, 420);
        k.scene.sets[0].closed = true;
        k.scene.BuildAll();
        EXPECT_EQ(k.Check().message, "The part is not clamped.\nClamp the part in order to save.");
        EXPECT_FALSE(k.scene.sets[0].closed);
    }
    {
        // The middle pair on the stock's two ends, each facing it from its side: both rest on it.
        KitScene k;
        k.Use(2, 115);
        k.Use(3, 262);
        k.scene.BuildAll();
        const clampsetup::CheckResult r = k.Check();
        EXPECT_TRUE(r.passed) << r.message;
        EXPECT_TRUE(k.scene.sets[2].closed);
        EXPECT_TRUE(k.scene.sets[3].closed);
    }
    {
        KitScene k;
        const clampsetup::CheckResult r = k.Check();
        EXPECT_TRUE(r.vacuumQuestion);
        EXPECT_EQ(r.message,
                  "The part is not clamped.\nIs it fixed by some other method like a vacuum table or double sided "
                  "tape?\nIf not, select \"No\" and use step clamps to fix the part.");
    }
}

// A new machine's stock at the table's left end: a rear clamp reaches it once the part stands over the rear slot
// (its Y as far back as the table lets it), not where a new machine has it.
TEST(StepClampKitScene, ARearClampHoldsTheNewMachinesStockMovedOverItsSlot)
{
    KitScene k;
    k.scene.stock = {3, 2, 1.5};
    k.scene.partX = 0;
    k.Use(1, 100);  // the right rear place, a small clamp on a medium block
    k.scene.BuildAll();
    EXPECT_EQ(k.Check().message, "The part is not clamped.\nClamp the part in order to save.");
    k.scene.partY = 100;
    EXPECT_TRUE(k.scene.LimitPart());
    EXPECT_NEAR(k.scene.partY, 79 - 25.4, 1e-3);
    k.scene.BuildAll();
    const clampsetup::CheckResult r = k.Check();
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_TRUE(k.scene.sets[1].closed);
}

}  // namespace
