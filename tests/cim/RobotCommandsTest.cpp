// The CIM robots' planning and the part commands, with the replies a controller sees.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/ShapeFile.h"

#include <cmath>
#include <fstream>

namespace cimtest {
namespace {

// Drives the cell's first robot with command lines or direct planner calls and checks three
// things: the queued movement nodes, the replies, and where parts and joints end up. Planning
// fills the node queue with timed joint increments, and later timer ticks carry them out. Tests
// that inspect the plan therefore look before settling, and tests that inspect the scene settle
// first. Robot and part state carries over from one command to the next until a cell is opened
// again or reset, so the order of the lines within a test matters.
class Robot : public CimCell {
protected:
    sim3d::CimRobotEntry& arm() { return cim().robots[0]; }
    const std::deque<sim3d::MovementNode>& nodes() { return arm().nodes; }
};

TEST_F(Robot, AMoveIsRenderStepsJointStepsAThirdOfTheStepTimeApart)
{
    ASSERT_TRUE(openCim({{"General", "RenderSteps", "2"}, {"Robots", "WY9", "2000"}}));
    command("SETPOS 1 0 4 5");
    clock.advance(std::chrono::milliseconds(55));
    const std::int64_t now = sim3d::tickCountMs();
    window->timer(sim3d::kSimTimerId);  // plans at `now`; the first step is not due yet
    ASSERT_EQ(nodes().size(), 2u);
    EXPECT_EQ(nodes()[0].due, now);
    // A third of 2000 ms is about 667 ms, and two render steps share it, which leaves 333 ms
    // between them.
    EXPECT_EQ(nodes()[1].due - nodes()[0].due, 333);
    // The whole pick sequence lasts about the step time: approach, down, grab, up.
    send("CREATE 100 1 4 5");
    settle();
    const std::int64_t start = sim3d::tickCountMs();
    send("MOVE 1 100 4 5");
    const std::int64_t lastDue = nodes().back().due;
    // The last node falls due one interval before the end: 1333 + 333 gives about 1666 of the 2000
    // ms. The margin of 120 allows for rounding and tick times.
    EXPECT_NEAR(double(lastDue - start), 2000.0 * 2 / 3 + 333, 120);
    settle();
    EXPECT_EQ(sim3d::recordOf(object(100)->root())->extId, 1);  // held by the robot
}

TEST_F(Robot, RenderAndGripperStepsOfZeroAreHeldToOne)
{
    ASSERT_TRUE(openCim({{"General", "RenderSteps", "0"}, {"General", "GripperSteps", "0"}}));
    send("CREATE 100 1 4 5");
    command("SETPOS 1 0 4 5");
    clock.advance(std::chrono::milliseconds(55));
    window->timer(sim3d::kSimTimerId);
    // One render step means one node holding the whole movement.
    EXPECT_EQ(nodes().size(), 1u);
    for (float j : arm().j) EXPECT_TRUE(std::isfinite(j));
    send("MOVE 1 100 4 5");
    settle();  // the gripper closes in one step, nothing divides by zero
    for (float j : arm().j) EXPECT_TRUE(std::isfinite(j));
}

TEST_F(Robot, TheFirstJointTakesTheShortWayRound)
{
    ASSERT_TRUE(openCim());
    // Out of reach: the arm only turns towards the point, J1 = -170 degrees.
    const gfx::Vec3 B = arm().basePos;
    const double a = -170 * M_PI / 180;
    // The point lies 5 units from the base, with x mirrored to match the arm's zero direction. For
    // -170 degrees it is about 4.92 along x and -0.87 along z from the base.
    const gfx::Vec3 far{B.x - float(5 * std::cos(a)), B.y, B.z + float(5 * std::sin(a))};
    arm().j[0] = 170;
    clearLines();
    sim3d::PlanCimRobotMove(ctx(), cim(), arm(), far, 90, sim3d::tickCountMs());
    EXPECT_TRUE(saw("Out of range for ROBOT1."));
    float turned = 0;
    // The nodes hold increments, so their sum is the whole turn the arm will make.
    for (const auto& n : nodes()) turned += n.inc[0];
    EXPECT_NEAR(turned, 20, 1e-3);  // not -340
    // No tick has run, yet j already holds the planned end: the planner updates it at once and the
    // next plan starts from there. The value is 170 + 20 = 190 and is not wrapped back to -170.
    EXPECT_NEAR(arm().j[0], 190, 1e-3);
}

TEST_F(Robot, ATurnedScaraPlansItsFirstJointFromItsOwnDirection)
{
    // Two SCARA arms, one turned by 90 degrees, sent to the same place as each sees it.
    writeShape("WY14.RWX", simtest::chain({4, 8, 6, 5, 3, 1, 2}));
    ASSERT_TRUE(openCim({{"Objects", "Count", "6"},
                         {"Objects", "OB5", "SC1,WY14,5,5,1.5,0.8,-1.0,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"},
                         {"Objects", "OB6", "SC2,WY14,6,6,-1.5,0.8,-1.0,90.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"}}));
    std::array<float, 3> total[2] = {};
    // Turning (0.3, 0.2) in x and z by 90 degrees about y gives x = 0.2 and z = -0.3, so both arms
    // see the same point in their own frames.
    const gfx::Vec3 ahead[2] = {{0.3f, 0.1f, 0.2f}, {0.2f, 0.1f, -0.3f}};  // the second turned by 90 degrees
    for (int k = 0; k < 2; ++k) {
        sim3d::CimRobotEntry* e = sim3d::FindCimRobot(cim(), object(5 + k));
        ASSERT_NE(e, nullptr);
        clearLines();
        sim3d::PlanCimRobotMove(ctx(), cim(), *e, e->basePos + ahead[k], 90, sim3d::tickCountMs());
        // No reply means that the point was within reach; an arm that only turned towards it would
        // make the comparison below worthless.
        EXPECT_TRUE(lines().empty()) << lines().front();
        ASSERT_FALSE(e->nodes.empty());
        for (const sim3d::MovementNode& n : e->nodes) {
            for (std::size_t j = 0; j < 3; ++j) total[k][j] += n.inc[j];
            EXPECT_EQ(n.extra, 0);  // no slide
        }
    }
    // The first joint may differ by full turns and still point the same way, so only the remainder
    // of 360 degrees counts.
    EXPECT_NEAR(std::remainder(total[0][0] - total[1][0], 360.0), 0, 1e-3);
    EXPECT_NEAR(total[0][1], total[1][1], 1e-3);
    EXPECT_NEAR(total[0][2], total[1][2], 1e-5);
}

TEST_F(Robot, RotateThenMoveLandsWhereAMoveAloneLands)
{
    ASSERT_TRUE(openCim());
    send("SETPOS 1 0 4 5");
    settle();
    // Joint values and pose are copied, because opening the cell again replaces the robot they
    // come from.
    const std::array<float, 5> direct = arm().j;
    const gfx::Matrix pose = gfx::Clump::fromHandle(arm().joints[0])->joint();

    ASSERT_TRUE(openCim());
    send("ROTATE 1 4");
    // The 4 asks for four steps of 10 degrees, 40 in total, which the following move must take
    // into account.
    ASSERT_EQ(nodes().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes()[i].inc[0], 10);
        if (i) {
            EXPECT_EQ(nodes()[i].due - nodes()[i - 1].due, 100);
        }
    }
    settle();
    send("SETPOS 1 0 4 5");
    settle();
    // Takes off full turns before comparing: an end at 390 against a direct 30 becomes 390 - 360 =
    // 30.
    EXPECT_NEAR(arm().j[0] - 360 * std::round((arm().j[0] - direct[0]) / 360), direct[0], 1e-3);
    const gfx::Matrix now = gfx::Clump::fromHandle(arm().joints[0])->joint();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(now.element(r, c), pose.element(r, c), 1e-4);
}

TEST_F(Robot, PickAndPlaceRefusals)
{
    ASSERT_TRUE(openCim());
    send("CREATE 100 1 4 1");
    send("CREATE 101 0 4 2");
    clearLines();
    struct Case {
        std::string line, reply;
    };
    // The cases share one cell and depend on their order. The CLOSE is refused because the gripper
    // is still open, and the one accepted MOVE closes it for the refusal after it. That happens
    // without settling, so the gripper counts as closed from planning on.
    for (const Case& c : {Case{"CLOSE 1 100 4 3", "Cannot close. The gripper of ROBOT1 is already open."},
                          Case{"MOVE 9 100 4 3", "Robot 9 not found."},
                          Case{"MOVE 4 100 4 3", "Object 4 is not a robot."},
                          Case{"MOVE 1 77 4 3", "Cannot move or close. Part or template 77 not found."},
                          Case{"MOVE 1 3 4 3", "Cannot move or close. Object 3 is not a part or template."},
                          Case{"MOVE 1 100 100 3", "Cannot move or close. Duplciate part or template 100."},
                          Case{"MOVE 1 100 4 10", "Cannot attach. Index for RACK1 cannot be 10."},
                          Case{"MOVE 1 100 10 7", "Cannot move or close. Palette 7 not found."},
                          Case{"MOVE 1 100 4 3", ""},
                          Case{"MOVE 1 101 4 3", "Cannot move. The gripper of ROBOT1 is already closed."},
                          Case{"CREATE 100 1 4 4", "Cannot create. Object 100 already exist."}}) {
        clearLines();
        send(c.line);
        EXPECT_TRUE(saw(c.line)) << c.line;
        // An empty reply means that only the echo is checked.
        if (!c.reply.empty()) {
            EXPECT_TRUE(saw(c.reply)) << c.line;
        }
    }
}

TEST_F(Robot, DevicesAddressedAbove200AreRedirected)
{
    ASSERT_TRUE(openCim());
    // No object 204: the device is 4.
    send("CREATE 100 1 204 1");
    ASSERT_NE(object(100), nullptr);
    EXPECT_EQ(object(100)->parent(), object(4));
    // "START" with one, three and two numbers: machine, process, general commands.
    clearLines();
    send("START 203");
    send("START 1 2 3");
    EXPECT_TRUE(saw("Cannot start machine!"));
    // Two numbers fit neither the machine nor the process form, so the line comes back as not
    // understood.
    send("START 1 2");
    EXPECT_TRUE(saw("Cannot process: START 1 2"));
}

TEST_F(Robot, PartCommandsCreateRenameDeleteAndReset)
{
    ASSERT_TRUE(openCim());
    send("CREATE 100 1 4 1");
    send("CREATE 101 0 4 2");
    send("CREATE 102 3 4 3");
    // The second number of CREATE chooses the kind: 0 makes a template, while 1 and 3 make parts.
    EXPECT_EQ(sim3d::recordOf(object(101))->typeText(), "TEMPLATE");
    EXPECT_EQ(sim3d::recordOf(object(100))->link, 1);  // the place it was made at
    send("RENAME 100 105");
    EXPECT_EQ(object(100), nullptr);
    ASSERT_NE(object(105), nullptr);
    clearLines();
    send("RENAME 105 101");
    EXPECT_TRUE(saw("Cannot rename. ExtID 101 already exist."));
    // The error sprite over a part, and away again.
    send("ERROR 105 1");
    ASSERT_NE(object(105)->findTagged(990), nullptr);
    send("ERROR 105 0");
    EXPECT_EQ(object(105)->findTagged(990), nullptr);
    // "DELETETYPE PART" takes the parts, not the template.
    send("DELETETYPE PART");
    EXPECT_EQ(object(105), nullptr);
    EXPECT_EQ(object(102), nullptr);
    EXPECT_NE(object(101), nullptr);
    // "CIMRESET" twice is as once: no part, template or sprite left, the machine idle.
    send("CREATE 100 1 3 1");
    send("ERROR 3 1");
    send("START 3");
    clearLines();
    send("CIMRESET");
    EXPECT_TRUE(lines().empty());  // no echo
    EXPECT_EQ(object(100), nullptr);
    EXPECT_EQ(object(101), nullptr);
    EXPECT_EQ(object(3)->findTagged(990), nullptr);
    // Counted after the first reset, so the second must neither leave extra clumps behind nor
    // remove any of the cell's own.
    const int clumps = ctx().scene->clumpCount();
    send("CIMRESET");
    EXPECT_EQ(ctx().scene->clumpCount(), clumps);
    EXPECT_TRUE(lines().empty());
}

TEST_F(Robot, AResetOpensTheGripperThatHeldAPartItTookAway)
{
    ASSERT_TRUE(openCim());
    send("CREATE 100 1 4 1");
    send("MOVE 1 100 4 1");
    settle();
    ASSERT_EQ(arm().gripperFree, 0);
    send("CIMRESET");
    // The part hung in the gripper and no longer on the rack, and the reset still has to find it
    // there.
    EXPECT_EQ(object(100), nullptr);
    EXPECT_EQ(arm().gripperFree, 1);
    // The robot goes on with the next part.
    clearLines();
    send("CREATE 101 1 4 2");
    send("MOVE 1 101 4 2");
    settle();
    EXPECT_EQ(object(101)->parent()->handle(), arm().joints[4]);
    // A gripper left closed would answer this MOVE with a line beginning with "Cannot".
    for (const std::string& l : lines()) EXPECT_FALSE(l.starts_with("Cannot")) << l;
}

TEST_F(Robot, ReplacingKeepsTheOldPartWhenTheNewPlaceIsRefused)
{
    ASSERT_TRUE(openCim());
    send("CREATE 100 1 4 1");
    clearLines();
    // Place 12 does not exist on the rack. The new place must be checked before the old part is
    // removed, or a refusal would lose the part.
    send("RENAMEEXT 100 200 X 4 12");
    EXPECT_TRUE(saw("Cannot attach. Index for RACK1 cannot be 12."));
    EXPECT_NE(object(100), nullptr);
    // A quoted path may hold blanks; the replaced part stands at the new place.
    const fs::path shape = folder / "my part.rwx";
    ASSERT_TRUE(gfx::writeShape(shape.string(), *simtest::part(1, 0.03f)));
    // The quotes keep the blank in "my part.rwx" from splitting the path into two words.
    send("REPLACEOBJPATH 100 200 4 2 \"" + shape.string() + "\"");
    EXPECT_EQ(object(100), nullptr);
    ASSERT_NE(object(200), nullptr);
    EXPECT_EQ(object(200)->parent(), object(4));
    // Without a closing quote nothing happens, not even the echo.
    clearLines();
    send("REPLACEOBJPATH 200 201 4 3 \"" + shape.string());
    EXPECT_TRUE(lines().empty());
    EXPECT_NE(object(200), nullptr);
}

TEST_F(Robot, HostTextIsNeverAFormat)
{
    ASSERT_TRUE(openCim());
    clearLines();
    // The percent signs must come back unchanged. Used as a format string, the text would make the
    // formatter read arguments that were never passed.
    send("MOVE 1 %S%N%X 4 1");
    EXPECT_TRUE(saw("Cannot process: MOVE 1 %S%N%X 4 1"));
    send("DELETETYPE %S%S%S%S%N");
    EXPECT_TRUE(saw("DELETETYPE %S%S%S%S%N"));
}

TEST_F(Robot, TheLogFileStaysInTheLayoutsFolder)
{
    ASSERT_TRUE(openCim({{"LogFile", "MessageToErrorFile", "1"}, {"LogFile", "ErrorFile", "../escaped.log"}}));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.log"));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Error:\nCannot write log file ../escaped.log");
    // A refused log file switches logging off, but the cell itself still opens.
    EXPECT_EQ(ctx().logFlag, 0);

