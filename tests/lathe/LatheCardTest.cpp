// The lathe card against the emulated card: the thread base, the threading segment's divisors and thread mode
// (from the card's register log), the spindle's index pulse starting a threading pass, and the status reading.
#include "lathe/LatheStepperCard.h"
#include "tests/support/EmulatedCardParts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Access = emu::EmulatedCard::Access;

StepperSettings LatheSettings()
{
    StepperSettings s;
    s.rampSteps = 5;
    s.rampTable = "2 5 10 20 40";
    return s;
}

struct LatheCardRig : EmulatedCardParts {
    explicit LatheCardRig(double multiplier = 1, double base = CLatheStepperCard::kZorlatheThreadBase)
        : card(std::make_unique<CLatheStepperCard>(LatheSettings(), clock, rig.Name(), base, multiplier))
    {
    }
    ~LatheCardRig() { card.reset(); }

    // A segment from where the planning stands to (z, x).
    std::unique_ptr<StepSegment> Segment(std::uint8_t kind, double z, double x, double feed)
    {
        auto s = std::make_unique<StepSegment>();
        card->InitSegment(*s, {z, x, 0}, 0x3, feed, false);
        s->kind = kind;
        return s;
    }
    int RunUntilCompleted(int entries, int maxTicks = 4000) { return ServiceUntilCompleted(*card, entries, maxTicks); }

    std::unique_ptr<CLatheStepperCard> card;
};

TEST(LatheCard, TheThreadBaseFollowsTheMultiplier)
{
    const std::pair<double, double> cases[] = {{1, 2304}, {-2, 4608}, {0, 2304}, {1.5, 3456}};
    for (auto [multiplier, base] : cases) {
        LatheCardRig r(multiplier);
        EXPECT_EQ(r.card->ThreadBase(), base) << multiplier;
    }
    LatheCardRig kavlathe(1, CLatheStepperCard::kKavlatheThreadBase);
    EXPECT_EQ(kavlathe.card->ThreadBase(), 4608);
}

// K0 = 5,000,000 / 16 x 60 / 4000 = 4687.5 per minute. A straight thread loads axis 0's divisor alone; a taper also
// axis 1's, scaled by the ratio of the direction cosines; a thread without travel along Z is refused.
TEST(LatheCard, ThreadingDivisors)
{
    LatheCardRig r;
    const double k = 4687.5;
    std::array<std::uint32_t, 4> divisors{};
    std::uint8_t mode = 0xFF;

    auto straight = r.Segment(kSegmentThreading, -0.5, 0, 100);
    ASSERT_TRUE(r.card->ComputeConstantRate(*straight, divisors, mode));
    EXPECT_EQ(divisors[0], static_cast<std::uint32_t>(k / 100 + 0.5));
    EXPECT_EQ(divisors[1], 0u);
    EXPECT_EQ(mode, 0);

    r.card->SetPlannedSteps({}, 0x7);
    auto taper = r.Segment(kSegmentThreading, -0.4, 0.3, 100);   // c0 0.8, c1 0.6
    ASSERT_TRUE(r.card->ComputeConstantRate(*taper, divisors, mode));
    EXPECT_EQ(divisors[0], static_cast<std::uint32_t>(k / 100 + 0.5));
    EXPECT_EQ(divisors[1], static_cast<std::uint32_t>(k / (100 * 0.6 / 0.8) + 0.5));

    r.card->SetPlannedSteps({}, 0x7);
    auto across = r.Segment(kSegmentThreading, 0, 0.3, 100);
    EXPECT_FALSE(r.card->ComputeConstantRate(*across, divisors, mode));
}

