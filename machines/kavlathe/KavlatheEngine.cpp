/*
 * Adds a two-range spindle to the lathe's stepper card. Speeds in the machine context and in
 * blocks stay as programmed, and they are divided by the range ratio only on their way to the
 * card. KavlatheModel supplies the card factory and the set-up function, which installs the speed
 * hooks and restores the saved range.
 */
#include "machines/kavlathe/KavlatheEngine.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/StepperHandlers.h"
#include "core/engine/MotionNodePool.h"

namespace {

constexpr double kRangeRatio = 3.0;

// Null when there is no card or it is of another type, so callers must test the result.
CKavlatheStepperCard* KavlatheCard(MachineContext* context)
{
    return dynamic_cast<CKavlatheStepperCard*>(StepCard(context));
}

std::unique_ptr<CStepperCard> MakeKavlatheCard(MachineContext*, const StepperSettings& settings, plat::Clock& clock,
                                               const std::string& device, double threadBase, double multiplier)
{
    return std::make_unique<CKavlatheStepperCard>(settings, clock, device, threadBase, multiplier);
}

int SpindleSpeedHook(MachineContext* c, double speed)
{
    c->spindleSpeed = speed;
    CStepperCard* card = StepCard(c);
    return card ? card->QueueSpindleSpeed(static_cast<int>(SpindleCardSpeed(c, speed))) : 0;
}

// Uses the same section and key that StepperSetUp reads at start. Without this card the range
// counts as low and 0 is written.
intptr_t StoreSpindleRange(MachineContext* c, intptr_t, intptr_t)
{
    WriteSettingInt(c, "Spindle", "HighRange", IsSpindleHighRange(c));
    return 1;
}

// Kind 8: the programmed speed becomes the current one when the block starts; the card gets its own.
int SpeedHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 5) return StepSpeedHandler(context, item, phase);
    // The shared handler takes its speed from the block, so the card's speed is put there for the
    // call only. In high range 1500 becomes 500 and then 1500 again; left at 500, the block would
    // be divided once more if it ran again.
    double& speed = AsNode(item)->block->spindleSpeed.speed;
    const double programmed = speed;
    speed = SpindleCardSpeed(AsContext(context), programmed);
    const int result = StepSpeedHandler(context, item, phase);
    speed = programmed;
    return result;
}

void StepperSetUp(MachineContext* context, ControllerHooks& hooks)
{
    hooks.setSpindleSpeed = SpindleSpeedHook;
    hooks.internal41 = StoreSpindleRange;
    SetBlockHandler(context, BlockSpindleSpeed, SpeedHandler);
    if (CKavlatheStepperCard* card = KavlatheCard(context)) {
        // The range the machine was left in: the card is switched, the speeds are as they were saved.
        const bool high = ReadSettingInt(context, "Spindle", "HighRange", 0) == 1;
        card->StoreHighRange(high);
        card->SetSpindleHighRange(high);
    }
}

}  // namespace

CKavlatheStepperCard::CKavlatheStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName,
                                           double threadBase, double multiplier)
    : CLatheStepperCard(settings, clock, std::move(deviceName), threadBase, multiplier)
{
}

int CKavlatheStepperCard::SetSpindleHighRange(bool on)
{
    // The lock covers both the read and the write of the port, so a change to its other bits by
    // another thread in between is not lost.
    auto lock = CardLock();
    const std::uint8_t portB = PortB_cardlocked();
    SetPortB_cardlocked(static_cast<std::uint8_t>(on ? portB | kHighRangeBit : portB & ~kHighRangeBit));
    return 1;
}

LatheModel KavlatheModel()
{
    LatheModel model;
    model.name = "Kavlathe";
    model.threadBase = CLatheStepperCard::kKavlatheThreadBase;
    model.jogFeedLimitInWizard = false;
    model.turretLimitInputs = false;
    model.makeCard = MakeKavlatheCard;
    model.stepperSetUp = StepperSetUp;
    return model;
}

int SetSpindleHighRange(MachineContext* context, int on)
{
    CKavlatheStepperCard* card = KavlatheCard(context);
    // Leaving when the range is already right also keeps the factor below from being applied
    // twice.
    if (!card || card->HighRange() == (on != 0)) return 0;
    card->StoreHighRange(on != 0);
    card->SetSpindleHighRange(on != 0);
    // Both speeds scale with the gear while the card's own speed stays the same: 900 in low range
    // becomes 2700 in high, which SpindleCardSpeed turns back into 900.
    const double factor = on ? kRangeRatio : 1.0 / kRangeRatio;
    context->maxSpindleSpeed *= factor;
    context->spindleSpeed *= factor;
    return 1;
}

int IsSpindleHighRange(MachineContext* context)
{
    CKavlatheStepperCard* card = KavlatheCard(context);
    return card && card->HighRange() ? 1 : 0;
}

double SpindleCardSpeed(MachineContext* context, double speed)
{
    return IsSpindleHighRange(context) ? speed / kRangeRatio : speed;
}
