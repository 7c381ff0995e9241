// Where parts come from and go to: a gravity feeder counts its parts down and sends the next one into
// place once the gripper has left it; an experiment table's five places switch their inputs on when a
// part lands on them and off when it is taken.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/PeripheralAxes.h"

#include "sim3d/CellSim/DigitalIo.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/ObjectOperations.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class Feeders : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell(robottest::catalogueGripperKeys("FEEDARM")));
        // On a 0.5 m slide along z, to carry parts away from where it takes them.
        robot = robottest::addStandInArm(ctx(), "WY9", "FEEDARM", {1.2f, 0.5f, 0.8f}, 2, 0.5f);
        ASSERT_TRUE(BindPeripheralAxis(ctx(), "FEEDARM_LSB", 2, 7));
        entry = FindRobotTask(cell().tasks, robot);
        ReadGripperDefinition(ctx(), 2, *entry);
        gripper = GripperOf(ctx(), *entry);
                command("INIT 1 2");
        command("GRIPPER 2 0");
    }
    static WyObjectData record(const char* name, const char* type)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName(name);
        r.setType(type);
        r.typeIndex = ObjectTypeIndex(type);
        r.size1 = r.size2 = r.size3 = 0.02f;
        return r;
    }
    gfx::Vec3 betweenFingers()
    {
        gfx::Clump* f1 = gfx::Clump::fromHandle(gripper->finger1);
        gfx::Clump* f2 = gfx::Clump::fromHandle(gripper->finger2);
        return (f1->toWorld(f1->vertex(gripper->lineVertex + 2)) + f2->toWorld(f2->vertex(gripper->lineVertex + 2))) * 0.5f;
    }
    // A gravity feeder holding `count` parts on input channel 3, the next one between the open fingers.
    gfx::Clump* gravityFeeder(int count)
    {
        const gfx::Vec3 grip = betweenFingers();
        gfx::ClumpPtr made = simtest::part(0, 0.06f);
        made->setJoint(gfx::Matrix::translation({grip.x, grip.y - 0.04f, grip.z}));
        WyObjectData r = record("GRVFDR1", "GRVFDR");
        r.extId = 7;
        r.link = count;
        attachRecord(*made, r);
        gfx::Clump* feeder = ctx().scene->add(std::move(made));
        EXPECT_EQ(BindDigitalInAction(ctx(), *feeder, 1, 2, 1), 1);
        gfx::ClumpPtr box = simtest::part(0, 0.02f);
        box->setJoint(gfx::Matrix::translation({0, 0.04f, 0}));
        WyObjectData b = record("BOX1", "BOX");
        b.intId = 41;
        attachRecord(*box, b);
        feeder->addChild(std::move(box));
        SetDigitalInput(ctx(), 1, 2, 1);
        host.clear();
        return feeder;
    }
    gfx::Clump* robot = nullptr;
    RobotTaskEntry* entry = nullptr;
    Gripper* gripper = nullptr;
};

}  // namespace

