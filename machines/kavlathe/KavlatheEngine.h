#pragma once
// The Kavlathe: the lathes' engine (lathe/LatheEngine.h) with a two-range spindle gear, the thread base 4608 and
// its own stepper-controller hooks:
//
//   38 spindle speed   the speed becomes the current one; the card gets a third of it in the high range
//   41                 the range is written to "Spindle"/"HighRange" with the machine settings
//   8 jog              the lathes' two axes, at the jog feed even while the reference-point wizard is open
//   23 limit switches  the mills' mapping (no turret inputs)
//   kind 8             the spindle-speed block, a third of the speed to the card in the high range
//
// In the high range the spindle turns three times faster for the same card command. The range is kept in the card
// object, read from "Spindle"/"HighRange" (default 0) when the controller is set up.
//
//   InstallLatheEngine(KavlatheModel());

#include "lathe/LatheController.h"
#include "lathe/LatheStepperCard.h"

#include <atomic>

struct MachineContext;

LatheModel KavlatheModel();

// The Kavlathe's card: the lathe card with the spindle's range on bit 0x10 of register 10.
class CKavlatheStepperCard : public CLatheStepperCard {
public:
    static constexpr std::uint8_t kHighRangeBit = 0x10;

    CKavlatheStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName, double threadBase,
                         double multiplier);
    // Under the card's lock: the range bit of port B, written at once unless the writes are held. 1.
    int SetSpindleHighRange(bool on);
    bool HighRange() const { return highRange_.load(); }
    void StoreHighRange(bool on) { highRange_.store(on); }

private:
    std::atomic<bool> highRange_{false};
};

// 0 when the range does not change; otherwise the card's range, and the maximum and current spindle speeds times 3
// (high) or a third (low). 1.
int SetSpindleHighRange(MachineContext* context, int on);
int IsSpindleHighRange(MachineContext* context);
// The card command a speed takes: a third of it in the high range.
double SpindleCardSpeed(MachineContext* context, double speed);
