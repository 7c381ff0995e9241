// The robot cell shipped with the programs (resources/cells/ZORMILLROBOT.3DC), opened as a user's
// cell is: the Zormill tended by a robot whose catalogue gripper starts at the feeder's waiting part.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/RobotCellTranscript.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/engine/DeviceKindTable.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class RobotCellLayout : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "ZORMILLROBOT.3DC"));
        // The part laid on the feeder comes to rest there, on the feeder.
        settle();
        robot = FindObjectByName(ctx(), "ROBOT1");
        ASSERT_NE(robot, nullptr);
        RobotTaskEntry* entry = FindRobotTask(cell().tasks, robot);
        ASSERT_NE(entry, nullptr);
        gripper = GripperOf(ctx(), *entry);
        ASSERT_NE(gripper, nullptr);
        box = FindObjectByName(ctx(), "BOX1");
        feeder = FindObjectByName(ctx(), "FEEDER1");
        ASSERT_TRUE(box && feeder);
    }
    std::vector<std::string> send(const std::string& line)
    {
        host.clear();
        command(line);
        return replies();
    }
    gfx::Clump* robot = nullptr;
    Gripper* gripper = nullptr;
    gfx::Clump* box = nullptr;
    gfx::Clump* feeder = nullptr;
};

}  // namespace

TEST_F(RobotCellLayout, TheRobotTakesTheWaitingPartFromTheFeederAndPutsItBack)
{
    using V = std::vector<std::string>;
    // The cell's objects: the mill is set 1, the robot set 2 with the catalogue gripper of its section.
    EXPECT_NE(FindObjectByName(ctx(), "ZORMILL1"), nullptr);
    EXPECT_NE(FindObjectByName(ctx(), "TABLE1"), nullptr);
    EXPECT_EQ(cell().axes.objects[2], robot->handle());
    EXPECT_EQ(gripper->type, 2);
    ASSERT_TRUE(gripper->finger1 && gripper->finger2);

    EXPECT_EQ(send("INIT 1 2"), V{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_EQ(send("GRIPPER 2 0"), V{"SETGRIPPER 1 69.999000 0 "});
    // Closing finds the 20 mm part between the fingers and lifts it off the feeder.
    EXPECT_EQ(send("GRIPPER 2 1"), V{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(box->parent(), gfx::Clump::fromHandle(gripper->body));
    // Let go over the feeder, it comes to rest on the feeder's top again.
    const float top = feeder->worldBounds().max.y - 0.01f;
    EXPECT_EQ(send("GRIPPER 2 0"), V{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(box->parent(), nullptr);
    for (int ticks = 0; !cell().actions.empty() && ticks < 100; ++ticks) {
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
    EXPECT_TRUE(cell().actions.empty());
    EXPECT_NEAR(box->worldBounds().min.y, top, 1e-4);
}

// Turned about its base, the robot carries the part with its gripper, which stays at its wrist's end,
// over the table, where the part let go falls and comes to rest.
TEST_F(RobotCellLayout, TheRobotCarriesThePartOverTheTableWhereItFallsAndRests)
{
    using V = std::vector<std::string>;
    command("INIT 1 2");
    command("GRIPPER 2 0");
    EXPECT_EQ(send("GRIPPER 2 1"), V{"SETGRIPPER 1 20.000000 0 "});
    const gfx::Vec3 base = robot->worldOrigin(), before = box->worldOrigin();
    EXPECT_EQ(send("JOINT 2 -90000 0 0 0 0 0 0"), V{});
    const gfx::Vec3 after = box->worldOrigin();
    // A quarter turn about the vertical through the base: the part keeps its height and distance.
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(std::hypot(after.x - base.x, after.z - base.z), std::hypot(before.x - base.x, before.z - base.z), 1e-4);
    EXPECT_NEAR(after.x, base.x, 1e-3);
    // Let go there, it falls onto the table and rests on its face.
    gfx::Clump* table = FindObjectByName(ctx(), "TABLE1");
    ASSERT_NE(table, nullptr);
    const float top = table->worldBounds().max.y;
    EXPECT_EQ(send("GRIPPER 2 0"), V{"SETGRIPPER 1 69.999000 0 "});
    for (int ticks = 0; !cell().actions.empty() && ticks < 100; ++ticks) {
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
    EXPECT_TRUE(cell().actions.empty());
    EXPECT_NEAR(box->worldBounds().min.y, top, 1e-4);
    EXPECT_NEAR(box->worldOrigin().z, after.z, 1e-4);
}

// The cell's transcript through the command intake, the clock running on after each line so a part let go
// has landed before the next: each line gets its replies, in order. The host's serial-line test holds the
// host program to the same replies.
TEST_F(RobotCellLayout, TheTranscriptGetsItsRepliesLineByLine)
{
    for (const robottest::TranscriptStep& step : robottest::FeederToTableTranscript()) {
        EXPECT_EQ(send(step.line), step.replies) << step.line;
        for (int ticks = 0; !cell().actions.empty() && ticks < 100; ++ticks) {
            clock.advance(55ms);
            window->timer(kSimTimerId);
        }
    }
    gfx::Clump* table = FindObjectByName(ctx(), "TABLE1");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_NEAR(box->worldBounds().min.y, table->worldBounds().max.y, 1e-4);
}
