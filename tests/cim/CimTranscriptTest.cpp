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
    ASSERT_EQ(cim().robots.size(), 1u);
    EXPECT_EQ(cim().robots[0].robot, object(1)->handle());
    EXPECT_EQ(cim().robots[0].j, (std::array<float, 5>{0, -90, 75, 90, 0}));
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
    const int station1 = 10, station2 = 62;
    EXPECT_GE(paletteIndex(cim(), 0), station1 + 2);  // the release's own step and the tick's
    EXPECT_LE(paletteIndex(cim(), 0), station1 + 1 + 8);
    tick(400);  // 22 s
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
    for (const char* l : {"CREATE 100 1 4 1", "STOP 0 10 1", "MOVE 1 100 4 1", "CLOSE 1 100 10 0", "RELEASE 0 10 1", "PASS 0 10 2", "MOVE 1 100 10 0", "CLOSE 1 100 3 1",
                          "START 3", "END 3", "MOVE 1 100 3 1", "CLOSE 1 100 4 5"})
        EXPECT_TRUE(saw(l)) << l;
    for (const std::string& l : lines()) EXPECT_FALSE(l.starts_with("Cannot")) << l;
}

}  // namespace
}  // namespace cimtest
