// The emulated card on the virtual clock: counting time, the steps a loaded segment lets through, the start-up
// counting test under clock faults, the register echo, and the inputs with their injected faults.
#include "driver/emulated/EmulatedCard.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using emu::EmulatedCard;

constexpr int kPortA = 12;
constexpr int kPortB = 10;

class CardCounting : public ::testing::Test {
protected:
    plat::VirtualClock clock;
    EmulatedCard card{clock};

    void Load16(int reg, std::uint16_t value)
    {
        card.WriteRegister(reg, value & 0xFF);
        card.WriteRegister(reg, value >> 8);
    }
    // What the step generator does for one segment on one axis: gate off, step counter <- steps - 1, rate
    // counter <- divisor, direction, gate on.
    void LoadSegment(int axis, std::uint16_t steps, std::uint16_t divisor, bool negative)
    {
        static constexpr std::uint8_t kDirection[] = {0x20, 0x10, 0x08};
        std::uint8_t a = card.PortA() & ~0x01;
        card.WriteRegister(kPortA, a);
        Load16(4 + axis, static_cast<std::uint16_t>(steps - 1));
        Load16(axis, divisor);
        a = negative ? (a | kDirection[axis]) : (a & ~kDirection[axis]);
        card.WriteRegister(kPortA, a | 0x01);
    }
    void ProgramModes()
    {
        for (std::uint8_t w : {0x34, 0x74, 0xB4}) card.WriteRegister(3, w);
        for (std::uint8_t w : {0x30, 0x70, 0xB0}) card.WriteRegister(7, w);
    }
    bool StepCounterDone(int axis)
    {
        card.WriteRegister(7, static_cast<std::uint8_t>(0xE0 | (2 << axis)));
        return (card.ReadRegister(4 + axis) & 0x80) != 0;
    }
};

TEST_F(CardCounting, TheClockDivisorCodeSetsTheCountingRate)
{
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {{0, 39062}, {1, 78125}, {2, 156250}, {3, 312500}};
    for (auto [code, hz] : cases) {
        card.WriteRegister(kPortB, code);
        EXPECT_EQ(card.CounterClockHz(), hz);
    }
    // Code 3: a divisor of 1000 gives one step every 3.2 ms.
    ProgramModes();
    LoadSegment(0, 10, 1000, false);
    clock.advance(3200us - 1ns);
    EXPECT_EQ(card.StepPosition(0), 0);
    clock.advance(1ns);
    EXPECT_EQ(card.StepPosition(0), 1);
    clock.advance(4 * 3200us);
    EXPECT_EQ(card.StepPosition(0), 5);
}

