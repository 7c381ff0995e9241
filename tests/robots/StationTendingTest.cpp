// The two machining stations of resources/cells/STATIONTENDING.3DC, driven through the control's command intake
// on a virtual clock as the robot's controller drives them. Outputs: 1 feeder, 2 gripper, 3-5 the milling
// station's door, clamp and cycle, 6-8 the turning station's; inputs: 1 blank waiting, 2 and 3 the stations busy.
#include "tests/robots/MillTendingCell.h"

#include "sim3d/robots/StationTending.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"

#include "gfx/Texture.h"

#include <chrono>
#include <string>

using namespace sim3d;
using namespace robottest;

namespace {

class StationTending : public MillTending {
protected:
    std::string cellName() const override { return "STATIONTENDING.3DC"; }
    void SetUp() override
    {
        MillTending::SetUp();
        mill = FindObjectByName(ctx(), "MILLSTATION1");
        lathe = FindObjectByName(ctx(), "TURNSTATION1");
        ASSERT_TRUE(mill && lathe);
    }
    // The outputs as a line: channel k on for each k in the string ("145" switches 1, 4 and 5 on).
    Replies outputs(const std::string& on)
    {
        std::string line = "OUTPUT_DIGITAL 1";
        for (char c = '1'; c <= '8'; ++c) line += on.find(c) == std::string::npos ? " 0" : " 1";
        return send(line);
    }
    void runFor(std::chrono::milliseconds span)
    {
        using namespace std::chrono_literals;
        for (auto t = 0ms; t < span; t += 55ms) {
            clock.advance(55ms);
            window->timer(kSimTimerId);
        }
    }
    gfx::Vec3 at(gfx::Clump* station, int tag) { return station->findTagged(tag)->joint().origin(); }
    std::shared_ptr<gfx::Texture> panelPicture(gfx::Clump* station)
    {
        gfx::Clump* panel = station->findTagged(9);
        return panel->polygon(panel->polygonTagged(1)).texture;
    }
    static gfx::Vec3 centre(const gfx::Box& b) { return (b.min + b.max) * 0.5f; }
    gfx::Clump* mill = nullptr;
    gfx::Clump* lathe = nullptr;
};

}  // namespace

