// The Zormill tended by the robot of its cell (resources/cells/ZORMILLTENDING.3DC), driven through the control's
// command intake on a virtual clock as the robot's controller drives it: the feeder puts out a blank, the robot
// takes it and lays it into the vise, the vise closes on it, the mill's cycle runs with the mill's input on, the
// robot takes the finished part out and lets it fall onto the table. Then the refusals with their texts.
#include "tests/robots/MillTendingCell.h"
#include "tests/robots/TendingTranscript.h"

#include "sim3d/robots/MachineTending.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"

#include <cmath>
#include <limits>

using namespace sim3d;
using namespace robottest;


TEST_F(MillTending, FromTheFeederThroughTheMillOntoTheBench)
{
    EXPECT_EQ(send("INIT 1 2"), Replies{"INPUT_DIGITAL 1 0 0 0 0 "});
    // Blank 502 (the feeder's external id 5, two left) waits on the feeder; its input says so.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 "}));
    gfx::Clump* blank = part(502);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->parent(), feeder);
    EXPECT_EQ(recordOf(feeder)->link, 2);

    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtFeeder), Replies{});
    // Taken off the feeder: its input goes off.
    EXPECT_EQ(send("GRIPPER 1 1"), (Replies{"INPUT_DIGITAL 1 0 0 0 0 ", "SETGRIPPER 1 20.000000 0 "}));
    EXPECT_EQ(blank->parent(), gfx::Clump::fromHandle(gripper->body));
    EXPECT_EQ(send(kAtVise), Replies{});

    // The vise closes on the blank between its jaws: the vise holds it now, the gripper no more.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 0 0"), Replies{});
    gfx::Clump* vise = machine()->findTagged(200);
    EXPECT_EQ(blank->parent(), vise);
    EXPECT_EQ(record().link, 502);
    EXPECT_EQ(gripper->held, 0u);
    // Let down into the vise's corner (its corner nearest the corner's point there), the jaws on its sides.
    const gfx::Box inVise = [&] {
        gfx::Box b;
        for (int v = 1; v <= blank->vertexCount(); ++v) b.add(blank->joint().transformPoint(blank->vertex(v)));
        return b;
    }();
    EXPECT_NEAR(inVise.max.x, -0.077f, 1e-4);
    EXPECT_NEAR(inVise.max.z, 0.043f, 1e-4);
    EXPECT_NEAR(inVise.min.y, 0.012f, 2e-4);
    celltest::expectNear(jaw(201), {-0.097f, 0, 0}, 1e-4f);
    celltest::expectNear(jaw(202), {0, 0, 0.051f}, 1e-4f);

    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(send(kAtFeeder), Replies{});
    // The cycle: the mill's input on at the first tick, off after the table shook 3 times.
    const gfx::Vec3 tableAt = machine()->findTagged(2)->worldOrigin();
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 1 0"), Replies{});
    EXPECT_EQ(runOut(), (Replies{"INPUT_DIGITAL 1 0 1 0 0 ", "INPUT_DIGITAL 1 0 0 0 0 "}));
    celltest::expectNear(machine()->findTagged(2)->worldOrigin(), tableAt, 1e-5f);
    EXPECT_EQ(part(502), blank);

    // Taken out: the robot grips it in the vise, the vise opens, and over the table it is let go.
    EXPECT_EQ(send(kAtVise), Replies{});
    EXPECT_EQ(send("GRIPPER 1 1"), Replies{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 0 0"), Replies{});
    EXPECT_EQ(record().link, 0);
    celltest::expectNear(jaw(201), {-0.125f, 0, 0});
    EXPECT_EQ(send(kAtTable), Replies{});
    EXPECT_EQ(send("GRIPPER 1 0"), Replies{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_EQ(runOut(), Replies{});
    EXPECT_NEAR(blank->worldBounds().min.y, 0.8f, 1e-4);
}

TEST_F(MillTending, TheViseClosedOnNothingHoldsNothing)
{
    // From the load the machine's word holds the model's own handle, no part's id.
    ASSERT_NE(record().link, 0);
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 0 0"), Replies{});
    EXPECT_EQ(record().link, 0);
    celltest::expectNear(jaw(201), {-0.02f, 0, 0});
    celltest::expectNear(jaw(202), {0, 0, 0});
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    celltest::expectNear(jaw(201), {-0.125f, 0, 0});
    celltest::expectNear(jaw(202), {0, 0, 0.08f});
}

// The mill does not start while the robot's closed gripper is still round the part clamped in it: the mill's
// name in the status text, and "IMPACT" with the robot's last values to a simulating host.
TEST_F(MillTending, TheCycleWaitsWhileTheRobotStillGripsThePart)
{
    toolPointBetweenFingers();
    send("INIT 1 2");
    send("OUTPUT_DIGITAL 1 1 0 0 0");
    send("GRIPPER 1 0");
    send(kAtFeeder);
    send("GRIPPER 1 1");
    send(kAtVise);
    send("OUTPUT_DIGITAL 1 0 1 0 0");
    ASSERT_EQ(record().link, 502);
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 1 0"),
              (Replies{"LINEMSG Impact with ZORMILL1", "IMPACT 1 -90000 0 0 0 0 0 0 0 0 0 0 0"}));
    EXPECT_TRUE(cell().actions.empty());
    EXPECT_EQ(cell().io.inputs[1][1].state, kChannelOff);
    // Open, the gripper is no longer in the way; the cycle's output must come on anew to start it.
    send("GRIPPER 1 0");
    send("OUTPUT_DIGITAL 1 0 1 0 0");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 1 1 0"), Replies{});
    EXPECT_FALSE(cell().actions.empty());
}

TEST_F(MillTending, TheFeederRefusesWhenEmptyWhenItsPartWaitsAndWhenTheRobotIsInTheWay)
{
    send("INIT 1 2");
    // The closed gripper stands where the blank would come.
    send(kAtFeeder);
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG Impact with BLANK1", "LINEMSG Cannot place the part here."}));
    EXPECT_EQ(recordOf(feeder)->link, 3);
    EXPECT_EQ(part(502), nullptr);
    send(kAtTable);
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 "}));
    // Its last blank still waits: no second one on top of it.
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), Replies{"LINEMSG Cannot place the part here."});
    EXPECT_EQ(recordOf(feeder)->link, 2);
    // Empty: the feeder says so and puts out nothing.
    recordOf(feeder)->link = 0;
    gfx::Clump::destroy(part(502));
    send("OUTPUT_DIGITAL 1 0 0 0 0");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), Replies{"LINEMSG There are no parts in the feeder. FEEDER1"});
    EXPECT_EQ(part(500), nullptr);
}

