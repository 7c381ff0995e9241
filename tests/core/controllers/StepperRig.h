#pragma once
// A card object on an emulated card, on a virtual clock that jumps over every sleep, with a recording operator
// and trace: what the stepper tests share.

#include "core/controllers/CStepperCard.h"
#include "tests/support/EmulatedCardParts.h"

#include <memory>

inline StepperSettings RigSettings()
{
    StepperSettings s;
    s.rampSteps = 5;
    s.rampTable = "2 5 10 20 40";
    s.rampUpdateRate = 50;
    return s;
}

struct StepperRig : EmulatedCardParts {
    explicit StepperRig(StepperSettings settings = RigSettings())
        : card(std::make_unique<CStepperCard>(settings, clock, rig.Name()))
    {
    }
    ~StepperRig() { card.reset(); }

    // Runs service ticks until the pending count shows `entries` completed (or the tick limit).
    int RunUntilCompleted(int entries, int maxTicks = 4000) { return ServiceUntilCompleted(*card, entries, maxTicks); }

    std::unique_ptr<CStepperCard> card;
};
