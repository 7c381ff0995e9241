/*
 * Replaces a machine context's block handlers with a table that adds up minutes and distance, and
 * later restores what it replaced. SetUpRuntimeEstimate points the context at one file-wide
 * record, and the handlers reach that record through the context while the engine walks the
 * program. FinishRuntimeEstimate has to follow on the same context: it puts the saved table and
 * filter back and turns the totals into text. As the state is a single global, one estimate can be
 * in force at a time.
 */
#include "core/run/RuntimeEstimate.h"

#include <cmath>
#include <cstdio>

#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcSegmentBatch.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ThreadingMove.h"
#include "core/language/ProgramText.h"

namespace {

struct EstimateState {
    RuntimeEstimate record;
    bool tablesSaved = false;
    BlockHandlerTable savedHandlers{};       // the table in force before the estimate
    BlockFilter savedReferenceFilter = nullptr;
};

EstimateState g_estimate;

QueueNode* NodeOf(BlockLink* item) { return static_cast<QueueNode*>(item); }

RuntimeEstimate* Record(void* context)
{
    MachineContext* c = static_cast<MachineContext*>(context);
    return c ? static_cast<RuntimeEstimate*>(c->estimate) : nullptr;
}

// Kinds 3 to 7 and 32 to 34: the block's minutes and length go into the totals when it starts.
int TimeHandler(void* context, BlockLink* item, int phase)
{
    // In phase 6 the item is the command block itself, whereas phase 1 brings a queue node that
    // points to its block, hence the two different casts.
    if (phase == 6) {
        const int kind = static_cast<CommandBlock*>(item)->kind;
        return kind == BlockFeedMove || kind == BlockRapidMove ? CallDefaultBlockHandler(context, item, phase) : 1;
    }
    if (phase != 1) return 1;
    MachineContext* c = static_cast<MachineContext*>(context);
    RuntimeEstimate* record = Record(context);
    if (!record) return 1;
    // The segments of an arc timed ahead come first, in the order they run.
    AddArcBatch(NodeOf(item)->block, record->minutes, record->distance);
    double length = 0;
    const CommandBlock* block = NodeOf(item)->block;
    // For a threading pass the result is still per turn. If a pass of length 2 with a lead of 0.1
    // comes back as 20 minutes, a spindle at 500 rpm makes it 20 / 500 = 0.04.
    double minutes = GetBlockMinutes(block, c->rapidFeed, &length);
    // A threading pass's F is its lead a turn: it takes the spindle's turns to cover it (without a spindle speed,
    // as long as the simulated machine takes, the lead a minute).
    if (IsThreadingMove(block))
        if (const double rpm = ThreadingSpindleSpeed(c); rpm > 0) minutes /= rpm;
    record->minutes += minutes;
    record->distance += length;
    return 1;
}

// Kind 46: the line becomes current as in a run, and every fifth line the progress dialog moves on.
int ProgressHandler(void* context, BlockLink* item, int phase)
{
    const int result = CallDefaultBlockHandler(context, item, phase);
    if (phase != 1) return result;
    MachineContext* c = static_cast<MachineContext*>(context);
    RuntimeEstimate* record = Record(context);
    // Counts line blocks started, not line numbers, so a loop that repeats a few lines still
    // reaches the cancel check below.
    if (!record || ++record->lineBlocks % 5 != 0) return result;
    const int line = NodeOf(item)->block->line.line;
    const int perMille = record->lineCount > 0 ? static_cast<int>(static_cast<long long>(line) * 1000 / record->lineCount) : 0;
    StepProgress(&record->progress, (perMille + 5) / 10);
    if (record->progress.cancelled) {
        uint8_t none = 0;
        // Writes only while the code is still 0, so a stop reason set earlier is kept.
        c->stopCode.compare_exchange_strong(none, kStopOperator);
    }
    return result;
}

}  // namespace

