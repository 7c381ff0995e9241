// Planners of the other device kinds, and the reach tests of the layout editor.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/ReachTests.h"

#include "sim3d/engine/WyObjectData.h"

#include <cmath>

namespace cimtest {
namespace {

class DeviceKinds : public CimCell {
protected:
    // The small cell with a storage system (SQRAS 7) and a storage and retrieval system (36ASRS 8) of
    // the stand-in shapes, and a user robot (9) as a chain of parts with the tags its kind moves.
    void openWithDevices(const std::string& renderSteps = "2")
    {
        writeShape("USERROB1.RWX", simtest::chain({1, 2, 3, 4, 5, 6, 7, 8}));
        ASSERT_TRUE(openCim({{"General", "RenderSteps", renderSteps},
                             {"Objects", "Count", "7"},
                             {"Objects", "OB5", "SQRAS1,SQRAS,7,7,2.0,0.0,-1.0,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"},
                             {"Objects", "OB6", "ASRS1,36ASRS,8,8,-2.0,0.0,-1.0,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"},
                             {"Objects", "OB7", "USER1,USERROB1,9,9,0.0,0.8,-0.5,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"}}));
        ASSERT_EQ(cim().robots.size(), 4u);
    }
    sim3d::CimRobotEntry& entry(int extId)
    {
        for (sim3d::CimRobotEntry& e : cim().robots)
            if (e.robot == object(extId)->handle()) return e;
        throw std::runtime_error("not registered");
    }
    void plan(int extId, gfx::Vec3 relative)
    {
        const gfx::Vec3 o = object(extId)->worldOrigin();
        sim3d::PlanCimRobotMove(ctx(), cim(), entry(extId), o + relative, 90, sim3d::tickCountMs());
    }
};

TEST_F(DeviceKinds, TheStorageSystemStartsAndStopsSoftlyWithTenSteps)
{
    openWithDevices("10");
    plan(7, {0.3f, 1.2f, 0});  // straight ahead, up
    const auto& n = entry(7).nodes;
    ASSERT_GE(n.size(), 10u);
    // The carriage's steps are small at both ends and larger in the middle.
    EXPECT_LT(std::fabs(n[0].inc[0]), std::fabs(n[4].inc[0]));
    EXPECT_LT(std::fabs(n[9].inc[0]), std::fabs(n[5].inc[0]));
    EXPECT_GT(std::fabs(n[0].inc[0]), 0);
}

TEST_F(DeviceKinds, TheStorageSystemMovesInOneStepWithEight)
{
    openWithDevices("8");
    plan(7, {0.3f, 1.2f, 0});
    // One travel node, then the fork rises once.
    ASSERT_GE(entry(7).nodes.size(), 1u);
    EXPECT_LE(entry(7).nodes.size(), 2u);
}

TEST_F(DeviceKinds, TheStorageSystemTakesATemplateWhereItLiesAndPutsItWhereItBelongs)
{
    openWithDevices();
    send("CREATE 60 0 7 5");  // in front
    send("CREATE 61 0 7 40");  // behind, to find place 40
    gfx::Clump* held = object(60);
    ASSERT_TRUE(held && object(61));
    const gfx::Vec3 from = held->worldOrigin(), to = object(61)->worldOrigin();
    send("DELETE 61");
    clearLines();
    // Taken: the fork reaches the template where it lies.
    send("MOVE 7 60 7 5");
    gfx::Clump* holder = gfx::Clump::fromHandle(entry(7).joints[4]);
    for (int i = 0; i < 200 && held->parent() != holder; ++i) tick();
    ASSERT_EQ(held->parent(), holder);
    EXPECT_NEAR(gfx::distance(held->worldOrigin(), from), 0, 1e-3);
    settle();
    // Put: right before it is let go, it stands over its new place (lowered in the tick that lets it go).
    send("CLOSE 7 60 7 40");
    gfx::Vec3 over;
    for (int i = 0; i < 200 && held->parent() == holder; ++i) {
        over = held->worldOrigin();
        tick();
    }
    EXPECT_NEAR(over.x, to.x, 1e-3);
    EXPECT_NEAR(over.z, to.z, 1e-3);
    EXPECT_NEAR(over.y, to.y + 0.04f, 1e-3);
    EXPECT_NEAR(gfx::distance(held->worldOrigin(), to), 0, 1e-5);
    for (const std::string& l : lines()) EXPECT_FALSE(l.starts_with("Cannot")) << l;
}

TEST_F(DeviceKinds, AStorageAndRetrievalSystemRefusesACellAtHalfAMetre)
{
    openWithDevices();
    clearLines();
    plan(8, {0, 0.5f, 0.7f});
    EXPECT_TRUE(saw("Out of range for ASRS."));
    EXPECT_TRUE(entry(8).nodes.empty());
    plan(8, {0, 1.0f, 0.7f});
    EXPECT_FALSE(entry(8).nodes.empty());
}

TEST_F(DeviceKinds, AUserRobotAcceptsEveryMoveAndNeverMoves)
{
    openWithDevices();
    plan(9, {0.2f, 0.1f, 0.2f});
    EXPECT_TRUE(entry(9).nodes.empty());
}

TEST_F(DeviceKinds, ReachOfTheArmAndAlongASlide)
{
    ASSERT_TRUE(openCim());
    gfx::Clump* arm = object(1);
    const gfx::Vec3 o = arm->worldOrigin();
    EXPECT_TRUE(sim3d::IsWithinReach(*arm, o + gfx::Vec3{0.59f, 0, 0}, 0.6f));
    EXPECT_FALSE(sim3d::IsWithinReach(*arm, o + gfx::Vec3{0.61f, 0, 0}, 0.6f));
    // On a slide of 1 m the arm may stand up to 1 m back along its direction.
    sim3d::recordOf(arm)->reach = 1.0f;
    EXPECT_TRUE(sim3d::IsWithinReach(*arm, o + gfx::Vec3{0, 0, -1.3f}, 0.6f));
    EXPECT_FALSE(sim3d::IsWithinReach(*arm, o + gfx::Vec3{0, 0, 1.3f}, 0.6f));
    sim3d::recordOf(arm)->reach = 0;
    // The rack (0.45 m away) can be served; conveyor station 1 in front of the arm can be reached,
    // station 2 on the far side cannot.
    EXPECT_EQ(sim3d::CanObjectConnect(ctx(), 2, 4), 1);
    EXPECT_EQ(sim3d::CanStationConnect(ctx(), 2, {10, 1, 0, 0}), 1);
    EXPECT_EQ(sim3d::CanStationConnect(ctx(), 2, {10, 2, 0, 0}), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(sim3d::CanStationConnect(ctx(), 2, {10, 9, 0, 0}), 0);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Error:\nCannot find station 9 in conveyer 10.");
}

}  // namespace
}  // namespace cimtest

namespace cimtest {
namespace {

TEST_F(CimCell, TheConnectionDisplayLinksTheCentreToItsStationsAndObjects)
{
    copyLayout();
    ASSERT_TRUE(open(sim3d::kModeCimSetup, "CIMCELL.K5Q"));
    sim3d::CellSimulation& cell = *ctx().cell;
    const sim3d::ConnectionItem items[] = {{10, 1, 0x0000FF, 0}, {4, 0, 0x00FF00, 0}};
    EXPECT_EQ(cell.set2DConnectionShow(ctx(), 2, 2, items), 1);
    EXPECT_TRUE(cell.connectionShown(ctx()));
    EXPECT_EQ(cell.get2DConnectionShow(ctx(), 2), 1);
    EXPECT_EQ(cell.get2DConnectionShow(ctx(), 4), 0);
    // A station the conveyor does not have: refused with the conveyor's name, then the connection error.
    const sim3d::ConnectionItem wrong[] = {{10, 7, 0, 0}};
    EXPECT_EQ(cell.set2DConnectionShow(ctx(), 2, 1, wrong), 0);
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[ui.boxes.size() - 2].text, "Error:\nCannot find station 7 in CONVEYER1.");
    EXPECT_EQ(ui.boxes.back().text, "Error:\nwyCONNECT_Set2DConnectionShow Error:\nConnection Error");
    EXPECT_FALSE(cell.connectionShown(ctx()));  // the old display went first
    EXPECT_EQ(cell.set2DConnectionShow(ctx(), 99, 2, items), 0);
    EXPECT_EQ(ui.boxes.back().text, "Error:\nwyCONNECT_Set2DConnectionShow Error:\nCenter object not found");
    EXPECT_EQ(cell.remove2DConnectionShow(ctx()), 0);
    EXPECT_EQ(cell.set2DConnectionShow(ctx(), 2, 2, items), 1);
    EXPECT_EQ(cell.remove2DConnectionShow(ctx()), 1);
}

}  // namespace
}  // namespace cimtest
