#include "core/controllers/TestController.h"

#include "core/base/BlockPool.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/SimClock.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A context set up with the simulated controller on a manual virtual clock, the machine at the origin with
// soft limits wide open, so that only what a test sets limits the axes.
class SimulatedMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetOperator(&op);
        RegisterTestController();
        context.clock = &clock;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        for (auto& axis : context.axes) {
            axis.stroke = 100;
            axis.softLimitNeg = -1000;
            axis.softLimitPos = 1000;
        }
    }
    void TearDown() override
    {
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
        SetOperator(nullptr);
    }

    // A prepared and started move of the given kind from the machine position; the node keeps its data.
    struct Move {
        QueueNode node;
        ~Move()
        {
            MachineContext* context = GetMachineContext();
            if (node.block) FreeBlock(node.block);
            if (context && context->hooks) context->hooks->releaseNodeData(context, &node);
        }
    };
    void Start(Move& move, int kind, std::vector<std::pair<int, double>> axes, double feed = 10)
    {
        double start[kMaxAxes] = {};
        double end[kMaxAxes] = {};
        unsigned mask = 0;
        for (int i = 0; i < kMaxAxes; ++i) start[i] = end[i] = context.axes[static_cast<size_t>(i)].position.load();
        for (auto [axis, value] : axes) {
            end[axis] = value;
            mask |= 1u << axis;
        }
        AxisVector target{};
        SetAxisVector(&target, end, mask, CoordMachine);
        move.node.block = kind == BlockFeedMove ? NewFeedMoveBlock(&target, feed, start) : NewRapidMoveBlock(&target, start);
        ASSERT_NE(move.node.block, nullptr);
        ASSERT_EQ(SimMoveHandler(&context, &move.node, 4), 1);
        ASSERT_EQ(SimMoveHandler(&context, &move.node, 1), 1);
    }
    // Moves the clock on and reads the positions, as the machine poll does.
    bool DoneAfter(Move& move, std::chrono::milliseconds d)
    {
        clock.advance(d);
        UpdateMachinePosition(&context);
        return SimMoveHandler(&context, &move.node, 2) == 1;
    }
    double Pos(int axis) { return context.axes[static_cast<size_t>(axis)].position.load(); }
    const SimMoveData& Data(Move& move) { return *static_cast<SimMoveData*>(move.node.controllerData); }

    RecordingOperator op;
    plat::VirtualClock clock;
    MachineContext context;
};

TEST_F(SimulatedMachine, FeedMoveTakesItsTimeAndEndsOnTarget)
{
    Move move;
    Start(move, BlockFeedMove, {{0, 1.0}}, 10);
    EXPECT_EQ(Data(move).duration[0], 6001);
    EXPECT_EQ(Data(move).msPerUnit[0], 6000);
    EXPECT_FALSE(DoneAfter(move, 3000ms));
    EXPECT_NEAR(Pos(0), 0.5, 0.002);  // halfway, give or take the jitter
    EXPECT_FALSE(DoneAfter(move, 2990ms));
    EXPECT_TRUE(DoneAfter(move, 20ms));
    EXPECT_EQ(Pos(0), 1.0);
    EXPECT_EQ(context.axes[0].positionChanged.load(), 1);
}

TEST_F(SimulatedMachine, RapidAxesRunOnTheirOwnAtTheRapidFeed)
{
    context.rapidFeed = 80;
    Move move;
    Start(move, BlockRapidMove, {{0, 1.0}, {2, -4.0}});
    EXPECT_EQ(Data(move).duration[0], 751);
    EXPECT_EQ(Data(move).duration[2], 3001);
    EXPECT_EQ(Data(move).msPerUnit[2], -750);
    EXPECT_FALSE(DoneAfter(move, 760ms));
    EXPECT_EQ(Pos(0), 1.0);
    EXPECT_NEAR(Pos(2), -760.0 / 750, 0.01);
    EXPECT_TRUE(DoneAfter(move, 2300ms));
    EXPECT_EQ(Pos(2), -4.0);
}

TEST_F(SimulatedMachine, FeedIsHeldToMaxFeedAlongThePath)
{
    context.maxFeed = 50;
    Move move;
    Start(move, BlockFeedMove, {{0, 3.0}, {1, 4.0}}, 500);  // 5 units at 50 per minute: 6 s
    EXPECT_EQ(Data(move).duration[0], 6001);
    EXPECT_EQ(Data(move).duration[1], 6001);
    EXPECT_TRUE(DoneAfter(move, 6010ms));
    EXPECT_EQ(Pos(0), 3.0);
    EXPECT_EQ(Pos(1), 4.0);
}

