// The texts of the host commands, golden, and the rules of their delivery.
#include "cellview/scene/HostCommands.h"

#include "core/context/MachineContext.h"
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostCommandTexts, CncSetPosTruncatesTowardZeroInTenthsOfAMicrometre)
{
    SetRotaryAxisFactor(50);
    struct Case {
        std::vector<double> positions;
        double override;
        const char* text;
    } cases[] = {
        {{1, -0.5, 0}, 1.0, "CNCSETPOS 1 254000 -127000 0 100 "},
        // -0.0000099 in is -2.51 tenths: -2, and a value below one tenth is 0 without a sign.
        {{-0.0000099, 0.0000001, -0.0000001}, 0.755, "CNCSETPOS 1 -2 0 0 75 "},
        {{2.5, -3.25, -1.125}, 1.5, "CNCSETPOS 1 635000 -825500 -285750 150 "},
        // The fourth axis in its own unit times "DPI" x 100.
        {{0, 0, 0, 1.2345}, 1.0, "CNCSETPOS 1 0 0 0 6172 100 "},
        {{0, 0, 0, -1.2345}, 0.0, "CNCSETPOS 1 0 0 0 -6172 0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format3DCommand("CNCSETPOS", c.positions.data(), int(c.positions.size()), c.override), c.text);
    SetRotaryAxisFactor(72);
    const double rotary[4] = {0, 0, 0, 1.5};
    EXPECT_EQ(Format3DCommand("CNCSETPOS", rotary, 4, 1.0), "CNCSETPOS 1 0 0 0 10800 100 ");
    SetRotaryAxisFactor(50);
}

TEST(HostCommandTexts, TheOtherWordsAndExactMatching)
{
    BitSet256 outputs;
    outputs.SetBit(0, true);
    outputs.SetBit(2, true);
    outputs.SetBit(8, true);  // beyond the eight channels of the cell's I/O device
    EXPECT_EQ(Format3DCommand("OUTPUT_DIGITAL", outputs), "OUTPUT_DIGITAL 1 1 0 1 0 0 0 0 0 ");
    BitSet256 inputs;
    inputs.SetBit(7, true);
    EXPECT_EQ(Format3DCommand("INPUT_DIGITAL", inputs), "INPUT_DIGITAL 1 0 0 0 0 0 0 0 1 ");
    EXPECT_EQ(Format3DCommand("INIT", 2), "INIT 1 2");
    EXPECT_EQ(Format3DCommand("SETRENDER", 0), "SETRENDER 1 0");
    EXPECT_EQ(Format3DCommand("RENDER"), "RENDER");
    EXPECT_EQ(Format3DCommand("LOADFILE", "/data/ZORMILL.3DC"), "LOADFILE /data/ZORMILL.3DC");
    EXPECT_EQ(Format3DCommand("LOADFILE", std::string(400, 'a').c_str()), "LOADFILE " + std::string(259, 'a'));
    // Exact words only, and each with its own kind of argument.
    for (const char* word : {"RENDERX", "render", "RENDER ", "INPUT", ""}) EXPECT_EQ(Format3DCommand(word), "") << word;
    EXPECT_EQ(Format3DCommand("Init", 2), "");
    EXPECT_EQ(Format3DCommand("RENDER", 1), "");
    EXPECT_EQ(Format3DCommand("INIT", "/path"), "");
    EXPECT_EQ(Format3DCommand("CNCSETPOS", outputs), "");
    EXPECT_EQ(Format3DCommand("LOADFILE", static_cast<const char*>(nullptr)), "");
}

// A render window's receiver that keeps the copy-data texts it is sent.
struct Delivery : ::testing::Test {
    void SetUp() override
    {
        context.controllerType = 3;
        SetMachineContext(&context);
        receiver = channel.open([this](plat::Message& m) {
            if (m.id == 0x004A && m.lParam == 0x8064 && m.text()) received.push_back(*m.text());
            return std::intptr_t(1);
        });
    }
    void TearDown() override
    {
        SetRenderTargetWindow(0, nullptr, 0);
        channel.close(receiver);
        SetMachineContext(nullptr);
    }
    MachineContext context;
    plat::MessageChannel channel;
    plat::ReceiverHandle receiver = plat::kNoReceiver;
    std::vector<std::string> received;
};

TEST_F(Delivery, NothingGoesOutWithoutARenderWindowOrDuringAVerification)
{
    EXPECT_EQ(Send3DCommand("RENDER"), 0);
    SetRenderTargetWindow(7, &channel, receiver);
    EXPECT_EQ(RenderTargetWindow(), 7u);
    EXPECT_EQ(Send3DCommand("RENDER"), 1);
    EXPECT_EQ(Send3DCommand("RENDERX"), 0);
    EXPECT_EQ(Send3DCommand(nullptr), 0);
    const double at[3] = {1, -0.5, 0};
    context.flags.store(kFlagRunning | kFlagVerify);
    EXPECT_EQ(Send3DCommand("CNCSETPOS", at), 0);
    EXPECT_EQ(Send3DCommand("INIT", 2), 0);
    // A machine run still moves the cell.
    context.flags.store(kFlagRunning);
    EXPECT_EQ(Send3DCommand("CNCSETPOS", at), 1);
    EXPECT_EQ(received, (std::vector<std::string>{"RENDER", "CNCSETPOS 1 254000 -127000 0 100 "}));
}

}  // namespace
