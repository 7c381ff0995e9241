// The card object against the emulated card: the start-up test and its error box, the override, rate divisors
// under both boxes' rules, debounced inputs, and reading the step counters.
#include "StepperRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using Chip = emu::EmulatedCard::Chip;

const std::string kErrorHead = "ERROR: Interface card failed startup test.\nChoose 'Retry' to confirm the card's address "
                               "and retry the test.\n\nErrors:";
const std::string kEstopBox = "In order to test the interface card, the controller box must be on\nand the Emergency "
                              "Stop button must be out.\n\nPress 'OK when you have done this, or press 'Cancel' to "
                              "cancel the interface card test.";

TEST(CStepperCardStartup, HealthyCardPassesAndIsLeftReady)
{
    StepperRig r;
    EXPECT_EQ(r.card->Init(), 1);
    EXPECT_TRUE(r.op.Boxes().empty());
    EXPECT_EQ(r.Emu().PortB() & 0x3, 3);   // divisor 16
    EXPECT_EQ(r.Emu().PortA(), 6);
    EXPECT_EQ(r.Emu().Spindle(), 0);
    EXPECT_TRUE(r.card->IsOpen());
}

TEST(CStepperCardStartup, EachFaultGivesItsBitAndText)
{
    // Describes one fault: answers holds one reply for each message box in order, and boxesBefore
    // the texts expected ahead of the error box.
    struct Case {
        const char* what;
        std::function<void(emu::EmulatedCard&)> inject;
        std::vector<int> answers;
        std::string lines;
        std::vector<std::string> boxesBefore;
        const char* bits;   // as the Ctrl+Alt override traces them
    };
    // Each fault has its own bit and its own line, and faults add up: 0x01 and 0x02 for both chips
    // make 0x03. The emergency stop case needs two answers, one for the box that asks for the
    // button to be pulled out and one for the error box. A failing device shows up as both
    // registers failing, with no complaint about the clock.
    const Case cases[] = {
        {"step chip echo", [](auto& c) { c.BreakEcho(Chip::Step, true); }, {AnswerCancel},
         "\n    Step register failed r/w", {}, "errors 0x01"},
        {"rate chip echo", [](auto& c) { c.BreakEcho(Chip::Rate, true); }, {AnswerCancel},
         "\n    Pulse register failed r/w", {}, "errors 0x02"},
        {"both chips", [](auto& c) { c.BreakEcho(Chip::Rate, true); c.BreakEcho(Chip::Step, true); }, {AnswerCancel},
         "\n    Step register failed r/w\n    Pulse register failed r/w", {}, "errors 0x03"},
        {"e-stop in, cancelled", [](auto& c) { c.SetEmergencyStop(true); }, {AnswerCancel, AnswerCancel},
         "\n    User cancelled", {kEstopBox}, "errors 0x04"},
        {"clock too slow", [](auto& c) { c.SetOscillatorHz(2'500'000); }, {AnswerCancel},
         "\n    Counter's counting too slow", {}, "errors 0x08"},
        {"clock too fast", [](auto& c) { c.SetOscillatorHz(20'000'000); }, {AnswerCancel},
         "\n    Counter's counting too fast", {}, "errors 0x10"},
        {"failing device", [](auto& c) { c.SetFailing(true); }, {AnswerCancel},
         "\n    Step register failed r/w\n    Pulse register failed r/w", {}, "errors 0x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperRig r;
        c.inject(r.Emu());
        for (int a : c.answers) r.op.QueueAnswer(a);
        EXPECT_EQ(r.card->Init(), 0);
        const auto boxes = r.op.Boxes();
        // The error box is always the last one, so anything beyond boxesBefore plus one is an
        // unexpected question to the operator.
        ASSERT_EQ(boxes.size(), c.boxesBefore.size() + 1);
        for (std::size_t i = 0; i < c.boxesBefore.size(); ++i) EXPECT_EQ(boxes[i].text, c.boxesBefore[i]);
        EXPECT_EQ(boxes.back().text, kErrorHead + c.lines);
        EXPECT_EQ(boxes.back().buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(r.op.CallsOf("beep").size(), 1u);
        EXPECT_FALSE(r.card->IsOpen());

        // The same fault on a second rig with Ctrl+Alt held: Init now succeeds and the bits go to
        // the trace. The answer meant for the error box stays unused, since the override shows no
        // such box.
        StepperRig overridden;
        c.inject(overridden.Emu());
        for (int a : c.answers) overridden.op.QueueAnswer(a);
        overridden.op.SetKeyState(kKeyCtrl | kKeyAlt);
        EXPECT_EQ(overridden.card->Init(), 1);
        EXPECT_TRUE(overridden.trace->contains(c.bits));
    }
}

TEST(CStepperCardStartup, EstopReleasedAfterOkContinues)
{
    // The operator pulls the button out and presses OK: the test goes on and passes.
    struct ReleasingOperator : RecordingOperator {
        emu::EmulatedCard* card = nullptr;
        int MessageBox(const MessageBoxRequest& request) override
        {
            // The button is released before the box returns, so the test finds it out when it
            // carries on.
            card->SetEmergencyStop(false);
            return RecordingOperator::MessageBox(request);
        }
    };
    StepperRig r;
    ReleasingOperator op;
    op.card = &r.Emu();
    // Takes the place of the rig's own operator for this scope, so the boxes arrive in op.
    ScopedOperator use(op);
    r.Emu().SetEmergencyStop(true);
    EXPECT_EQ(r.card->Init(), 1);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, kEstopBox);
}

TEST(CStepperCardStartup, RetryRepeatsFromTheOpen)
{
    // The first failure's Retry finds the card mended; the port was closed in between, or the exclusive
    // device would refuse the second open.
    struct MendingOperator : RecordingOperator {
        emu::EmulatedCard* card = nullptr;
        int MessageBox(const MessageBoxRequest& request) override
        {
            // Mended while the box is up: the first try has already failed, and the try after
            // Retry finds a working chip.
            card->BreakEcho(Chip::Step, false);
            return RecordingOperator::MessageBox(request);
        }
    };
    StepperRig r;
    MendingOperator op;
    op.card = &r.Emu();
    ScopedOperator use(op);
    r.Emu().BreakEcho(Chip::Step, true);
    op.QueueAnswer(AnswerRetry);
    EXPECT_EQ(r.card->Init(), 1);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, kErrorHead + "\n    Step register failed r/w");

    // Here the fault stays. Two Retry answers and a Cancel mean three tries with a box each, and
    // the text must stay the same, so error lines don't pile up from one try to the next.
    StepperRig again;
    again.Emu().BreakEcho(Chip::Rate, true);
    again.op.QueueAnswer(AnswerRetry);
    again.op.QueueAnswer(AnswerRetry);
    again.op.QueueAnswer(AnswerCancel);
    EXPECT_EQ(again.card->Init(), 0);
    const auto boxes = again.op.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) EXPECT_EQ(b.text, kErrorHead + "\n    Pulse register failed r/w");
}

