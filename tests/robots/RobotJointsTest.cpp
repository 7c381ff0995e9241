// Robots driven by "JOINT" and "J": the joint setters per kind, the values kept, the peripheral axes
// moved by the change of their values, the set numbers the tables hold, and the status display.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/PeripheralAxes.h"
#include "sim3d/robots/RobotCellGlobals.h"
#include "sim3d/robots/RobotJoints.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/ObjectOperations.h"

#include "platform/Profile.h"

#include <utility>
#include <vector>

using namespace sim3d;

namespace {

class RobotJoints : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        host.clear();
    }
    void TearDown() override
    {
        robotCellHooks() = RobotCellHooks();
        MillCell::TearDown();
    }
    // A stand-in robot of the type, with a slide of 0.5 m, bound to the set.
    gfx::Clump* addRobot(const std::string& type, int set, gfx::Vec3 at = {1, 0, 0})
    {
        return robottest::addStandInArm(ctx(), type, type + "R", at, set, 0.5f);
    }
    RobotTaskEntry& entry(gfx::Clump* robot) { return *FindRobotTask(cell().tasks, robot); }
    static void expectTurn(const gfx::Clump* part, gfx::Vec3 axis, float degrees)
    {
        ASSERT_TRUE(part);
        const gfx::Matrix want = gfx::Matrix::rotation(axis, degrees);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(part->joint().element(r, c), want.element(r, c), 1e-5) << r << "," << c;
    }
};

}  // namespace

TEST_F(RobotJoints, EachKindsSetterTurnsItsJoints)
{
    const gfx::Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    exec("JOINT 0 0");  // nothing: set 0 is never bound
    // Five-joint arm: joint 5 turns the other way round except on the WY5P.
    for (const char* type : {"WY5", "WY5P"}) {
        SCOPED_TRACE(type);
        gfx::Clump* robot = addRobot(type, 1);
        ASSERT_EQ(exec("JOINT 1 10000 20000 30000 40000 50000 0"), 1);
        RobotTaskEntry& e = entry(robot);
        expectTurn(e.joint(1), y, 10);
        expectTurn(e.joint(2), z, 20);
        expectTurn(e.joint(4), z, 40);
        expectTurn(e.joint(5), x, std::string(type) == "WY5P" ? 50.0f : -50.0f);
        DestroyObjectClump(robot, ctx());
        cell().tasks = RobotTaskTable();
    }
    // Six-joint arm: joint 6 is negated.
    gfx::Clump* six = addRobot("BRC", 1);
    ASSERT_EQ(exec("JOINT 1 1000 2000 3000 4000 5000 6000"), 1);
    expectTurn(entry(six).joint(4), x, 4);
    expectTurn(entry(six).joint(6), x, -6);
    DestroyObjectClump(six, ctx());
    cell().tasks = RobotTaskTable();
    // Two-link arm: two turns about y, a vertical slide turned by the tool roll.
    gfx::Clump* scara = addRobot("WY14", 1);
    ASSERT_EQ(exec("JOINT 1 30000 -45000 25000 90000"), 1);
    RobotTaskEntry& s = entry(scara);
    expectTurn(s.joint(1), y, 30);
    expectTurn(s.joint(2), y, -45);
    EXPECT_NEAR(s.joint(3)->joint().origin().y, 0.025f, 1e-6);
    celltest::expectNear(s.joint(3)->joint().transformVector({1, 0, 0}), {0, 0, -1}, 1e-5f);
}

TEST_F(RobotJoints, JIsJointWithValuesSevenAndEightCleared)
{
    gfx::Clump* robot = addRobot("WY5", 1);
    ASSERT_EQ(exec("J 1 1000 2000 3000 4000 5000 6000 7000 8000"), 1);
    const JointValueRow afterJ = cell().axes.jointValues[1];
    const gfx::Matrix wrist = entry(robot).joint(5)->joint();
    ASSERT_EQ(exec("JOINT 1 0 0 0 0 0 0 0 0"), 1);
    ASSERT_EQ(exec("JOINT 1 1000 2000 3000 4000 5000 6000 0 0"), 1);
    EXPECT_EQ(cell().axes.jointValues[1], afterJ);
    EXPECT_EQ(afterJ[5], 6000);  // the gripper value of a five-joint arm
    EXPECT_EQ(afterJ[6], 0);
    EXPECT_EQ(afterJ[7], 0);
    EXPECT_EQ(entry(robot).joint(5)->joint().element(1, 1), wrist.element(1, 1));
}

TEST_F(RobotJoints, ARefusedMotionKeepsThePreviousValues)
{
    addRobot("WY5", 1);
    ASSERT_EQ(exec("JOINT 1 1000 2000 3000 4000 5000"), 1);
    robotCellHooks().impactRefuses = [](SimContext&, int, RobotTaskEntry&) { return true; };
    ASSERT_EQ(exec("JOINT 1 9000 9000 9000 9000 9000"), 1);
    EXPECT_EQ(cell().axes.jointValues[1][0], 1000);
}

