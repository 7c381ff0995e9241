// The router's stock-and-clamps scene without a display: picks on the table, the blue marks and the footprints,
// the checks of an OK for step and grip clamps, and that OK writes only the places in use.
#include "cellview/setup/RouterClampScene.h"
#include "cellview/setup/RouterClampSettings.h"
#include "cellview/setup/StepClampKitSettings.h"

#include "gfx/ShapePath.h"
#include "verify/StockSettings.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace routerclamps;

namespace {

struct RouterRig {
    explicit RouterRig(double x = 0, double y = 0)
    {
        scene.x = x;
        scene.y = y;
        gfx::shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", gfx::ShapePath::Mode::Replace);
        EXPECT_TRUE(scene.LoadTableShape("PELROUTERTABLE.RWX"));
    }
    clampsetup::CheckResult Check() { return scene.Check({20, 20, 20}, {20, 20, 2}, false); }
    RouterClampScene scene;
};

// With the stock's corner at (2, 2) inches place 1 stands just before its left end: a step clamp there turned to
// face the stock (270 degrees) rests on it, turned 90 degrees it stands with its step block in it.
void UseStep(RouterClampScene& s, int b, double angle)
{
    s.steps[std::size_t(b)].inUse = true;
    s.steps[std::size_t(b)].angle = angle;
}

TEST(RouterClampScene, PicksSelectAPlaceOrSayWhereClampsGo)
{
    RouterRig r;
    ASSERT_NE(r.scene.Mark(8), nullptr);
    // A pick on a mark or on a clamp standing on it selects its place.
    EXPECT_EQ(r.scene.Pick(109, r.scene.Mark(8)).place, 8);
    UseStep(r.scene, 8, 0);
    r.scene.RebuildAll();
    gfx::Clump* stud = r.scene.PlaceModel(8);
    ASSERT_NE(stud, nullptr);
    EXPECT_EQ(r.scene.Pick(251, stud->findTagged(251)).place, 8);
    const PickResult top = r.scene.Pick(150, r.scene.Table()->findTagged(150));
    EXPECT_EQ(top.place, -1);
    EXPECT_EQ(top.message, "The clamp can't be mounted here.\nThe mounting's places are blue round marks on the table.");
    EXPECT_EQ(r.scene.Pick(53, nullptr).message, "The clamp can't be mounted here.\nThe place is too near to the clamp #3.");
    EXPECT_EQ(r.scene.Pick(7, nullptr).place, -1);
}

TEST(RouterClampScene, AGripPlaceInsideAnotherGripsFootprintIsTooNear)
{
    RouterRig r;
    r.scene.kind = 1;
    r.scene.grips[8].inUse = true;
    r.scene.RebuildAll();
    // The next mark of the row is 0.12 m away, beyond the 0.108 m footprint; the one on the same spot is not.
    EXPECT_EQ(r.scene.GripTooNear(9), 0);
    r.scene.grips[8].angle = 0;
    EXPECT_EQ(r.scene.GripTooNear(8), 0);  // a place is never too near to itself
    r.scene.grips[15].inUse = true;        // 0.09 m behind place 9
    r.scene.BuildPlace(15);
    EXPECT_EQ(r.scene.GripTooNear(8), 16);
}

TEST(RouterClampScene, TheChecksOfAnOkAndTheClosedFlagsFoundEachTime)
{
    {
        RouterRig r(2, 2);
        UseStep(r.scene, 0, 90);
        r.scene.RebuildAll();
        EXPECT_EQ(r.Check().message, "The clamp 1 is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
    }
    {
        RouterRig r(2, 2);
        UseStep(r.scene, 0, 270);
        r.scene.RebuildAll();
        EXPECT_TRUE(r.Check().passed);
        EXPECT_TRUE(r.scene.steps[0].closed);
        // Turned away, the flag found by the last check does not pass the part.
        r.scene.steps[0].angle = 0;
        r.scene.TurnPlace(0);
        EXPECT_EQ(r.Check().message, "The part is not clamped.\nClamp the part in order to save.");
        EXPECT_FALSE(r.scene.steps[0].closed);
    }
    {
        RouterRig r(2, 2);
        r.scene.stock = {30, 2, 0.75};  // longer than the table leaves
        EXPECT_EQ(r.Check().message.rfind("The currently defined stock cannot be used with this clamp.", 0), 0u);
    }
    {
        RouterRig r(2, 2);
        EXPECT_TRUE(r.Check().vacuumQuestion);
    }
}

TEST(RouterClampScene, OkWritesOnlyThePlacesInUseOfItsKind)
{
    char pattern[] = "/tmp/routerclamps-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::filesystem::path ini = folder / "TVR.INI";
    std::ofstream(ini) << "[StepClamps]\nClamp30Show=1\nClamp30Angle=5\n[GripClamps]\nClamp2Show=1\n";
    RouterRig r(2, 2);
    stocksetup::ReadRouterClamps(ini, r.scene);
    EXPECT_TRUE(r.scene.steps[29].inUse);
    r.scene.x = r.scene.y = 2;
    r.scene.stock = {3, 2, 0.75};
    r.scene.spacer = {0, 0, 0};
    r.scene.steps[29].inUse = false;
    UseStep(r.scene, 0, 270);
    r.scene.RebuildAll();
    ASSERT_TRUE(r.Check().passed);
    ASSERT_TRUE(stocksetup::WriteRouterClamps(ini, r.scene));
    const plat::Profile p(ini);
    EXPECT_EQ(p.GetInt("StepClamps", "Clamp30Show", 0), 0);
    EXPECT_EQ(p.GetString("StepClamps", "Clamp30Angle"), "");
    EXPECT_EQ(p.GetInt("StepClamps", "Clamp1Show", 0), 1);
    EXPECT_EQ(p.GetInt("StepClamps", "Clamp1IsClosed", 0), 1);
    EXPECT_NE(p.GetString("StepClamps", "Clamp1Pos"), "");
    EXPECT_EQ(p.GetString("StepClamps", "Clamp9Show"), "");
    EXPECT_EQ(p.GetInt("GripClamps", "Clamp2Show", 0), 1);  // the other kind's places stay
    EXPECT_NEAR(p.GetDouble("Graphic", "ViseX", 0), 50.8, 1e-9);
    EXPECT_EQ(p.GetInt("Graphic", "ViseType", -1), 0);
    std::filesystem::remove_all(folder);
}

// What a hand-edited file holds that the kit cannot take (a size it has not, a number that is no finite number) is
// read as the key's default, which the dialogs then show, build and write back; what it can take is kept. The
// router's places and the Kavmill's sets alike.
TEST(HandEditedClampSettings, AreReadAsTheDefaultWhereTheKitCannotTakeThem)
{
    char pattern[] = "/tmp/clampsizes-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    std::ofstream(folder / "TVR.INI") << "[Graphic]\nViseX=inf\nViseY=25.4\nViseAngle=nan\n[Verify]\nStockDim=nan,2,1\n"
                                         "[StepClamps]\nClamp1Clamp=7\nClamp1Block=-1\nClamp1Angle=-inf\n"
                                         "Clamp2Clamp=2\nClamp2Block=1\nClamp2Shift=0.5\n";
    std::ofstream(folder / "KAVMILL.INI") << "[Graphic]\nViseAngle=inf\nClamp1Clamp=3\nClamp1Block=9\nClamp1Pos=nan\n"
                                             "Clamp2Clamp=2\nClamp2Block=0\nClamp2Pos=120\n";
    RouterRig r;
    stocksetup::ReadRouterClamps(folder / "TVR.INI", r.scene);
    clampkit::StepClampKitScene kit;
    stocksetup::ReadStepClampKit(folder / "KAVMILL.INI", kit);
    const struct {
        const char* what;
        double read, want;
    } cases[] = {
        {"router clamp size", double(r.scene.steps[0].clampSize), 0},
        {"router block size", double(r.scene.steps[0].blockSize), 0},
        {"router clamp angle", r.scene.steps[0].angle, 0},
        {"router good sizes", r.scene.steps[1].clampSize * 10.0 + r.scene.steps[1].blockSize, 21},
        {"router shift", r.scene.steps[1].shift, 0.5},
        {"router stock X", r.scene.x, 0},
        {"router stock Y", r.scene.y, 1},
        {"router stock angle", r.scene.angle, 0},
        {"kavmill clamp size", double(kit.sets[0].clampSize), 0},
        {"kavmill block size", double(kit.sets[0].blockSize), 1},
        {"kavmill position", kit.sets[0].position, 0},
        {"kavmill good sizes", kit.sets[1].clampSize * 10.0 + kit.sets[1].blockSize, 20},
        {"kavmill good position", kit.sets[1].position, 120},
        {"kavmill stock angle", kit.partAngle, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read, c.want) << c.what;
    EXPECT_EQ(r.scene.stock, kNewMachineStockSize);  // the whole stock, not one size of it
    // The place in use builds its clamp.
    r.scene.steps[0].inUse = true;
    r.scene.BuildPlace(0);
    EXPECT_NE(r.scene.PlaceModel(0), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
