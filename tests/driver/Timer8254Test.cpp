// The emulated 8254 counter: rate generator periods, terminal count, latching and read-back, the gate.
#include "driver/emulated/Timer8254.h"

#include <gtest/gtest.h>

namespace {

using emu::Timer8254;

void Load(Timer8254& chip, int n, std::uint16_t count)
{
    chip.WriteCounter(n, count & 0xFF);
    chip.WriteCounter(n, count >> 8);
}

std::uint16_t ReadCount(Timer8254& chip, int n)
{
    const std::uint8_t lo = chip.ReadCounter(n);
    const std::uint8_t hi = chip.ReadCounter(n);
    return static_cast<std::uint16_t>(lo | hi << 8);
}

TEST(Timer8254, Mode2GivesOneOutputPulsePerDivisorClocks)
{
    struct Case {
        std::uint16_t count;
        bool bcd;
        std::uint64_t period;
    };
    const Case cases[] = {{2, false, 2},        {3, false, 3},           {100, false, 100},
                          {1042, false, 1042},  {65535, false, 65535},   {0, false, 65536},
                          {0x1000, true, 1000}, {0, true, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        Timer8254 chip;
        chip.WriteControl(static_cast<std::uint8_t>(0x34 | (c.bcd ? 1 : 0)));   // counter 0, low/high, mode 2
        Load(chip, 0, c.count);
        auto& counter = chip.counter(0);
        EXPECT_EQ(counter.Clock(1).falls, 0u);   // the load
        EXPECT_EQ(counter.Clock(c.period - 2).falls, 0u);
        EXPECT_TRUE(counter.Out());
        EXPECT_EQ(counter.Clock(1).falls, 1u);
        EXPECT_FALSE(counter.Out());
        EXPECT_EQ(counter.Clock(1).falls, 0u);   // the reload ends the low pulse
        EXPECT_TRUE(counter.Out());
        EXPECT_EQ(counter.Clock(5 * c.period).falls, 5u);
        EXPECT_EQ(counter.Clock(c.period - 2).falls, 0u);
        EXPECT_EQ(counter.Clock(1).falls, 1u);
    }
}

TEST(Timer8254, Mode0RaisesOutAfterCountPlusOneClocks)
{
    struct Case {
        std::uint16_t count;
        bool bcd;
        std::uint64_t untilHigh;
    };
    const Case cases[] = {{1, false, 2},         {2, false, 3},         {255, false, 256}, {1041, false, 1042},
                          {65535, false, 65536}, {0, false, 65537},     {0x0999, true, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.untilHigh);
        Timer8254 chip;
        chip.WriteControl(static_cast<std::uint8_t>(0x70 | (c.bcd ? 1 : 0)));   // counter 1, low/high, mode 0
        Load(chip, 1, c.count);
        auto& counter = chip.counter(1);
        EXPECT_FALSE(counter.Out());
        EXPECT_EQ(counter.Clock(c.untilHigh - 1).whileLow, c.untilHigh - 1);
        EXPECT_FALSE(counter.Out());
        EXPECT_EQ(counter.Clock(1).whileLow, 1u);
        EXPECT_TRUE(counter.Out());
        // Past the terminal count the element wraps on but OUT stays high until a new count.
        EXPECT_EQ(counter.Clock(10).whileLow, 0u);
        EXPECT_TRUE(counter.Out());
        Load(chip, 1, 5);
        EXPECT_FALSE(counter.Out());
        EXPECT_EQ(counter.Clock(100).whileLow, 6u);
    }
}

TEST(Timer8254, ReadBackLatchesStatusThenCount)
{
    Timer8254 chip;
    chip.WriteControl(0xB0);   // counter 2, low/high, mode 0
    Load(chip, 2, 1000);
    // Before the load pulse the count is still null.
    chip.WriteControl(0xE0 | 0x08);
    EXPECT_EQ(chip.ReadCounter(2), 0x70);   // OUT low, null count, access 3, mode 0
    chip.counter(2).Clock(101);             // load, then 100 counts
    chip.WriteControl(0xC0 | 0x08);         // status and count of counter 2
    EXPECT_EQ(chip.ReadCounter(2), 0x30);
    chip.counter(2).Clock(50);
    chip.WriteControl(0xD0 | 0x08);         // count only: ignored, the latched count is still unread
    EXPECT_EQ(ReadCount(chip, 2), 900);
    EXPECT_EQ(ReadCount(chip, 2), 850);     // unlatched: the live count
    // The counter-latch command latches the count alone.
    chip.WriteControl(0x80);
    chip.counter(2).Clock(10);
    EXPECT_EQ(ReadCount(chip, 2), 850);
    // After the terminal count the status shows OUT high.
    chip.counter(2).Clock(900);
    chip.WriteControl(0xE0 | 0x08);
    EXPECT_EQ(chip.ReadCounter(2) & 0x80, 0x80);
}

TEST(Timer8254, StatusEchoesTheProgrammedControlWord)
{
    Timer8254 chip;
    for (int n = 0; n < 3; ++n)
        for (int rw = 1; rw <= 3; ++rw)
            for (int mode = 0; mode <= 5; ++mode)
                for (int bcd = 0; bcd <= 1; ++bcd) {
                    const auto word = static_cast<std::uint8_t>(n * 64 + rw * 16 + mode * 2 + bcd);
                    chip.WriteControl(word);
                    chip.WriteControl(static_cast<std::uint8_t>(0xE0 | (2 << n)));
                    EXPECT_EQ(chip.ReadCounter(n) & 0x3F, word & 0x3F) << int(word);
                }
}

TEST(Timer8254, GateStopsTheRateGeneratorAndItsRiseRestartsThePeriod)
{
    Timer8254 chip;
    chip.WriteControl(0x34);   // counter 0, low/high, mode 2
    Load(chip, 0, 10);
    auto& counter = chip.counter(0);
    counter.SetGate(false);
    EXPECT_EQ(counter.Clock(100).falls, 0u);
    EXPECT_TRUE(counter.Out());
    counter.SetGate(true);
    EXPECT_EQ(counter.Clock(1 + 8).falls, 0u);   // load, then 8 of the 9 counts before the pulse
    counter.SetGate(false);                      // mid-period: stops, OUT high
    EXPECT_EQ(counter.Clock(50).falls, 0u);
    counter.SetGate(true);                       // a fresh period, not the rest of the old one
    EXPECT_EQ(counter.Clock(9).falls, 0u);
    EXPECT_EQ(counter.Clock(1).falls, 1u);
}

TEST(Timer8254, ANewDivisorTakesEffectAtTheNextReload)
{
    Timer8254 chip;
    chip.WriteControl(0x34);
    Load(chip, 0, 100);
    auto& counter = chip.counter(0);
    counter.Clock(1 + 50);
    Load(chip, 0, 10);
    EXPECT_EQ(counter.Clock(48).falls, 0u);   // the running period still counts down from 100
    EXPECT_EQ(counter.Clock(1).falls, 1u);
    EXPECT_EQ(counter.Clock(1 + 20).falls, 2u);   // reload, then periods of 10
}

TEST(Timer8254, Mode0HoldsCountingBetweenTheTwoCountBytes)
{
    Timer8254 chip;
    chip.WriteControl(0x30);
    Load(chip, 0, 100);
    auto& counter = chip.counter(0);
    counter.Clock(11);
    EXPECT_EQ(counter.CountingElement(), 90);
    chip.WriteCounter(0, 5);   // low byte only
    counter.Clock(20);
    EXPECT_EQ(counter.CountingElement(), 90);
    chip.WriteCounter(0, 0);   // high byte: count 5 loads on the next pulse
    counter.Clock(1);
    EXPECT_EQ(counter.CountingElement(), 5);
    EXPECT_FALSE(counter.Out());
    // A low gate suspends a mode 0 count.
    counter.SetGate(false);
    counter.Clock(20);
    EXPECT_EQ(counter.CountingElement(), 5);
    counter.SetGate(true);
    counter.Clock(5);
    EXPECT_TRUE(counter.Out());
}

TEST(Timer8254, TheOtherModesPulseWhereTheChipWould)
{
    // Mode 3: a square wave, one falling edge per period, high for the larger half.
    {
        Timer8254 chip;
        chip.WriteControl(0x36);
        Load(chip, 0, 5);
        auto& c = chip.counter(0);
        EXPECT_EQ(c.Clock(1 + 2).falls, 0u);
        EXPECT_EQ(c.Clock(1).falls, 1u);
        EXPECT_FALSE(c.Out());
        EXPECT_EQ(c.Clock(2).falls, 0u);
        EXPECT_TRUE(c.Out());
        EXPECT_EQ(c.Clock(50).falls, 10u);
    }
    // Mode 4: one low pulse a count after the load, then nothing until a new count.
    {
        Timer8254 chip;
        chip.WriteControl(0x38);
        Load(chip, 0, 10);
        auto& c = chip.counter(0);
        EXPECT_EQ(c.Clock(10).falls, 0u);
        EXPECT_EQ(c.Clock(1).falls, 1u);
        EXPECT_FALSE(c.Out());
        EXPECT_EQ(c.Clock(1000).falls, 0u);
        EXPECT_TRUE(c.Out());
    }
    // Modes 1 and 5 wait for a rising gate: 1 holds OUT low for the count, 5 gives one pulse at its end.
    for (std::uint8_t word : {0x32, 0x3A}) {
        SCOPED_TRACE(int(word));
        Timer8254 chip;
        chip.WriteControl(word);
        Load(chip, 0, 10);
        auto& c = chip.counter(0);
        c.SetGate(false);
        EXPECT_EQ(c.Clock(100).falls, 0u);
        EXPECT_TRUE(c.Out());
        c.SetGate(true);
        const auto r = c.Clock(12);
        EXPECT_EQ(r.falls, 1u);
        EXPECT_EQ(r.whileLow, word == 0x32 ? 10u : 1u);
        EXPECT_TRUE(c.Out());
    }
}

}  // namespace
