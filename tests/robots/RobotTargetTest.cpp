// Sending the robot to a clicked object: the slide placement rules, clicks on nothing and out of
// reach, and the "SETJOINT" of a reachable target.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/PeripheralAxes.h"
#include "sim3d/robots/RobotTarget.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

using namespace sim3d;

TEST(SlideTravel, StepsAwayFromTheLineEnds)
{
    const double v = 1000000;
    const struct {
        double x, y, travel, after;
    } cases[] = {
        {100000, 1, -300000, -500000},   // beyond the line, room to go: 200 mm further
        {100000, 1, -1250000, -1050000},  // beyond the length and 200 mm: back
        {100000, -1, -100000, -300000},  // near the start
        {100000, -1, -500000, -300000},
        {300000, 1, -300000, -300000},   // far enough from the line: stays
        {100000, 1, 0, 0},               // at an end: stays
        {100000, 1, -v, -v},
    };
    for (const auto& c : cases) {
        double t = c.travel;
        AdjustSlideTravel(c.x, c.y, t, v);
        EXPECT_EQ(t, c.after) << c.x << " " << c.y << " " << c.travel;
    }
}

namespace {

class RobotTarget : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        // The base block (raised 0.3 in its frame) stands on the floor.
        robot = robottest::addStandInArm(ctx(), "WY5", "WY5R", {1.2f, -0.3f, 0.8f}, 1);
        command("INIT 1 2");
    }
    gfx::Clump* target(gfx::Vec3 at)
    {
        gfx::ClumpPtr box = simtest::part(0, 0.03f);
        box->setJoint(gfx::Matrix::translation(at));
        WyObjectData r = WyObjectData::zeroed();
        r.setName("TARGET");
        r.setType("BOX");
        attachRecord(*box, r);
        return ctx().scene->add(std::move(box));
    }
    // A click in the mode (6 by default) where the world point shows, looked at from above.
    void clickOn(gfx::Vec3 at, int mode = 6)
    {
        ViewRecord& v = ctx().mainView;
        v.target = at;
        v.elevation = 60;
        v.turnAngle = 20;
        v.distance = 1.5f;
        PlaceOrbitCamera(ctx(), v);
        v.nextClick = std::int16_t(mode);
        auto p = v.camera->project(at);
        ASSERT_TRUE(p);
        host.clear();
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, int(p->x), int(p->y));
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, int(p->x), int(p->y));
    }
    // The "SETJOINT" a click on the target sends with the options, or "" when none went out.
    std::string setJointFor(gfx::Vec3 at, const std::array<int, 6>& options, int mode = 6)
    {
        ctx().sendOptions = options;
        clickOn(at, mode);
        for (const std::string& r : replies())
            if (r.rfind("SETJOINT", 0) == 0) return r;
        return "";
    }
    gfx::Clump* robot = nullptr;
};

}  // namespace

TEST_F(RobotTarget, AReachableObjectSendsTheJointsAndAFarOneBeeps)
{
    command("JOINT 1 0 0 0 0 0 30000 0 0");
    target({1.2f, 0.015f, 0.5f});
    clickOn({1.2f, 0.03f, 0.5f});
    const std::vector<std::string> near = replies();
    ASSERT_EQ(near.size(), 2u) << ::testing::PrintToString(near);
    EXPECT_EQ(near[0], "LINEMSG  ");
    EXPECT_EQ(near[1].rfind("SETJOINT 1 ", 0), 0u);
    EXPECT_NE(near[1].find(" 30000 0 0 \r\n"), std::string::npos);  // value 6 (the gripper) kept

    const int beeps = int(ui.beeps);
    target({-1.2f, 0.015f, -1.2f});
    clickOn({-1.2f, 0.03f, -1.2f});
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG TargetIsOutOfRobotsReach"});
    EXPECT_EQ(int(ui.beeps), beeps + 1);
}

TEST_F(RobotTarget, ClickingNothingSaysSo)
{
    ViewRecord& v = ctx().mainView;
    v.target = {0, 50, 0};
    v.elevation = 10;
    v.distance = 1;
    PlaceOrbitCamera(ctx(), v);
    v.nextClick = 6;
    host.clear();
    HandleViewMouse(kNoWindow, kWmLButtonDown, 0, 5, 5);
    HandleViewMouse(kNoWindow, kWmLButtonUp, 0, 5, 5);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG NoObjectFound"});
}

TEST_F(RobotTarget, PitchAndApproachComeFromTheSendOptions)
{
    command("JOINT 1 0 10000 20000 30000 0 0 0 0");
    target({1.2f, 0.015f, 0.5f});
    const gfx::Vec3 top{1.2f, 0.03f, 0.5f};
    const std::string plain = setJointFor(top, {0, 0, -90, 0, 10, 100});
    ASSERT_FALSE(plain.empty());
    // Option 1: the pitch is -(joints 2 + 3 + 4) of set 1, here -60, as if given as option 3.
    const std::string fromJoints = setJointFor(top, {1, 0, -90, 0, 10, 100});
    EXPECT_EQ(fromJoints, setJointFor(top, {0, 0, -60, 0, 10, 100}));
    EXPECT_NE(fromJoints, plain);
    // Next-click mode 8 approaches by option 6 instead of option 5.
    const std::string mode8 = setJointFor(top, {0, 0, -90, 0, 10, 60}, 8);
    EXPECT_EQ(mode8, setJointFor(top, {0, 0, -90, 0, 60, 100}));
    EXPECT_NE(mode8, plain);
}

TEST_F(RobotTarget, ARobotOnASlideIsCarriedTowardsAFarTarget)
{
    target({1.2f, 0.015f, -0.1f});
    const gfx::Vec3 top{1.2f, 0.03f, -0.1f};
    // Without a slide the target lies out of reach.
    EXPECT_EQ(setJointFor(top, {0, 0, -90, 0, 10, 100}), "");
    EXPECT_EQ(replies().back(), "LINEMSG TargetIsOutOfRobotsReach");
    // On a slide of 1 m, bound to axis 8, the slide's value brings the robot within reach.
    recordOf(robot)->reach = 1.0f;
    ASSERT_TRUE(BindPeripheralAxis(ctx(), "WY5R_LSB", 1, 8));
    const std::string sent = setJointFor(top, {0, 0, -90, 0, 10, 100});
    ASSERT_FALSE(sent.empty()) << ::testing::PrintToString(replies());
    auto values = [](const std::string& text) {
        std::array<long, 8> v{};
        EXPECT_EQ(std::sscanf(text.c_str(), "SETJOINT 1 %ld %ld %ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4],
                              &v[5], &v[6], &v[7]),
                  8);
        return v;
    };
    const std::array<long, 8> v = values(sent);
    EXPECT_LT(v[7], -100000);
    EXPECT_GE(v[7], -1000000);
    // Driven there, the robot stands within reach: the same click leaves the slide where it is.
    command(sent.substr(std::string("SET").size(), sent.size() - 5));
    EXPECT_EQ(values(setJointFor(top, {0, 0, -90, 0, 10, 100}))[7], v[7]);
}
