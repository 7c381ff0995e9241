#include "core/run/MachinePoll.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "core/controllers/TestController.h"
#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A simulated move completes only when the poll reads the positions after its end; the poll publishes them.
TEST(MachinePollThreads, PollOnTheClockCompletesMovesAndPublishesThem)
{
    RegisterTestController();
    plat::VirtualClock clock;
    MachineContext context;
    context.clock = &clock;
    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    const double target[3] = {2, -1, 0};
    context.hooks->rapidTo(&context, target);

    MachinePoll poll(&context);
    poll.Start();
    EXPECT_TRUE(poll.Running());
    // An axis may stand on its target a few milliseconds before its move is over (its time per unit is whole
    // milliseconds): wait for the move's end, then for the pass that publishes it.
    auto published = [&] {
        const PositionServer::Values values = context.positionServer->GetValues();
        return GetMovingAxes(&context, 0x7) == 0 && values.positions[0] == 2.0 && values.positions[1] == -1.0;
    };
    const auto realLimit = std::chrono::steady_clock::now() + 20s;
    while (!published() && std::chrono::steady_clock::now() < realLimit) {
        clock.advance(MachinePoll::kPeriod);
        std::this_thread::yield();
    }
    EXPECT_EQ(context.positionServer->GetValues().positions[0], 2.0);
    EXPECT_EQ(context.positionServer->GetValues().positions[1], -1.0);
    EXPECT_EQ(GetMovingAxes(&context, 0x7), 0);

    // The poll waits on a clock nobody moves any more: a stop still ends it at once.
    EXPECT_TRUE(poll.Stop(30s));
    EXPECT_FALSE(poll.Running());
    ShutdownMachineContext(&context);
    SetMachineContext(nullptr);
}

// A poll stuck in the controller (here: on the hook lock the test holds) is given up on after the stop's
// time-out; the shut-down goes on, and once the stuck call returns the thread ends by itself without
// another pass and without the MachinePoll object, which is gone by then.
TEST(MachinePollThreads, StuckPollIsGivenUpOnAndEndsAlone)
{
    RegisterTestController();
    MachineContext context;
    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    std::unique_lock<std::mutex> stuck(context.hooksLock);
    {
        MachinePoll poll(&context);
        poll.Start();
        EXPECT_FALSE(poll.Stop(20ms));
        EXPECT_TRUE(poll.GivenUp());
        EXPECT_EQ(MachinePoll::StrayThreads(), 1);
    }
    // The poll object is gone; the context is still there (the shut-down keeps it while a thread is stray).
    const int published = context.positionServer->GetValues().units;
    stuck.unlock();
    const auto realLimit = std::chrono::steady_clock::now() + 20s;
    while (MachinePoll::StrayThreads() != 0 && std::chrono::steady_clock::now() < realLimit)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(MachinePoll::StrayThreads(), 0);
    // No pass after the one it was stuck in: the hook lock is free again at once.
    EXPECT_TRUE(context.hooksLock.try_lock());
    context.hooksLock.unlock();
    EXPECT_EQ(context.positionServer->GetValues().units, published);
    ShutdownMachineContext(&context);
    SetMachineContext(nullptr);
}

// A pass that waits for the user-interface thread, as the 3D sends do: a message sent to a receiver the test
// thread owns.
plat::MessageChannel g_channel;
std::atomic<plat::ReceiverHandle> g_ui{plat::kNoReceiver};
std::atomic<int> g_passes{0};
std::atomic<bool> g_leftStopping{false};

void SendToUi(MachineContext*, const std::atomic<bool>& stopping)
{
    ++g_passes;
    plat::Message message;
    message.id = 1;
    g_channel.send(g_ui.load(), std::move(message));
    if (stopping) g_leftStopping = true;
}

struct PollWaitingForUiThreads : ::testing::Test {
    void SetUp() override
    {
        RegisterTestController();
        context.clock = &clock;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        g_passes = 0;
        g_leftStopping = false;
        g_ui = g_channel.open([](plat::Message&) { return std::intptr_t(1); });
        SetMachinePollPassHook(SendToUi);
    }
    void TearDown() override
    {
        SetMachinePollPassHook(nullptr);
        g_channel.close(g_ui.load());
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    // The first pass is under way (and waits for this thread).
    void WaitForFirstPass()
    {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (g_passes.load() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_GT(g_passes.load(), 0);
    }
    plat::VirtualClock clock;
    MachineContext context;
};

// The stopping thread serves the user interface while it waits: the pass waiting for it finishes, sees the
// stop, and the poll ends in time.
TEST_F(PollWaitingForUiThreads, StopServesTheUserInterfaceAndEnds)
{
    MachinePoll poll(&context);
    poll.Start();
    WaitForFirstPass();
    const plat::ReceiverHandle ui = g_ui.load();
    EXPECT_TRUE(poll.Stop(20s, [ui] { g_channel.pump(ui); }));
    EXPECT_FALSE(poll.Running());
    EXPECT_TRUE(g_leftStopping.load());
}

// Nobody serves the pass: the stop gives up after its time-out, and the thread given up on, once its wait ends
// (the window goes), leaves the pass at once and ends without another.
TEST_F(PollWaitingForUiThreads, StopGivesUpOnAPassThatIsNeverServed)
{
    {
        MachinePoll poll(&context);
        poll.Start();
        WaitForFirstPass();
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(poll.Stop(50ms));
        EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms);
    }
    const int passes = g_passes.load();
    g_channel.close(g_ui.load());
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (MachinePoll::StrayThreads() != 0 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(MachinePoll::StrayThreads(), 0);
    EXPECT_TRUE(g_leftStopping.load());
    EXPECT_EQ(g_passes.load(), passes);
}

}  // namespace
