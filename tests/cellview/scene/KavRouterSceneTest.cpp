// The Kavmill's and the router's fixtures built on their machine models as the 3D window builds them: the step
// clamp kit (a bad set left out alone), the vises by type and angle, the tool changer's carousel with its holders
// and the spindle's sensor marker, the two-position part, the router's clamps, jig and stock.
#include "tests/cellview/scene/CellSceneRig.h"

#include "cellview/scene/KavmillScene.h"
#include "cellview/scene/RouterScene.h"

#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "platform/Trace.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"

#include <cmath>

namespace {

class KavRouterScene : public cellscene::CellSceneRig {
protected:
    ::CellScene& OpenMachine(const std::string& base)
    {
        openCell({}, base + ".3DC");
        gfx::Clump* model = sim3d::FindObjectByName(ctx(), base + "1");
        EXPECT_NE(model, nullptr);
        scene = std::make_unique<::CellScene>(ini, 1, &context);
        scene->SetMachine(model);
        SetMachineModelClump(model ? model->handle() : 0);
        return *scene;
    }
    gfx::Clump* Tagged(int tag) { return scene->Machine()->findTagged(tag); }
    // Heading of a part about the vertical axis in the world, degrees.
    float Heading(int tag)
    {
        const gfx::Vec3 x = Tagged(tag)->localToWorld().transformVector({1, 0, 0});
        return float(std::atan2(-x.z, x.x) / 0.0174532925);
    }
};

TEST_F(KavRouterScene, TheKavmillsClampKitLeavesOutOnlyTheSetItCannotPose)
{
    Set("Graphic", "ViseType", "0");
    Set("Verify", "StockDim", "3,2,0.3937");  // 10 mm high
    for (int n : {1, 2, 3}) Set("Graphic", "Clamp" + std::to_string(n) + "Show", "1");
    Set("Graphic", "Clamp1Pos", "100");
    Set("Graphic", "Clamp1Block", "0");
    Set("Graphic", "Clamp2Clamp", "3");  // no such clamp in the kit
    Set("Graphic", "Clamp2Angle", "30");
    Set("Graphic", "Clamp3Angle", "30");
    Set("Graphic", "Clamp3Pos", "200");
    ::CellScene& s = OpenMachine("KAVMILL");
    auto trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink use(trace);
    EXPECT_EQ(KavmillScene(s).BuildViseScene(), 1);
    EXPECT_TRUE(trace->contains("step clamp set 2")) << trace->joined();
    ASSERT_TRUE(Tagged(210));
    EXPECT_FALSE(Tagged(220));
    ASSERT_TRUE(Tagged(230));
    // Set 1 at the back row, 100 mm along the table; its clamp on step 4 of the small block.
    celltest::expectNear(Tagged(210)->joint().origin(), {0.1f - 0.079375f, 0.224384f, 0.219075f - 0.054f}, 1e-6f);
    celltest::expectNear(Tagged(211)->joint().origin(), {-(0.0068f + 0.0082f), 0.0108f, 0}, 1e-6f);
    // Set 3 (a left place) turned by its angle; its tee nut square to the slot.
    EXPECT_NEAR(Heading(230), 30, 1e-3);
    EXPECT_NEAR(Heading(233), 0, 1e-3);
    // The fixture: the corner of the stock at the offset.
    celltest::expectNear(Tagged(200)->joint().origin(), {0.0381f - 0.079375f, 0.2245f, 0.219f}, 1e-6f);
}

TEST_F(KavRouterScene, TheKavmillsVisesByTypeAndAngle)
{
    struct Case {
        int type;
        int angle;
        int built;
        gfx::Vec3 at;      // the fixture's place on the table
        float heading;
    };
    for (const Case& c : {Case{1, 45, 1, {0.0365f - 0.079375f, 0.2245f, 0.219f + 0.015625f}, 0},
                          Case{2, 0, 1, {0.139f - 0.079375f, 0.2245f, 0.219f}, 0},
                          Case{4, 90, 1, {0.0157f - 0.079375f, 0.2245f, 0.219f}, 0},
                          Case{5, 0, 0, {}, 0}}) {
        SCOPED_TRACE(c.type);
        Set("Graphic", "ViseType", std::to_string(c.type));
        Set("Graphic", "ViseAngle", std::to_string(c.angle));
        ::CellScene& s = OpenMachine("KAVMILL");
        EXPECT_EQ(KavmillScene(s).BuildViseScene(), c.built);
        if (!c.built) {
            EXPECT_FALSE(Tagged(200));
            continue;
        }
        celltest::expectNear(Tagged(200)->joint().origin(), c.at, 1e-6f);
        EXPECT_NEAR(Heading(200), c.heading, 1e-3);
    }
    // The clamping kit turned back to 0 uses Clamp1, Clamp3 and Clamp5: by default only Clamp5 is fitted.
    EXPECT_FALSE(Tagged(210));
    EXPECT_FALSE(Tagged(220));
    EXPECT_FALSE(Tagged(230));
}

TEST_F(KavRouterScene, TheKavmillsManualViseIsHeldDownOnItsBasePlateAtEachAngle)
{
    Set("Graphic", "ViseType", "1");
    Set("Graphic", "Clamp1", "1");  // with the front pair a new machine's vise has
    for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(angle);
        Set("Graphic", "ViseAngle", std::to_string(angle));
        ::CellScene& s = OpenMachine("KAVMILL");
        ASSERT_EQ(KavmillScene(s).BuildViseScene(), 1);
        EXPECT_FALSE(Tagged(221));
        // The base plate in the world: x -0.085 to 0.085, z -0.085 to 0.155 of the vise, 0.016 high.
        gfx::Box plate;
        const gfx::Matrix vise = Tagged(200)->localToWorld();
        for (float x : {-0.085f, 0.085f})
            for (float z : {-0.085f, 0.155f}) plate.add(vise.transformPoint({x, 0.016f, z}));
        const float tableMiddle = Tagged(12)->toWorld({0, 0, 0.219f}).z;
        for (int tag : {220, 224, 225}) {
            gfx::Clump* clamp = Tagged(tag);
            ASSERT_TRUE(clamp) << tag;
            // Its stud beside the plate's end, its nose (0.025 along it) pressing on the plate.
            const gfx::Vec3 stud = clamp->worldOrigin(), nose = clamp->toWorld({0.02f, 0.016f, 0});
            EXPECT_TRUE(stud.x < plate.min.x || stud.x > plate.max.x) << tag;
            EXPECT_GT(nose.x, plate.min.x) << tag;
            EXPECT_LT(nose.x, plate.max.x) << tag;
            EXPECT_GT(nose.z, plate.min.z) << tag;
            EXPECT_LT(nose.z, plate.max.z) << tag;
            EXPECT_NEAR(nose.y, plate.max.y, 1e-5f) << tag;
            // In the rear slot's row (Clamp1) or the front one's (Clamp5, Clamp6).
            EXPECT_NEAR(stud.z - tableMiddle, tag == 220 ? -0.0188942f : 0.0188942f, 1e-5f) << tag;
        }
    }
}

