#pragma once
// ProgressTracker: the delayed progress dialog of long operations on the user-interface thread. The dialog
// appears only when the operation is still running one second after its start and is at most 80 percent done,
// so short operations never flash a window; once shown it stays until EndProgress. Each report also lets the
// thread's pending messages through, and the dialog's button lets the user ask the operation to stop.
//
//   ProgressTracker t;
//   StartProgress("Scanning...", &t, nullptr);
//   for (...) { StepProgress(&t, percent); if (t.cancelled) break; }
//   EndProgress(&t);

#include <cstdint>
#include <string>

namespace plat {
class Clock;
}

struct ProgressTracker;
using ProgressCallback = void (*)(ProgressTracker* tracker);

constexpr int64_t kProgressDelayMs = 1000;
constexpr int kProgressMaxPercentToShow = 80;

struct ProgressTracker {
    int64_t startTick = 0;                // clock time (ms) at the start
    int64_t dueTick = 0;                  // start + 1000 ms; 0 shows at the next report
    int shown = 0;                        // the dialog was created (or its creation tried)
    ProgressCallback stepCallback = nullptr;  // called at every report once due
    int lastPercentage = 0;               // the value last sent to the progress bar
    int cancelled = 0;                    // the user pressed the dialog's button
    std::string message;                  // the dialog's text
    int dialog = 0;                       // the operator's dialog id; 0 until shown
    int pumpMessages = 0;                 // 1: every report lets pending messages through
    int allowCancel = 0;                  // 0 hides the dialog's button (the caller may set it after start)
    plat::Clock* clock = nullptr;         // the clock of the ticks
};

// Clears the tracker and starts it (message null: empty; clock null: the system clock).
void StartProgress(const char* message, ProgressTracker* tracker, ProgressCallback callback,
                   plat::Clock* clock = nullptr);
void StepProgress(ProgressTracker* tracker, int percentage);
void ShowProgressNow(ProgressTracker* tracker);   // the dialog appears at once
void EndProgress(ProgressTracker* tracker);       // closes a dialog that was shown
