// The welding station of a CIM cell: the arm standing on it takes the torch, follows the seam ring with
// the arc on while the hose follows the torch, and puts the torch back; the refusals; where an arm may
// be put onto a station.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/WyObjectData.h"

namespace cimtest {
namespace {

using sim3d::recordOf;

// The welding cell of resources/cells: the station 1 with the arm 2 on it.
const std::string kWeldCell = "CIMWELD.K5Q";

class WeldStation : public CimCell {
protected:
    void SetUp() override
    {
        CimCell::SetUp();
        copyLayout({}, kWeldCell);
        ASSERT_TRUE(open(sim3d::kModeCimSimulation, kWeldCell));
        ASSERT_NE(station(), nullptr);
        ASSERT_NE(object(2), nullptr);
        welder = sim3d::FindCimRobot(cim(), object(2));
        ASSERT_NE(welder, nullptr);
        torchHandle = std::uint32_t(recordOf(station())->linkedObject);
        ASSERT_NE(torch(), nullptr);
    }
    gfx::Clump* station() { return object(1); }
    sim3d::WyObjectData& record() { return *recordOf(station()); }
    // The torch changes hands (and parent) as it is taken and put back: found by its handle each time.
    gfx::Clump* torch() { return gfx::Clump::fromHandle(torchHandle); }
    gfx::Clump* gripper() { return gfx::Clump::fromHandle(welder->joints[4]); }
    gfx::Vec3 seamVertex(int k) { return station()->toWorld(station()->vertex(k)); }
    // The hose's far end (0.44 along its own y) stands at the torch's socket 15.
    void expectHoseOnTorch()
    {
        const gfx::Vec3 end = station()->findTagged(5)->localToWorld().transformPoint({0, 0.44f, 0});
        const gfx::Vec3 socket = torch()->findTagged(15)->worldOrigin();
        EXPECT_NEAR(end.x, socket.x, 1e-4);
        EXPECT_NEAR(end.y, socket.y, 1e-4);
        EXPECT_NEAR(end.z, socket.z, 1e-4);
    }
    // The gripper's tool point over the point: the arm aims its gripper straight down at it.
    void expectGripperOver(gfx::Vec3 p)
    {
        const gfx::Vec3 g = gripper()->worldOrigin();
        EXPECT_NEAR(g.x, p.x, 0.01f);
        EXPECT_NEAR(g.z, p.z, 0.01f);
        EXPECT_GT(g.y, p.y);
        EXPECT_LT(g.y, p.y + 0.2f);
    }
    sim3d::CimRobotEntry* welder = nullptr;
    std::uint32_t torchHandle = 0;
};

TEST_F(WeldStation, IsBuiltWithItsSeamRingAndTheHoseOnTheTorch)
{
    EXPECT_EQ(record().link, 64);       // ring size
    EXPECT_EQ(record().solidText, 3);   // the seam's first vertex
    ASSERT_EQ(station()->vertexCount(), 66);
    EXPECT_EQ(torch(), station()->findTagged(1));
    for (int tag : {32, 33, 34, 35, 11}) EXPECT_EQ(station()->findTagged(tag)->state(), gfx::kClumpOff) << tag;
    // The ring: 0.03 round (-0.3, 0) of the station, 1.025 up.
    const gfx::Vec3 o = station()->worldOrigin();
    for (int k : {3, 19, 66}) {
        const gfx::Vec3 v = seamVertex(k);
        EXPECT_NEAR(std::hypot(v.x - (o.x - 0.3f), v.z - o.z), 0.03f, 1e-5) << k;
        EXPECT_NEAR(v.y, 1.025f, 1e-5) << k;
    }
    expectHoseOnTorch();
    // The balancer wires reach 2 m up from the torch's socket.
    gfx::Clump* wire = torch()->findTagged(13);
    EXPECT_NEAR(wire->localToWorld().transformPoint({0, 1.04f, 0}).y, 2, 1e-3);
}

TEST_F(WeldStation, TheArmWeldsRoundTheSeamAndPutsTheTorchBack)
{
    const gfx::Vec3 rest = torch()->worldOrigin();
    send("START 1");
    EXPECT_EQ(welder->gripperFree, 0);
    EXPECT_EQ(welder->welding, 1);
    EXPECT_EQ(recordOf(object(2))->linkedObject, std::int32_t(station()->handle()));
    // Over the torch and down to it, take it, then every joint step on the way to the seam refits the
    // hose; the arc comes on last.
    const auto& n = welder->nodes;
    ASSERT_FALSE(n.empty());
    std::size_t take = 0;
    while (take < n.size() && n[take].type != sim3d::kNodeTakeTool) ++take;
    ASSERT_LT(take, n.size());
    EXPECT_EQ(n[take].object, station()->handle());
    EXPECT_EQ(n[take].holder, welder->joints[4]);
    for (std::size_t i = 0; i < take; ++i) EXPECT_EQ(n[i].type, sim3d::kNodeJoint) << i;
    for (std::size_t i = take + 1; i + 1 < n.size(); ++i) {
        EXPECT_EQ(n[i].type, sim3d::kNodeWeldJoint) << i;
        EXPECT_EQ(n[i].second, station()->handle()) << i;
    }
    EXPECT_EQ(n.back().type, sim3d::kNodeSwitchOn);
    EXPECT_EQ(n.back().object, torch()->findTagged(11)->handle());
    EXPECT_EQ(record().solidText, 4);  // vertex 3 is the seam's start
    settle();
    EXPECT_EQ(torch()->parent(), gripper());
    EXPECT_EQ(torch()->findTagged(11)->state(), gfx::kClumpOn);
    expectGripperOver(seamVertex(3));
    expectHoseOnTorch();
    // The torch hangs in the gripper as it stood in its holder: its grip point runs on the seam.
    EXPECT_LT(gfx::length(torch()->worldOrigin() - seamVertex(3)), 0.01f);

    // With the arc on the arm follows the ring, one vertex every fourth visit of the robot step.
    tick(40);
    EXPECT_GE(record().solidText, 12);
    EXPECT_TRUE(welder->nodes.empty());
    expectGripperOver(seamVertex(record().solidText - 1));
    expectHoseOnTorch();
    // Past the ring's last vertex (n + 2 = 66) the seam starts again at vertex 3.
    record().solidText = 66;
    tick(4);
    expectGripperOver(seamVertex(66));
    tick(4);
    EXPECT_EQ(record().solidText, 4);
    expectGripperOver(seamVertex(3));

    clearLines();
    send("START 1");
    EXPECT_TRUE(saw("Cannot start process. The welding process of WELDST1 is already started."));
    EXPECT_TRUE(welder->nodes.empty());

    send("END 1");  // the arc goes off on this tick, before the arm moves
    EXPECT_EQ(torch()->findTagged(11)->state(), gfx::kClumpOff);
    ASSERT_FALSE(welder->nodes.empty());
    EXPECT_EQ(welder->nodes.front().type, sim3d::kNodeWeldJoint);
    EXPECT_EQ(welder->welding, 0);
    EXPECT_EQ(welder->gripperFree, 1);
    EXPECT_EQ(recordOf(object(2))->linkedObject, 0);
    settle();
    EXPECT_EQ(torch()->findTagged(11)->state(), gfx::kClumpOff);
    EXPECT_EQ(torch()->parent(), station());
    // Back in its holder, where it was taken (as near as the arm reaches).
    const gfx::Vec3 back = torch()->worldOrigin();
    EXPECT_NEAR(back.x, rest.x, 0.01f);
    EXPECT_NEAR(back.y, rest.y, 0.01f);
    EXPECT_NEAR(back.z, rest.z, 0.01f);
    expectHoseOnTorch();
    // The seam stays where it stopped; the arm stays too.
    const int counter = record().solidText;
    tick(20);
    EXPECT_EQ(record().solidText, counter);
    clearLines();
    send("END 1");
    EXPECT_TRUE(saw("Cannot end process. The welding process of WELDST1 is already ended."));
    EXPECT_TRUE(welder->nodes.empty());
}

TEST_F(WeldStation, ANewCellResetEndsTheWelding)
{
    send("START 1");
    settle();
    ASSERT_EQ(torch()->parent(), gripper());
    clearLines();
    send("CIMRESET");
    settle();
    EXPECT_EQ(torch()->parent(), station());
    EXPECT_EQ(torch()->findTagged(11)->state(), gfx::kClumpOff);
    EXPECT_EQ(welder->welding, 0);
    // A station at rest is left alone by the next reset: no refusal goes to the host.
    send("CIMRESET");
    EXPECT_TRUE(welder->nodes.empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(WeldStation, AStationWithoutItsArmOrWithAWrongSeamCounterRefusesQuietly)
{
    // A layout's seam counter far beyond the ring is taken back to the ring's start.
    record().solidText = 100000;
    send("START 1");
    EXPECT_EQ(record().solidText, 4);
    settle();
    expectGripperOver(seamVertex(3));
    // No arm on the station.
    copyLayout({{"Objects", "Count", "1"}}, kWeldCell);
    ASSERT_TRUE(open(sim3d::kModeCimSimulation, kWeldCell));
    clearLines();
    send("START 1");
    EXPECT_TRUE(saw("Fatal Error: Cannot find robot on task list."));
}

TEST_F(WeldStation, DeletingTheStationOrTheArmWhileWeldingLeavesNothingDangling)
{
    const std::pair<const char*, const char*> cases[] = {{"DELETE 1", "Cannot start machine. Object 1 not found."},
                                                         {"DELETE 2", "Fatal Error: Cannot find robot on task list."}};
    for (const auto& [deleted, answer] : cases) {
        SCOPED_TRACE(deleted);
        copyLayout({}, kWeldCell);
        ASSERT_TRUE(open(sim3d::kModeCimSimulation, kWeldCell));
        welder = sim3d::FindCimRobot(cim(), object(2));
        ASSERT_NE(welder, nullptr);
        send("START 1");
        tick(10);  // halfway to the seam, the torch in the gripper
        ui.beeps = 0;
        send(deleted);
        tick(60);
        EXPECT_EQ(ui.beeps, 1);  // the welding stops with one beep
        clearLines();
        send("END 1");
        send("START 1");
        tick(20);
        // The station is gone, or its arm is: neither command finds the arm at work.
        EXPECT_TRUE(saw(answer));
    }
}

// Putting an arm onto a welding station in the CIM set-up: without a slide it stands on the station's
// origin; onto a taken station, or with a slide, it is refused.
class WeldStationPlacing : public CimCell {
protected:
    void openSetup(bool withArm)
    {
        copyLayout({{"Objects", "Count", withArm ? "2" : "1"}}, kWeldCell);
        ASSERT_TRUE(open(sim3d::kModeCimSetup, kWeldCell));
    }
    int placeArm(int id, float slide)
    {
        sim3d::WyObjectData d = sim3d::WyObjectData::zeroed();
        d.setName("ARM" + std::to_string(id));
        d.setType("WY9");
        d.intId = id;
        d.reach = slide;
        d.size1 = d.size2 = d.size3 = 1;
        d.color = -1;
        if (sim3d::CreateOnNextClick(ctx(), d) != 1) return -1;
        // A click on the welding table beside the pedestal.
        const gfx::Vec3 table = object(1)->localToWorld().transformPoint({-0.45f, 0.76f, -0.15f});
        auto p = ctx().mainView.camera->project(table);
        if (!p) return -2;
        sim3d::HandleViewMouse(sim3d::kNoWindow, sim3d::kWmLButtonDown, 0, int(p->x), int(p->y));
        sim3d::HandleViewMouse(sim3d::kNoWindow, sim3d::kWmLButtonUp, 0, int(p->x), int(p->y));
        return sim3d::FindObjectByIntId(ctx(), id) ? 1 : 0;
    }
};

TEST_F(WeldStationPlacing, AnArmWithoutSlideSnapsOntoAFreeStationOnly)
{
    openSetup(false);
    ASSERT_EQ(placeArm(50, 0.5f), 0);
    ASSERT_EQ(placeArm(51, 0), 1);
    const gfx::Vec3 arm = sim3d::FindObjectByIntId(ctx(), 51)->worldOrigin(), o = object(1)->worldOrigin();
    EXPECT_NEAR(arm.x, o.x, 1e-5);
    EXPECT_NEAR(arm.z, o.z, 1e-5);
    EXPECT_NEAR(arm.y, 0.8f, 1e-5);  // on the pedestal
    // Now the station has its arm: the next one is refused.
    EXPECT_EQ(placeArm(52, 0), 0);
    openSetup(true);
    EXPECT_EQ(placeArm(53, 0), 0);
}

TEST_F(WeldStationPlacing, ANewStationHasItsHoseOnTheTorch)
{
    openSetup(false);
    sim3d::WyObjectData d = sim3d::WyObjectData::zeroed();
    d.setName("WELDST2");
    d.setType("WELDST");
    d.intId = 60;
    d.size1 = d.size2 = d.size3 = 1;
    d.color = -1;
    ASSERT_EQ(sim3d::CreateObjectAtLocation(ctx(), d, 1.0f, 0, 1.0f, 1), 1);
    gfx::Clump* station = sim3d::FindObjectByIntId(ctx(), 60);
    ASSERT_NE(station, nullptr);
    gfx::Clump* torch = gfx::Clump::fromHandle(std::uint32_t(recordOf(station)->linkedObject));
    ASSERT_NE(torch, nullptr);
    const gfx::Vec3 end = station->findTagged(5)->localToWorld().transformPoint({0, 0.44f, 0});
    EXPECT_LT(gfx::distance(end, torch->findTagged(15)->worldOrigin()), 1e-4f);
}

}  // namespace
}  // namespace cimtest
