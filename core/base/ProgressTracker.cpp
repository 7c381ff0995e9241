/*
 * Runs a delayed progress dialog through the operator, keeping all state in the caller's tracker.
 * StartProgress sets the due time, and each later report either returns early or updates the
 * dialog, runs the callback, pumps messages and polls for a stop, in that order.
 */
#include "core/base/ProgressTracker.h"

#include "core/base/IOperator.h"
#include "platform/Clock.h"

#include <chrono>

namespace {

int64_t NowMs(plat::Clock* clock)
{
    plat::Clock& c = clock ? *clock : plat::SystemClock::instance();
    return std::chrono::duration_cast<std::chrono::milliseconds>(c.now().time_since_epoch()).count();
}

}  // namespace

void StartProgress(const char* message, ProgressTracker* tracker, ProgressCallback callback, plat::Clock* clock)
{
    *tracker = ProgressTracker{};
    tracker->clock = clock;
    tracker->startTick = NowMs(clock);
    tracker->dueTick = tracker->startTick + kProgressDelayMs;
    tracker->message = message ? message : "";
    tracker->stepCallback = callback;
    tracker->pumpMessages = 1;
    tracker->allowCancel = 0;
}

void StepProgress(ProgressTracker* tracker, int percentage)
{
    IOperator& op = Operator();
    if (!tracker->shown) {
        // Until the dialog is due, the callback, the message pump and the stop check are skipped
        // too. A late report of 80 still opens it, 81 does not.
        if (percentage > kProgressMaxPercentToShow || NowMs(tracker->clock) < tracker->dueTick) return;
        // Set before the creation, so a dialog id of 0 is not retried at each report.
        tracker->shown = 1;
        tracker->dialog = op.CreateProgressDialog(tracker->message, tracker->allowCancel != 0);
    }
    if (tracker->dialog && percentage != tracker->lastPercentage) {
        tracker->lastPercentage = percentage;
        op.SetProgressPosition(tracker->dialog, percentage);
    }
    if (tracker->stepCallback) tracker->stepCallback(tracker);
    if (tracker->pumpMessages) op.PumpMessages();
    if (tracker->dialog && op.ProgressStopRequested(tracker->dialog)) tracker->cancelled = 1;
}

void ShowProgressNow(ProgressTracker* tracker)
{
    tracker->dueTick = 0;
    StepProgress(tracker, 0);
}

void EndProgress(ProgressTracker* tracker)
{
    if (!tracker->dialog) return;
    Operator().DestroyProgressDialog(tracker->dialog);
    // Makes a second call do nothing.
    tracker->dialog = 0;
}