BlockHandlerTable EstimateHandlerTable()
{
    const BlockHandlerTable builtIn = BuiltInBlockHandlers();
    BlockHandlerTable table{};
    // These kinds keep their built-in handlers. A kind set neither here nor below keeps the empty
    // entry of the value-initialised table.
    for (int kind : {1, 45, 49, 2, 9, 10, 11, 12, 23, 27, 28, 29, 30, 53, 54})
        table[static_cast<size_t>(kind)] = builtIn[static_cast<size_t>(kind)];
    for (int kind : {3, 4, 5, 6, 7, 32, 33, 34}) table[static_cast<size_t>(kind)] = TimeHandler;
    table[BlockLine] = ProgressHandler;
    return table;
}

const RuntimeEstimate& LastRuntimeEstimate() { return g_estimate.record; }

RuntimeEstimate* CurrentEstimate(MachineContext* context) { return static_cast<RuntimeEstimate*>(context->estimate); }

std::string EstimateResultText(double minutes, double distance, bool metric)
{
    // Fractions of a second are cut off: 1.5 minutes become 90 seconds, shown as 00:01:30. Hours
    // do not wrap at 24. The distance comes in as inches, so 2 prints as 50.8 when metric.
    const long long total = static_cast<long long>(minutes * 60);
    char text[160];
    std::snprintf(text, sizeof text, "Estimated Time (HH:MM:SS):\t%02lld:%02lld:%02lld\nEstimated Distance (%s):\t%g",
                  total / 3600, total / 60 % 60, total % 60, metric ? "mm" : "in", metric ? distance * 25.4 : distance);
    return text;
}

void SetUpRuntimeEstimate(MachineContext* context)
{
    SetMachineFlags(context, kFlagVerify | kFlagEstimate, 1);
    SetMachineFlags(context, kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop, 0);
    context->startLine = 0;
    context->tableOverride = 1;
    g_estimate.record = RuntimeEstimate{};
    g_estimate.record.lineCount = GetProgramLineCount(context->program);
    context->estimate = &g_estimate.record;

    // In place: the engine reads the context's tables.
    g_estimate.savedHandlers = context->handlerTable;
    // Tells the finish that there is something to restore. Without this flag, a finish with no
    // set-up before it would overwrite the context's handlers with an empty table.
    g_estimate.tablesSaved = true;
    context->handlerTable = EstimateHandlerTable();
    SetArcBatchTimeHandler(TimeHandler);
    g_estimate.savedReferenceFilter = SetBlockFilter(context, BlockReference, nullptr);

    ProgressTracker& progress = g_estimate.record.progress;
    StartProgress("Estimating Runtime...", &progress, nullptr, context->clock);
    progress.allowCancel = 1;
    progress.pumpMessages = 0;  // steps come from the run thread
    ShowProgressNow(&progress);
    g_estimate.record.progressShown = progress.dialog != 0;
}

std::string FinishRuntimeEstimate(MachineContext* context)
{
    SetArcBatchTimeHandler(nullptr);
    SetMachineFlags(context, kFlagVerify | kFlagEstimate, 0);
    context->tableOverride = 0;
    if (g_estimate.tablesSaved) {
        context->handlerTable = g_estimate.savedHandlers;
        SetBlockFilter(context, BlockReference, g_estimate.savedReferenceFilter);
        g_estimate.tablesSaved = false;
    }
    g_estimate.savedReferenceFilter = nullptr;
    EndProgress(&g_estimate.record.progress);
    g_estimate.record.progressShown = false;
    context->estimate = nullptr;
    const uint8_t code = context->stopCode.load();
    // Only the text is withheld after another stop code. The totals stay in the record until the
    // next set-up, so LastRuntimeEstimate still gives the partial sums.
    if (code != kStopNone && code != kStopNormal) return {};
    return EstimateResultText(g_estimate.record.minutes, g_estimate.record.distance, context->units.load() == 1);
}