TEST_F(CardCounting, ASegmentEmitsExactlyItsSteps)
{
    struct Case {
        int axis;
        std::uint16_t steps;
        std::uint16_t divisor;
        bool negative;
    };
    const Case cases[] = {{0, 2, 100, false},   {1, 3, 2, true},       {2, 1000, 937, false},
                          {0, 14464, 16, true}, {1, 65535, 2, false},  {2, 40000, 1172, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        card.ResetStepCounts();
        card.WriteRegister(kPortB, 3);
        ProgramModes();
        LoadSegment(c.axis, c.steps, c.divisor, c.negative);
        EXPECT_FALSE(StepCounterDone(c.axis));
        clock.advance(std::chrono::nanoseconds(std::uint64_t{c.steps} * c.divisor * 3200 + 1'000'000));
        const std::int64_t expected = c.negative ? -std::int64_t{c.steps} : c.steps;
        EXPECT_EQ(card.StepPosition(c.axis), expected);
        EXPECT_EQ(card.StepsEmitted(c.axis), c.steps);
        EXPECT_TRUE(StepCounterDone(c.axis));
        // The rate generator runs on, but a finished step counter lets nothing through.
        clock.advance(10s);
        EXPECT_EQ(card.StepPosition(c.axis), expected);
        for (int other = 0; other < 3; ++other) {
            if (other == c.axis) continue;
            EXPECT_EQ(card.StepsEmitted(other), 0u);
        }
    }
}

TEST_F(CardCounting, GateOffHoldsTheStepsAndGateOnResumesThem)
{
    card.WriteRegister(kPortB, 3);
    ProgramModes();
    LoadSegment(0, 100, 312, false);   // about 1 ms a step
    clock.advance(30ms);
    const auto partway = card.StepPosition(0);
    EXPECT_GT(partway, 0);
    EXPECT_LT(partway, 100);
    card.WriteRegister(kPortA, card.PortA() & ~0x01);
    clock.advance(1s);
    EXPECT_EQ(card.StepPosition(0), partway);
    // The count read back tells how far the segment got.
    card.WriteRegister(7, 0xC0 | 0x02);
    card.ReadRegister(4);   // status
    const int lo = card.ReadRegister(4);
    const int hi = card.ReadRegister(4);
    EXPECT_EQ(100 - (lo | hi << 8), partway);
    card.WriteRegister(kPortA, card.PortA() | 0x01);
    clock.advance(1s);
    EXPECT_EQ(card.StepPosition(0), 100);
}

TEST_F(CardCounting, StartupCountingTestTimesFollowTheOscillator)
{
    // 256 rate periods of 256 clocks at 5 MHz / 128 take about 1.7 s; the start-up test wants 1 to 2 s.
    struct Case {
        std::uint32_t oscillatorHz;
        std::chrono::milliseconds look;
        bool done;
    };
    const Case cases[] = {{5'000'000, 1000ms, false}, {5'000'000, 1650ms, false}, {5'000'000, 1700ms, true},
                          {2'400'000, 2000ms, false}, {10'000'000, 1000ms, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oscillatorHz);
        plat::VirtualClock t;
        EmulatedCard fresh(t);
        fresh.SetOscillatorHz(c.oscillatorHz);
        fresh.WriteRegister(kPortB, 0);
        for (std::uint8_t w : {0x34, 0x74, 0xB4}) fresh.WriteRegister(3, w);
        for (std::uint8_t w : {0x30, 0x70, 0xB0}) fresh.WriteRegister(7, w);
        for (int reg : {4, 5, 6, 0, 1, 2}) {
            fresh.WriteRegister(reg, 0x00);
            fresh.WriteRegister(reg, 0x01);
        }
        fresh.WriteRegister(kPortA, 0x01);
        t.advance(c.look);
        fresh.WriteRegister(7, 0xE0 | 0x0E);
        for (int reg : {4, 5, 6}) EXPECT_EQ((fresh.ReadRegister(reg) & 0x80) != 0, c.done) << reg;
    }
}

TEST_F(CardCounting, ABrokenEchoShowsOnlyOnItsChip)
{
    // Control word, then read-back of the status: the low six bits must come back.
    auto echoes = [&](int controlReg) {
        for (int n = 0; n < 3; ++n)
            for (int rw = 1; rw <= 3; ++rw)
                for (int m = 0; m <= 5; ++m)
                    for (int b = 0; b <= 1; ++b) {
                        const auto word = static_cast<std::uint8_t>(n * 64 + rw * 16 + m * 2 + b);
                        card.WriteRegister(controlReg, word);
                        card.WriteRegister(controlReg, static_cast<std::uint8_t>(0xE0 | (2 << n)));
                        if ((card.ReadRegister(controlReg - 3 + n) & 0x3F) != (word & 0x3F)) return false;
                    }
        return true;
    };
    struct Case {
        bool rateBroken, stepBroken;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        card.BreakEcho(EmulatedCard::Chip::Rate, c.rateBroken);
        card.BreakEcho(EmulatedCard::Chip::Step, c.stepBroken);
        EXPECT_EQ(echoes(3), !c.rateBroken);
        EXPECT_EQ(echoes(7), !c.stepBroken);
    }
}

TEST_F(CardCounting, InjectedInputsReadActiveLowWhereTheCardWiresThem)
{
    struct Case {
        const char* what;
        void (EmulatedCard::*set)(bool);
        std::uint8_t raw;
    };
    const Case cases[] = {{"emergency stop", &EmulatedCard::SetEmergencyStop, 0x97},
                          {"positive limit", &EmulatedCard::SetPositiveLimit, 0x9B},
                          {"negative limit", &EmulatedCard::SetNegativeLimit, 0x1F},
                          {"shield open", &EmulatedCard::SetShieldOpen, 0x9D}};
    EXPECT_EQ(card.ReadRegister(kPortA), 0x9F);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (card.*c.set)(true);
        EXPECT_EQ(card.ReadRegister(kPortA), c.raw);
        (card.*c.set)(false);
        EXPECT_EQ(card.ReadRegister(kPortA), 0x9F);
    }
    card.SetInput(0x60, true);   // the two active-high inputs
    EXPECT_EQ(card.ReadRegister(kPortA), 0xFF);
}

TEST_F(CardCounting, AFlickerLastsTheReadsItWasGiven)
{
    card.FlickerInputs(0x08, 1);
    EXPECT_EQ(card.InputRegister(), 0x97);   // looking does not use it up
    EXPECT_EQ(card.ReadRegister(kPortA), 0x97);
    EXPECT_EQ(card.ReadRegister(kPortA), 0x9F);
    card.FlickerInputs(0x84, 2);
    EXPECT_EQ(card.ReadRegister(kPortA), 0x1B);
    EXPECT_EQ(card.ReadRegister(kPortA), 0x1B);
    EXPECT_EQ(card.ReadRegister(kPortA), 0x9F);
}