TEST_F(KavRouterScene, TheCarouselHoldsFourHoldersAndItsSensorsMeetTheSpindlesMarker)
{
    // No "AtcX": a new machine's carousel stands at the table's right end, clear of its stock.
    Set("Settings", "EnableATC", "1");
    ::CellScene& s = OpenMachine("KAVMILL");
    std::unique_ptr<AtcState> changer = CreateAtcState();
    context.toolChanger = changer.get();
    context.capabilities.fetch_or(kCapToolChanger);
    ParseAtcOptions(&context);
    ASSERT_TRUE(IsAtcActive());
    KavmillScene(s).BuildAtcScene();
    ASSERT_TRUE(Tagged(300));
    celltest::expectNear(Tagged(300)->joint().origin(), {0.362325f, 0.2245f, 0.219f}, 1e-6f);
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(Tagged(100 + k)) << k;
        ASSERT_TRUE(Tagged(110 + k)) << k;
        EXPECT_EQ(Tagged(110 + k)->parent(), Tagged(100 + k));
    }
    ASSERT_TRUE(Tagged(500));
    ASSERT_TRUE(Tagged(121));
    context.capabilities.fetch_and(~kCapToolChanger);
    ParseAtcOptions(&context);
    context.toolChanger = nullptr;
    // With station 2's holder seated in the spindle, the marker is at station 2's sensor point.
    gfx::Clump* station = Tagged(322);
    gfx::Clump* seat = Tagged(121);
    const gfx::Vec3 offset = station->worldOrigin() - seat->worldOrigin();
    const gfx::Vec3 marker = Tagged(500)->toWorld(Tagged(500)->vertex(1)) + offset;
    const gfx::Vec3 sensor = Tagged(312)->toWorld(Tagged(312)->vertex(1));
    EXPECT_LT(std::hypot(marker.x - sensor.x, marker.y - sensor.y, marker.z - sensor.z), 0.005f)
        << marker.x << " " << marker.y << " " << marker.z << " / " << sensor.x << " " << sensor.y << " " << sensor.z;
}