TEST(CStepperCardStartup, CtrlAltOverridesAFailureAndTracesTheBits)
{
    struct Case {
        unsigned keys;
        int result;
    };
    // Both keys are needed. Either one alone leaves the failure standing, and its box takes the
    // queued Cancel.
    for (const Case c : {Case{kKeyCtrl | kKeyAlt, 1}, Case{kKeyCtrl, 0}, Case{kKeyAlt, 0}}) {
        SCOPED_TRACE(c.keys);
        StepperRig r;
        r.Emu().BreakEcho(Chip::Rate, true);
        r.op.SetKeyState(c.keys);
        r.op.QueueAnswer(AnswerCancel);
        EXPECT_EQ(r.card->Init(), c.result);
        EXPECT_EQ(r.trace->contains("overridden with Ctrl+Alt; errors 0x02"), c.result == 1);
        EXPECT_EQ(r.op.Boxes().empty(), c.result == 1);
    }
}

TEST(CStepperCardStartup, NoCardOrCardInUseCannotConnect)
{
    const std::string text = "Unable to connect to PCI Interface card.\nMake sure the driver is installed and there\n"
                             "is not another application using the card.";
    {
        StepperRig r;
        // No device exists under this name. The rig is there for its clock and its operator, which
        // records the box.
        CStepperCard absent(RigSettings(), r.clock, "\\\\.\\Axiscard97");
        EXPECT_EQ(absent.Init(), 0);
        ASSERT_EQ(r.op.Boxes().size(), 1u);
        EXPECT_EQ(r.op.Boxes()[0].text, text);
    }
    {
        StepperRig r;
        // Holds the exclusive device open until the end of the block, so the card's own open is
        // refused. The operator gets the same text as for an absent card.
        plat::DeviceHandle other = plat::DeviceNamespace::global().open(r.rig.Name());
        ASSERT_TRUE(other);
        EXPECT_EQ(r.card->Init(), 0);
        ASSERT_EQ(r.op.Boxes().size(), 1u);
        EXPECT_EQ(r.op.Boxes()[0].text, text);
    }
}