    ASSERT_TRUE(openCim({{"LogFile", "MessageToErrorFile", "1"}, {"LogFile", "ErrorFile", "CIM.LOG"}}));
    send("ROTATE 1 1");
    // The file is read while the cell is still open, so the header and the echoed line must
    // already have been written out.
    std::ifstream in(folder / "CIM.LOG");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\n CIM Simulation  File: "), std::string::npos);
    EXPECT_NE(text.find("ROTATE 1 1 \n"), std::string::npos);
}

}  // namespace
}  // namespace cimtest

namespace cimtest {
namespace {

TEST_F(Robot, TheArmsToolPointReachesThePlannedPoint)
{
    ASSERT_TRUE(openCim());
    struct Case {
        const char* line;
        int device;
        gfx::Vec3 place;  // in the device's frame
    };
    // SETPOS goes 0.03 above the place: rack places 0.02 up, the machine's work place.
    for (const Case& c : {Case{"SETPOS 1 0 4 5", 4, {0, 0.02f, 0}}, Case{"SETPOS 1 0 4 1", 4, {-0.06f, 0.02f, -0.06f}},
                          Case{"SETPOS 1 0 3 1", 3, {0, 0.101f, 0.07f}}}) {
        // The cell is not reopened between cases, so each move starts from the pose the previous
        // one left.
        send(c.line);
        settle();
        gfx::Clump* gripper = gfx::Clump::fromHandle(arm().joints[4]);
        const sim3d::DeviceKind& kind = sim3d::globals().deviceKinds[std::size_t(arm().row)];
        // The tool point lies toolOffset along the gripper's negative x axis, so the gripper's own
        // origin would be the wrong point to compare.
        const gfx::Vec3 tip = gripper->toWorld({-kind.toolOffset, 0, 0});
        gfx::Clump* d = object(c.device);
        const double a = sim3d::JointYAngle(*d) * M_PI / 180;
        const gfx::Vec3 o = d->worldOrigin();
        // Turns the place by the device's angle about y and adds its origin. At 90 degrees a place
        // of x = 0, z = 0.07 becomes x = 0.07, z = 0. For the machine the height is 0.101 + 0.03 =
        // 0.131 above the device's origin.
        const gfx::Vec3 want{o.x + float(c.place.x * std::cos(a) + c.place.z * std::sin(a)), o.y + c.place.y + 0.03f,
                             o.z + float(c.place.z * std::cos(a) - c.place.x * std::sin(a))};
        EXPECT_NEAR(tip.x, want.x, 0.005) << c.line;
        EXPECT_NEAR(tip.y, want.y, 0.005) << c.line;
        EXPECT_NEAR(tip.z, want.z, 0.005) << c.line;
    }
}

}  // namespace
}  // namespace cimtest