TEST_F(Feeders, TheLastPartOfAGravityFeederSwitchesItsInputOff)
{
    gfx::Clump* feeder = gravityFeeder(1);
    gfx::Clump* box = FindObjectByName(ctx(), "BOX1");
    command("GRIPPER 2 1");
    EXPECT_EQ(gripper->held, box->handle());
    // Taken as it lies and measured between the fingers.
    EXPECT_NEAR(cell().axes.jointValues[2][5], 20000, 1);
    EXPECT_EQ(recordOf(feeder)->link, 0);
    EXPECT_EQ(replies().front(), "INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(FindObjectByIntId(ctx(), 700), nullptr);
    EXPECT_EQ(cell().refill.part, 0u);
}

TEST_F(Feeders, AGravityFeederSendsItsNextPartInOnceTheGripperHasLeft)
{
    gfx::Clump* feeder = gravityFeeder(2);
    gfx::Clump* box = FindObjectByName(ctx(), "BOX1");
    const gfx::Vec3 place = box->worldOrigin();
    command("GRIPPER 2 1");
    EXPECT_EQ(gripper->held, box->handle());
    EXPECT_EQ(recordOf(feeder)->link, 1);
    // Its input stays on and the next part waits out of sight above the place the gripper still holds.
    EXPECT_EQ(cell().io.inputs[1][2].state, kChannelOn);
    gfx::Clump* next = FindObjectByIntId(ctx(), 7 * 100 + 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->parent(), feeder);
    EXPECT_EQ(recordOf(next)->nameText(), "BOX1");
    EXPECT_EQ(cell().refill.part, next->handle());
    celltest::expectNear(next->worldOrigin(), place + gfx::Vec3{0, 10, 0}, 1e-4f);
    // The robot carries the part away along its slide: the next one comes down into the place.
    host.clear();
    command("JOINT 2 0 0 0 0 0 20000 300000");
    EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
    EXPECT_EQ(cell().refill.part, 0u);
    celltest::expectNear(next->worldOrigin(), place, 1e-4f);
    EXPECT_NEAR(box->worldOrigin().z, place.z + 0.3f, 1e-4);
}

TEST(ExtablePlaces, APointIsAtThePlaceItLiesOn)
{
    gfx::ClumpPtr table = simtest::part(0, 0.1f);
    table->setJoint(gfx::Matrix::translation({1, 0.5f, 2}));
    const struct {
        gfx::Vec3 at;  // in the table's frame
        int place;
    } cases[] = {
        {{0.121f, 0.084f, 0.039f}, 1},  {{0.059f, 0.084f, -0.054f}, 2}, {{-0.061f, 0.084f, -0.054f}, 3},
        {{-0.124f, 0.084f, 0.034f}, 4}, {{-0.054f, 0.084f, 0.054f}, 5}, {{-0.054f, 0.088f, 0.068f}, 5},
        {{-0.054f, 0.09f, 0.054f}, 0},  {{-0.054f, 0.084f, 0.07f}, 0},  {{0, 0.084f, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtablePlaceIndex(*table, c.at + gfx::Vec3{1, 0.5f, 2}), c.place) << c.place;
    // A table turned a quarter round has its places turned with it.
    table->setJoint(gfx::Matrix::rotation({0, 1, 0}, 90) * gfx::Matrix::translation({1, 0.5f, 2}));
    const gfx::Vec3 turned = gfx::Matrix::rotation({0, 1, 0}, 90).transformVector({0.121f, 0.084f, 0.039f});
    EXPECT_EQ(ExtablePlaceIndex(*table, turned + gfx::Vec3{1, 0.5f, 2}), 1);
    EXPECT_EQ(ExtablePlaceIndex(*table, gfx::Vec3{1.121f, 0.584f, 2.039f}), 0);
}

TEST_F(Feeders, APartOnAnExperimentTablePlaceSwitchesItsInput)
{
    WyObjectData t = record("EXTABLE1", "EXTABLE");
    t.intId = 90;
    ASSERT_EQ(CreateObjectAtLocation(ctx(), t, 0.3f, 0, 1.5f, 0), 1);
    gfx::Clump* table = FindObjectByIntId(ctx(), 90);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(BindDigitalInAction(ctx(), *table, 1, 1, 4), 1);  // place 4 on channel 2
    host.clear();
    const gfx::Vec3 place = table->worldOrigin() + gfx::Matrix::rotation({0, 1, 0}, GetClumpWorldAngle(*table))
                                                       .transformVector({-0.124f, 0.084f, 0.034f});
    gfx::ClumpPtr made = simtest::part(0, 0.02f);
    made->setJoint(gfx::Matrix::translation(place + gfx::Vec3{0, 0.2f, 0}));
    attachRecord(*made, record("BOX9", "BOX"));
    gfx::Clump* box = ctx().scene->add(std::move(made));
    ASSERT_EQ(DropPart(ctx(), *box), box);
    EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "});
    for (int i = 0; i < 40 && !cell().actions.empty(); ++i) {
        clock.advance(100ms);
        window->timer(kSimTimerId);
    }
    ASSERT_EQ(box->parent(), table);
    host.clear();
    NotifyPartTaken(ctx(), box->worldOrigin(), *box);
    EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
}

// A layout's part standing over a gravity feeder's slot is seated there at load, under the feeder, and the
// slot steps back along the chute; the feeder's input goes on.
TEST_F(Feeders, APartOverAGravityFeederSlotIsSeatedAtLoad)
{
    const std::string feeder = "OB1=GRV1,GRVFDR,1,1,1.0,0.0,1.0,0.0,0,0,0,0,0.0,3,0,0,-1,0,0,0,1\n";
    const std::string io = "[DigitalI/O1]\nNumDChannels=3\nIN3=GRV1 1\n";
    writeFile(folder / "GRV.3DC", "[Objects]\nCount=1\n" + feeder + io);
    ASSERT_TRUE(open(kModeCellSimulation, "GRV.3DC"));
    const gfx::Box slot = FindObjectByName(ctx(), "GRV1")->findTagged(10)->worldBounds();
    const gfx::Vec3 at = (slot.min + slot.max) * 0.5f;

    char box[160];
    std::snprintf(box, sizeof box, "OB2=BOX1,BOX,2,2,%.4f,%.4f,%.4f,0.0,0.02,0.02,0.02,0,0.0,0,0,0,255,0,0,0,1\n", at.x, at.y + 0.05f, at.z);
    writeFile(folder / "GRV.3DC", "[Objects]\nCount=2\n" + feeder + box + io);
    ASSERT_TRUE(open(kModeCellSimulation, "GRV.3DC"));
    gfx::Clump* grv = FindObjectByName(ctx(), "GRV1");
    gfx::Clump* part = FindObjectByName(ctx(), "BOX1");
    ASSERT_TRUE(grv && part);
    EXPECT_EQ(part->parent(), grv);
    celltest::expectNear(part->worldOrigin(), at, 1e-4f);
    const gfx::Box moved = grv->findTagged(10)->worldBounds();
    EXPECT_NEAR((moved.min.x + moved.max.x) / 2, at.x - 0.04f, 1e-4);
    EXPECT_EQ(cell().io.inputs[1][2].state, kChannelOn);

    // A slot that already holds a part (one waiting there under the feeder) takes no other at a load: the part
    // over it stays where it is.
    const gfx::Vec3 next = (moved.min + moved.max) * 0.5f;
    gfx::ClumpPtr waiting = simtest::part(0, 0.02f);
    attachRecord(*waiting, record("BOX2", "BOX"));
    grv->addChild(std::move(waiting))->setJoint(gfx::Matrix::translation(next - grv->worldOrigin()));
    gfx::ClumpPtr over = simtest::part(0, 0.02f);
    over->setJoint(gfx::Matrix::translation(next + gfx::Vec3{0, 0.05f, 0}));
    attachRecord(*over, record("BOX3", "BOX"));
    gfx::Clump* third = ctx().scene->add(std::move(over));
    cell().jigPass = true;
    EXPECT_EQ(DropPart(ctx(), *third), nullptr);
    cell().jigPass = false;
    EXPECT_EQ(third->parent(), nullptr);
    celltest::expectNear(third->worldOrigin(), next + gfx::Vec3{0, 0.05f, 0}, 1e-5f);
    EXPECT_TRUE(cell().actions.empty());
    const gfx::Box still = grv->findTagged(10)->worldBounds();
    EXPECT_NEAR((still.min.x + still.max.x) / 2, next.x, 1e-4);
}
