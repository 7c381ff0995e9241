/*
 * Ties one engine record to a machine context and brackets each run on it. AttachEngine links the
 * two and must come first, because RunStart refuses and EndRun does nothing while the context has
 * no engine. RunStart saves the units, arc mode and one capability bit in the context's extra
 * flags, and EndRun reads them back, so those flags must survive the run. A verification swaps its
 * tables in before the preparation and out near the end.
 */
#include "core/engine/EngineRun.h"

#include "core/base/BlockPool.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/InterpreterReset.h"
#include "core/engine/ProgramFlow.h"
#include "core/engine/RunListeners.h"
#include "core/engine/RunLog.h"
#include "core/engine/VerifySwap.h"

#include <algorithm>

namespace {

// One pointer for the whole process, shared by all contexts; while it is null RunStart skips the
// check.
RunCheckFn toolChangerRunCheck = nullptr;

// Kinds kept from the controller while a run from a line has not reached it: motion and waits.
constexpr int kDroppedBeforeStart[] = {BlockFeedMove, BlockRapidMove, BlockArcCw, BlockArcCcw, BlockDwell,
                                       BlockProgramStop, BlockSkipMove, BlockMachineRapid, BlockInputWaitOn,
                                       BlockInputWaitOff, BlockMessage, BlockCycle, BlockMoveTo, BlockInputBranch,
                                       BlockPausePoint, BlockCompMove, BlockCompLead};

// A run on a machine whose spindle may not be switched on drops the spindle blocks.
CommandBlock* DropSpindleBlock(EngineRecord*, CommandBlock* block)
{
    // The filter frees the block itself and returns null in its place, so the caller must not use
    // the pointer it passed in.
    FreeBlock(block);
    return nullptr;
}

// Returns 1 when the run may go on and 0 when a limit or the start hook refuses it. The counters
// and the stop code are cleared before either test, so a refused start has reset them too.
int PrepareRun(MachineContext* context, EngineRecord* engine)
{
    SetExtraFlags(context, kExtraReadAhead, 0);
    context->stopCode.store(0);
    context->motionsInFlight.store(0);
    context->blocksInFlight.store(0);
    context->errorColumn = 1;
    SetMachineFlags(context, 0x19008100, 0);
    context->pausePending.store(0);
    context->runningLine.store(std::max(context->startLine, 0));
    // Saved before the program can switch units; EndRun takes the earlier setting from this flag.
    SetExtraFlags(context, kExtraRunMetric, context->units.load() == 1);
    context->runTiming = {};
    SetMachineFlags(context, kFlagSetupHold, 1);
    ResetLimitState(context);
    if (context->limitAxes.load() != 0) {
        MessageBoxRequest box;
        box.text = "LIMIT HIT!  Move away before running.";
        Operator().MessageBox(box);
        return 0;
    }
    if (!IsSpindleAllowed(context)) SetBlockFilter(context, BlockSpindleWait, DropSpindleBlock);
    ResetQueues(engine);
    // Otherwise the small-change check would measure the first blocks against what an earlier run
    // had sent.
    engine->sent.Forget();
    SetExtraFlags(context, kExtraRunArcMode, (context->flags.load() & kFlagArcCentersAbsolute) != 0);
    context->linearFeed = context->defaultRunFeed;
    SetExtraFlags(context, kExtraRunCapability4, (context->capabilities & kCapModeBit) != 0);
    ClearMotionTarget(context);
    // Only a result of exactly 1 accepts the run; a context without this hook goes straight on.
    if (context->hooks && context->hooks->runStart && context->hooks->runStart(context, context->startLine) != 1)
        return 0;
    // Comes after the last refusal, so a refused run does not reset the interpreter.
    ResetInterpreter(*engine);
    SetMachineFlags(context, kFlagSetupHold, 0);
    return 1;
}

}  // namespace

void SetToolChangerRunCheck(RunCheckFn check) { toolChangerRunCheck = check; }