// The robot brings a blank from the feeder, the clamp takes it over, the doors close, the cycle runs with the
// station's input on and its panel showing the running picture, and the robot takes the finished part out and
// lays it on the bench.
TEST_F(StationTending, TheRobotLoadsAndUnloadsTheMillingStation)
{
    toolPointBetweenFingers();
    EXPECT_EQ(send("INIT 1 2"), Replies{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_EQ(outputs("1"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 "}));
    gfx::Clump* blank = part(502);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtFeeder), Replies{});
    EXPECT_EQ(send("GRIPPER 1 1"), (Replies{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "SETGRIPPER 1 20.000000 0 "}));
    EXPECT_EQ(send(kAtVise), Replies{});

    // The clamp closes on the blank: the table holds it, the robot no more, the jaws on its sides.
    EXPECT_EQ(outputs("4"), Replies{});
    EXPECT_EQ(blank->parent(), mill->findTagged(3));
    EXPECT_EQ(recordOf(mill)->link, 502);
    EXPECT_EQ(gripper->held, 0u);
    // The jaws' faces 0.04 either side of the centre close on the blank's 0.02 width.
    celltest::expectNear(at(mill, 6), {0.03f, 0, 0}, 1e-4f);
    celltest::expectNear(at(mill, 7), {-0.03f, 0, 0}, 1e-4f);

    // With the robot still round the part the cycle does not start.
    EXPECT_EQ(outputs("45"), (Replies{"LINEMSG Impact with MILLSTATION1", "IMPACT 1 -90000 0 0 0 0 0 0 0 0 0 0 0"}));
    EXPECT_TRUE(cell().actions.empty());

    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtFeeder), Replies{});
    const gfx::Vec3 tableAt = at(mill, 3);
    EXPECT_EQ(outputs("34"), Replies{});
    EXPECT_EQ(outputs("345"), Replies{});
    // Doors closed; after the table's run under the head (2.4 s) the panel shows the running picture.
    runFor(std::chrono::milliseconds(2600));
    EXPECT_EQ(replies(), Replies{"INPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "});
    celltest::expectNear(at(mill, 15), {0, 0, -0.2f}, 1e-5f);
    celltest::expectNear(at(mill, 5), {0.25f, 0, 0}, 1e-5f);
    EXPECT_EQ(panelPicture(mill), gfx::Texture::load("BXF_M1.BMP"));
    EXPECT_EQ(runOut(), Replies{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_EQ(panelPicture(mill), gfx::Texture::load("BXF_M0.BMP"));
    celltest::expectNear(at(mill, 3), tableAt, 1e-5f);
    celltest::expectNear(at(mill, 1), {}, 1e-5f);
    celltest::expectNear(at(mill, 8), {}, 1e-5f);
    EXPECT_EQ(part(502), blank);

    // Doors open, the robot grips the part, the clamp lets go, and over the bench the part is let fall.
    EXPECT_EQ(outputs("4"), Replies{});
    EXPECT_EQ(runOut(), Replies{});
    celltest::expectNear(at(mill, 15), {}, 1e-5f);
    EXPECT_EQ(send(kAtVise), Replies{});
    EXPECT_EQ(send("GRIPPER 1 1"), Replies{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(outputs(""), Replies{});
    EXPECT_EQ(recordOf(mill)->link, 0);
    celltest::expectNear(at(mill, 6), {}, 1e-6f);
    EXPECT_EQ(send(kAtTable), Replies{});
    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(runOut(), Replies{});
    EXPECT_NEAR(blank->worldBounds().min.y, 0.8f, 1e-4);
}

// The turning station's chuck closes on the blank waiting in it; its cycle closes its own door first
// ("RobotControllerDoor" 0), turns the chuck 45 degrees a step (six steps for "CycleTime" 2, raised to 3) and opens
// the door again before its input goes off. A second start while it runs is ignored.
TEST_F(StationTending, TheTurningStationClampsTurnsAndMovesItsOwnDoor)
{
    send("INIT 1 2");
    gfx::Clump* blank = FindObjectByName(ctx(), "BLANK2");
    EXPECT_EQ(outputs("7"), Replies{});
    gfx::Clump* chuck = lathe->findTagged(7);
    EXPECT_EQ(blank->parent(), chuck);
    EXPECT_EQ(recordOf(lathe)->link, recordOf(blank)->intId);
    // Jaws 13 and 11 close along z onto the blank's 0.02 width; 8 and 10 along y already hold its 0.06 height.
    celltest::expectNear(at(lathe, 13), {0, 0, -0.02f}, 1e-4f);
    celltest::expectNear(at(lathe, 11), {0, 0, 0.02f}, 1e-4f);
    celltest::expectNear(at(lathe, 8), {0, 0, 0}, 2e-4f);
    celltest::expectNear(at(lathe, 10), {0, 0, 0}, 2e-4f);

    const gfx::Vec3 blankAt = centre(blank->worldBounds());
    EXPECT_EQ(outputs("78"), Replies{});
    runFor(std::chrono::milliseconds(110));
    EXPECT_EQ(replies(), Replies{"INPUT_DIGITAL 1 0 0 1 0 0 0 0 0 "});
    EXPECT_EQ(outputs("7"), Replies{});
    EXPECT_EQ(outputs("78"), Replies{});
    runFor(std::chrono::milliseconds(1000));
    celltest::expectNear(at(lathe, 12), {0.275f, 0, 0}, 1e-5f);
    EXPECT_EQ(runOut(), Replies{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    EXPECT_EQ(panelPicture(lathe), gfx::Texture::load("BXF_L0.BMP"));
    celltest::expectNear(at(lathe, 12), {}, 1e-5f);
    celltest::expectNear(at(lathe, 3), {}, 1e-5f);
    celltest::expectNear(at(lathe, 4), {}, 1e-5f);
    // Three quarters of a turn about the spindle's axis: the blank's centre stays on it.
    const gfx::Vec3 yAxis = chuck->joint().transformVector({0, 1, 0});
    celltest::expectNear(yAxis, {0, 0, -1}, 1e-4f);
    celltest::expectNear(centre(blank->worldBounds()), blankAt, 1e-3f);

    EXPECT_EQ(outputs(""), Replies{});
    EXPECT_EQ(recordOf(lathe)->link, 0);
    celltest::expectNear(at(lathe, 8), {}, 1e-6f);
}

// A door output moves the door only out of its other pose: a repeated close leaves it closed where it is; the
// clamp closed on nothing closes its jaws by their travel and holds nothing.
TEST_F(StationTending, DoorsAndClampsOnTheirOwn)
{
    send("INIT 1 2");
    struct {
        gfx::Clump* station;
        const char *close, *open;
        int door;
        gfx::Vec3 closed;
    } const cases[] = {
        {mill, "3", "", 15, {0, 0, -0.2f}},
        {lathe, "6", "", 12, {0.275f, 0, 0}},
    };
    for (const auto& c : cases) {
        outputs(c.close);
        runOut();
        EXPECT_EQ(MoveStationDoor(ctx(), *c.station, 1), 1);
        runOut();
        celltest::expectNear(at(c.station, c.door), c.closed, 1e-5f);
        outputs(c.open);
        runOut();
        celltest::expectNear(at(c.station, c.door), {}, 1e-5f);
    }
    EXPECT_EQ(CloseStationClamp(ctx(), *mill, 1), 1);
    EXPECT_EQ(recordOf(mill)->link, 0);
    celltest::expectNear(at(mill, 6), {0.015f, 0, 0}, 1e-6f);
    celltest::expectNear(at(mill, 7), {-0.015f, 0, 0}, 1e-6f);
    // A station whose shape lacks a jaw does nothing.
    gfx::Clump::destroy(mill->findTagged(7));
    EXPECT_EQ(CloseStationClamp(ctx(), *mill, 0), 0);
    celltest::expectNear(at(mill, 6), {0.015f, 0, 0}, 1e-6f);
}
