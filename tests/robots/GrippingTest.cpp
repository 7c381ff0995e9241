// A robot's catalogue gripper: read from the layout, closing on a box between its fingers (found by
// the probe along the enabled gripping line), the "SETGRIPPER" replies, and the box let go over the
// floor, falling in timed steps and coming to rest.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/ProbeCamera.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/Geometry.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class Gripping : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell(robottest::catalogueGripperKeys("WY9R")));
        // A five-joint arm out over the floor, beside the bench, bound to set 2.
        robot = robottest::addStandInArm(ctx(), "WY9", "WY9R", {1.2f, 0.5f, 0.8f}, 2);
        entry = FindRobotTask(cell().tasks, robot);
        ReadGripperDefinition(ctx(), 2, *entry);
        gripper = GripperOf(ctx(), *entry);
        command("INIT 1 2");
        host.clear();
    }
    gfx::Clump* finger(int n) { return gfx::Clump::fromHandle(n == 1 ? gripper->finger1 : gripper->finger2); }
    // A 20 mm box standing between the opened fingers, on the middle gripping line.
    gfx::Clump* boxBetweenFingers()
    {
        const gfx::Vec3 a = finger(1)->toWorld(finger(1)->vertex(gripper->lineVertex + 2));
        const gfx::Vec3 b = finger(2)->toWorld(finger(2)->vertex(gripper->lineVertex + 2));
        gfx::ClumpPtr box = simtest::part(0, 0.02f);
        box->setJoint(gfx::Matrix::translation((a + b) * 0.5f));
        WyObjectData r = WyObjectData::zeroed();
        r.setName("BOX1");
        r.setType("BOX");
        attachRecord(*box, r);
        return ctx().scene->add(std::move(box));
    }
    void tick(std::chrono::milliseconds step = 55ms)
    {
        clock.advance(step);
        window->timer(kSimTimerId);
    }
    // A block 0.1 x 0.02 x 0.1 whose bounding box starts at its origin, with a record of the type (and the
    // assembly link in its reach field).
    static gfx::ClumpPtr heldBlock(const char* name, const char* type, float link = 0)
    {
        gfx::Modeller m;
        m.beginClump();
        m.translate({0.05f, 0.01f, 0.05f});
        m.block({0.1f, 0.02f, 0.1f});
        gfx::ClumpPtr made = m.endClump();
        WyObjectData r = WyObjectData::zeroed();
        r.setName(name);
        r.setType(type);
        r.reach = link;
        attachRecord(*made, r);
        return made;
    }
    gfx::Clump* robot = nullptr;
    RobotTaskEntry* entry = nullptr;
    Gripper* gripper = nullptr;
};

}  // namespace

TEST_F(Gripping, TheCatalogueGripperIsBuiltFromItsDimensions)
{
    ASSERT_EQ(gripper->type, 2);
    EXPECT_EQ(gripper->maxOpening, 69999);
    ASSERT_TRUE(finger(1) && finger(2));
    EXPECT_EQ(entry->joint(5)->handle(), gripper->body);
    // Drawn shut at first; opened, the fingers stand the maximum opening apart.
    EXPECT_NEAR(finger(2)->worldOrigin().z - finger(1)->worldOrigin().z, 0, 1e-6);
    ASSERT_EQ(exec("GRIPPER 2 0"), 1);
    EXPECT_NEAR(finger(2)->worldOrigin().z - finger(1)->worldOrigin().z, 0.069999f, 1e-6);
    EXPECT_EQ(replies(), std::vector<std::string>{"SETGRIPPER 1 69.999000 0 "});
}