// "CycleTime" of the machine's section: an even count of seconds is raised to the next odd one; the mills
// default to 20, the lathes to 0.
TEST_F(MillTending, TheCycleTimeIsOdd)
{
    EXPECT_EQ(MachineCycleTime(ctx(), *machine()), 3);
    for (auto [value, seconds] : {std::pair{"4", 5}, {"7", 7}, {"0", 1}}) {
        plat::ProfileBatch batch;
        batch.WriteString("ZORMILL1", "CycleTime", value);
        plat::Profile(ctx().layoutPath).Apply(batch);
        EXPECT_EQ(MachineCycleTime(ctx(), *machine()), seconds) << value;
    }
    plat::ProfileBatch batch;
    batch.DeleteKey("ZORMILL1", "CycleTime");
    plat::Profile(ctx().layoutPath).Apply(batch);
    EXPECT_EQ(MachineCycleTime(ctx(), *machine()), 21);
}

// The transcript the host program's serial-line test sends, line by line through the command intake, the clock
// running on after each line: each line gets its replies, and the part ends on the bench.
TEST_F(MillTending, TheTranscriptGetsItsRepliesLineByLine)
{
    for (const TranscriptStep& step : MillTendingTranscript()) {
        Replies got = send(step.line);
        const Replies later = runOut();
        got.insert(got.end(), later.begin(), later.end());
        EXPECT_EQ(got, step.replies) << step.line;
    }
    EXPECT_EQ(part(502)->parent(), nullptr);
    EXPECT_NEAR(part(502)->worldBounds().min.y, 0.8f, 1e-4);
}

