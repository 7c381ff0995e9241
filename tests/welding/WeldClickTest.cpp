// Clicks in next-click mode 7 on the shipped welding cell, through the view's mouse path: the joints the
// control sends for the gun and for a plate in the jig, sent back as the cell controller would, bring the
// robot there: its gripper onto the gun's handle, which it then takes, and the gun's nozzle onto the seam's
// start or end, where welding starts.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include <string>
#include <vector>

using namespace sim3d;
using V = std::vector<std::string>;

namespace {

class WeldClicks : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "WELDCELL.3DC"));
        command("INIT 1 2");
        command("GRIPPER 1 0");
        gun = FindObjectByName(ctx(), "GUN1");
        jig = FindObjectByName(ctx(), "JIG1");
        ASSERT_TRUE(gun && jig);
    }
    // A mode-7 click where the world point shows, the view looking at it from the side away from the robot;
    // the "SETJOINT" it sends, as the "JOINT" line the cell controller answers with ("" for none).
    std::string clickOn(gfx::Vec3 at)
    {
        ViewRecord& v = ctx().mainView;
        v.target = at;
        v.elevation = 55;
        v.turnAngle = 200;
        v.distance = 0.6f;
        PlaceOrbitCamera(ctx(), v);
        v.nextClick = 7;
        auto p = v.camera->project(at);
        if (!p) return "";
        host.clear();
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, int(p->x), int(p->y));
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, int(p->x), int(p->y));
        for (const std::string& r : replies())
            if (r.rfind("SETJOINT 1 ", 0) == 0) return "JOINT" + r.substr(8, r.size() - 8 - 3);
        ADD_FAILURE() << ::testing::PrintToString(replies());
        return "";
    }
    V send(const std::string& line)
    {
        host.clear();
        command(line);
        return replies();
    }
    // The point the robot's kinematics brings to the target: 0.07 before the gripper body, along its axis.
    gfx::Vec3 toolPoint()
    {
        gfx::Clump* body = gfx::Clump::fromHandle(WeldingGripper(ctx())->body);
        return body->toWorld({-0.07f, 0, 0});
    }
    WeldingState& welding() { return cell().welding; }
    gfx::Clump *gun = nullptr, *jig = nullptr;
};

}  // namespace

TEST_F(WeldClicks, TheRobotGoesToTheClickedGunAndTakesIt)
{
    const std::string joints = clickOn(gun->toWorld({0, 0.14f, 0.0016f}));
    ASSERT_FALSE(joints.empty());
    EXPECT_EQ(send(joints), V{});
    celltest::expectNear(toolPoint(), gun->toWorld(gun->vertex(recordOf(gun)->link)), 0.001f);
    EXPECT_EQ(send("GRIPPER 1 1"), V{"SETGRIPPER 1 19.000000 0 "});
    EXPECT_TRUE(welding().gunHeld);
}

TEST_F(WeldClicks, WithTheGunTheRobotGoesToTheClickedSeamAndWeldsThere)
{
    send(clickOn(gun->toWorld({0, 0.14f, 0.0016f})));
    ASSERT_EQ(send("GRIPPER 1 1"), V{"SETGRIPPER 1 19.000000 0 "});
    const WyObjectData& jr = *recordOf(jig);
    // A plate on holder 2 names the seam's start, the plate on holder 3 its end.
    const struct {
        const char* plate;
        int vertex;
    } cases[] = {{"PLATE2", jr.link}, {"PLATE1", jr.uniformScale}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        gfx::Clump* plate = FindObjectByName(ctx(), c.plate);
        const std::string joints = clickOn(plate->toWorld({0, 0.0041f, 0}));
        ASSERT_FALSE(joints.empty());
        EXPECT_EQ(send(joints), V{});
        gfx::Clump* nozzle = gun->findTagged(4);
        celltest::expectNear(nozzle->worldOrigin(), jig->toWorld(jig->vertex(c.vertex)), 0.001f);
    }
    // There the wire meets the plates: welding starts and lays its first ball.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0"), V{"LINEMSG StartWeldingProcess"});
    EXPECT_EQ(welding().beads.size(), 1u);
}
