// The Zorlathe tended by the robot of its cell (resources/cells/ZORLATHEROBOT.3DC) through the control's command
// intake on a virtual clock: the robot holds a blank in the open chuck, the chuck closes on it, the shield
// closes, the turning cycle runs with the lathe's input on, the shield and the chuck open and the robot takes the
// part out.
// With the shield shut the robot cannot reach in.
#include "tests/robots/MillTendingCell.h"

#include "sim3d/robots/MachineTending.h"

using namespace sim3d;
using namespace robottest;

namespace {

class LatheTending : public MillTending {
protected:
    std::string cellName() const override { return "ZORLATHEROBOT.3DC"; }
    gfx::Clump* lathe() { return FindObjectByName(ctx(), "ZORLATHE1"); }
    gfx::Clump* latheLimb(int tag) { return lathe()->findTagged(tag); }
};

constexpr const char* kAtChuck = "JOINT 1 0 0 0 0 0 0 0";
constexpr const char* kAtBlank = "JOINT 1 90000 0 0 0 0 0 0";

}  // namespace

TEST_F(LatheTending, TheRobotLoadsTheChuckAndTheCycleRunsBehindTheShield)
{
    WyObjectData& record = *recordOf(lathe());
    EXPECT_EQ(send("INIT 1 2"), Replies{"INPUT_DIGITAL 1 0 0 0 0 "});
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 "}));
    gfx::Clump* blank = part(502);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtBlank), Replies{});
    EXPECT_EQ(send("GRIPPER 1 1"), (Replies{"INPUT_DIGITAL 1 0 0 0 0 ", "SETGRIPPER 1 60.000000 0 "}));
    EXPECT_EQ(send(kAtChuck), Replies{});

    // The chuck closes on the blank the robot holds in it: the chuck holds it now, its jaws a quarter of its
    // height out from the axis.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 1 0"), Replies{});
    EXPECT_EQ(blank->parent(), latheLimb(200));
    EXPECT_EQ(record.link, 502);
    const gfx::Box b = blank->worldBounds();
    celltest::expectNear(latheLimb(201)->joint().origin(), {0, (b.max.y - b.min.y) / 4, 0}, 1e-5f);

    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtBlank), Replies{});
    // The shield's output closes it (its value inverted): the shield hangs in front of the work again.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 1 0"), Replies{});
    celltest::expectNear(latheLimb(18)->joint().origin(), {0, 0, 0});
    // The cycle: without a "CycleTime" (0, raised to 1) the spindle turns 15 degrees 10 times and stops with the
    // jaws turned by 150 degrees, clear of the fingers' way in; the carriage and the cross slide come back.
    const gfx::Vec3 carriage = latheLimb(2)->worldOrigin(), cross = latheLimb(3)->worldOrigin();
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 1 1"), Replies{});
    EXPECT_EQ(runOut(), (Replies{"INPUT_DIGITAL 1 0 1 0 0 ", "INPUT_DIGITAL 1 0 0 0 0 "}));
    celltest::expectNear(latheLimb(2)->worldOrigin(), carriage, 1e-5f);
    celltest::expectNear(latheLimb(3)->worldOrigin(), cross, 1e-5f);

    // The shield opens and the chuck lets go (its jaws, closed a quarter of the part's height out, would stand in
    // the fingers' way); the robot takes the part out.
    celltest::expectNear(latheLimb(4)->joint().transformPoint({0, 1, 0}), {0, -0.8660254f, 0.5f}, 1e-5f);
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 1 0"), Replies{});
    EXPECT_NEAR(latheLimb(18)->joint().origin().z, -0.2795f, 1e-5);
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 0 0"), Replies{});
    EXPECT_EQ(record.link, 0);
    celltest::expectNear(latheLimb(201)->joint().origin(), {0, 0.03f, 0});
    EXPECT_EQ(send(kAtChuck), Replies{});
    EXPECT_EQ(send("GRIPPER 1 1"), Replies{"SETGRIPPER 1 60.000000 0 "});
    EXPECT_EQ(blank->parent(), gfx::Clump::fromHandle(gripper->body));
}

