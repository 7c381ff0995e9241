#pragma once
// The motion card as the lathes drive it: the card object with the lathes' two segment kinds of constant rate,
// the turret's index (kind 17, the card's third step channel) and the spindle-synchronised threading move (kind
// 18), for which the card is switched into its thread mode; and the lathes' reading of the card's status.
//
// Thread mode: wanted when a threading segment starts, switched on the card as the segment is loaded (a read of
// register 11, a write of register 10 with bit 2, a read of register 8) and off as the next other segment is
// loaded (a read of register 10); two threading segments in a row switch it once.
//
// Rates: a threading segment runs at the thread base (2304, or 4608 on the Kavlathe, times |"ThreadFeedMultiplier"|)
// times its feed: axis 0's divisor is K0 / feed, axis 1's K1 / (feed x c1 / c0) for a taper, where Ki is the
// card's per-minute rate constant of axis i and ci its direction cosine. A threading segment without travel along
// axis 0 is refused.

#include "core/controllers/CStepperCard.h"

class CLatheStepperCard : public CStepperCard {
public:
    static constexpr double kZorlatheThreadBase = 2304.0;
    static constexpr double kKavlatheThreadBase = 4608.0;
    static constexpr int kRegThreadArm = 11;
    static constexpr std::uint8_t kThreadStrobe = 0x04;

    // threadBase: the model's base; multiplier: "ThreadFeedMultiplier" (its magnitude; one not above the geometry
    // tolerance counts as 1).
    CLatheStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName, double threadBase,
                      double multiplier);

    double ThreadBase() const { return threadBase_; }
    // Stores the wanted thread mode (the card is switched as the next segment is loaded). 1.
    int SetThreadMode(bool on);
    bool ThreadModeOnCard();

    std::uint32_t RecordFaults(std::uint32_t bits) override;
    bool ComputeConstantRate(const StepSegment& segment, std::array<std::uint32_t, 4>& divisors,
                             std::uint8_t& mode) override;

protected:
    void SegmentStarting_locked(const StepSegment& segment) override;
    void SegmentLoaded_cardlocked() override;

private:
    double threadBase_;
    // Both touched only under the step generator's lock (the wanted mode) and inside a segment load.
    bool threadWanted_ = false;
    bool threadOnCard_ = false;
    bool statusLatch_ = false;
};