TEST(CStepperCardStartup, MissingRampTableFailsBeforeTheCard)
{
    // Two ways to have no usable ramp: zero steps although a table is given, and three steps with
    // a table of only two numbers.
    for (auto [steps, table] : {std::pair{0, "2 5"}, std::pair{3, "2 5"}}) {
        StepperSettings s = RigSettings();
        s.rampSteps = steps;
        s.rampTable = table;
        StepperRig r(s);
        EXPECT_EQ(r.card->Init(), 0);
        ASSERT_EQ(r.op.Boxes().size(), 1u);
        EXPECT_EQ(r.op.Boxes()[0].text, "Error Initializing Ramping Information.\nUnable to proceed.");
        // The ramp is checked before the port is opened, so there is nothing to close after this
        // failure.
        EXPECT_FALSE(r.card->IsOpen());
    }
}

TEST(CStepperCardRates, ConstantsAndDivisorRulesOfBothBoxes)
{
    StepperSettings oldBox = RigSettings();
    oldBox.oldController = true;
    StepperRig r(oldBox);
    // K is the divisor for a feed of 1: 5,000,000 / 16 * 60 / 4000 = 4687.5. The two limits are K
    // / 5 = 937.5 and K / 4 = 1171.875 with the fraction dropped, so the band lies between feeds 4
    // and 5.
    EXPECT_DOUBLE_EQ(r.card->K(), 4687.5);
    EXPECT_EQ(r.card->HighResDivisor(), 937u);
    EXPECT_EQ(r.card->LowResDivisor(), 1171u);

    struct Case {
        bool old;
        double feed;
        std::uint8_t mask;
        std::array<double, 3> fractions;
        std::array<std::uint32_t, 4> divisors;
        std::uint8_t mode;
        double feedAfter;
    };
    // An axis divisor is K / (feed * fraction), rounded: 4687.5 / 6 = 781.25 gives 781. On the old
    // box 4687.5 / 4.5 gives 1042, inside the band from 937 to 1171, so it is raised to 1172 and
    // the feed drops to about 4. In the last case X moves at 7.5 * 0.6 = 4.5 and is raised the
    // same way; the feed becomes about 6.67, and Y is computed again from it as 879, which keeps
    // the direction of the move.
    const Case cases[] = {
        {true, 4.5, 0x1, {1, 0, 0}, {1172, 0, 0, 0}, 0x1, 4687.5 / 1172},    // in the band: lowered below it
        {true, 6, 0x1, {1, 0, 0}, {781, 0, 0, 0}, 0x1, 6},                   // above the band
        {true, 3, 0x1, {1, 0, 0}, {1563, 0, 0, 0}, 0x1, 3},                  // below the band
        {false, 4.5, 0x1, {1, 0, 0}, {1042, 0, 0, 0}, 0x0, 4.5},             // new box: slow axis leaves the mode
        {false, 6, 0x1, {1, 0, 0}, {781, 0, 0, 0}, 0x1, 6},
        {false, 0, 0x7, {0.6, 0.8, 0}, {0, 0, 0, 0}, 0xFF, 0},               // no feed: no divisors, mode untouched
        {false, 0.01, 0x2, {0, 1, 0}, {0, 65535, 0, 0}, 0x0, 0.01},          // too slow: clamped, not wrapped
        {false, 10, 0x3, {0.6, 0.8, 0}, {781, 586, 0, 0}, 0x3, 10},
        // Old box, two axes: the slower axis falls in the band; the feed drops and both are computed again.
        {true, 7.5, 0x3, {0.6, 0.8, 0}, {1172, 879, 0, 0}, 0x3, 4687.5 / (1172 * 0.6)},
    };
    // Neither card is initialized: the computation uses only the settings and needs no open port.
    StepperRig n;   // new box
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.old ? "old " : "new ") << c.feed);
        CStepperCard& card = c.old ? *r.card : *n.card;
        double feed = c.feed;
        // Filled with 9 to show that axes outside the mask are set to 0 and not left alone. The
        // 0xFF in mode shows the opposite, that without a feed it isn't written.
        std::array<std::uint32_t, 4> divisors{9, 9, 9, 9};
        std::uint8_t mode = 0xFF;
        card.ComputeRateDivisors(feed, c.fractions, c.mask, divisors, mode);
        EXPECT_EQ(divisors, c.divisors);
        EXPECT_EQ(mode, c.mode);
        EXPECT_NEAR(feed, c.feedAfter, 1e-9);
    }
}