TEST_F(RobotJoints, SetNumbersAndObjectsThatAreNotThere)
{
    addRobot("WY5", 1);
    // Outside the tables, and a set bound to nothing: no message, nothing moves.
    for (const char* line : {"JOINT 26 1 2 3", "JOINT -1 1 2 3", "JOINT 2147483647 1", "JOINT 3 1 2 3", "SETAXISTOZERO 99 7"})
        EXPECT_EQ(exec(line), std::string(line).rfind("SETAXISTOZERO", 0) == 0 ? 1 : 0) << line;
    EXPECT_TRUE(replies().empty());
    // An object that is no registered robot: the language text's key without a language file.
    gfx::ClumpPtr plain = simtest::part(0, 0.05f);
    cell().axes.objects[4] = ctx().scene->add(std::move(plain))->handle();
    EXPECT_EQ(exec("JOINT 4 1 2 3"), 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG CannotFindRobot"});
}

TEST_F(RobotJoints, ABeltMovesByTheChangeOfItsValue)
{
    gfx::Clump* robot = addRobot("WY5", 1);
    gfx::ClumpPtr beltShape = simtest::part(0, 0.1f);
    WyObjectData br = WyObjectData::zeroed();
    br.setName("BELT1");
    br.setType("BELTCVO");
    attachRecord(*beltShape, br);
    gfx::Clump* belt = ctx().scene->add(std::move(beltShape));
    gfx::ClumpPtr boxShape = simtest::part(0, 0.02f);
    WyObjectData bx = WyObjectData::zeroed();
    bx.setType("BOX");
    attachRecord(*boxShape, bx);
    gfx::Clump* box = belt->addChild(std::move(boxShape));
    ASSERT_TRUE(BindPeripheralAxis(ctx(), "BELT1", 1, 7));
    exec("JOINT 1 0 0 0 0 0 0 100000");
    EXPECT_NEAR(box->worldOrigin().x, 0.1f, 1e-6);
    exec("JOINT 1 0 0 0 0 0 0 100000");
    EXPECT_NEAR(box->worldOrigin().x, 0.1f, 1e-6);
    EXPECT_EQ(exec("SETAXISTOZERO 1 7"), 1);
    exec("JOINT 1 0 0 0 0 0 0 100000");
    EXPECT_NEAR(box->worldOrigin().x, 0.2f, 1e-6);
    // Carried past the belt's end, it leaves the belt where it is and falls to the floor below.
    // (The belt stands raised, away from the mill.)
    belt->setJoint(gfx::Matrix::translation({3, 0.5f, 3}));
    exec("JOINT 1 0 0 0 0 0 0 400000");
    EXPECT_EQ(box->parent(), nullptr);
    celltest::expectNear(box->worldOrigin(), {3.5f, 0.5f, 3}, 1e-5f);
    for (int i = 0; i < 40; ++i) {
        clock.advance(std::chrono::milliseconds(55));
        window->timer(kSimTimerId);
    }
    EXPECT_LT(box->worldOrigin().y, 0.05f);
    EXPECT_NEAR(box->worldOrigin().x, 3.5f, 1e-3);
    // The robot's own slide, by its name and "_LSB" in any case; names that bind nothing say so.
    EXPECT_TRUE(BindPeripheralAxis(ctx(), "wy5r_lsb", 1, 8));
    EXPECT_EQ(entry(robot).slideAxis, 8);
    host.clear();
    recordOf(robot)->reach = 0;
    EXPECT_FALSE(BindPeripheralAxis(ctx(), "WY5R_LSB", 1, 8));
    EXPECT_FALSE(BindPeripheralAxis(ctx(), "NOSUCH", 1, 8));
    EXPECT_EQ(replies(), (std::vector<std::string>{"LINEMSG IDS_HandleAxisFunErrorHasNoLSB", "LINEMSG IDS_HandleAxisFunErrorNotFound"}));
}

TEST_F(RobotJoints, PeripheralAxesOfTheLayoutTurnATableAndMoveAnXyTable)
{
    addRobot("WY5", 1);
    gfx::Clump* table = robottest::placeObject(ctx(), "TABLE1", "RTABLE", 0.2f, {2, 0, 0});
    gfx::Clump* top = robottest::placeObject(ctx(), "TOP", "BOX", 0.1f, {0, 0.1f, 0}, table);
    top->setTag(1);
    top->setJoint(gfx::Matrix());
    gfx::Clump* xy = robottest::addStandInArm(ctx(), "WYXY", "WYXY1", {-2, 0, 0}, 20);
    plat::ProfileBatch keys;
    // A five-joint robot: axis 6 is its gripper's value, its peripheral axes are 7 to 13.
    for (const auto& [axis, value] :
         std::vector<std::pair<const char*, const char*>>{{"Axis6", "TABLE1"}, {"Axis7", "TABLE1"}, {"Axis8", "WYXY1_X"},
                                                          {"Axis9", "WYXY1_Y"}, {"Axis10", "WYXY1_Q"}, {"Axis11", "NOSUCH"},
                                                          {"Axis13", "TABLE1"}})
        keys.WriteString("Axes1", axis, value);
    ASSERT_TRUE(plat::Profile(ctx().layoutPath).Apply(keys));
    host.clear();
    ReadPeripheralAxes(ctx(), 1, 5);
    EXPECT_EQ(replies(), (std::vector<std::string>{
                             "LINEMSG IDS_InvalidAxisTypeForXYTable", "LINEMSG IDS_HandleAxisFunErrorNotFound",
                             "LINEMSG Peripherals: Axis7: TABLE1. Axis8: WYXY1_X. Axis9: WYXY1_Y. Axis10: WYXY1_Q. Axis11: NOSUCH. "
                             "Axis13: TABLE1. "}));
    EXPECT_EQ(cell().peripherals[1][6].mover, AxisMover::None);

    const gfx::Vec3 z{0, 0, 1};
    RobotTaskEntry& slides = entry(xy);
    for (int repeat = 0; repeat < 2; ++repeat) {  // the same values again move nothing further
        // Axis 13 turns the same table by a further 30 degrees.
        ASSERT_EQ(exec("JOINT 1 0 0 0 0 0 45000 90000 50000 -20000 0 0 0 30000"), 1);
        expectTurn(top, {0, 1, 0}, 120);
        // "X" drives the table's z slide, "Y" its x slide.
        celltest::expectNear(slides.joint(1)->joint().origin(), z * 0.05f, 1e-6f);
        celltest::expectNear(slides.joint(2)->joint().origin(), {-0.02f, 0, 0}, 1e-6f);
    }
}

TEST_F(RobotJoints, ASlideCarriesTheRobotAndItsShownEnvelope)
{
    gfx::Clump* robot = addRobot("WY5", 1);
    recordOf(robot)->intId = 77;
    ASSERT_TRUE(BindPeripheralAxis(ctx(), "WY5R_LSB", 1, 8));
    ASSERT_EQ(SetRobotEnvelope(ctx(), 77, 1), 1);
    auto envelopeCentre = [&] {
        const gfx::Clump* env = gfx::Clump::fromHandle(ctx().envelopeClump);
        const gfx::Box b = env ? env->worldBounds() : gfx::Box();
        return b.empty() ? gfx::Vec3{} : (b.min + b.max) * 0.5f;
    };
    const gfx::Vec3 base = robot->worldOrigin(), envelope = envelopeCentre();
    exec("JOINT 1 0 0 0 0 0 0 0 100000");
    celltest::expectNear(robot->worldOrigin(), base + gfx::Vec3{0, 0, 0.1f}, 1e-5f);
    celltest::expectNear(envelopeCentre(), envelope + gfx::Vec3{0, 0, 0.1f}, 1e-4f);
    EXPECT_EQ(GetEnv(ctx(), 77), 1);
}

TEST_F(RobotJoints, TheXyzTextAndPathPoints)
{
    addRobot("WY5", 1, {0, 0, 0});
    exec("JOINT 1 0 10000 20000 30000 45000");
    host.clear();
    ctx().showRobotXyz = 1;
    UpdateRobotDisplay(ctx());
    gfx::Vec3 tip;
    ASSERT_TRUE(GetRobotTipPosition(ctx(), tip));
    char want[128];
    std::snprintf(want, sizeof want, "LINEMSG XYZ P R:  %.0f %.0f %.0f -60 45 ", -double(tip.x) * 1000, double(tip.z) * 1000,
                  double(tip.y) * 1000);
    EXPECT_EQ(replies(), std::vector<std::string>{want});

    ctx().showRobotXyz = 0;
    ctx().showRobotPath = 1;
    auto points = [&] {
        int n = 0;
        ctx().scene->forEachClump([&](gfx::Clump& c) { n += c.tag() >= kFirstPathPointTag && c.tag() <= kLastPathPointTag; });
        return n;
    };
    for (int i = 0; i < 500; ++i) UpdateRobotDisplay(ctx());
    EXPECT_EQ(points(), 500);
    UpdateRobotDisplay(ctx());  // the 501st clears the 500 before it
    EXPECT_EQ(points(), 1);
}

TEST_F(RobotJoints, TheHostIsAskedForTheJointsAfterALoad)
{
    const struct {
        const char* init;
        std::vector<std::string> replies;
    } cases[] = {
        {"INIT 1 2", {"REINIT 1 1 1"}},
        {"INIT 1 1", {"REINIT 1 1 1", "GETJOINT 1"}},
        {"INIT 1 0", {}},
    };
    for (const auto& c : cases) {
        exec(c.init);
        host.clear();
        SendReinitToHost(ctx());
        EXPECT_EQ(replies(), c.replies) << c.init;
    }
}
