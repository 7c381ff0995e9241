/*
 * Carries the context's notices to the operator and holds a run until the spindle is up to speed,
 * showing progress that the operator can cancel.
 */
#include "core/context/OperatorCalls.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/base/IOperator.h"
#include "core/base/ProgressTracker.h"
#include "core/context/MachineContext.h"
#include "platform/Clock.h"

namespace {

// How often the wait looks at the clock and the dialog's stop button.
constexpr std::chrono::milliseconds kSpindleWaitStep{50};

}  // namespace

void NotifyToolStationsChanged() { Operator().PostAtcStations(); }

// Returns 1 once the ready time has passed, at once if it already has, and 0 if the operator
// cancels.
int WaitSpindleStart(MachineContext* context) {
    plat::Clock& clock = context->clock ? *context->clock : plat::SystemClock::instance();
    const plat::TimePoint ready{plat::Duration{context->spindleReadyNs.load()}};
    if (clock.now() >= ready) return 1;

    ProgressTracker tracker;
    StartProgress("Waiting for Spindle to Start...", &tracker, nullptr, &clock);
    tracker.allowCancel = 1;
    // The floor of 1 ns keeps the division below valid when the delay is 0.
    const double delayNs = std::max<double>(1.0, double(context->cycleDelayMs) * 1e6);
    int result = 1;
    for (plat::TimePoint now = clock.now(); now < ready; now = clock.now()) {
        const double remainingNs = std::chrono::duration<double, std::nano>(ready - now).count();
        // With a delay of 4000 ms and 1000 ms left this gives 75. The clamp covers a ready time
        // further off than the delay, which would come out negative.
        const int percent = std::clamp(static_cast<int>(std::lround((delayNs - remainingNs) * 100.0 / delayNs)), 0, 100);
        StepProgress(&tracker, percent);
        if (tracker.cancelled) {
            result = 0;
            break;
        }
        clock.sleepUntil(std::min(ready, now + kSpindleWaitStep));
    }
    EndProgress(&tracker);
    return result;
}

void ShowProgramPaused(MachineContext*) { Operator().SendRunPrompt("Program Paused"); }
