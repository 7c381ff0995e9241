/*
 * Adds threading to the stepper card and turns the card's status bits into the lathes' fault bits.
 * The wanted thread mode is noted as a segment starts, but the registers are touched only as a
 * segment is loaded, and only when the card's mode differs from the wanted one. Rates are worked
 * out per segment as step divisors.
 */
#include "lathe/LatheStepperCard.h"

#include "core/base/GeomLib.h"

#include <cmath>

namespace {

constexpr std::uint32_t kOptStatusLatch = 0x1;   // the card's status bit 1 may be latched away

// Rounds to the nearest whole number and caps it at 65535; zero, negative and NaN values give 0.
// So 100.6 becomes 101.
std::uint32_t RoundedDivisor(double value)
{
    if (!(value > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(value + 0.5, 65535.0));
}

}  // namespace

CLatheStepperCard::CLatheStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName,
                                     double threadBase, double multiplier)
    : CStepperCard(settings, clock, std::move(deviceName))
{
    // A multiplier of -2 doubles the base, while 0 leaves it unchanged.
    const double m = std::fabs(multiplier);
    threadBase_ = threadBase * (m > GetTolerance() ? m : 1.0);
}

int CLatheStepperCard::SetThreadMode(bool on)
{
    if (threadWanted_ != on) threadWanted_ = on;
    return 1;
}

bool CLatheStepperCard::ThreadModeOnCard()
{
    auto lock = CardLock();
    return threadOnCard_;
}

void CLatheStepperCard::SegmentStarting_locked(const StepSegment& segment)
{
    SetThreadMode(segment.kind == kSegmentThreading);
}

void CLatheStepperCard::SegmentLoaded_cardlocked()
{
    if (threadWanted_ == threadOnCard_) return;
    std::uint8_t ignored = 0;
    if (threadWanted_) {
        // The registers are read for the effect on the card, so the values are dropped and the
        // order of the accesses matters.
        ReadRegister_cardlocked(kRegThreadArm, ignored);
        // The strobe: bit 2 written once; the shadow keeps it clear.
        WriteRegister_cardlocked(kRegPortB, static_cast<std::uint8_t>(PortB_cardlocked() | kThreadStrobe));
        ReadRegister_cardlocked(kRegPortC, ignored);
    } else {
        ReadRegister_cardlocked(kRegPortB, ignored);
    }
    threadOnCard_ = threadWanted_;
}

std::uint32_t CLatheStepperCard::RecordFaults(std::uint32_t bits)
{
    std::uint32_t faults = 0;
    if (bits & 0x80) faults |= 0x04;
    if (bits & 0x08) faults |= 0x01;
    // Bit 1 clear ends the latch. Bit 1 set is a fault unless latching is allowed and either the
    // mirror option is on or the latch is already set.
    if (!(bits & 0x02)) {
        statusLatch_ = false;
    } else if (!(Options() & kOptStatusLatch)) {
        faults |= 0x10;
    } else if (Options() & kOptOutput2Mirror) {
        statusLatch_ = true;
    } else if (!statusLatch_) {
        faults |= 0x10;
    }
    // The turret's index runs into the switch on purpose.
    if ((bits & 0x04) && CurrentKind_locked() != kSegmentConstantRate) faults |= 0x08;
    AddFaultBits(faults);
    return faults;
}

bool CLatheStepperCard::ComputeConstantRate(const StepSegment& segment, std::array<std::uint32_t, 4>& divisors,
                                            std::uint8_t& mode)
{
    divisors = {};
    mode = 0;
    if (segment.kind != kSegmentThreading) {
        double feed = segment.feed;
        std::uint8_t ignored = 0;
        ComputeRateDivisors(feed, segment.fractions, segment.axisMask, divisors, ignored);
        return feed > 0;
    }
    const double feed = segment.feed;
    const double c0 = segment.fractions[0];
    // A thread needs travel along the spindle's axis: its rate along X is measured against it.
    if (!(feed > 0) || !(segment.axisMask & 0x1) || c0 <= 0) return false;
    divisors[0] = RoundedDivisor(Ki(0) / feed);
    // With cosines 0.8 and 0.6, axis 1 runs at 0.75 of the feed, so its divisor is K1 / (0.75 x
    // feed).
    if (segment.axisMask & 0x2) divisors[1] = RoundedDivisor(Ki(1) / (feed * segment.fractions[1] / c0));
    return divisors[0] != 0;
}