TEST_F(SimulatedMachine, MoveBelowMinDistIsDoneAtOnceAndMovesNothing)
{
    context.minDist = 0.001;
    Move move;
    Start(move, BlockFeedMove, {{0, 0.0005}, {1, -0.0009}});
    EXPECT_EQ(move.node.block->feedMove.target.mask & 0xF, 0);  // the moving mask replaced the axes
    EXPECT_TRUE(DoneAfter(move, 0ms));
    EXPECT_EQ(Pos(0), 0.0);
    EXPECT_EQ(Pos(1), 0.0);
}

TEST_F(SimulatedMachine, MoveLongerThanTheStrokeIsCutToIt)
{
    context.axes[0].stroke = 6;
    Move move;
    Start(move, BlockRapidMove, {{0, -10.0}});
    EXPECT_TRUE(DoneAfter(move, 10s));
    EXPECT_EQ(Pos(0), -6.0);
}

// The switch at a limit closes once the axis is past it, and also when a move that asked for more than the Stroke
// was cut to it and ended on the limit: the machine was driven into the end of its travel. A move that merely
// ends on the limit, or asks for more by less than "MinDist" (a rounding error), leaves it open; so does the next
// move away, and a position set where the axis stands.
TEST_F(SimulatedMachine, AMoveCutToTheStrokeClosesTheSwitchAtTheEndItReaches)
{
    context.axes[0].stroke = 6;
    context.axes[0].softLimitNeg = 0;
    context.axes[0].softLimitPos = 6;
    struct Step {
        double to, at;
        int axes, directions;
    };
    const Step steps[] = {
        {6, 6, 0, 0},     {0, 0, 0, 0}, {10, 6, 0x7, 0}, {5.5, 5.5, 0, 0}, {-10, -0.5, 0x7, 0x7},
        {0, 0, 0, 0},     {6.00005, 6, 0, 0},            {0, 0, 0, 0},     {10, 6, 0x7, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        Move move;
        Start(move, BlockRapidMove, {{0, step.to}});
        EXPECT_TRUE(DoneAfter(move, 10s));
        EXPECT_DOUBLE_EQ(Pos(0), step.at);
        ResetLimitState(&context);
        EXPECT_EQ(context.limitAxes.load(), step.axes);
        EXPECT_EQ(context.limitDirections.load(), step.directions);
    }
    const double here[3] = {Pos(0), Pos(1), Pos(2)};
    SetMachinePosition(&context, here);
    ResetLimitState(&context);
    EXPECT_EQ(context.limitAxes.load(), 0);
}

TEST_F(SimulatedMachine, FeedOverrideSetsTheSpeedOfTheClock)
{
    SetFeedOverride(&context, 0.5);
    EXPECT_EQ(GetSimClock().Speed(), 50);
    Move move;
    Start(move, BlockFeedMove, {{0, 1.0}}, 10);
    EXPECT_FALSE(DoneAfter(move, 11980ms));
    EXPECT_TRUE(DoneAfter(move, 40ms));
    EXPECT_EQ(Pos(0), 1.0);

    SetFeedOverride(&context, 0.0);
    Move still;
    Start(still, BlockFeedMove, {{0, 2.0}}, 10);
    EXPECT_FALSE(DoneAfter(still, 3600s));
    EXPECT_EQ(Pos(0), 1.0);
    SetFeedOverride(&context, 1.0);
    EXPECT_TRUE(DoneAfter(still, 6010ms));
    EXPECT_EQ(Pos(0), 2.0);
}

TEST_F(SimulatedMachine, OverrideFactorsRoundToWholePercents)
{
    for (auto [factor, percent] : std::vector<std::pair<double, int>>{{0.125, 13}, {0.124, 12}, {1.5, 150}, {0, 0}}) {
        SetFeedOverride(&context, factor);
        EXPECT_EQ(GetSimClock().Speed(), percent) << factor;
    }
}

// Speeds with no time per unit to divide by: a rapid feed of 0 and a feed above 60,000 per minute.
TEST_F(SimulatedMachine, MovesWithoutATimePerUnitStillEndOnTarget)
{
    context.rapidFeed = 0;
    Move rapid;
    Start(rapid, BlockRapidMove, {{0, 2.0}});
    EXPECT_GE(Data(rapid).duration[0], 1);
    EXPECT_TRUE(DoneAfter(rapid, 10ms));
    EXPECT_EQ(Pos(0), 2.0);

    context.maxFeed = 1e6;
    Move fast;
    Start(fast, BlockFeedMove, {{1, 3.0}}, 120000);
    EXPECT_NE(Data(fast).msPerUnit[1], 0);
    EXPECT_GE(Data(fast).duration[1], 1);
    EXPECT_TRUE(DoneAfter(fast, 10ms));
    EXPECT_EQ(Pos(1), 3.0);
    EXPECT_FALSE(std::isnan(Pos(0)) || std::isnan(Pos(1)));
}

TEST_F(SimulatedMachine, HaltStopsWhereTheAxesAreAndKeepsOutputsOneAndTwo)
{
    {
        std::lock_guard<std::mutex> guard(context.ioLock);
        for (int i = 0; i < 8; ++i) context.outputs.state.SetBit(i, true);
    }
    Move move;
    Start(move, BlockFeedMove, {{0, 1.0}}, 10);
    EXPECT_FALSE(DoneAfter(move, 3000ms));
    HaltMachine(&context);
    const double stopped = Pos(0);
    EXPECT_TRUE(DoneAfter(move, 10s));
    EXPECT_EQ(Pos(0), stopped);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TestOutputBit(&context, i), i == 1 || i == 2) << i;
}