TEST(CStepperCardRates, ClockDivisorOutsideTheFourBehavesAs16)
{
    struct Case {
        int divisor;
        int effective;
        std::uint8_t code;
    };
    // The code counts down as the divisor doubles, from 3 for 16 to 0 for 128. Values such as 100
    // or 0 fall back to 16 in the code and also in K, so the computed rates agree with what the
    // card is told.
    for (const Case c : {Case{16, 16, 3}, Case{32, 32, 2}, Case{64, 64, 1}, Case{128, 128, 0}, Case{100, 16, 3},
                         Case{0, 16, 3}}) {
        SCOPED_TRACE(c.divisor);
        StepperSettings s = RigSettings();
        s.clockDivisor = c.divisor;
        StepperRig r(s);
        EXPECT_EQ(r.card->ClockDivisor(), c.effective);
        // K shrinks in step with the divisor: 32 gives 2343.75, half of the 4687.5 for 16.
        EXPECT_DOUBLE_EQ(r.card->K(), 5'000'000.0 / c.effective * 60 / 4000);
        ASSERT_EQ(r.card->Init(), 1);
        EXPECT_EQ(r.Emu().PortB() & 0x3, c.code);
    }
}

TEST(CStepperCardInputs, ChangesAreAcceptedOnlyAfterTwoEqualReads)
{
    StepperRig r;
    ASSERT_EQ(r.card->Init(), 1);
    // Two reads settle the debouncing after start-up, so the checks below begin from an accepted
    // byte of 0.
    r.card->ReadInputs();
    EXPECT_EQ(r.card->ReadInputs(), 0u);

    // The bit shows in a single read only. The next read differs from it, so no two equal reads
    // ever confirm it.
    r.Emu().FlickerInputs(0x08, 1);            // one bouncing read of the e-stop
    EXPECT_EQ(r.card->ReadInputs(), 0u);
    EXPECT_EQ(r.card->ReadInputs(), 0u);
    EXPECT_EQ(r.card->ReadInputs(), 0u);

    r.Emu().SetPositiveLimit(true);
    EXPECT_EQ(r.card->ReadInputs(), 0u);       // first sight: not yet
    EXPECT_EQ(r.card->ReadInputs(), 0x04u);    // second equal read: accepted

    // A read that fails keeps the last accepted byte and is recorded.
    r.Emu().SetFailing(true);
    EXPECT_EQ(r.card->ReadInputs(), 0x04u);
    EXPECT_TRUE(r.card->CommunicationsFault());
}

TEST(CStepperCardInputs, FaultBitsMapToTheirCodes)
{
    StepperRig r;
    struct Case {
        std::uint32_t inputs;
        std::uint32_t faults;
    };
    // The input bits 0x08, 0x80, 0x04 and 0x02 become the fault bits 0x1, 0x4, 0x8 and 0x10. All
    // four together, 0x8E, give 0x1D, and the remaining bits 0x71 give no fault.
    for (const Case c : {Case{0x08, 0x1}, Case{0x80, 0x4}, Case{0x04, 0x8}, Case{0x02, 0x10}, Case{0x8E, 0x1D},
                         Case{0x71, 0}}) {
        // One rig serves all the cases, so the bits of the case before must go first.
        r.card->ClearFaultBits();
        r.card->RecordFaults(c.inputs);
        EXPECT_EQ(r.card->FaultBits(), c.faults) << c.inputs;
    }
}

// Follows one segment through its life: before the first pulse, while it is running, read twice at
// a standstill, and finished.
TEST(CStepperCardCounters, NullCountIgnoredRepeatedCountLeavesPositionAndFinishSeenByStatus)
{
    StepperRig r;
    ASSERT_EQ(r.card->Init(), 1);
    r.Emu().ResetStepCounts();   // forget the start-up test's counting
    StepSegment seg;
    seg.axisMask = 0x1;
    seg.target = {1000, 0, 0, 0};
    seg.steps = {1000, 0, 0, 0};
    r.card->LoadSegment(seg.steps, {4000, 0, 0, 0}, 0, 0, 0x1);   // 78 steps a second at divisor code 3

    // A negative start value can't come from this move towards 1000, so finding -7 afterwards
    // proves that the read left the position alone.
    std::array<std::int64_t, 4> pos{-7, 0, 0, 0};
    ASSERT_EQ(r.card->ReadStepPositions(seg, pos), 1);
    EXPECT_EQ(pos[0], -7);   // no rate pulse yet: the counter still shows the old count

    r.clock.advance(1s);
    // With the gate closed the count stands still, so the card and the emulator can be compared
    // exactly and the next read meets the same count.
    r.card->SetGate(false);  // freeze the counter
    ASSERT_EQ(r.card->ReadStepPositions(seg, pos), 1);
    EXPECT_EQ(pos[0], r.Emu().StepPosition(0));
    EXPECT_GT(pos[0], 0);
    pos[0] = -7;
    ASSERT_EQ(r.card->ReadStepPositions(seg, pos), 1);
    EXPECT_EQ(pos[0], -7);   // the same count again: position left as it was
    // The axis bit is still set: a count that doesn't change is not taken for a finished move.
    EXPECT_EQ(seg.axisMask, 0x1);

    r.card->SetGate(true);
    // 1000 steps at 78.125 a second take 12.8 seconds, so 20 more are ample. The read then clears
    // the axis bit in the segment and puts the position on the target.
    r.clock.advance(20s);
    ASSERT_EQ(r.card->ReadStepPositions(seg, pos), 1);
    EXPECT_EQ(seg.axisMask, 0);
    EXPECT_EQ(pos[0], 1000);
    // The output stops at the requested count, although the clock ran on well past the end of the
    // move.
    EXPECT_EQ(r.Emu().StepsEmitted(0), 1000u);
}

