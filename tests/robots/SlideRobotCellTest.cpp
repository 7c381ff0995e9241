// The robot on its slide beside a belt and a rotary table (resources/cells/SLIDEROBOT.3DC), driven through the
// control's command intake on a virtual clock by its transcript: the blank rides the belt to the robot, is carried
// along the slide and laid on the table, which turns it away. Then the peripheral axes' own rules: a repeated value
// moves nothing, a value set back to zero moves by the whole value again, and a belt carries a part past its end.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/SlideRobotTranscript.h"

#include "sim3d/robots/Gripper.h"

#include <cmath>

using namespace sim3d;
using namespace robottest;

namespace {

using Replies = std::vector<std::string>;

class SlideRobotCell : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "SLIDEROBOT.3DC"));
        settle();
        robot = FindObjectByName(ctx(), "ROBOT1");
        blank = FindObjectByName(ctx(), "BLANK1");
        belt = FindObjectByName(ctx(), "BELT1");
        table = FindObjectByName(ctx(), "RTABLE1");
        ASSERT_TRUE(robot && blank && belt && table);
    }
    // A line's replies, once what it started has run out.
    Replies send(const std::string& line)
    {
        host.clear();
        command(line);
        settle();
        return replies();
    }
    Replies step(std::size_t k) { return send(SlideRobotTranscript()[k].line); }
    const Replies& expected(std::size_t k) const { return SlideRobotTranscript()[k].replies; }
    // The blank's middle, and its foot.
    gfx::Vec3 middle() const
    {
        const gfx::Box b = blank->worldBounds();
        return (b.min + b.max) * 0.5f;
    }
    float foot() const { return blank->worldBounds().min.y; }
    gfx::Clump* robotBase() { return FindRobotTask(cell().tasks, robot)->objectClump()->findTagged(2); }

    gfx::Clump* robot = nullptr;
    gfx::Clump* blank = nullptr;
    gfx::Clump* belt = nullptr;
    gfx::Clump* table = nullptr;
};

constexpr float kBeltTop = 0.885f;

}  // namespace

TEST_F(SlideRobotCell, TheBlankRidesTheBeltAndTheSlideAndTheTableTurnsItAway)
{
    // Laid on the far end of the belt at load, it lies on the belt.
    EXPECT_EQ(blank->parent(), belt);
    celltest::expectNear(middle(), {1.002f, kBeltTop + 0.065f, 0.3f}, 1e-4f);
    EXPECT_EQ(step(0), expected(0));

    // The belt (turned to bring its parts towards the robot) moves it along its length only, 0.34 a step.
    EXPECT_EQ(step(1), expected(1));
    celltest::expectNear(middle(), {0.662f, kBeltTop + 0.065f, 0.3f}, 1e-4f);
    EXPECT_EQ(step(2), expected(2));  // the sensor at the robot's end sees it
    celltest::expectNear(middle(), {0.322f, kBeltTop + 0.065f, 0.3f}, 1e-4f);
    EXPECT_EQ(blank->parent(), belt);

    // Gripped across its 30 mm, it leaves the belt for the gripper.
    EXPECT_EQ(step(3), expected(3));
    EXPECT_EQ(step(4), expected(4));
    const RobotTaskEntry* entry = FindRobotTask(cell().tasks, robot);
    EXPECT_EQ(blank->parent(), gfx::Clump::fromHandle(GripperOf(ctx(), *entry)->body));

    // The robot rides 1 m along its slide (the rail runs along -z from where it stands) and turns round: the blank
    // comes over the rotary table, 0.128 from its axis; the sensor no longer sees anything.
    const gfx::Vec3 baseAt = robotBase()->worldOrigin();
    EXPECT_EQ(step(5), expected(5));
    celltest::expectNear(robotBase()->worldOrigin(), baseAt + gfx::Vec3{0, 0, -1.0f}, 1e-4f);
    celltest::expectNear(middle(), {-0.322f, kBeltTop + 0.065f, -0.7f}, 1e-3f);

    // Let go, it rests on the table's turning plate (whose top meets the belt's height) and turns with it: a quarter
    // turn takes it round the axis to the side, a second to the far side.
    EXPECT_EQ(step(6), expected(6));
    EXPECT_EQ(blank->parent(), table->findTagged(1));
    EXPECT_NEAR(foot(), kBeltTop, 1e-3);
    const gfx::Vec3 axis = table->worldOrigin();
    EXPECT_EQ(step(7), expected(7));
    celltest::expectNear(middle(), {axis.x, kBeltTop + 0.065f, axis.z - 0.128f}, 1e-3f);
    EXPECT_EQ(step(8), expected(8));
    celltest::expectNear(middle(), {axis.x - 0.128f, kBeltTop + 0.065f, axis.z}, 1e-3f);

    // The robot rides back: the blank stays on the table, the belt and the table where they were.
    EXPECT_EQ(step(9), expected(9));
    celltest::expectNear(robotBase()->worldOrigin(), baseAt, 1e-4f);
    celltest::expectNear(middle(), {axis.x - 0.128f, kBeltTop + 0.065f, axis.z}, 1e-3f);
}

TEST_F(SlideRobotCell, APeripheralAxisMovesByTheChangeOfItsValue)
{
    send("INIT 1 2");
    send("JOINT 1 0 0 0 0 0 0 0 340000 0");
    const gfx::Vec3 at = middle();
    // The same values again: nothing moves.
    EXPECT_EQ(send("JOINT 1 0 0 0 0 0 0 0 340000 0"), Replies{});
    celltest::expectNear(middle(), at, 1e-6f);
    // Axis 8 set back to zero: the same value moves the belt by all of it again, to the robot's end.
    EXPECT_EQ(send("SETAXISTOZERO 1 8"), Replies{});
    EXPECT_EQ(send("JOINT 1 0 0 0 0 0 0 0 340000 0"), Replies{"INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 "});
    celltest::expectNear(middle(), at + gfx::Vec3{-0.34f, 0, 0}, 1e-4f);
    // On past the belt's end (0.415 from its middle) the blank leaves the belt and falls, out of the sensor's sight.
    EXPECT_EQ(send("JOINT 1 0 0 0 0 0 0 0 680000 0"), Replies{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_NE(blank->parent(), belt);
    EXPECT_LT(middle().x, 0.662f - 0.415f);
    EXPECT_LT(foot(), kBeltTop);
}