TEST_F(KavRouterScene, WithTheToolChangerOnAndNoToolTheCellMeetsNothingOfItsOwnHeadButWhatTheHolderHits)
{
    // The cell as the 3D window builds it with the changer on and no tool in any station: the spindle holds only
    // the changer's holder, so the cut's probes look up from its bottom round the default radius.
    Set("Settings", "EnableATC", "1");
    Set("Graphic", "ViseType", "3");
    ::CellScene& s = OpenMachine("KAVMILL");
    std::unique_ptr<AtcState> changer = CreateAtcState();
    context.toolChanger = changer.get();
    context.capabilities.fetch_or(kCapToolChanger);
    ParseAtcOptions(&context);
    KavmillScene kavmill(s);
    kavmill.BuildViseScene();
    s.SetupVerifyScene(1);
    kavmill.BuildAtcScene();
    context.capabilities.fetch_and(~kCapToolChanger);
    ParseAtcOptions(&context);
    context.toolChanger = nullptr;
    ASSERT_EQ(sim3d::recordOf(scene->Machine())->reserved[0], 0) << "no tool model";

    command("INIT 1 2");
    host.clear();
    // Anywhere over the table in free air, the first position (where the machine stood at the last exit) included.
    const gfx::Vec3 places[] = {{0.03f, 0, 0}, {0, 0, 0}, {0.1f, -0.05f, -0.05f}, {0.15f, -0.15f, 0}, {0.03f, 0, 0}};
    for (gfx::Vec3 p : places) moveTo(p);
    EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());

    // A block on the table under the holder: the holder run down into it is stopped, with the place before.
    gfx::Clump* holder = Tagged(100);
    const gfx::Box below = holder->worldBounds();
    gfx::Modeller m;
    m.beginClump();
    m.block({0.05f, 0.02f, 0.05f});
    gfx::ClumpPtr block = m.endClump();
    block->setTag(999);
    gfx::Clump* table = Tagged(12);
    const gfx::Vec3 centre{(below.min.x + below.max.x) / 2, below.min.y - 0.015f, (below.min.z + below.max.z) / 2};
    gfx::Matrix joint = gfx::Matrix::translation(centre);
    if (auto inverse = table->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    table->addChild(std::move(block))->setJoint(joint);
    moveTo({0.03f, 0, -0.01f});
    EXPECT_EQ(replies(), std::vector<std::string>{"IMPACTSETJOINT 1 -30000 0 0 10 0 0 0 0 0 0 0 0"});
}

TEST_F(KavRouterScene, WithoutAToolChangerTheSpindleHolderFollowsToolHolder)
{
    for (auto [holder, y] : {std::pair{0, 0.4362f}, std::pair{1, 0.498f}, std::pair{2, 0.0f}}) {
        Set("Graphic", "ToolHolder", std::to_string(holder));
        ::CellScene& s = OpenMachine("KAVMILL");
        KavmillScene(s).BuildAtcScene();
        ASSERT_TRUE(Tagged(100)) << holder;
        EXPECT_EQ(Tagged(100)->parent(), Tagged(7));
        EXPECT_NEAR(Tagged(100)->joint().origin().y, y, 1e-6f);
        EXPECT_EQ(Tagged(111)->parent(), Tagged(100));
        EXPECT_FALSE(Tagged(300));
    }
}

