#pragma once
// An emulated motion card on a virtual clock that jumps over every sleep, with a recording operator and trace sink
// in force while it lives: what every test over the emulated card stands on, from a lone card object to a whole
// machine context.

#include "core/controllers/CStepperCard.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <chrono>
#include <memory>

struct EmulatedCardParts {
    emu::EmulatedCard& Emu() { return rig.Card(); }

    // Service ticks of the card until its pending count shows `entries` completed (or the tick limit); how many did.
    int ServiceUntilCompleted(CStepperCard& card, int entries, int maxTicks)
    {
        int done = 0;
        for (int ticks = 0; done < entries && ticks < maxTicks; ++ticks) {
            card.ServiceStep();
            clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
            while (card.TakePending()) ++done;
        }
        return done;
    }

    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    emu::EmulatedAxiscard rig{clock};
    RecordingOperator op;
    ScopedOperator useOp{op};
    std::shared_ptr<plat::RecordingTraceSink> trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink useTrace{trace};
};