TEST_F(Gripping, ClosingTakesTheBoxAndOpeningLetsItFallToRest)
{
    exec("GRIPPER 2 0");
    gfx::Clump* box = boxBetweenFingers();
    host.clear();
    ASSERT_EQ(exec("GRIPPER 2 1"), 1);
    EXPECT_EQ(gripper->held, box->handle());
    EXPECT_EQ(box->parent(), gfx::Clump::fromHandle(gripper->body));
    EXPECT_EQ(replies(), std::vector<std::string>{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(cell().axes.jointValues[2][5], 20000);
    // Closing again while it holds the box does nothing.
    host.clear();
    exec("GRIPPER 2 1");
    EXPECT_TRUE(replies().empty());

    // Let go over the floor: it falls in steps of at most 5 cm, 100 ms apart, and lands on the floor.
    const float start = box->worldBounds().min.y;
    exec("GRIPPER 2 0");
    EXPECT_EQ(gripper->held, 0u);
    EXPECT_EQ(box->parent(), nullptr);
    tick(150ms);
    const float after = box->worldBounds().min.y;
    EXPECT_LT(after, start);
    EXPECT_GT(after, start - 0.101f * 2);  // the first two steps
    for (int i = 0; i < 40 && !cell().actions.empty(); ++i) tick(100ms);
    EXPECT_TRUE(cell().actions.empty());
    // With no object under it the part comes down to height 0, the floor's level (the floor, drawn just below
    // what stands on it, is scenery and carries nothing): the landing puts the part's origin there (this stand-in
    // block's origin is its centre).
    EXPECT_NEAR(box->worldOrigin().y, 0, 1e-5);
    EXPECT_EQ(box->parent(), nullptr);
}

// With no gripping line switched on nothing is found: over empty air the fingers close; over a box they
// would run into it, which is refused with "IMPACT" and the fingers stay open.
TEST_F(Gripping, AClosedPatternFindsNothing)
{
    gripper->check = {'0', '0', '0', '0', '0', '\0'};
    exec("GRIPPER 2 0");
    host.clear();
    exec("GRIPPER 2 1");
    EXPECT_EQ(replies(), std::vector<std::string>{"SETGRIPPER 1 0.000000 0 "});

    exec("GRIPPER 2 0");
    gfx::Clump* box = boxBetweenFingers();
    host.clear();
    exec("GRIPPER 2 1");
    EXPECT_EQ(gripper->held, 0u);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(replies(), (std::vector<std::string>{"LINEMSG ImpactWith", "IMPACT 2 0 0 0 0 0 0 0 0 0 0 0 0",
                                                   "SETGRIPPER 1 69.999000 0 "}));
    EXPECT_EQ(gripper->opening, 69999);
    EXPECT_EQ(cell().axes.jointValues[2][5], 69999);
}

TEST(RestingFace, TheFirstCornersOfThePolygonBelowDecide)
{
    const struct {
        int corners[4];
        int face;
    } cases[] = {
        {{3, 2, 4, 5}, 2}, {{6, 7, 9, 8}, 2}, {{2, 6, 8, 4}, 3}, {{7, 3, 5, 9}, 3}, {{1, 2, 3, 4}, 1}, {{0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RestingFaceOfBox(c.corners), c.face);
}

TEST_F(Gripping, AFingerInAnotherObjectIsAnImpact)
{
    cell().axes.objects[1] = robot->handle();
    exec("GRIPPER 1 0");
    // A vise block where finger 1 stands.
    gfx::ClumpPtr vise = simtest::part(0, 0.04f);
    vise->setJoint(gfx::Matrix::translation(finger(1)->toWorld(finger(1)->vertex(gripper->checkVertex))));
    WyObjectData r = WyObjectData::zeroed();
    r.setName("VISE1");
    r.setType("BOX");
    attachRecord(*vise, r);
    ctx().scene->add(std::move(vise));

    // A simulating host: the motion is refused and answered with the values before it.
    host.clear();
    ASSERT_EQ(exec("JOINT 1 1000 0 0 0 0 69999"), 1);
    EXPECT_EQ(replies(), (std::vector<std::string>{"LINEMSG ImpactWith", "IMPACTSETJOINT 1 0 0 0 0 0 69999 0 0 0 0 0 0"}));
    EXPECT_EQ(cell().axes.jointValues[1][0], 0);
    // A host that drives a real machine: only the status text, and the motion stands.
    exec("INIT 1 1");
    host.clear();
    ASSERT_EQ(exec("JOINT 1 1000 0 0 0 0 69999"), 1);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ImpactWith"});
    EXPECT_EQ(cell().axes.jointValues[1][0], 1000);
    // The same values again: the robot did not move, so nothing it touches is an impact.
    host.clear();
    exec("JOINT 1 1000 0 0 0 0 69999");
    EXPECT_TRUE(replies().empty());
}

TEST_F(Gripping, GripperDefinitionsByType)
{
    const struct {
        const char* type;
        const char* check;
        int built;
        std::vector<std::string> texts;
    } cases[] = {
        {"0", "00100", 0, {"LINEMSG Not a valid gripper type at section WY9R_Gripper."}},
        {"5", "00100", 0, {"LINEMSG Not a valid gripper type at section WY9R_Gripper."}},
        {"1", "00100", 1, {}},  // the hinged gripper's shape
        {"3", "01110", 3, {}},  // the small hinged gripper's shape
        {"4", "00100", 0, {}},  // the stand-in arm has no fingers of its own
        {"2", "0010", 2, {"LINEMSG IDS_CheckStrLengthIsSetDefault"}},
        {"2", "11111", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.check);
        plat::ProfileBatch b;
        b.WriteString("WY9R_Gripper", "Type", c.type);
        b.WriteString("WY9R_Gripper", "Check", c.check);
        plat::Profile(ctx().layoutPath).Apply(b);
        host.clear();
        ReadGripperDefinition(ctx(), 2, *entry);
        EXPECT_EQ(gripper->type, c.built);
        EXPECT_EQ(gripper->maxOpening, MaxOpeningOfType(c.built));
        EXPECT_EQ(replies(), c.texts);
        if (c.built) {
            EXPECT_EQ(std::string(gripper->check.data()), std::string(c.check).size() == 5 ? c.check : "00100");
            // The built gripper's body is the arm's last joint part, its fingers carry the gripping lines.
            EXPECT_EQ(entry->joint(5)->handle(), gripper->body);
            EXPECT_GT(gripper->lineVertex, 0);
            EXPECT_GT(gripper->checkVertex, 0);
        }
    }
    EXPECT_EQ(MaxOpeningOfType(3), 59999);
    EXPECT_EQ(MaxOpeningOfType(4), 69999);
}

TEST_F(Gripping, HeldUserPartsAreProbedAsTheLayoutSays)
{
    cell().axes.objects[1] = robot->handle();
    // A held user part of two pieces, the second 0.2 m out along the gripper's x.
    gfx::Clump* body = gfx::Clump::fromHandle(gripper->body);
    gfx::ClumpPtr made = simtest::part(0, 0.001f);
    attachRecord(*made, [] {
        WyObjectData r = WyObjectData::zeroed();
        r.setName("USERPART");
        r.setType("PART2_0");
        return r;
    }());
    made->addChild(simtest::part(2001, 0.01f));
    gfx::Clump* second = made->addChild(simtest::part(2002, 0.01f));
    second->setJoint(gfx::Matrix::translation({0.2f, 0, 0}));
    gfx::Clump* held = body->addChild(std::move(made));
    gripper->held = held->handle();
    // A thin plate across the second piece.
    gfx::Modeller m;
    m.beginClump();
    m.block({0.03f, 0.03f, 0.001f});
    gfx::ClumpPtr plate = m.endClump();
    plate->setJoint(gfx::Matrix::translation(second->worldOrigin()));
    attachRecord(*plate, [] {
        WyObjectData r = WyObjectData::zeroed();
        r.setName("PLATE1");
        r.setType("BOX");
        return r;
    }());
    ctx().scene->add(std::move(plate));

    const struct {
        const char* how;
        bool impact;
    } cases[] = {{"0", false}, {"2", true}};
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        plat::ProfileBatch b;
        b.WriteString("UserPartsDefinition", "ImpactDetectionForUserPart2", c.how);
        plat::Profile(ctx().layoutPath).Apply(b);
        host.clear();
        exec("JOINT 1 " + std::to_string(++value));  // a thousandth of a degree: moved, but not away
        EXPECT_EQ(!replies().empty() && replies().front() == "LINEMSG ImpactWith", c.impact) << ::testing::PrintToString(replies());
    }
}

// A held part is probed by its type: boxes and cylinders along the two space diagonals of their bounding box
// and their vertical axis, templates along all four diagonals, balls along the vertical axis only, demo parts
// along the two diagonals. Each obstacle below stands on one of those lines only.
TEST_F(Gripping, HeldPartsAreProbedByTheirType)
{
    cell().axes.objects[1] = robot->handle();
    gfx::Clump* body = gfx::Clump::fromHandle(gripper->body);
    const struct {
        const char* type;
        bool onAxis, onOtherDiagonal;
    } cases[] = {{"BOX", true, false}, {"TEMPLATE", false, true}, {"BALL", true, false}, {"DEMO_PART", false, false}};
    int value = 0;
    for (const auto& c : cases) {
        for (const bool axisObstacle : {true, false}) {
            SCOPED_TRACE(std::string(c.type) + (axisObstacle ? " axis" : " other diagonal"));
            // Held by the gripper.
            gfx::ClumpPtr made = heldBlock("HELD1", c.type);
            made->setJoint(gfx::Matrix::translation({-0.3f, 0, 0}));
            gfx::Clump* held = body->addChild(std::move(made));
            gripper->held = held->handle();
            const gfx::Vec3 at = held->localToWorld().transformPoint(axisObstacle ? gfx::Vec3{0, 0.015f, 0} : gfx::Vec3{0.02f, 0.004f, 0.08f});
            gfx::Clump* obstacle = robottest::placeObject(ctx(), "POST1", "TABLE", 0.005f, at);
            host.clear();
            exec("JOINT 1 " + std::to_string(++value));
            const bool expected = axisObstacle ? c.onAxis : c.onOtherDiagonal;
            EXPECT_EQ(!replies().empty() && replies().front() == "LINEMSG ImpactWith", expected) << ::testing::PrintToString(replies());
            gfx::Clump::destroy(obstacle);
            gripper->held = 0;
            gfx::Clump::destroy(held);
        }
    }
}

// A held welded assembly is probed part by part: the held part's box, placed on each part of the assembly,
// along its two space diagonals. An obstacle on the welded-on part's diagonal is met; the held part alone
// (not welded) never reaches it.
TEST_F(Gripping, AHeldWeldedAssemblyIsProbedOnEachOfItsParts)
{
    cell().axes.objects[1] = robot->handle();
    gfx::Clump* body = gfx::Clump::fromHandle(gripper->body);
    int value = 0;
    for (const bool welded : {true, false}) {
        SCOPED_TRACE(welded ? "welded" : "loose");
        gfx::ClumpPtr root = heldBlock("HELD1", "WELDBOX", welded ? -1.0f : 0.0f);
        root->setJoint(gfx::Matrix::translation({-0.3f, 0, 0}));
        gfx::Clump* held = body->addChild(std::move(root));
        held->addChild(heldBlock("WELDED1", "WELDBOX", 1))->setJoint(gfx::Matrix::translation({0.15f, 0, 0}));
        gripper->held = held->handle();
        const gfx::Vec3 at = held->localToWorld().transformPoint({0.2f, 0.01f, 0.05f});
        gfx::Clump* obstacle = robottest::placeObject(ctx(), "POST1", "TABLE", 0.005f, at);
        host.clear();
        exec("JOINT 1 " + std::to_string(++value));
        EXPECT_EQ(!replies().empty() && replies().front() == "LINEMSG ImpactWith", welded) << ::testing::PrintToString(replies());
        gfx::Clump::destroy(obstacle);
        gripper->held = 0;
        gfx::Clump::destroy(held);
    }
}

// A box met at an angle to the gripper is turned square to it when nearly square already (within 35
// degrees) and gripped across the width that then faces the fingers; otherwise it is gripped as it lies,
// across the width nearer the fingers' direction. A box wider than the fingers open is held at their widest.
TEST_F(Gripping, ABoxIsTurnedSquareWhenNearlySquare)
{
    const struct {
        float relative;  // the gripper's heading less the box's, degrees
        float width;     // the box's width along its own x (its z width is 0.02)
        bool turned;
        const char* reply;
    } cases[] = {
        {100, 0.03f, true, "SETGRIPPER 1 20.000000 0 "}, {30, 0.03f, true, "SETGRIPPER 1 30.000000 0 "},
        {50, 0.03f, false, "SETGRIPPER 1 20.000000 0 "}, {40, 0.03f, false, "SETGRIPPER 1 30.000000 0 "},
        {0, 0.1f, false, "SETGRIPPER 1 69.999000 0 "},
    };
    const float heading = 90;  // the stand-in arm's base and joints all at 0
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        exec("GRIPPER 2 0");
        const gfx::Vec3 a = finger(1)->toWorld(finger(1)->vertex(gripper->lineVertex + 2));
        const gfx::Vec3 b = finger(2)->toWorld(finger(2)->vertex(gripper->lineVertex + 2));
        gfx::Modeller m;
        m.beginClump();
        m.block({c.width, 0.01f, 0.02f});
        gfx::ClumpPtr made = m.endClump();
        made->setJoint(gfx::Matrix::rotation({0, 1, 0}, heading - c.relative) * gfx::Matrix::translation((a + b) * 0.5f));
        WyObjectData r = WyObjectData::zeroed();
        r.setName("BOX2");
        r.setType("BOX");
        attachRecord(*made, r);
        gfx::Clump* box = ctx().scene->add(std::move(made));
        ASSERT_NEAR(GetClumpWorldAngle(*box), heading - c.relative, 1e-3);
        host.clear();
        exec("GRIPPER 2 1");
        ASSERT_EQ(gripper->held, box->handle());
        EXPECT_EQ(replies(), std::vector<std::string>{c.reply});
        const float now = GetClumpWorldAngle(*box);
        EXPECT_EQ(std::fabs(now - (heading - c.relative)) > 0.5f, c.turned) << now;
        gripper->held = 0;
        gfx::Clump::destroy(box);
    }
}

// Fingers that would open into something stay where they were: "IMPACT" with the set's values as they
// stood during the try, and no "SETGRIPPER".
TEST_F(Gripping, OpeningIntoSomethingIsRefused)
{
    exec("GRIPPER 2 0");
    exec("GRIPPER 2 1");
    ASSERT_EQ(gripper->opening, 0);
    exec("JOINT 2 1000 0 0 0 0 0");
    const gfx::Vec3 outwards = gfx::normalized(gfx::Clump::fromHandle(gripper->body)->localToWorld().transformVector({0, 0, -1}));
    const gfx::Vec3 at = finger(1)->toWorld(finger(1)->vertex(gripper->checkVertex)) + outwards * 0.03f;
    robottest::placeObject(ctx(), "VISE1", "BOX", 0.01f, at);
    host.clear();
    exec("GRIPPER 2 0");
    EXPECT_EQ(replies(), (std::vector<std::string>{"LINEMSG ImpactWith", "IMPACT 2 1000 0 0 0 0 69999 0 0 0 0 0 0"}));
    EXPECT_EQ(gripper->opening, 0);
    EXPECT_EQ(cell().axes.jointValues[2][5], 0);
}