TEST_F(KavRouterScene, TheTwoPositionPartTurnsThirtyDegreesEitherWay)
{
    ::CellScene& s = OpenMachine("KAVMILL");
    for (auto [state, degrees] : {std::pair{0, 30.0f}, std::pair{1, -30.0f}}) {
        KavmillScene(s).SetTogglePart(state);
        const gfx::Vec3 x = Tagged(24)->joint().transformVector({1, 0, 0});
        EXPECT_NEAR(std::atan2(x.y, x.x) / 0.0174532925, degrees, 1e-3);
    }
}

TEST_F(KavRouterScene, TheRoutersGripClampsOpenToTheStockAndShutOverAHighOne)
{
    Set("Graphic", "ViseType", "1");
    Set("GripClamps", "Clamp5Show", "1");
    Set("GripClamps", "Clamp5Pos", "0.1,0.00635,0.1");
    for (auto [stock, opening] : {std::pair{"3,2,1.1811", 0.035}, std::pair{"3,2,1.5748", 0.0}}) {
        Set("Verify", "StockDim", stock);
        Set("Verify", "SpacerDim", "0,0,0.19685");
        ::CellScene& s = OpenMachine("PELROUTER");
        EXPECT_EQ(RouterScene(s).BuildRouterViseScene(), 1);
        ASSERT_TRUE(Tagged(205));
        celltest::expectNear(Tagged(205)->joint().origin(), {0.1f + 0.020447f, 0.00635f, 0.1f}, 1e-6f);
        EXPECT_NEAR(Tagged(258)->joint().origin().x, opening / 2, 1e-5);
    }
    EXPECT_NEAR(GripArmAngle(0.035), 38.68, 0.01);
}

TEST_F(KavRouterScene, TheRoutersJigTurnsByQuarterTurnsOfAnySign)
{
    Set("Graphic", "ViseType", "2");
    Set("Graphic", "ViseAngle", "45");
    for (auto [jigPos, degrees] : {std::pair{3, -270.0f}, std::pair{-1, -270.0f}, std::pair{6, -180.0f}}) {
        Set("Graphic", "JigPos", std::to_string(jigPos));
        ::CellScene& s = OpenMachine("PELROUTER");
        RouterScene router(s);
        EXPECT_EQ(router.BuildRouterViseScene(), 1);
        // 45 degrees is no jig angle: turned back to 0 with its offsets for 0.
        celltest::expectNear(Tagged(200)->joint().origin(), {0.095f - 0.404876f, 0.00635f, 0.203f - 0.303276f}, 1e-6f);
        router.SetupRouterStockScene(1);
        const gfx::Matrix expected = gfx::Matrix::rotation({0, 0, 1}, degrees);
        const gfx::Vec3 x = Tagged(201)->joint().transformVector({1, 0, 0});
        const gfx::Vec3 want = expected.transformVector({1, 0, 0});
        EXPECT_NEAR(x.x, want.x, 1e-5) << jigPos;
        EXPECT_NEAR(x.y, want.y, 1e-5) << jigPos;
        ASSERT_TRUE(Tagged(400));
        EXPECT_EQ(Tagged(400)->parent(), Tagged(200));
    }
}