TEST_F(CardCounting, AHomeSwitchClosesWhereTheAxisReachesIt)
{
    card.AddPositionSwitch(1, EmulatedCard::kInNegativeLimit, -50, true);
    card.WriteRegister(kPortB, 3);
    ProgramModes();
    LoadSegment(1, 100, 312, true);   // about 1 ms a step, negative
    clock.advance(20ms);
    EXPECT_GT(card.StepPosition(1), -50);
    EXPECT_EQ(card.ReadRegister(kPortA) & 0x80, 0x80);
    clock.advance(60ms);
    EXPECT_LE(card.StepPosition(1), -50);
    EXPECT_EQ(card.ReadRegister(kPortA) & 0x80, 0x00);
    card.ClearPositionSwitches();
    EXPECT_EQ(card.ReadRegister(kPortA) & 0x80, 0x80);
}

TEST_F(CardCounting, ARotarySwitchClosesOnceARevolution)
{
    // The turret's home switch: steps 1000 to 1049 of every 12,000.
    card.AddRotarySwitch(2, 0x10, 1000, 50, 12000);
    card.WriteRegister(kPortB, 3);
    ProgramModes();
    LoadSegment(2, 20000, 16, false);   // 50 microseconds a step
    std::vector<std::int64_t> closedAt;
    bool was = false;
    for (int ms = 0; ms < 1000 && card.StepPosition(2) < 20000; ++ms) {
        clock.advance(1ms);
        const bool active = (card.ReadRegister(kPortA) & 0x10) == 0;
        if (active && !was) closedAt.push_back(card.StepPosition(2));
        was = active;
    }
    ASSERT_EQ(closedAt.size(), 2u);
    EXPECT_GE(closedAt[0], 1000);
    EXPECT_LT(closedAt[0], 1050);
    EXPECT_GE(closedAt[1], 13000);
    EXPECT_LT(closedAt[1], 13050);
}

// Thread mode: a read of 11 then a write of 10 with bit 2 switches it on, a read of 10 off; meanwhile an opening
// gate waits for the spindle's index pulse, which comes only while the spindle turns.
TEST_F(CardCounting, ThreadModeStartsTheStepsOnTheSpindleIndexPulse)
{
    card.WriteRegister(kPortB, 3);
    ProgramModes();
    card.WriteRegister(kPortB, 0x07);
    EXPECT_FALSE(card.ThreadMode()) << "bit 2 alone is no strobe";
    card.ReadRegister(11);
    card.WriteRegister(kPortB, 0x07);
    EXPECT_TRUE(card.ThreadMode());

    card.SetSpindleRpm(600);           // a revolution every 100 ms, counted from the spindle's start
    clock.advance(30ms);
    LoadSegment(0, 100, 312, false);   // the spindle stands: nothing moves
    clock.advance(500ms);
    EXPECT_EQ(card.StepsEmitted(0), 0u);

    card.WriteRegister(8, 0x08);       // spindle on at t = 530 ms: pulses at 630, 730, ...
    clock.advance(99ms);
    EXPECT_EQ(card.StepsEmitted(0), 0u);
    clock.advance(11ms);               // 640 ms: 10 ms past the pulse at about a step a millisecond
    EXPECT_GT(card.StepsEmitted(0), 0u);
    EXPECT_LT(card.StepsEmitted(0), 20u);

    card.ReadRegister(kPortB);
    EXPECT_FALSE(card.ThreadMode());
    card.ResetStepCounts();
    LoadSegment(0, 100, 312, false);   // out of thread mode the gate opens at once
    clock.advance(10ms);
    EXPECT_GT(card.StepsEmitted(0), 0u);
}

TEST_F(CardCounting, OutputRegistersKeepWhatWasWritten)
{
    card.WriteRegister(8, 0x2B);
    card.WriteRegister(kPortB, 0xC3);
    card.WriteRegister(15, 0x80);
    card.WriteRegister(11, 0x44);
    EXPECT_EQ(card.ReadRegister(8), 0x2B);
    EXPECT_EQ(card.ReadRegister(kPortB), 0xC3);
    EXPECT_EQ(card.ReadRegister(15), 0x80);
    EXPECT_EQ(card.ReadRegister(11), 0x44);
    EXPECT_EQ(card.Read32(60), 0xFFFFFF80u);
}

TEST_F(CardCounting, TheAccessLogRecordsWhatTheProgramDidAndWhen)
{
    card.WriteRegister(15, 0x10);   // before the log: not recorded
    card.SetAccessLog(true);
    card.WriteRegister(kPortA, 0x06);
    clock.advance(25ms);
    card.SetEmergencyStop(true);
    card.ReadRegister(kPortA);
    const std::vector<EmulatedCard::Access> expected = {{0, true, kPortA, 0x06}, {25'000'000, false, kPortA, 0x97}};
    EXPECT_EQ(card.TakeAccessLog(), expected);
    EXPECT_TRUE(card.TakeAccessLog().empty());
    card.SetAccessLog(false);
    card.ReadRegister(kPortA);
    EXPECT_TRUE(card.TakeAccessLog().empty());
}

}  // namespace
