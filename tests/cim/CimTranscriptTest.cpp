// The CIM cell driven as a cell controller drives it: lines on the 55 ms tick of a virtual clock,
// the replies and the scene checked after each step.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/Conveyors.h"

#include "sim3d/engine/WyObjectData.h"

#include <algorithm>
#include <cmath>

namespace cimtest {
namespace {

using sim3d::recordOf;

// The palette's path index (-1 free) and where each palette stands.
int paletteIndex(sim3d::CimState& cim, int palette)
{
    gfx::Clump* p = gfx::Clump::fromHandle(cim.conveyors.slots[0].palettes[std::size_t(palette)]);
    return p ? recordOf(p)->link : -1;
}

TEST_F(CimCell, TheSmallCellLoadsWithItsConveyorRobotAndMachine)
{
    ASSERT_TRUE(openCim());
    EXPECT_TRUE(saw("Loading from " + (folder / "CIMCELL.K5Q").string() + "..."));
    ASSERT_EQ(cim().conveyors.lastUsed, 0);
    const sim3d::ConveyorSlot& slot = cim().conveyors.slots[0];
    ASSERT_TRUE(slot.used);
    EXPECT_EQ(slot.record.points.size(), 2u * 52 - 1);  // densified: a midpoint between neighbours
    EXPECT_EQ(cim().paletteInterval, 20000 / 103);       // cycle time over the prepared points
    // The stations are objects of the track; the robot and the machine station are registered.
    EXPECT_NE(sim3d::FindConveyorStation(cim(), 10, 1), nullptr);
    EXPECT_NE(sim3d::FindConveyorStation(cim(), 10, 2), nullptr);
    EXPECT_NE(sim3d::FindConveyorStation(cim(), 10, 3), nullptr);
    // The arm, the pneumatic station and the storage system are registered, in the layout's order.
    ASSERT_EQ(cim().robots.size(), 3u);
    EXPECT_EQ(cim().robots[0].robot, object(1)->handle());
    EXPECT_EQ(cim().robots[0].j, (std::array<float, 5>{0, -90, 75, 90, 0}));
    EXPECT_EQ(cim().robots[1].robot, object(17)->handle());
    EXPECT_EQ(cim().robots[2].robot, object(8)->handle());
    for (const sim3d::CimRobotEntry& e : cim().robots)
        for (std::uint32_t part : e.joints) EXPECT_NE(gfx::Clump::fromHandle(part), nullptr);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
}

TEST_F(CimCell, APartGoesFromThePaletteThroughTheMachineIntoStorage)
{
    ASSERT_TRUE(openCim());
    clearLines();
    // A part in the rack; the robot puts it on palette 0, held at station 1.
    send("CREATE 100 1 4 1");
    gfx::Clump* part = object(100);
    ASSERT_NE(part, nullptr) << (lines().empty() ? "" : lines().back());
    EXPECT_EQ(part->parent(), object(4));
    send("STOP 0 10 1");
    send("MOVE 1 100 4 1");
    send("CLOSE 1 100 10 0");
    settle();
    EXPECT_EQ(part->parent()->tag(), 10000);  // on palette 0
    // Released, the palette carries the part on and waits five points before each station until
    // the controller passes it on or stops it there.
    send("RELEASE 0 10 1");
    const int station1 = 10, station3 = 38, station2 = 62;
    EXPECT_GE(paletteIndex(cim(), 0), station1 + 2);  // the release's own step and the tick's
    EXPECT_LE(paletteIndex(cim(), 0), station1 + 1 + 8);
    tick(400);  // 22 s
    EXPECT_EQ(paletteIndex(cim(), 0), station3 - 5);
    send("PASS 0 10 3");
    tick(400);
    EXPECT_EQ(paletteIndex(cim(), 0), station2 - 5);
    send("PASS 0 10 2");
    tick(400);
    const int n = int(cim().conveyors.slots[0].record.points.size());
    EXPECT_EQ(paletteIndex(cim(), 0), (station1 - 5 + n) % n);
    send("STOP 0 10 1");
    EXPECT_EQ(paletteIndex(cim(), 0), station1);
    EXPECT_EQ(part->root(), object(10));
    // The robot takes the part off the palette and puts it into the machine station.
    send("MOVE 1 100 10 0");
    settle();
    EXPECT_EQ(part->parent()->handle(), cim().robots[0].joints[4]);  // in the gripper
    send("CLOSE 1 100 3 1");
    settle();
    EXPECT_EQ(part->parent(), object(3));
    EXPECT_TRUE(cim().robots[0].gripperFree);
    // The station runs its cycle.
    send("START 3");
    send("END 3");
    // Into storage place 5 of the rack.
    send("MOVE 1 100 3 1");
    send("CLOSE 1 100 4 5");
    settle();
    EXPECT_EQ(part->parent(), object(4));
    const gfx::Vec3 seat = object(4)->toWorld({0, 0.02f, 0});
    EXPECT_NEAR(part->worldOrigin().x, seat.x, 1e-4);
    EXPECT_NEAR(part->worldOrigin().y, seat.y, 1e-4);
    EXPECT_NEAR(part->worldOrigin().z, seat.z, 1e-4);
    // Every accepted line was echoed; nothing was refused.
    for (const char* l : {"CREATE 100 1 4 1", "STOP 0 10 1", "MOVE 1 100 4 1", "CLOSE 1 100 10 0", "RELEASE 0 10 1", "PASS 0 10 3", "PASS 0 10 2", "MOVE 1 100 10 0", "CLOSE 1 100 3 1",
                          "START 3", "END 3", "MOVE 1 100 3 1", "CLOSE 1 100 4 5"})
        EXPECT_TRUE(saw(l)) << l;
    for (const std::string& l : lines()) EXPECT_FALSE(l.starts_with("Cannot")) << l;
}

TEST_F(CimCell, TheStorageSystemHandsATemplateToAPaletteAndThePneumaticStationFitsAPartIntoIt)
{
    ASSERT_TRUE(openCim());
    clearLines();
    // A template in cell 5 of the storage system; palette 1 held at station 3, in front of its rail.
    send("CREATE 50 0 8 5");
    gfx::Clump* held = object(50);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->root(), object(8));
    const gfx::Vec3 cell = held->worldOrigin();
    send("STOP 1 10 3");
    gfx::Clump* palette = gfx::Clump::fromHandle(cim().conveyors.slots[0].palettes[1]);
    ASSERT_NE(palette, nullptr);
    // Taken from its cell, the template is lifted off it where it stood.
    send("MOVE 8 50 8 5");
    settle();
    gfx::Clump* fork = gfx::Clump::fromHandle(cim().robots[2].joints[4]);
    EXPECT_EQ(held->parent(), fork);
    EXPECT_NEAR(held->worldOrigin().x, cell.x, 1e-3);
    EXPECT_NEAR(held->worldOrigin().y, cell.y + 0.04f, 1e-3);
    EXPECT_NEAR(held->worldOrigin().z, cell.z, 1e-3);
    // Put on the palette; the fork ends above it, where the template rode until it was let go (the
    // fork's stroke ahead leaves it 5 mm beyond the palette's centre).
    send("CLOSE 8 50 10 1");
    settle();
    EXPECT_EQ(held->parent(), palette);
    EXPECT_NEAR(gfx::distance(held->worldOrigin(), palette->worldOrigin()), 0, 1e-5);
    const gfx::Vec3 seat = fork->toWorld({0.055f, 1.002f, 0.23f}), top = palette->worldOrigin();
    EXPECT_NEAR(seat.x, top.x, 0.006);
    EXPECT_NEAR(seat.y, top.y + 0.05f, 1e-3);
    EXPECT_NEAR(seat.z, top.z, 1e-3);