// The car jig stands on the router's table wherever its offsets' range puts it, at each of its angles, and holds the
// blank along its length on the centres' line of its turning face plate: a new machine's stock and a body blank a
// foot long, at the range's corners.
TEST_F(KavRouterScene, TheCarJigStandsOnTheTableWithTheBlankOnItsCentresWhereverItsRangeTakesIt)
{
    struct Range {
        int angle;
        double xMax, yMax;  // inches; both from 0
    };
    auto whole = [](gfx::Clump* c) {
        gfx::Box box;
        c->forEach([&box](gfx::Clump& part) {
            const gfx::Box b = part.worldBounds();
            if (!b.empty()) box.add(b.min), box.add(b.max);
        });
        return box;
    };
    Set("Graphic", "ViseType", "2");
    for (const char* blank : {"3,2,1.5", "12,2.75,1.75"})
        for (const Range r : {Range{0, 8, 27.4}, Range{90, 19.4, 16}, Range{180, 8, 27.4}, Range{270, 19.4, 16}})
            for (double x : {0.0, r.xMax})
                for (double y : {0.0, r.yMax}) {
                    SCOPED_TRACE(std::string(blank) + " at " + std::to_string(r.angle) + " degrees, X " + std::to_string(x) +
                                 " Y " + std::to_string(y));
                    Set("Verify", "StockDim", blank);
                    Set("Graphic", "ViseAngle", std::to_string(r.angle));
                    Set("Graphic", "ViseX", std::to_string(x * 25.4));
                    Set("Graphic", "ViseY", std::to_string(y * 25.4));
                    ::CellScene& s = OpenMachine("PELROUTER");
                    RouterScene router(s);
                    ASSERT_EQ(router.BuildRouterViseScene(), 1);
                    router.SetupRouterStockScene(1);
                    ASSERT_TRUE(Tagged(400));
                    const gfx::Box table = Tagged(4)->worldBounds(), jig = whole(Tagged(200));
                    const gfx::Box stock = Tagged(400)->worldBounds();
                    EXPECT_GE(jig.min.x, table.min.x);
                    EXPECT_LE(jig.max.x, table.max.x);
                    EXPECT_GE(jig.min.z, table.min.z);
                    EXPECT_LE(jig.max.z, table.max.z);
                    EXPECT_GE(jig.min.y, table.max.y - 1e-5f);  // on the table, not in it
                    // The blank over the jig's board, clear of it, its axis on the face plate's.
                    EXPECT_GE(stock.min.x, jig.min.x);
                    EXPECT_LE(stock.max.x, jig.max.x);
                    EXPECT_GE(stock.min.z, jig.min.z);
                    EXPECT_LE(stock.max.z, jig.max.z);
                    EXPECT_GT(stock.min.y, jig.min.y + 0.012f);
                    const gfx::Vec3 axis = Tagged(201)->worldOrigin();
                    EXPECT_NEAR((stock.min.y + stock.max.y) / 2, axis.y, 1e-4);
                    if (r.angle % 180 == 0)
                        EXPECT_NEAR((stock.min.x + stock.max.x) / 2, axis.x, 1e-4);
                    else
                        EXPECT_NEAR((stock.min.z + stock.max.z) / 2, axis.z, 1e-4);
                }
}

TEST_F(KavRouterScene, WithoutAFixtureTheRouterAddsNoStock)
{
    Set("Graphic", "ViseType", "3");
    ::CellScene& s = OpenMachine("PELROUTER");
    RouterScene router(s);
    EXPECT_EQ(router.BuildRouterViseScene(), 0);
    router.SetupRouterStockScene(1);
    EXPECT_FALSE(Tagged(200));
    EXPECT_FALSE(Tagged(400));
}

TEST_F(KavRouterScene, TheRoutersStockIsTheCuttableMeshLengthAlongTheScenesZ)
{
    Set("Verify", "Verify3D", "1");
    ::CellScene& s = OpenMachine("PELROUTER");
    RouterScene router(s);
    router.BuildRouterViseScene();
    router.SetupRouterStockScene(1);
    gfx::Clump* stock = Tagged(400);
    ASSERT_TRUE(stock);
    EXPECT_EQ(sim3d::recordOf(s.Machine())->linkedObject, std::int32_t(stock->handle()));
    const gfx::Box box = stock->worldBounds();
    EXPECT_NEAR(box.max.z - box.min.z, 3 * 0.0254, 1e-4);
    EXPECT_NEAR(box.max.x - box.min.x, 2 * 0.0254, 1e-4);
}

}  // namespace