// Two threading segments in a row switch the card's thread mode on once (a read of 11, a write of 10 with bit 2, a
// read of 8); the ordinary segment after them switches it off (a read of 10) as it is loaded.
TEST(LatheCard, ThreadModeSwitchesOnceForTwoThreadsAndOffForTheNextSegment)
{
    LatheCardRig r;
    ASSERT_EQ(r.card->Init(), 1);
    r.Emu().ResetStepCounts();   // the start-up test's steps
    r.Emu().SetSpindleRpm(600);
    r.card->SetCardOutputs(0x08, true);   // the spindle turns
    r.card->SetPlannedSteps({}, 0x7);
    auto first = r.Segment(kSegmentThreading, -0.1, 0, 10);
    auto second = r.Segment(kSegmentThreading, -0.2, 0, 10);
    auto plain = r.Segment(kSegmentRamped, -0.3, 0, 10);
    r.Emu().SetAccessLog(true);
    for (StepSegment* s : {first.get(), second.get(), plain.get()}) ASSERT_EQ(r.card->QueueSegment(s), 1);
    EXPECT_EQ(r.RunUntilCompleted(3), 3);
    const std::vector<Access> log = r.Emu().TakeAccessLog();
    int on = 0, off = 0;
    for (std::size_t i = 0; i + 2 < log.size(); ++i) {
        const Access& a = log[i];
        if (!a.write && a.reg == 11 && log[i + 1].write && log[i + 1].reg == 10 && (log[i + 1].value & 0x04) &&
            !log[i + 2].write && log[i + 2].reg == 8)
            ++on;
    }
    for (const Access& a : log)
        if (!a.write && a.reg == 10) ++off;
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 1);
    EXPECT_FALSE(r.Emu().ThreadMode());
    EXPECT_EQ(r.Emu().StepPosition(0), -1200);
}

// In thread mode the card starts a pass with the spindle: nothing moves until the index pulse.
TEST(LatheCard, AThreadingPassStartsOnTheIndexPulse)
{
    LatheCardRig r;
    ASSERT_EQ(r.card->Init(), 1);
    r.Emu().ResetStepCounts();
    r.Emu().SetSpindleRpm(60);            // one revolution a second
    r.card->SetCardOutputs(0x08, true);
    r.card->SetPlannedSteps({}, 0x7);
    auto thread = r.Segment(kSegmentThreading, -0.1, 0, 10);
    ASSERT_TRUE(r.card->StartSegment(thread.get()));
    EXPECT_TRUE(r.card->ThreadModeOnCard());
    r.clock.advance(900ms);
    EXPECT_EQ(r.Emu().StepsEmitted(0), 0u);
    r.clock.advance(200ms);
    EXPECT_GT(r.Emu().StepsEmitted(0), 0u);
}

// The card's status as the lathes read it: e-stop and limit inputs, the latch of bit 1 and the turret's index
// running into its switch.
TEST(LatheCard, StatusTranslation)
{
    struct Case {
        const char* what;
        std::uint32_t options;
        bool mirror;
        std::uint8_t kind;
        std::uint32_t status;
        std::uint32_t faults;
    };
    const Case cases[] = {
        {"bit 7", 0, false, kSegmentRamped, 0x80, 0x04},
        {"bit 3", 0, false, kSegmentRamped, 0x08, 0x01},
        {"bit 2 on a move", 0, false, kSegmentRamped, 0x04, 0x08},
        {"bit 2 on a turret index", 0, false, kSegmentConstantRate, 0x04, 0},
        {"bit 2 on a thread", 0, false, kSegmentThreading, 0x04, 0x08},
        {"bit 1 without option 1", 0, false, kSegmentRamped, 0x02, 0x10},
        {"bit 1, option 1, mirror", 1, true, kSegmentRamped, 0x02, 0},
        {"bit 1, option 1, no mirror", 1, false, kSegmentRamped, 0x02, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LatheCardRig r;
        ASSERT_EQ(r.card->Init(), 1);
        r.card->SetOptions(c.options | (c.mirror ? CStepper::kOptOutput2Mirror : 0));
        auto segment = r.Segment(c.kind, -0.5, 0, 10);
        ASSERT_TRUE(r.card->StartSegment(segment.get()));
        EXPECT_EQ(r.card->RecordFaults(c.status), c.faults);
    }
    // The latch once set keeps taking bit 1 away, until the bit is seen clear.
    LatheCardRig r;
    r.card->SetOptions(1 | CStepper::kOptOutput2Mirror);
    EXPECT_EQ(r.card->RecordFaults(0x02), 0u);
    r.card->SetOptions(1);
    EXPECT_EQ(r.card->RecordFaults(0x02), 0u);
    EXPECT_EQ(r.card->RecordFaults(0x80), 0x04u);
    EXPECT_EQ(r.card->RecordFaults(0x02), 0x10u);
}

}  // namespace
