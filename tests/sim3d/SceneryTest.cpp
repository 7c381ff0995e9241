// The room of a cell: floor, walls with their glass band, land, ground marker, and textures put on
// them by name.
#include "SimTestSupport.h"

#include "sim3d/engine/Scenery.h"
#include "sim3d/engine/ViewNavigation.h"

#include <cmath>

using namespace sim3d;
using simtest::SimTest;

namespace {

struct Scenery : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(open(kModeCellSimulation));
        Environment& e = ctx().environment;
        e.floor = {1, 0, 0x00FF00, ""};
        e.wall = {1, 0, 0x0000FF, ""};
        e.land = {1, 0, 0xFF0000, ""};
    }
    gfx::Clump* ground(int slot) { return gfx::Clump::fromHandle(ctx().ground[std::size_t(slot)]); }
};

}  // namespace

TEST_F(Scenery, WallsStandInsideTheFloorsEdges)
{
    ASSERT_TRUE(RebuildScenery(ctx()));
    gfx::Clump* floor = ground(kGroundFloor);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->worldBounds().max, (gfx::Vec3{4, -0.005f, 4}));
    EXPECT_EQ(floor->polygon(1).color, (gfx::Color{0, 1, 0}));
    gfx::Clump* walls = ground(kGroundWalls);
    ASSERT_NE(walls, nullptr);
    gfx::Box w = walls->worldBounds();
    EXPECT_FLOAT_EQ(w.max.x, 4);
    EXPECT_FLOAT_EQ(w.min.z, -4);
    EXPECT_NEAR(w.max.y, 5.002f, 1e-5);
    EXPECT_NEAR(w.min.y, 0.003f, 1e-5);
    // 2 rings of 12 faces; the inner faces 0.03 inside; the lower ring up to 1 m (1.002 lifted), the
    // upper one from 4.001.
    EXPECT_EQ(walls->polygonCount(), 24);
    bool inner = false, lowTop = false, highFoot = false;
    for (gfx::Vec3 v : walls->vertices()) {
        inner |= std::fabs(v.x - 3.97f) < 1e-5f;
        lowTop |= std::fabs(v.y - 1.0f) < 1e-5f;
        highFoot |= std::fabs(v.y - 4.001f) < 1e-5f;
    }
    EXPECT_TRUE(inner && lowTop && highFoot);
    gfx::Clump* glass = ground(kGroundGlass);
    ASSERT_NE(glass, nullptr);
    EXPECT_NEAR(glass->worldBounds().min.y, 1.002f, 1e-5);
    EXPECT_NEAR(glass->worldBounds().max.y, 4.002f, 1e-5);
    EXPECT_FLOAT_EQ(glass->polygon(1).opacity, 0.3f);
    EXPECT_EQ(ground(kGroundLand)->polygonCount(), 100);
    EXPECT_EQ(ground(kGroundMarker)->vertexCount(), 4);

    // A floor without extent has no scenery at all; the old clumps go.
    const std::uint32_t oldFloor = ctx().ground[kGroundFloor];
    ctx().floorX = 0;
    ASSERT_TRUE(RebuildScenery(ctx()));
    EXPECT_EQ(gfx::Clump::fromHandle(oldFloor), nullptr);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(ctx().ground[std::size_t(slot)], 0u) << slot;
}

TEST_F(Scenery, TexturesArePutOnByElementName)
{
    RebuildScenery(ctx());
    simtest::writeBmp(resources / "Textures" / "Floor" / "Stone.bmp");
    simtest::writeBmp(resources / "Textures" / "Backdrop" / "Sky.bmp");
    simtest::writeBmp(resources / "Textures" / "floor" / "Stone.bmp");
    ASSERT_EQ(SetObjectTexture(ctx(), "Floor", "Stone.bmp"), 1);
    EXPECT_NE(ground(kGroundFloor)->polygon(1).texture, nullptr);
    EXPECT_EQ(ctx().environment.floor.texture, "Stone.bmp");
    EXPECT_EQ(ctx().environment.floor.isPicture, 0);  // the flag stays
    // An element of another name changes nothing and is no success.
    EXPECT_EQ(SetObjectTexture(ctx(), "floor", "Stone.bmp"), 0);
    ui.boxes.clear();
    EXPECT_EQ(SetObjectTexture(ctx(), "Wall", "None.bmp"), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Can't find the texture file:\n" + resources.string() + "/Textures/Wall/None.bmp");
    EXPECT_EQ(ui.boxes[0].owner, kNoWindow);
    // The backdrop goes to every view's camera.
    const WindowId extras[] = {ui.addHostWindow(), ui.addHostWindow()};
    SetHwndList(extras);
    ASSERT_EQ(SetObjectTexture(ctx(), "Backdrop", "Sky.bmp"), 1);
    int cameras = 0;
    ctx().forEachView([&](ViewRecord& v) { cameras += v.camera->backdrop() != nullptr; });
    EXPECT_EQ(cameras, 3);
}