    // The pneumatic station: arm A takes a template from its magazine (place 1) to the seat (place 4),
    // the arm robot brings a part from the rack to place 2 (device 217 of the redirection table), arm B
    // fits it into the template on the seat.
    gfx::Clump* station = object(17);
    send("CREATE 52 0 17 1");
    send("CREATE 101 4 4 6");
    gfx::Clump* jig = object(52);
    gfx::Clump* part = object(101);
    ASSERT_TRUE(jig && part);
    send("MOVE 17 52 17 1");
    send("CLOSE 17 52 17 4");
    settle();
    const gfx::Vec3 place4 = station->toWorld({0.025f, 0.805f, -0.145f});
    EXPECT_EQ(jig->parent(), station);
    EXPECT_NEAR(gfx::distance(jig->worldOrigin(), place4), 0, 1e-4);
    send("MOVE 1 101 4 6");
    send("CLOSE 1 101 217 0");
    settle();
    const gfx::Vec3 place2 = station->toWorld({0.0075f, 0.88f, 0.412f});
    EXPECT_EQ(part->parent(), station);
    EXPECT_NEAR(gfx::distance(part->worldOrigin(), place2), 0, 1e-4);
    // Arm B lifts it straight up from place 2 ...
    send("MOVE 17 101 17 2");
    settle();
    gfx::Clump* armB = station->findTagged(203);
    EXPECT_EQ(part->parent(), armB);
    EXPECT_NEAR(part->worldOrigin().x, place2.x, 1e-4);
    EXPECT_NEAR(part->worldOrigin().y, place2.y + 0.1f, 1e-4);
    EXPECT_NEAR(part->worldOrigin().z, place2.z, 1e-4);
    // ... and turns it over the seat, where it lets it go into the template.
    send("CLOSE 17 101 52 0");
    gfx::Vec3 over;
    for (int i = 0; i < 100 && part->parent() == armB; ++i) {
        over = part->worldOrigin();
        tick();
    }
    EXPECT_NEAR(over.x, place4.x, 1e-3);
    EXPECT_NEAR(over.z, place4.z, 1e-3);
    settle();
    EXPECT_EQ(part->parent(), jig);
    EXPECT_TRUE(cim().robots[1].gripperFree);
    for (const char* l : {"CREATE 50 0 8 5", "STOP 1 10 3", "MOVE 8 50 8 5", "CLOSE 8 50 10 1", "CREATE 52 0 17 1",
                          "MOVE 17 52 17 1", "CLOSE 17 52 17 4", "CLOSE 1 101 217 0", "MOVE 17 101 17 2", "CLOSE 17 101 52 0"})
        EXPECT_TRUE(saw(l)) << l;
    for (const std::string& l : lines()) {
        EXPECT_FALSE(l.starts_with("Cannot")) << l;
        EXPECT_FALSE(l.starts_with("Out of range")) << l;
    }
}

}  // namespace
}  // namespace cimtest
