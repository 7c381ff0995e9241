// A robot cell driven through the control's command intake on a virtual clock: the robot on its slide
// takes a box from a feeder, carries it over a table and lets go; the box falls in timed steps and comes
// to rest on the table; carried back into a vise standing in its way, the gripper's impact is reported
// and the motion refused. Every reply is checked in order.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PeripheralAxes.h"

#include "sim3d/engine/DeviceKindTable.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class RobotCellTranscript : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell(robottest::catalogueGripperKeys("WY9R")));
        // The arm hangs over the floor beside the bench on a 0.5 m slide along z.
        robot = robottest::addStandInArm(ctx(), "WY9", "WY9R", {1.2f, 0.5f, 0.7f}, 1, 0.5f);
        entry = FindRobotTask(cell().tasks, robot);
        ReadGripperDefinition(ctx(), 1, *entry);
        gripper = GripperOf(ctx(), *entry);
        ASSERT_TRUE(BindPeripheralAxis(ctx(), "WY9R_LSB", 1, 7));
    }
    static WyObjectData object(const char* name, const char* type)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName(name);
        r.setType(type);
        return r;
    }
    gfx::Clump* place(const char* name, const char* type, float size, gfx::Vec3 at, gfx::Clump* under = nullptr)
    {
        gfx::ClumpPtr c = simtest::part(0, size);
        c->setJoint(gfx::Matrix::translation(at));
        attachRecord(*c, object(name, type));
        return under ? under->addChild(std::move(c)) : ctx().scene->add(std::move(c));
    }
    gfx::Vec3 betweenFingers()
    {
        gfx::Clump* f1 = gfx::Clump::fromHandle(gripper->finger1);
        gfx::Clump* f2 = gfx::Clump::fromHandle(gripper->finger2);
        return (f1->toWorld(f1->vertex(gripper->lineVertex + 2)) + f2->toWorld(f2->vertex(gripper->lineVertex + 2))) * 0.5f;
    }
    // The replies to one command line.
    std::vector<std::string> send(const std::string& line)
    {
        host.clear();
        command(line);
        return replies();
    }
    gfx::Clump* robot = nullptr;
    RobotTaskEntry* entry = nullptr;
    Gripper* gripper = nullptr;
};

}  // namespace

TEST_F(RobotCellTranscript, FromTheFeederOntoTheTableAndAnImpactWithTheVise)
{
    using V = std::vector<std::string>;
    // A simulating host is told the inputs at once.
    EXPECT_EQ(send("INIT 1 2"), V{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_EQ(send("GRIPPER 1 0"), V{"SETGRIPPER 1 69.999000 0 "});
    // The feeder holds a 20 mm box between the open fingers; a table stands 0.3 m further along the slide.
    const gfx::Vec3 grip = betweenFingers();
    gfx::Clump* feeder = place("FEEDER1", "FEEDER", 0.06f, {grip.x, grip.y - 0.04f, grip.z});
    gfx::Clump* box = place("BOX1", "BOX", 0.02f, {0, 0.04f, 0}, feeder);
    gfx::Clump* table = place("TABLE1", "TABLE", 0.2f, {grip.x, 0.1f, grip.z + 0.3f});
    const float tableTop = table->worldBounds().max.y;

    EXPECT_EQ(send("GRIPPER 1 1"), V{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(box->parent(), gfx::Clump::fromHandle(gripper->body));
    EXPECT_EQ(send("JOINT 1 0 0 0 0 0 20000 300000"), V{});
    EXPECT_NEAR(box->worldOrigin().z, grip.z + 0.3f, 1e-5);
    EXPECT_EQ(send("GRIPPER 1 0"), V{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(box->parent(), nullptr);

    // It falls 5 cm a step, one step each 100 ms, and lands on the table's top face.
    int ticks = 0;
    while (!cell().actions.empty() && ticks < 100) {
        clock.advance(55ms);
        window->timer(kSimTimerId);
        ++ticks;
    }
    EXPECT_TRUE(cell().actions.empty());
    EXPECT_GE(ticks, 5);
    EXPECT_NEAR(box->worldOrigin().y, tableTop, 1e-5);
    EXPECT_NEAR(box->worldOrigin().z, grip.z + 0.3f, 1e-4);

    // A vise where the fingers would come back to: the motion is refused with the last accepted values.
    place("VISE1", "VISE", 0.1f, grip);
    EXPECT_EQ(send("JOINT 1 0 0 0 0 0 69999 0"), (V{"LINEMSG ImpactWith", "IMPACTSETJOINT 1 0 0 0 0 0 69999 300000 0 0 0 0 0"}));
    EXPECT_EQ(cell().axes.jointValues[1][6], 300000);
}