TEST(CStepperCardCounters, FailedReadIsACommunicationsFault)
{
    StepperRig r;
    ASSERT_EQ(r.card->Init(), 1);
    StepSegment seg;
    seg.axisMask = 0x1;
    seg.target = {1000, 0, 0, 0};
    r.card->LoadSegment({1000, 0, 0, 0}, {4000, 0, 0, 0}, 0, 0, 0x1);
    // Fails only after the segment is loaded, so the fault comes from the read and not from the
    // set-up.
    r.Emu().SetFailing(true);
    std::array<std::int64_t, 4> pos{};
    EXPECT_EQ(r.card->ReadStepPositions(seg, pos), 0);
    EXPECT_TRUE(r.card->CommunicationsFault());
    // -1 keeps "could not be read" apart from 0, so a dead card isn't mistaken for axes that have
    // stopped.
    EXPECT_EQ(r.card->AxesBusy(0x1), -1);
}

TEST(CStepperCardOutputs, ReversedAxisDirectionAndSpindleRegister)
{
    StepperSettings s = RigSettings();
    // A negative number of steps per unit reverses the axis, so Y needs the opposite level on its
    // direction bit.
    s.axisSpu = {4000, -4000, 4000};
    StepperRig r(s);
    ASSERT_EQ(r.card->Init(), 1);
    r.card->SetDirection(0, true);
    r.card->SetDirection(1, true);
    EXPECT_EQ(r.Emu().PortA() & 0x38, 0x20);   // X set for negative, Y inverted
    r.card->SetDirection(1, false);
    // Y's bit 0x10 is set for the positive direction, where a normal axis such as X sets its bit
    // for the negative one.
    EXPECT_EQ(r.Emu().PortA() & 0x10, 0x10);

    // The spindle register follows the command only while the spindle is on.
    r.card->SetSpindleCommand(300);
    EXPECT_EQ(r.Emu().Spindle(), 0);
    // Switching on output 0x08 brings out the command given while the spindle was off, limited to
    // one byte: 300 becomes 255. Below, -20 becomes 0 in the same way.
    r.card->SetCardOutputs(0x08, true);
    EXPECT_EQ(r.Emu().Spindle(), 255);
    r.card->SetSpindleCommand(-20);
    EXPECT_EQ(r.Emu().Spindle(), 0);
    r.card->SetSpindleCommand(100);
    EXPECT_EQ(r.Emu().Spindle(), 100);
    r.card->AllOutputsOff();
    EXPECT_EQ(r.Emu().PortC() & 0x0F, 0);
    // The register goes to 0 with the outputs, although the last command was 100.
    EXPECT_EQ(r.Emu().Spindle(), 0);
}

TEST(CStepperCardOutputs, FailedWritesWhileClosingAreTraced)
{
    StepperRig r;
    ASSERT_EQ(r.card->Init(), 1);
    // Leaves an output on, so that closing has something to switch off.
    r.card->SetCardOutputs(0x01, true);
    r.Emu().SetFailing(true);
    // Closing succeeds even though the card no longer takes writes. The failed write of 0x00 is
    // only traced, and the port still ends up closed.
    EXPECT_EQ(r.card->Close(), 1);
    EXPECT_TRUE(r.trace->contains("Card register 8 write of 0x00 failed"));
    EXPECT_FALSE(r.card->IsOpen());
}

}  // namespace
