// A threading cycle on the stepper controller over the emulated card: each pass's threading feed is a segment the
// card runs in thread mode, started by the spindle's index pulse, and while it runs a pause is not taken and a
// feedhold does not wait for it.
#include "tests/lathe/LatheRig.h"

#include "core/run/RunControl.h"
#include "core/controllers/TestController.h"
#include "lathe/LatheStepperCard.h"

#include <string>
#include <vector>

namespace {

TEST(LatheThreading, PassesRunInThreadModeAndIgnoreAPause)
{
    LatheMachine m(kControllerStepper);
    ASSERT_TRUE(m.started);
    m.Emu().SetSpindleRpm(600);
    m.context.capabilities.fetch_or(kCapFeedholdFlag);
    m.Load("M3 S600\nG0 Z0.1 X0.5\nG78 Z-0.5 X0.46 Q0.02 F0.05\nG80\nG0 Z0.5\nM5\nM2\n");
    ASSERT_TRUE(m.Begin());
    int threadingTicks = 0;
    bool pauseTaken = false;
    bool threadModeSeen = false;
    for (int ticks = 0; ticks < 40000; ++ticks) {
        const QueueNode* node = m.context.currentNode;
        if (node && node->block && (node->block->flags & kBlockFlagThreading)) {
            ++threadingTicks;
            EXPECT_NE(m.context.flags.load() & kFlagAtPausePoint, 0u);
            EXPECT_EQ(m.context.capabilities.load() & kCapFeedholdFlag, 0u) << "a feedhold does not wait for it";
            RequestPause(&m.context);
            pauseTaken |= (m.context.flags.load() & kFlagPauseRequested) != 0;
            threadModeSeen |= m.Emu().ThreadMode();
        }
        if (m.context.flags.load() & kFlagPaused) ResumeAfterWait(&m.context);
        if (!m.Tick()) break;
    }
    EXPECT_EQ(m.context.stopCode.load(), 1);
    EXPECT_GT(threadingTicks, 0);
    EXPECT_FALSE(pauseTaken);
    EXPECT_TRUE(threadModeSeen);
    EXPECT_EQ(m.context.flags.load() & kFlagAtPausePoint, 0u);
    EXPECT_NE(m.context.capabilities.load() & kCapFeedholdFlag, 0u) << "put back after the pass";
    const std::vector<std::string> threads = {"T Z-0.5000", "T Z-0.5000"};   // X stands at each pass's depth
    std::vector<std::string> threading;
    for (const std::string& move : m.Moves())
        if (move[0] == 'T') threading.push_back(move);
    EXPECT_EQ(threading, threads);
    EXPECT_EQ(m.Emu().StepPosition(0), 2000) << "Z0.5 on the card's grid";
    EXPECT_FALSE(m.Emu().ThreadMode()) << "switched off by the next segment";
}

// The simulated lathe carries the pass as the spindle would: at the lead times the spindle's speed (0.05 a turn at
// 600 rpm: 30 inches a minute, 2000 ms an inch), so a simulated thread takes seconds, not half an hour. Without a
// spindle speed the lead is taken as the feed.
TEST(LatheThreading, TheSimulatedPassFollowsTheSpindle)
{
    for (const auto& [speed, msPerInch] : {std::pair<const char*, double>{"S600", 2000}, {"S0", 1200000}}) {
        SCOPED_TRACE(speed);
        LatheMachine m(kControllerTest);
        ASSERT_TRUE(m.started);
        m.Load(std::string("M3 ") + speed + "\nG0 Z0.1 X0.5\nG78 Z-0.5 X0.48 Q0.02 F0.05\nG80\nM5\nM2\n");
        ASSERT_TRUE(m.Begin());
        double seen = 0;
        for (int ticks = 0; ticks < 200000 && seen == 0; ++ticks) {
            const QueueNode* node = m.context.currentNode;
            if (node && node->block && (node->block->flags & kBlockFlagThreading) && GetSimAxisMotion(0).moving)
                seen = GetSimAxisMotion(0).msPerUnit;
            if (!m.Tick()) break;
        }
        EXPECT_DOUBLE_EQ(seen, -msPerInch) << "towards the chuck";
    }
}

}  // namespace
