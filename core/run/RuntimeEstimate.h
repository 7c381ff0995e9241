#pragma once
// The runtime estimate: a run of the program through the engine whose handler table only adds up the minutes and
// the distance of its moves (straight moves without a feed of their own at the rapid feed), follows program flow,
// offsets, units and coordinate systems, and shows its progress every fifth line in a dialog whose button cancels
// it (stop code 2). Reference moves are counted, not expanded. It runs as a verification (no machine motion) with
// the tables overridden, and ends with the text
//   Estimated Time (HH:MM:SS):\t00:01:30\nEstimated Distance (in):\t12.5

#include <string>

#include "core/base/CommandBlock.h"
#include "core/base/ProgressTracker.h"

struct MachineContext;

struct RuntimeEstimate {
    double minutes = 0;
    double distance = 0;
    int lineCount = 0;
    int lineBlocks = 0;
    ProgressTracker progress;
    bool progressShown = false;
};

// Readies the context: flags 0x2000000 and 0x400000 on, 0x2, 0x8 and 0x10 off, start line 0, the estimate's
// handler table in force with the kind-32 filter taken out, totals zero, the progress dialog shown.
void SetUpRuntimeEstimate(MachineContext* context);
// Undoes the set-up; returns the result text for stop codes 0 and 1, else an empty text.
std::string FinishRuntimeEstimate(MachineContext* context);
// The record of the estimate in progress (null between estimates).
RuntimeEstimate* CurrentEstimate(MachineContext* context);
// The totals of the estimate in progress or, between estimates, of the last one.
const RuntimeEstimate& LastRuntimeEstimate();

std::string EstimateResultText(double minutes, double distance, bool metric);
// The estimate's handler table.
BlockHandlerTable EstimateHandlerTable();