TEST_F(SimulatedMachine, SoftLimitsActAsLimitSwitches)
{
    SetMachineFlags(&context, kFlagSoftLimits, 1);   // enabled, the machine not homed
    SetMachineFlags(&context, kFlagHomed, 0);
    context.axes[1].softLimitPos = 1.0;
    context.axes[2].softLimitNeg = -2.0;
    auto input = [&](int n) {
        std::lock_guard<std::mutex> guard(context.ioLock);
        return context.inputs.state.TestBit(n);
    };
    struct Case {
        double y, z;
        bool positive, negative;
        int axes, directions;
    };
    // Both inputs name the axes on a limit; a single input counts every axis in its direction.
    for (const Case& c : std::vector<Case>{{1.5, -3.0, true, true, 0x6, 0x4},
                                           {1.5, 0.0, true, false, 0x7, 0x0},
                                           {0.0, -3.0, false, true, 0x7, 0x7},
                                           {1.0, -2.0, false, false, 0x0, 0x0}}) {
        context.axes[1].position.store(c.y);
        context.axes[2].position.store(c.z);
        ResetLimitState(&context);
        EXPECT_EQ(input(2), c.positive) << c.y << " " << c.z;
        EXPECT_EQ(input(3), c.negative) << c.y << " " << c.z;
        EXPECT_EQ(context.limitAxes.load(), c.axes) << c.y << " " << c.z;
        EXPECT_EQ(context.limitDirections.load(), c.directions) << c.y << " " << c.z;
    }
    // Unticking "Enable Soft Limits" leaves the switches where they are: the machine keeps its travel.
    SetMachineFlags(&context, kFlagSoftLimits, 0);
    context.axes[1].position.store(1.5);
    context.axes[2].position.store(0.0);
    ResetLimitState(&context);
    EXPECT_TRUE(input(2));
    EXPECT_EQ(context.limitAxes.load(), 0x7);
}

TEST_F(SimulatedMachine, PassingASoftLimitDuringARunStopsAtTheNextHandlerCall)
{
    context.axes[0].softLimitPos = 0.5;
    SetMachineFlags(&context, kFlagRunning, 1);
    Move move;
    Start(move, BlockFeedMove, {{0, 1.0}}, 10);
    clock.advance(4s);
    UpdateMachinePosition(&context);
    ResetLimitState(&context);
    EXPECT_EQ(context.limitAxes.load(), 0x7);
    EXPECT_EQ(SimMoveHandler(&context, &move.node, 2), 0);
    EXPECT_EQ(StopReasonText(context.stopCode.load()), "Software Limit hit");
    EXPECT_FALSE(GetSimAxisMotion(0).moving);
    SetMachineFlags(&context, kFlagRunning, 0);
}

