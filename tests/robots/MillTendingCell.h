#pragma once
// The Zormill cell tended by a robot (resources/cells/ZORMILLTENDING.3DC) opened as a user's cell is, with the
// English message texts: the robot of set 1 on a base that carries the feeder, the vise on the mill's table.
// Output channels: 1 feeder, 2 vise, 3 mill cycle, 4 the robot's gripper; inputs: 1 blank waiting, 2 mill busy.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/RobotCellGlobals.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace robottest {

using namespace sim3d;
namespace fs = std::filesystem;

using Replies = std::vector<std::string>;

class MillTending : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        // The messages in their English words, the machine's or object's name in them.
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/Wy3DSim.ENG", folder / "Wy3DSim.ENG");
        ASSERT_TRUE(openCell(changes(), cellName()));
        // The blank laid on the feeder settles there (parked out of sight as the feeder's template); what the
        // load told stays to be read.
        settle();
        robot = FindObjectByName(ctx(), "ROBOT1");
        feeder = FindObjectByName(ctx(), "FEEDER1");
        ASSERT_TRUE(robot && feeder);
        gripper = GripperOf(ctx(), *FindRobotTask(cell().tasks, robot));
        ASSERT_EQ(gripper->type, 2);
    }
    virtual std::vector<celltest::KeyChange> changes() { return {}; }
    virtual std::string cellName() const { return "ZORMILLTENDING.3DC"; }
    Replies send(const std::string& line)
    {
        host.clear();
        command(line);
        return replies();
    }
    // The clock runs on until nothing is queued; the replies meanwhile.
    Replies runOut()
    {
        using namespace std::chrono_literals;
        host.clear();
        for (int ticks = 0; !cell().actions.empty() && ticks < 2000; ++ticks) {
            clock.advance(55ms);
            window->timer(kSimTimerId);
        }
        EXPECT_TRUE(cell().actions.empty());
        return replies();
    }
    gfx::Clump* part(int id) { return FindObjectByIntId(ctx(), id); }
    gfx::Vec3 jaw(int tag) { return machine()->findTagged(tag)->joint().origin(); }
    // The stand-in arm's tool point lies behind its base; the robots' tool point belongs where the fingers meet.
    void toolPointBetweenFingers()
    {
        RobotTaskEntry* e = FindRobotTask(cell().tasks, robot);
        gfx::Clump* wrist = e->joint(e->jointCount - 1);
        gfx::Clump* f1 = gfx::Clump::fromHandle(gripper->finger1);
        gfx::Clump* f2 = gfx::Clump::fromHandle(gripper->finger2);
        const gfx::Vec3 mid = (f1->toWorld(f1->vertex(gripper->lineVertex + 2)) + f2->toWorld(f2->vertex(gripper->lineVertex + 2))) * 0.5f;
        robotCellGlobals().toolPointVertex = float(wrist->addVertex(wrist->localToWorld().inverse()->transformPoint(mid)));
    }
    gfx::Clump* robot = nullptr;
    gfx::Clump* feeder = nullptr;
    Gripper* gripper = nullptr;
};

// Where the robot turns to.
constexpr const char* kAtFeeder = "JOINT 1 90000 0 0 0 0 0 0";
constexpr const char* kAtVise = "JOINT 1 -90000 0 0 0 0 0 0";
constexpr const char* kAtTable = "JOINT 1 0 0 0 0 0 0 0";

}  // namespace robottest