// The mill's cycle on the engine's clock: its input on at once, the table out by 8 strokes, the head down, one
// shake a second (5 for "CycleTime" 4), the finished part, the way back, the input off 1.2 s after the finish.
TEST_F(MillTending, TheCyclesStepsFallDueInTheirOrder)
{
    plat::ProfileBatch batch;
    batch.WriteString("ZORMILL1", "CycleTime", "4");
    plat::Profile(ctx().layoutPath).Apply(batch);
    send("INIT 1 2");
    const std::int64_t T = tickCountMs();
    ASSERT_EQ(send("OUTPUT_DIGITAL 1 0 0 1 0"), Replies{});
    const std::uint32_t table = machine()->findTagged(2)->handle(), head = machine()->findTagged(4)->handle();
    const std::int64_t E = T + 1600 + 1000 * 5;
    int shakes = 0, strokesOut = 0, headDown = 0;
    std::vector<std::pair<std::int64_t, int>> inputs;
    std::int64_t finished = -1;
    for (TimedAction a; cell().actions.takeDue(std::numeric_limits<std::int64_t>::max(), a);) {
        const ActionKind kind = ActionKind(a.kind);
        if (kind == ActionKind::DigitalInput) inputs.push_back({a.due - T, a.code});
        if (kind == ActionKind::FinishPart) finished = a.due - T;
        if (kind != ActionKind::Move) continue;
        if (a.part == table && a.due < E && std::fabs(std::fabs(a.vector.x) - 0.01f) < 1e-6f) ++shakes;
        if (a.part == table && a.due < T + 800) strokesOut += a.vector.x == 0.02f;
        if (a.part == head && a.due < E) headDown += a.vector.y == -0.014f;
    }
    EXPECT_EQ(shakes, 5);
    EXPECT_EQ(strokesOut, 8);
    EXPECT_EQ(headDown, 8);
    EXPECT_EQ(finished, E - T);
    EXPECT_EQ(inputs, (std::vector<std::pair<std::int64_t, int>>{{0, 1}, {E - T + 1200, 0}}));
}

// The linkage door: part 31 and the links 71 to 78; a missing link leaves everything as it was.
TEST(DoorLinkage, OpenAndClosedPosesAndAMissingLink)
{
    auto machine = gfx::Clump::create();
    for (int tag = 71; tag <= 78; ++tag) machine->addChild(gfx::Clump::create())->setTag(tag);
    gfx::Clump* door = machine->addChild(gfx::Clump::create());
    door->setTag(31);
    ASSERT_EQ(PoseDoorLinkage(*machine, false), 1);
    celltest::expectNear(door->joint().origin(), {0, 0, 0});
    for (auto [tag, degrees] : {std::pair{71, 94.0f}, {72, 68.0f}, {73, -73.4f}, {74, -6.0f}, {75, 94.0f}, {78, -6.0f}}) {
        const gfx::Vec3 y = machine->findTagged(tag)->joint().transformPoint({0, 1, 0});
        EXPECT_NEAR(std::atan2(y.z, y.y) * 180 / 3.14159265f, degrees, 1e-3) << tag;
    }
    ASSERT_EQ(PoseDoorLinkage(*machine, true), 1);
    EXPECT_NEAR(door->joint().origin().y, 0.345f * std::cos(40 * 3.14159265f / 180) - 0.12f * std::sin(40 * 3.14159265f / 180), 1e-5);
    celltest::expectNear(machine->findTagged(71)->joint().origin(), {0, 0, 0});
    gfx::Clump::destroy(machine->findTagged(78));
    const gfx::Matrix before = door->joint();
    EXPECT_EQ(PoseDoorLinkage(*machine, false), 0);
    EXPECT_EQ(door->joint(), before);
}