// A continuous jog is cut at the soft limit only where the check before a move is made: enabled and homed.
// Otherwise it goes for the whole stroke, and the limit switch (the soft limit) is what stops it.
TEST_F(SimulatedMachine, ContinuousJogIsCutAtTheSoftLimitOnlyWhenEnabledAndHomed)
{
    context.jogMode = 0;
    context.linearFeed = 60;
    context.axes[0].stroke = 6;
    context.axes[0].softLimitNeg = 0;
    context.axes[0].softLimitPos = 4;
    struct Case {
        bool enabled, homed;
        uint32_t negative;
        double target;
    };
    for (const Case& c : {Case{true, true, 0, 4}, Case{true, false, 0, 6}, Case{false, true, 0, 6},
                          Case{false, false, 0x1, -6}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " homed " << c.homed);
        context.axes[0].position.store(0);
        SetMachineFlags(&context, kFlagSoftLimits, c.enabled ? 1 : 0);
        SetMachineFlags(&context, kFlagHomed, c.homed ? 1 : 0);
        JogAxes(&context, 0x1, c.negative);
        EXPECT_EQ(GetSimAxisMotion(0).target, c.target);
        clock.advance(10s);
        UpdateMachinePosition(&context);
        EXPECT_EQ(Pos(0), c.target);
        EXPECT_EQ(GetMovingAxes(&context, 0x7), 0);
    }
}

TEST_F(SimulatedMachine, StepJogAndDirectMovesUseTheirOwnNode)
{
    context.jogMode = 1;
    context.jogStep = 0.25;
    JogAxes(&context, 0x6, 0x4);
    EXPECT_EQ(GetMovingAxes(&context, 0x7), 0x6);
    EXPECT_EQ(GetMovingAxes(&context, 0x0), 0);
    clock.advance(5s);
    UpdateMachinePosition(&context);
    EXPECT_EQ(Pos(1), 0.25);
    EXPECT_EQ(Pos(2), -0.25);

    const double target[3] = {1, 2, 3};
    ASSERT_NE(context.hooks->rapidTo, nullptr);
    const int freeBlocks = GetFreeBlockCount();
    context.hooks->rapidTo(&context, target);
    EXPECT_EQ(GetFreeBlockCount(), freeBlocks);  // the block went, the motion goes on
    clock.advance(5s);
    UpdateMachinePosition(&context);
    EXPECT_EQ(Pos(0), 1.0);
    EXPECT_EQ(Pos(1), 2.0);
    EXPECT_EQ(Pos(2), 3.0);
}

TEST_F(SimulatedMachine, FourthAxisKeepsItsPosition)
{
    context.axisCount = 4;
    context.axes[3].position.store(7.0);
    Move move;
    Start(move, BlockFeedMove, {{0, 1.0}, {3, 30.0}}, 10);
    EXPECT_EQ(move.node.block->feedMove.target.mask & 0xF, 0x1);
    EXPECT_TRUE(DoneAfter(move, 6010ms));
    EXPECT_EQ(Pos(3), 7.0);
}

TEST(SimClock, ReadingsNeverGoBackAndRepeatWithTheSeed)
{
    auto readings = [](uint32_t seed) {
        plat::VirtualClock clock;
        SimClock sim(&clock, seed);
        sim.Start();
        std::vector<int64_t> out;
        for (int i = 0; i < 2000; ++i) {
            if (i % 3 == 0) clock.advance(1ms);
            if (i % 500 == 0) sim.SetSpeed(i % 1000 ? 50 : 200);
            out.push_back(sim.Now());
        }
        return out;
    };
    const std::vector<int64_t> a = readings(7);
    for (size_t i = 1; i < a.size(); ++i) ASSERT_GE(a[i], a[i - 1]) << i;
    EXPECT_EQ(a, readings(7));
    EXPECT_LE(a.back(), 2000 / 3 * 2 + SimClock::kJitterMs * 2 + 2);
}

TEST(SimClock, PausedIntervalDoesNotCountEvenAcrossASpeedChange)
{
    plat::VirtualClock clock;
    SimClock sim(&clock);
    sim.Start();
    clock.advance(1000ms);
    sim.Pause(true);
    const int64_t atPause = sim.Now();
    clock.advance(5000ms);
    sim.SetSpeed(200);
    EXPECT_EQ(sim.Now(), atPause);
    sim.Pause(false);
    clock.advance(100ms);
    const int64_t after = sim.Now();
    EXPECT_GE(after, 1000 + 200);
    EXPECT_LE(after, 1000 + 200 + 2 * SimClock::kJitterMs + 1);
}

}  // namespace