void AttachEngine(EngineRecord* engine, MachineContext* context)
{
    // The engine may have been attached to another context since, so its pointer is cleared only
    // if it still names the one going away.
    SetContextGoneHook([](MachineContext* gone) {
        EngineRecord* attached = static_cast<EngineRecord*>(gone->engine);
        if (attached->context == gone) attached->context = nullptr;
    });
    engine->context = context;
    context->engine = engine;
    // A context whose controller installed no tables of its own runs with the built-in ones.
    bool noHandlers = true, noFilters = true;
    // A single entry is enough to keep a whole table: with one handler installed the built-in ones
    // are not copied in, and the empty entries stay empty. Handlers and filters are judged
    // separately.
    for (BlockHandler h : context->handlerTable) noHandlers = noHandlers && !h;
    for (BlockFilter f : context->filterTable) noFilters = noFilters && !f;
    if (noHandlers) context->handlerTable = BuiltInBlockHandlers();
    if (noFilters) context->filterTable = BuiltInBlockFilters();
    // These point into the context's tables instead of copying them, so they are taken after the
    // tables have been filled.
    engine->handlers = context->handlerTable.data();
    engine->filters = context->filterTable.data();
    engine->dropWhileStarting.reset();
    // A step plugged in before attaching is kept.
    if (!engine->compensation) engine->compensation = CompPipelineStep;
    SetArcSegmentQueue(QueueBlock);
    for (int kind : kDroppedBeforeStart) engine->dropWhileStarting.set(static_cast<size_t>(kind));
    ResetProgramFlow(engine);
}

// Returns 1 when the run is started, 0 when it is refused or no engine is attached. The tool
// changer is asked only for a real run without a table override; a verification needs its swap to
// succeed instead.
int RunStart(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    if (!engine) return 0;
    const bool verifying = context->flags.load() & kFlagVerify;
    if (verifying) {
        if (!BeginVerifySwap(context)) return 0;
    } else if (!context->tableOverride && toolChangerRunCheck && !toolChangerRunCheck(context)) {
        return 0;
    }
    const int started = PrepareRun(context, engine);
    if (!started && verifying) EndVerifySwap(context);  // a refused verification leaves nothing swapped
    return started;
}

void EndRun(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    if (!engine) return;
    // The context's pointer is cleared before the node is freed, so it never refers to a freed
    // node.
    if (QueueNode* current = context->currentNode) {
        context->currentNode = nullptr;
        FreeQueueNode(context, current);
    }
    CloseRunLogFiles(context);
    SetMachineFlags(context, 0x21024101, 0);
    context->pausePending.store(0);
    context->limitOverride.store(0);
    context->toolChangeMark.store(0);   // a change cut short by a stop leaves no suspended travel check
    // Without either flag, units changed by the program stay in force after the run; the arc mode
    // below is put back in both cases.
    if (context->flags.load() & (kFlagVerify | kFlagRestoreUnits))
        SetUnits(context, (context->extraFlags.load() & kExtraRunMetric) != 0);
    SetMachineFlags(context, kFlagArcCentersAbsolute, (context->extraFlags.load() & kExtraRunArcMode) != 0);
    // M50 and M51 change the capability for their run only.
    if (context->extraFlags.load() & kExtraRunCapability4)
        context->capabilities |= kCapModeBit;
    else
        context->capabilities &= ~uint32_t{kCapModeBit};
    ResetQueues(engine);
    // Only the filter PrepareRun may have set is removed; a different one stays. This precedes
    // EndVerifySwap because at the start the swap came before the filter.
    if (context->filterTable[BlockSpindleWait] == DropSpindleBlock) SetBlockFilter(context, BlockSpindleWait, nullptr);
    if (context->hooks && context->hooks->endRun && context->hooks->endRun(context)) {
        ResetLimitState(context);
        PublishChangedPositions(context);
    }
    EndVerifySwap(context);
    ClearMotionTarget(context);
    context->activeLengthRegister.store(-1);
    ApplyActiveOffsets(context);
    SetExtraFlags(context, kExtraReadAhead, 0);
    // A start line holds for one run; the next begins at 0 unless it is set again.
    context->startLine = 0;
    SendRunMessage(context, "");
    EnableFeedOverride(context, 1);
}
