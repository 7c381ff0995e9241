// What the machine poll sends the 3D control: the digital sets when they changed, then the positions when their
// command changed.
#include "cellview/scene/PollSends.h"

#include "cellview/scene/HostCommands.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "core/controllers/TestController.h"
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
        ResetPollSends();
    }
    void TearDown() override
    {
        SetRenderTargetWindow(0, nullptr, 0);
        channel.close(receiver);
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    std::vector<std::string> Pass()
    {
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
    plat::VirtualClock clock;
    MachineContext context;
    plat::MessageChannel channel;
    plat::ReceiverHandle receiver = plat::kNoReceiver;
    std::vector<std::string> received;
    std::atomic<bool> stopping{false};
};

TEST_F(PollSends, TheSetsWhenTheyChangeThenThePositionsTheyBelongTo)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(Pass(), (Texts{"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "CNCSETPOS 1 0 0 0 100 "}));
    EXPECT_EQ(Pass(), Texts{});
    // The spindle comes on and the machine moves in the same pass: the cell learns of the spindle first.
    Publish(1.0);
    Output(0, true);
    EXPECT_EQ(Pass(), (Texts{"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0 ", "CNCSETPOS 1 254000 0 0 100 "}));
    EXPECT_EQ(Pass(), Texts{});
    context.spindleOverride.store(0.5);
    EXPECT_EQ(Pass(), Texts{"CNCSETPOS 1 254000 0 0 50 "});
    // A stopping poll sends nothing more.
    Publish(2.0);
    stopping = true;
    EXPECT_EQ(Pass(), Texts{});
}

TEST_F(PollSends, WhatAVerificationKeptFromTheCellGoesWhenTheRunNeedsIt)
{
    using Texts = std::vector<std::string>;
    Pass();
    // A verification without the machine turns the spindle on and off again; the cell hears nothing of it.
    SetMachineFlags(&context, kFlagRunning | kFlagVerify, kFlagRunning | kFlagVerify);
    Output(0, true);
    Publish(1.0);
    EXPECT_EQ(Pass(), Texts{});
    SetMachineFlags(&context, kFlagRunning | kFlagVerify, 0);
    // The run starts with M3 before the poll saw the verification end: the cell learns of the spindle.
    EXPECT_EQ(Pass(), (Texts{"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0 ", "CNCSETPOS 1 254000 0 0 100 "}));
    EXPECT_EQ(Pass(), Texts{});
}

// A position the cell answered with an impact the program did not take is sent once more, standing still, so that
// the cell takes it; and the poll's delivery keeps the position commands it made, the one before too.
TEST_F(PollSends, APositionIsSentAgainOnceWhenAsked)
{
    using Texts = std::vector<std::string>;
    Pass();
    Publish(1.0);
    EXPECT_EQ(Pass(), Texts{"CNCSETPOS 1 254000 0 0 100 "});
    ResendPollPosition();
    EXPECT_EQ(Pass(), Texts{"CNCSETPOS 1 254000 0 0 100 "});
    EXPECT_EQ(Pass(), Texts{});
    const DeliveredPositions delivered = LastDeliveredPositions();
    EXPECT_EQ(delivered.latest, "CNCSETPOS 1 254000 0 0 100 ");
    EXPECT_EQ(delivered.previous, "CNCSETPOS 1 254000 0 0 100 ");
    // A load of the cell forgets them: nothing is known of a move into the next one.
    Send3DCommand("LOADFILE", "/cells/ZORLATHE.3DC");
    EXPECT_TRUE(LastDeliveredPositions().latest.empty());
    EXPECT_TRUE(LastDeliveredPositions().previous.empty());
}

}  // namespace
