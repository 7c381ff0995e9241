#pragma once
// A card object on an emulated card, on a virtual clock that jumps over every sleep, with a recording operator
// and trace: what the stepper tests share.

#include "core/controllers/CStepperCard.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <chrono>
#include <memory>

inline StepperSettings RigSettings()
{
    StepperSettings s;
    s.rampSteps = 5;
    s.rampTable = "2 5 10 20 40";
    s.rampUpdateRate = 50;
    return s;
}

struct StepperRig {
    explicit StepperRig(StepperSettings settings = RigSettings())
        : card(std::make_unique<CStepperCard>(settings, clock, rig.Name()))
    {
    }
    ~StepperRig() { card.reset(); }

    emu::EmulatedCard& Emu() { return rig.Card(); }
    // Runs service ticks until the pending count shows `entries` completed (or the tick limit).
    int RunUntilCompleted(int entries, int maxTicks = 4000)
    {
        int done = 0;
        int ticks = 0;
        while (done < entries && ticks < maxTicks) {
            card->ServiceStep();
            clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
            while (card->TakePending()) ++done;
            ++ticks;
        }
        return done;
    }

    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    emu::EmulatedAxiscard rig{clock};
    RecordingOperator op;
    ScopedOperator useOp{op};
    std::shared_ptr<plat::RecordingTraceSink> trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink useTrace{trace};
    std::unique_ptr<CStepperCard> card;
};
