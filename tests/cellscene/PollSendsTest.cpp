// What the machine poll sends the 3D control: positions when their command changes, the digital sets at most
// every second (every half second during a run) when they changed.
#include "verify/cell/PollSends.h"

#include "verify/cell/HostCommands.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "core/controllers/TestController.h"
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the poll on a virtual clock with a receiver that collects the texts sent, so a test decides
// when time passes and sees what a single pass sends.
struct PollSends : ::testing::Test {
    void SetUp() override
    {
        RegisterTestController();
        context.clock = &clock;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        receiver = channel.open([this](plat::Message& m) {
            if (m.text()) received.push_back(*m.text());
            return std::intptr_t(1);
        });
        SetRenderTargetWindow(3, &channel, receiver);
        // What was sent last is kept outside the fixture, so it is cleared for the first pass to
        // send everything.
        ResetPollSends();
    }
    void TearDown() override
    {
        // The target is cleared before its receiver closes, so no send can reach a closed one.
        SetRenderTargetWindow(0, nullptr, 0);
        channel.close(receiver);
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    std::vector<std::string> Pass()
    {
        // Emptied first, so the result holds this pass's texts alone. No messages are pumped here:
        // they must arrive during the call.
        received.clear();
        Send3DPollUpdates(&context, stopping);
        return received;
    }
    void Publish(double x)
    {
        context.axes[0].position.store(x);
        context.axes[0].positionChanged.store(1);
        PublishAxisPositions(&context, 0xFF);
    }
    void Output(int n, bool on)
    {
        std::lock_guard<std::mutex> io(context.ioLock);
        context.outputs.state.SetBit(n, on);
    }
    // Declared before the context, which points to it, and so destroyed after it.
    plat::VirtualClock clock;
    MachineContext context;
    plat::MessageChannel channel;
    plat::ReceiverHandle receiver = plat::kNoReceiver;
    std::vector<std::string> received;
    std::atomic<bool> stopping{false};
};

TEST_F(PollSends, PositionsWhenTheyChangeAndTheSetsWhenTheirTimeHasCome)
{
    using Texts = std::vector<std::string>;
    // With nothing sent before, even the zero position and the empty sets go out.
    EXPECT_EQ(Pass(), (Texts{"CNCSETPOS 1 0 0 0 100 ", "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "}));
    EXPECT_EQ(Pass(), Texts{});
    Publish(1.0);
    Output(1, true);
    // Position 1.0 is 254000 in the command. The changed output has to wait, as no time has passed
    // since the sets were sent.
    EXPECT_EQ(Pass(), Texts{"CNCSETPOS 1 254000 0 0 100 "});
    clock.advance(999ms);
    EXPECT_EQ(Pass(), Texts{});
    clock.advance(1ms);
    EXPECT_EQ(Pass(), Texts{"OUTPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "});
    // During a run the sets are looked at every half second.
    context.flags.store(kFlagRunning);
    clock.advance(1000ms);
    // Enough time has passed, but the sets are still as last sent.
    EXPECT_EQ(Pass(), Texts{});
    Output(1, false);
    clock.advance(500ms);
    EXPECT_EQ(Pass(), Texts{"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    // A stopping poll sends nothing more.
    Publish(2.0);
    stopping = true;
    EXPECT_EQ(Pass(), Texts{});
}

}  // namespace