// With the shield shut the robot's gripper runs into it: the motion is refused, the lathe named.
// The turret stands on its cross slide, at the height of the spindle's axis, not lifted into the air above it.
TEST_F(LatheTending, TheTurretStandsOnItsCrossSlide)
{
    const gfx::Box turret = latheLimb(100)->worldBounds(), slide = latheLimb(3)->worldBounds();
    const gfx::Box chuck = latheLimb(4)->worldBounds();
    EXPECT_TRUE(turret.min.y < slide.max.y && turret.max.y > slide.min.y && turret.min.z < slide.max.z &&
                turret.max.z > slide.min.z)
        << "the turret touches the slide that carries it";
    EXPECT_LT(turret.min.y, chuck.max.y) << "and reaches down to the chuck's height";
}

TEST_F(LatheTending, TheShutShieldKeepsTheRobotOut)
{
    send("INIT 1 2");
    send(kAtBlank);
    send("OUTPUT_DIGITAL 1 0 1 0 0");
    EXPECT_EQ(send(kAtChuck), (Replies{"LINEMSG Impact with ZORLATHE1", "IMPACTSETJOINT 1 90000 0 0 0 0 0 0 0 0 0 0 0"}));
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    EXPECT_EQ(send(kAtChuck), Replies{});
}

// The cycle does not start while the robot's fingers are still round the part in the chuck: the carriage run to
// its far end is tried first, and the fingers' probes meet the part.
TEST_F(LatheTending, TheCycleWaitsWhileTheRobotIsInTheCarriagesWay)
{
    send("INIT 1 2");
    send("OUTPUT_DIGITAL 1 1 0 0 0");
    send("GRIPPER 1 0");
    send(kAtBlank);
    send("GRIPPER 1 1");
    send(kAtChuck);
    send("OUTPUT_DIGITAL 1 0 0 1 0");
    const gfx::Vec3 carriage = latheLimb(2)->joint().origin();
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 1 1"),
              (Replies{"LINEMSG Impact with BLANK1", "IMPACTSETJOINT 1 0 0 0 0 0 0 0 0 0 0 0 0"}));
    EXPECT_TRUE(cell().actions.empty());
    celltest::expectNear(latheLimb(2)->joint().origin(), carriage, 1e-6f);
    send("GRIPPER 1 0");
    send(kAtBlank);
    send("OUTPUT_DIGITAL 1 0 0 1 0");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 1 1"), Replies{});
    EXPECT_FALSE(cell().actions.empty());
}

namespace {

// The same cell with the Kavlathe in the Zorlathe's place.
class KavlatheTending : public LatheTending {
protected:
    std::vector<celltest::KeyChange> changes() override
    {
        return {{"Objects", "OB1", "KAVLATHE1,KAVLATHE,1,1,0.0,0.8,0.0,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"},
                {"Axes2", "Robot", "KAVLATHE1"},
                {"DigitalI/O1", "OUT2", "KAVLATHE1 1 0"},
                {"DigitalI/O1", "OUT3", "KAVLATHE1 2 0"},
                {"DigitalI/O1", "OUT4", "KAVLATHE1 3 0"},
                {"DigitalI/O1", "IN2", "KAVLATHE1 1"}};
    }
    gfx::Clump* kavlathe() { return FindObjectByName(ctx(), "KAVLATHE1"); }
};

}  // namespace

// The Kavlathe's door: the robot cell's output closes it on 1 (the panel lowered, the flaps straight) and opens
// it on 0, with the asterisk sound each time.
TEST_F(KavlatheTending, TheDoorFollowsItsOutputInverted)
{
    gfx::Clump* panel = kavlathe()->findTagged(61);
    ASSERT_NE(panel, nullptr);
    celltest::expectNear(panel->joint().origin(), {0, 0.0283f, 0});
    const int before = ui.beeps;
    send("OUTPUT_DIGITAL 1 0 1 0 0");
    celltest::expectNear(panel->joint().origin(), {0, 0.15f, 0});
    celltest::expectNear(kavlathe()->findTagged(62)->joint().transformPoint({0, 1, 0}), {0, 1, 0});
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    celltest::expectNear(panel->joint().origin(), {0, 0.0283f, 0});
    EXPECT_GE(ui.beeps - before, 2);
}
