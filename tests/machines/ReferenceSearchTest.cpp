// The reference-switch search on the stepper controller over the emulated card, whose switches close at set
// positions: the blocks it makes, step by step, and what setting and checking leave behind.
#include "machines/pelrouter/ReferenceSearchTask.h"

#include "tests/support/TickedMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every axis homes towards its negative end over a stroke of 6; the approaches run at 0.3 in/min (a step every
// 50 ms, two service periods), so that the card's switch stops them on the step it closes on.
constexpr const char* kHomingIni =
    "[Settings]\nRampSteps=5\nRampTable=2 5 10 20 40\nRapidFeed=40\n"
    "[Homing]\nFeedIn1=0.3\nFeedIn2=0.3\n"
    "[Axis0]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n"
    "[Axis1]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n"
    "[Axis2]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n";

// The switches: X at -0.5 in, Y at -0.25, Z at -0.75 (4000 steps an inch).
constexpr std::int64_t kSwitchSteps[3] = {-2000, -1000, -3000};

struct HomingMachine : TickedMachine {
    HomingMachine() : TickedMachine("TVR.INI", kHomingIni)
    {
        InstallReferenceSearch();
        SetUp(kControllerStepper);
        for (int axis = 0; axis < 3; ++axis)
            Emu().AddPositionSwitch(axis, emu::EmulatedCard::kInNegativeLimit, kSwitchSteps[axis], true);
    }
    ~HomingMachine()
    {
        ShutDown();
        RemoveReferenceSearch();
    }

    // The feed moves of one axis, as its targets.
    std::vector<double> AxisFeeds(int axis) const
    {
        std::vector<double> out;
        for (const StartedBlock& s : blocks)
            if (s.kind == BlockFeedMove && s.mask == (1u << axis)) out.push_back(s.end[axis]);
        return out;
    }
};

// G28: Z, then X, then Y; each axis 6 towards its switch, 0.035 back, 0.07 towards it again and 0.05 back, and
// then it stands at its reference position; the machine is homed. Limits are overridden from the task's second
// block to its last, the feed override off from its first to the one before the last.
TEST(ReferenceSearch, SettingTheReferenceThroughTheSwitches)
{
    HomingMachine m;
    ASSERT_TRUE(m.started);
    EXPECT_EQ(m.Run("G28\nM2\n"), 1);
    const std::vector<std::string> messages = {"Setting Z-Axis Reference Position", "Setting X-Axis Reference Position",
                                               "Setting Y-Axis Reference Position", "Setting Y-Axis Reference Position",
                                               ""};
    EXPECT_EQ(m.Messages(), messages);
    for (int axis : {2, 0, 1}) {
        SCOPED_TRACE(axis);
        const std::vector<double> feeds = m.AxisFeeds(axis);
        ASSERT_EQ(feeds.size(), 4u);
        const double switchAt = kSwitchSteps[axis] / 4000.0;
        EXPECT_DOUBLE_EQ(feeds[0], -6);
        EXPECT_NEAR(feeds[1], switchAt + 0.035, 1e-9);
        EXPECT_NEAR(feeds[2] - feeds[1], -0.07, 1e-9);
        EXPECT_NEAR(feeds[3], switchAt + 0.05, 1e-9);
        EXPECT_EQ(m.Pos(axis), 0) << "RefPtPos";
        EXPECT_EQ(m.Emu().StepPosition(axis), kSwitchSteps[axis] + 200) << "0.05 above the switch";
    }
    EXPECT_NE(m.context.flags.load() & kFlagHomed, 0u);

    // The overrides' blocks in their order: feed override off, limits off, ..., feed override on, limits on.
    std::vector<std::pair<int, int>> switches;
    for (const StartedBlock& s : m.blocks)
        if (s.kind == BlockLimitOverride || s.kind == BlockFeedOverride) switches.push_back({s.kind, s.on});
    const std::vector<std::pair<int, int>> expected = {
        {BlockFeedOverride, 0}, {BlockLimitOverride, 1}, {BlockFeedOverride, 1}, {BlockLimitOverride, 0}};
    EXPECT_EQ(switches, expected);
    EXPECT_EQ(m.context.limitOverride.load(), 0);
}

// G27 after G28: X found 0.0004 off its reference position with a tolerance of 0.001 passes, the deviations shown
// with the last axis's message for "RefptDelay"; 0.002 off stops the program.
TEST(ReferenceSearch, CheckingAgainstTheReference)
{
    struct Case {
        double xDeviation;
        bool metric;
        int stop;
        std::string last;
    };
    const std::vector<Case> cases = {
        {0.0004, false, 1, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.0004 Y=0 "},
        {0.0004, true, 1, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.01016 Y=0 "},
        {0.002, false, 28, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.002 Y=0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        HomingMachine m;
        ASSERT_EQ(m.Run("G28\nM2\n"), 1);
        m.context.refPointPos[0] = -c.xDeviation;
        const std::int64_t before = m.clock.now().time_since_epoch().count();
        EXPECT_EQ(m.Run(std::string(c.metric ? "G21\n" : "") + "G27\nM2\n"), c.stop);
        const std::vector<std::string> messages = m.Messages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[messages.size() - 2], c.last) << "the last axis's message, before it is cleared";
        if (c.stop == 1) {
            EXPECT_EQ(m.context.referenceErrors.load(), 0);
            EXPECT_GE(m.clock.now().time_since_epoch().count() - before, 3'000'000'000) << "shown for RefptDelay";
        } else {
            EXPECT_EQ(m.context.referenceErrors.load(), 0x1) << "X";
            ASSERT_NE(m.context.errorRecord, nullptr);
            EXPECT_EQ(static_cast<RunErrorRecord*>(m.context.errorRecord)->text, "Reference Point Check Failed: X ");
        }
    }
}

// A run stopped while the task searches lets go of the reference-run flag the task took, and of the overrides.
TEST(ReferenceSearch, AStoppedSearchLeavesNoFlagBehind)
{
    HomingMachine m;
    EXPECT_EQ(m.Run("G28\nM2\n", 200), 2);
    ResetQueues(EngineOf(&m.context));
    EXPECT_EQ(StepIoMap(&m.context)->referenceMark.load(), 0);
    EXPECT_EQ(m.context.limitOverride.load(), 0);
    EXPECT_EQ(m.context.flags.load() & kFlagHomed, 0u);
}

}  // namespace
