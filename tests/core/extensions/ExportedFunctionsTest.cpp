/*
 * Checks the functions that extension modules call to read and change the machine. They take no
 * context argument and work on the one set with SetMachineContext, so each test sets it first and
 * clears it at the end. The tests cover the raw input and output words, the motion target, the
 * answers without a context, and reading the target while another thread stores it.
 */
#include "core/extensions/ExtensionApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/AxisVector.h"
#include "core/context/MachineContext.h"

namespace {

struct WithContext : ::testing::Test {
    MachineContext context;
    void SetUp() override { SetMachineContext(&context); }
    // The context dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { SetMachineContext(nullptr); }
};

AxisVector Vector(double v, uint8_t mask)
{
    AxisVector a{};
    for (double& x : a.values) x = v;
    a.mask = mask;
    return a;
}

}  // namespace

TEST_F(WithContext, RawWordsHoldTheFirst32BitsInOrder)
{
    context.inputs.state.SetBit(0, true);
    context.inputs.state.SetBit(31, true);
    context.inputs.state.SetBit(32, true);
    context.outputs.state.SetBit(9, true);
    // Bits 0 and 31 give 0x1 + 0x80000000; bit 32 falls outside the word.
    EXPECT_EQ(GetRawInputs(), 0x80000001u);
    EXPECT_EQ(GetRawOutputs(), 0x200u);
    // Bit 9 is bit 1 of byte 1, hence 0x02.
    EXPECT_EQ(GetOutputStateStruct()->state[1], 0x02);
}

TEST_F(WithContext, SetRawOutputTakesOnly0To255)
{
    const BitSet256 before = context.outputs.state;
    const IoSetRecord outputsBefore = context.outputs;
    for (int bad : {-1, 256, 1 << 20}) {
        EXPECT_EQ(SetRawOutput(bad, 1), 0) << bad;
    }
    EXPECT_TRUE(context.outputs.state == before);
    EXPECT_TRUE(context.outputs.valid == outputsBefore.valid);

    EXPECT_EQ(SetRawOutput(255, 1), 1);
    EXPECT_TRUE(context.outputs.state.TestBit(255));
    EXPECT_EQ(SetRawOutput(255, 0), 1);
    EXPECT_FALSE(context.outputs.state.TestBit(255));
}

TEST_F(WithContext, TargetPositionOnlyWhileRunningWithAnEndPoint)
{
    double out[4] = {-7, -7, -7, -7};
    const AxisVector end = Vector(2.5, 0x5);
    StoreMotionTarget(&context, &end, 3);

    EXPECT_EQ(GetTargetPosition(out), 0) << "between runs";
    EXPECT_EQ(out[0], -7);

    context.flags.fetch_or(kFlagRunning);
    EXPECT_EQ(GetTargetPosition(out), 0x5);
    EXPECT_EQ(out[0], 2.5);
    // Axis 3 is not in the mask 0x5, yet its value is copied too: the caller has to go by the
    // returned mask.
    EXPECT_EQ(out[3], 2.5);

    ClearMotionTarget(&context);
    out[0] = -7;
    EXPECT_EQ(GetTargetPosition(out), 0) << "running, no motion completed yet";
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(GetTargetPosition(nullptr), 0);
}

TEST(ExportsWithoutContext, AnswerNothing)
{
    SetMachineContext(nullptr);
    double out[4] = {};
    EXPECT_EQ(GetControlPointer(), nullptr);
    EXPECT_EQ(GetInputStateStruct(), nullptr);
    EXPECT_EQ(GetRawInputs(), 0u);
    EXPECT_EQ(SetRawOutput(1, 1), 0);
    EXPECT_EQ(GetTargetPosition(out), 0);
}

// A module's thread reads the target while the run thread stores new ones: every copy is one whole target.
TEST(ExportsThreads, TargetIsNeverTorn)
{
    MachineContext context;
    SetMachineContext(&context);
    context.flags.fetch_or(kFlagRunning);
    std::atomic<bool> stop{false};
    std::thread runThread([&] {
        for (int i = 1; !stop.load(); ++i) {
            // All four axes get the same number, so a copy mixed from two stores shows up as
            // unequal values.
            const AxisVector end = Vector(i, 0xF);
            StoreMotionTarget(&context, &end, 3);
        }
    });
    int torn = 0;
    for (int n = 0; n < 200000; ++n) {
        double out[4] = {};
        if (GetTargetPosition(out) && !(out[0] == out[1] && out[1] == out[2] && out[2] == out[3])) ++torn;
    }
    stop.store(true);
    // The thread uses the local context, so it must have ended before the context is taken away.
    runThread.join();
    SetMachineContext(nullptr);
    EXPECT_EQ(torn, 0);
}
