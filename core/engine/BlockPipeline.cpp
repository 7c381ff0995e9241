#include "core/engine/BlockPipeline.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/ProgramFlow.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

QueueNode* NodeOf(BlockLink* link) { return static_cast<QueueNode*>(link); }

// The handler of a kind in the engine's table in force: every engine reaches the pipeline attached to its context,
// with the context's tables (AttachEngine, core/engine/EngineRun.h).
BlockHandler HandlerOf(EngineRecord* engine, int kind)
{
    return engine->handlers && kind >= 0 && kind < kBlockKindCount ? engine->handlers[kind] : nullptr;
}

void SetStopIfNone(MachineContext* context, uint8_t code)
{
    uint8_t none = 0;
    context->stopCode.compare_exchange_strong(none, code);
}

// Blocks made from another (by a filter, a handler's first phase, a sequence's step: an arc's segments, a cycle's
// moves) carry its program line, those in the list ahead of until (or up to stop): the machine carrying them out is
// on that line.
void StampMadeBlocks(BlockList* list, const BlockLink* until, const BlockLink* stop, int32_t line)
{
    if (line <= 0) return;
    for (BlockLink* made = list->head; made && made != until && made != stop; made = made->next)
        if (AsBlock(made)->sourceLine == 0) AsBlock(made)->sourceLine = line;
}

CommandBlock* FilterBlock(EngineRecord* engine, CommandBlock* block)
{
    BlockFilter filter = engine->filters ? engine->filters[block->kind] : nullptr;
    if (!filter) return block;
    const int32_t line = block->sourceLine;
    CommandBlock* result = filter(engine, block);
    if (result && result->sourceLine == 0) result->sourceLine = line;
    return result;
}

CommandBlock* ErrorBlock(int code)
{
    return NewErrorBlock(nullptr, code, InterpErrorText(code).c_str());
}

}  // namespace

EngineRecord* EngineOf(MachineContext* context) { return static_cast<EngineRecord*>(context->engine); }

void FreeQueueNode(MachineContext* context, QueueNode* node)
{
    if (!node) return;
    if (node->handler) node->handler(context, node, 8);
    FreeMotionNode(node);
}

void SetEngineFilter(EngineRecord* engine, int kind, BlockFilter filter)
{
    if (engine->filters && kind >= 0 && kind < kBlockKindCount) engine->filters[kind] = filter;
}

int QueueBlock(EngineRecord* engine, CommandBlock* block)
{
    if (!engine || !block) return 0;
    BlockLink* before = engine->input.head;
    BlockListPushFront(&engine->input, block);
    ++engine->queueing;
    while (engine->input.head && engine->input.head != before) {
        CommandBlock* head = AsBlock(engine->input.head);
        if (BlockHandler handler = HandlerOf(engine, head->kind)) {
            const int32_t line = head->sourceLine;
            handler(engine, head, 6);
            StampMadeBlocks(&engine->input, head, before, line);
        }
        if (engine->input.head != head) continue;
        BlockListPopFront(&engine->input);
        CommandBlock* result = FilterBlock(engine, head);
        if (result == head)
            BlockListPushFront(&engine->filtered, head);
        else if (result)
            BlockListPushFront(&engine->input, result);
    }
    --engine->queueing;
    return 1;
}

void InsertBlockFirst(EngineRecord* engine, CommandBlock* block, int first)
{
    if (first || !engine->input.head)
        BlockListPushFront(&engine->input, block);
    else
        BlockListInsertBefore(&engine->input, engine->input.head->next, block);
}

namespace {

void MoveToOutput(EngineRecord* engine)
{
    CommandBlock* head = AsBlock(engine->filtered.head);
    if (!head) {
        engine->flags |= kEngineFilteredDry;
        if (CommandBlock* error = ErrorBlock(4)) BlockListAppend(&engine->output, error);
        return;
    }
    if (head->kind == BlockSequence) {
        if (engine->context->flags.load() & kFlagWaiting) return;
        while (engine->filtered.head == head && head->sequence.flags != -1 && head->sequence.step) {
            int before = engine->filtered.count;
            head->sequence.step(engine, head);
            StampMadeBlocks(&engine->filtered, head, nullptr, head->sourceLine);
            if (engine->filtered.head == head && engine->filtered.count == before && head->sequence.flags != -1)
                break;  // a step that made nothing waits for the next engine step
            ++engine->progress;
        }
        if (head->sequence.flags == -1 && BlockListContains(&engine->filtered, head)) {
            BlockListRemove(&engine->filtered, head);
            FreeBlock(head);
            ++engine->progress;
        }
        return;
    }
    ++engine->progress;
    BlockListPopFront(&engine->filtered);
    bool dropped = (engine->flags & kEngineBeforeStartLine) &&
                   engine->dropWhileStarting.test(static_cast<size_t>(head->kind));
    if (HandlerOf(engine, head->kind) && !dropped) {
        if (!PassSentPositionCheck(engine->sent, head)) return;
        if (head->kind == BlockError || head->kind == BlockErrorRecord) engine->flags |= kEngineFilteredDry;
        BlockListAppend(&engine->output, head);
    } else {
        FreeBlock(head);
    }
}

void PullCompOutput(EngineRecord* engine)
{
    ++engine->progress;
    CommandBlock* head = AsBlock(BlockListPopFront(&engine->compOutput));
    if (!head) {
        engine->flags |= kEngineCompOutputDry;
        head = ErrorBlock(7);
        if (!head) return;
    }
    if (head->kind == BlockError || head->kind == BlockErrorRecord) engine->flags |= kEngineCompOutputDry;
    if (CommandBlock* result = FilterBlock(engine, head)) BlockListAppend(&engine->filtered, result);
}

void ProcessInput(EngineRecord* engine)
{
    CommandBlock* head = nullptr;
    while ((head = AsBlock(engine->input.head)) != nullptr) {
        if (BlockHandler handler = HandlerOf(engine, head->kind)) {
            const int32_t line = head->sourceLine;
            handler(engine, head, 6);
            StampMadeBlocks(&engine->input, head, nullptr, line);
        }
        if (engine->input.head == head) break;
    }
    if (!head) return;
    ++engine->progress;
    BlockListPopFront(&engine->input);
    if (!engine->compensation) {
        BlockListAppend(&engine->compOutput, head);
        return;
    }
    if (int code = engine->compensation(engine, head); code != 0)
        if (CommandBlock* error = ErrorBlock(code)) BlockListAppend(&engine->compOutput, error);
}

bool LowPoolGuard(EngineRecord* engine)
{
    if (GetFreeBlockCount() > 9) {
        engine->lowPoolSkips = 0;
        engine->lowPoolWarned = 0;
        return false;
    }
    if (++engine->lowPoolSkips <= 16) return true;
    engine->lowPoolSkips = 0;
    MachineContext* context = engine->context;
    // Nothing downstream of compensation will give blocks back: what is left is held by compensation (the
    // holding queue and its segments), so it is suspended once to release them, with its warning in front.
    const int mode = CompPipelineMode(engine);
    if (mode >= kCompLeft && mode <= kCompCancelling && !engine->compOutput.head && !engine->filtered.head &&
        !engine->output.head && !context->readyQueue.head &&
        !context->pendingQueue.head && !engine->lowPoolWarned) {
        engine->lowPoolWarned = 1;
        if (CommandBlock* m = NewMessageBlock(kMessageWait | kMessageStopOnWarning,
                                              "Cutter Comp Warning: Too many Non-Motion events.", 2))
            CompSetPendingBlock(engine, m);
        if (CommandBlock* flush = AllocBlock(BlockCompFlush)) BlockListAppend(&engine->input, flush);
        if (CommandBlock* resume = NewCompModeBlock(mode)) BlockListAppend(&engine->input, resume);
    }
    (void)context;
    return false;
}

}  // namespace

int EngineStep(EngineRecord* engine)
{
    MachineContext* context = engine->context;
    if (LowPoolGuard(engine)) return 0;
    if (engine->filtered.head && !(engine->flags & kEngineFilteredDry)) {
        MoveToOutput(engine);
        return 0;
    }
    if (engine->compOutput.head) {
        PullCompOutput(engine);
        return 0;
    }
    if (engine->input.head) {
        ProcessInput(engine);
        return 0;
    }
    if ((engine->flags & kEngineTextFinished) || (context->flags.load() & kFlagWaiting)) return 0;
    // Read ahead only while the pools keep room for what a line makes: a line read into an exhausted pool
    // would be lost (and the end of the text with it).
    if (GetFreeBlockCount() < kReadAheadMinBlocks || MotionNodesFree() < kReadAheadMinNodes) return 0;

    ++engine->progress;
    ProgramFlowRecord& flow = *engine->flow;
    const int line = TakeNextLine(engine);
    flow.currentLine = line;
    if (line >= GetProgramLineCount(context->program)) {
        engine->flags |= kEngineTextFinished;
        CommandBlock* end = AllocBlock(BlockEndOfText);
        if (!end) return ErrOutOfMemory;
        // Behind everything the program made, through cutter compensation, which may still hold moves.
        BlockListAppend(&engine->input, end);
        return 0;
    }
    char text[kProgramLineSize];
    const int length = GetProgramLine(context->program, line, text);
    CommandBlock* lineBlock = NewLineBlock(text, line, flow.pass, flow.inSubProgram);
    if (!lineBlock) return ErrOutOfMemory;
    QueueBlock(engine, lineBlock);
    if ((engine->flags & kEngineBeforeStartLine) && line == context->startLine && !engine->startLineSetUp) {
        StartAtLine(engine);
        // What the start makes (the wrong-position message, the moves there) runs on the start line: the
        // editor and Machine Info mark it while the operator is asked.
        StampMadeBlocks(&engine->filtered, lineBlock, nullptr, line + 1);
        SetNextLine(engine, line);
        return 0;
    }
    if (!engine->executor) return 0;
    int code = 0;
    if (const void* nul = std::memchr(text, '\0', static_cast<size_t>(length))) {
        // Everything behind the NUL would be lost without a word: the line is refused instead.
        context->errorColumn = static_cast<int32_t>(static_cast<const char*>(nul) - text) + 1;
        code = ErrNulInLine;
    } else {
        code = engine->executor(engine, text, line, engine->executorArgument);
        // What the line made carries its number through compensation and the queues to the machine.
        for (BlockLink* made = engine->input.head; made; made = made->next)
            if (AsBlock(made)->sourceLine == 0) AsBlock(made)->sourceLine = line + 1;
    }
    if (code == kLineRefused) {
        engine->flags |= kEngineTextFinished;
    } else if (code == kLineDeleted) {
        if (BlockListContains(&engine->filtered, lineBlock)) {
            BlockListRemove(&engine->filtered, lineBlock);
            FreeBlock(lineBlock);
        }
    } else if (code != 0) {
        engine->flags |= kEngineTextFinished;
        CommandBlock* error = ErrorBlock(code);
        if (!error) return ErrOutOfMemory;
        error->sourceLine = line + 1;
        BlockListAppend(&engine->input, error);
    }
    return 0;
}

int InterpretStep(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    if (context->flags.load() & kFlagSetupHold) return 1;
    CommandBlock* next = AsBlock(engine->output.head);
    if (next && HandlerOf(engine, next->kind) && MotionNodesFree() > 7) {
        QueueNode* node = AllocMotionNode();
        if (!node) return 0;
        ++engine->progress;
        if (context->hooks && context->hooks->nodeCreated) context->hooks->nodeCreated(context, context->lastNode, node);
        BlockListPopFront(&engine->output);
        node->block = next;
        node->handler = HandlerOf(engine, next->kind);
        int result = node->handler ? node->handler(context, node, 4) : 1;
        context->lastNode = node;
        BlockListAppend(&context->readyQueue, node);
        return result;
    }
    return EngineStep(engine) == 0 ? 1 : 0;
}

int CanDispatch(MachineContext* context)
{
    if (context->motionsInFlight.load() >= context->motionCapacity ||
        context->blocksInFlight.load() >= context->blockCapacity)
        return 0;
    QueueNode* head = NodeOf(context->readyQueue.head);
    if (head && (head->flags & kNodePause)) {
        head->flags &= ~kNodePause;
        context->pausePending.store(1);
    }
    const bool draining = context->flags.load() & kFlagDraining;
    if (context->pausePending.load()) {
        if (draining) {
            context->pausePending.store(0);
        } else {
            // The barrier: the controller says when the blocks ahead of the pause are done; without a hook of
            // its own, when nothing is in flight. The pause stays pending until it passes.
            int passed = context->hooks && context->hooks->mayDispatchPause
                             ? context->hooks->mayDispatchPause(context)
                             : context->blocksInFlight.load() == 0;
            if (passed != 1) return 0;
            context->pausePending.store(0);
        }
    }
    return !draining && head != nullptr;
}

int DispatchBlock(MachineContext* context)
{
    QueueNode* node = NodeOf(context->readyQueue.head);
    if (!node) return 0;
    if (!node->stopCode) {
        int result = 1;
        if (node->handler)
            result = node->handler(context, node, 5);
        else if (context->hooks && context->hooks->dispatchUnhandled)
            result = context->hooks->dispatchUnhandled(context, node->block);
        if (!result) return 0;
    }
    // The run thread alone counts blocks and motions in flight (others only read them): no locked arithmetic.
    if (node->flags & kNodeMotion) context->motionsInFlight.store(context->motionsInFlight.load() + 1, std::memory_order_release);
    if (node->flags & kNodeExclusive) SetMachineFlags(context, kFlagDraining, 1);
    context->blocksInFlight.store(context->blocksInFlight.load() + 1, std::memory_order_release);
    ++EngineOf(context)->progress;
    BlockListPopFront(&context->readyQueue);
    BlockListAppend(&context->pendingQueue, node);
    return 1;
}

int StartNextBlock(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    QueueNode* node = NodeOf(BlockListPopFront(&context->pendingQueue));
    if (!node) return 1;
    ++engine->progress;
    context->currentNode = node;
    if (node->block && node->block->sourceLine > 0) {
        context->runningLine.store(node->block->sourceLine - 1);
    } else if (node->block && node->block->kind == BlockEndOfText) {
        // The text ran out without an end code: the run ends on the last line it went through (a comment, a blank
        // line), the line Machine Info shows.
        context->runningLine.store(context->currentLine.load());
    }
    if (!node->stopCode) {
        int result = node->handler ? node->handler(context, node, 1) : 1;
        engine->blockStarted = true;
        return result;
    }
    CommandBlock* block = node->block;
    if (block && block->kind == BlockErrorRecord && block->errorRecord.record) {
        // The parser's record, with its own line and column, becomes the context's: the block no longer owns it.
        engine->lastError.reset(static_cast<RunErrorRecord*>(block->errorRecord.record));
        block->errorRecord.record = nullptr;
        block->errorRecord.release = nullptr;
        context->errorRecord = engine->lastError.get();
        context->stopCode.store(28);
    } else if (block && (block->kind == BlockError || block->kind == BlockErrorRecord)) {
        auto record = std::make_unique<RunErrorRecord>();
        record->code = block->kind == BlockError ? block->error.code : block->errorRecord.code;
        record->text = block->kind == BlockError ? block->error.text : block->errorRecord.text;
        // The line of the block that failed where it is known (a refused move), else the line being read when
        // the error came, which the interpreter reading ahead may already have left.
        record->line = block->sourceLine > 0 ? block->sourceLine - 1 : engine->flow->currentLine;
        record->column = context->errorColumn > 0 ? context->errorColumn : 1;
        engine->lastError = std::move(record);
        context->errorRecord = engine->lastError.get();
        context->stopCode.store(28);
    } else {
        SetStopIfNone(context, static_cast<uint8_t>(node->stopCode));
    }
    // The listeners hear of the block the run ends at (the program's end code, the block that fails), so that the
    // editor marks its line, the line Machine Info shows, with the stop text on the screen and after it.
    if (block) engine->blockStarted = true;
    return 0;
}

int CompleteCurrentBlock(MachineContext* context)
{
    QueueNode* node = context->currentNode;
    if (!node) return 1;
    if (context->motionDoneByHook.load() && context->motionDoneByHook.exchange(0)) {
        if (context->hooks && context->hooks->currentBlockDone) context->hooks->currentBlockDone(context, node->block);
    } else {
        int done = 1;
        if (node->handler)
            done = node->handler(context, node, 2);
        else if (context->hooks && context->hooks->unhandledBlockDone)
            done = context->hooks->unhandledBlockDone(context, node->block);
        if (!done) return 0;
    }
    ++EngineOf(context)->progress;
    if (node->block) StoreMotionTarget(context, GetBlockEndPoint(node->block), node->block->kind);
    if (node->handler) node->handler(context, node, 3);
    if (node->flags & kNodeMotion) context->motionsInFlight.store(context->motionsInFlight.load() - 1, std::memory_order_release);
    context->blocksInFlight.store(context->blocksInFlight.load() - 1, std::memory_order_release);
    context->currentNode = nullptr;
    if (context->lastNode == node) context->lastNode = nullptr;
    FreeQueueNode(context, node);
    if ((context->flags.load() & kFlagDraining) && context->blocksInFlight.load() <= 0)
        SetMachineFlags(context, kFlagDraining, 0);
    return 1;
}

int ReadAheadAllowed(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    const uint32_t flags = context->flags.load();
    if (flags & kFlagDraining) return 1;
    if (context->readyQueue.head) return 0;
    if (flags & kFlagSetupHold) return 1;
    if (engine->output.head) return 0;
    return (flags & kFlagWaiting) || (engine->flags & 0xF) ? 1 : 0;
}

int ExecuteRunStep(MachineContext* context)
{
    int result = 1;
    if (context->stopCode.load() == 0) {
        if (context->flags.load() & kFlagPauseRequested) PauseRun(context);
        if (!(context->flags.load() & kFlagPaused)) {
            if (CanDispatch(context)) {
                if (!DispatchBlock(context)) {
                    SetStopIfNone(context, 10);
                    result = 0;
                }
                SetExtraFlags(context, kExtraReadAhead, 0);
            } else {
                if (ReadAheadAllowed(context)) SetExtraFlags(context, kExtraReadAhead, 1);
                InterpretStep(context);
                InterpretStep(context);
            }
            if (!ResetLimitState(context)) {
                SetStopIfNone(context, 10);
            } else {
                if (context->stopCode.load() == 0 && CompleteCurrentBlock(context) && context->pendingQueue.head &&
                    !(context->flags.load() & kFlagPaused)) {
                    if (!StartNextBlock(context)) SetStopIfNone(context, 10);
                }
                if (EngineRecord* engine = EngineOf(context); engine && engine->blockStarted) {
                    engine->blockStarted = false;
                    if (!(context->flags.load() & kFlagEstimate)) NotifyRunListeners(context, kRunNewBlock);
                }
                PublishChangedPositions(context);
                if (context->stopCode.load() == 11) {
                    char text[256] = {};
                    ControllerErrorText(context, text, sizeof text);
                }
            }
        }
        if (context->stopCode.load() == 0) return result;
    }
    return CheckStopCode(context) ? result : 0;
}

int PauseRun(MachineContext* context)
{
    if (context->hooks && context->hooks->pauseRequest) return context->hooks->pauseRequest(context);
    return QueuePausePoint(context);
}

int QueuePausePoint(MachineContext* context)
{
    if (context->flags.load() & kFlagFeedhold) return 1;
    EngineRecord* engine = EngineOf(context);
    // The flags change only once the pause node exists: without one the request stays and the next step tries
    // again (a pause point marked without its node would leave the operator's Pause dead for the run).
    QueueNode* node = AllocMotionNode();
    CommandBlock* block = node ? AllocBlock(BlockPausePoint) : nullptr;
    if (!node || !block) {
        FreeMotionNode(node);
        return 0;
    }
    SetMachineFlags(context, kFlagAtPausePoint, 1);
    SetMachineFlags(context, kFlagPauseRequested, 0);
    node->block = block;
    node->flags = kNodePause;
    node->handler = HandlerOf(engine, BlockPausePoint);
    // In front of what the interpreter has read ahead: the machine stops once the block in the controller's
    // hands is done, as a real machine holds at its next segment, not after a whole queue of moves.
    BlockListPushFront(&context->readyQueue, node);
    ++engine->progress;
    // Until the block in progress ends the machine still moves: the operator sees that the pause is coming.
    SendRunMessage(context, kPausePendingText, kPausePendingColour);
    return 1;
}

int WaitForOperator(MachineContext* context, const char* text)
{
    if (!(context->capabilities & kCapOperatorPrompts)) return 0;
    while (context->limitAxes.load() != 0) {
        if (context->stopCode.load() != 0) return 0;
        ResetLimitState(context);
        PublishChangedPositions(context);
        if (context->limitAxes.load() != 0) SleepMilliseconds(1);
    }
    if (text) SendRunMessage(context, text);
    SetMachineFlags(context, kFlagPaused, 1);
    ShowProgramPaused(context);
    return 1;
}

int ResumeAfterWait(MachineContext* context)
{
    if (context->hooks && context->hooks->resumeAfterWait) return context->hooks->resumeAfterWait(context);
    SetMachineFlags(context, 0x4028001, 0);
    return 1;
}

uint64_t EngineProgress(MachineContext* context)
{
    const EngineRecord* engine = EngineOf(context);
    return engine ? engine->progress : 0;
}

int PipelineHasRoom(MachineContext* context)
{
    if (context->flags.load() & 0x48000000) return 0;
    if (GetFreeBlockCount() < kReadAheadMinBlocks) return 0;
    if (MotionNodesFree() < kReadAheadMinNodes) return 0;
    return 1;
}

namespace {

std::atomic<StartLineMoves> g_startLineMoves{nullptr};

}  // namespace

void SetStartLineMoves(StartLineMoves moves) { g_startLineMoves.store(moves); }

int StartAtLine(EngineRecord* engine)
{
    MachineContext* context = engine->context;
    engine->startLineSetUp = 1;
    double current[4] = {};
    GetMachinePosition(context, current);
    double target[4] = {current[0], current[1], current[2], current[3]};
    // Where the lines before the start line leave the interpreter, taken before the machine position replaces it.
    const bool interpreterTarget = engine->startPosition && engine->startPosition(engine, target);
    SyncInterpreterPosition(context);
    GetMachinePosition(context, current);
    if (!interpreterTarget)
        for (int i = 0; i < 4; ++i) target[i] = current[i];
    // A controller (the tool changer) may take the start over: it then makes whatever moves are needed.
    int stored = 0;
    if (RunStartHook(context, context->startLine, &stored)) return stored;

    bool differs = false;
    for (int i = 0; i < context->axisCount && i < 4; ++i) differs |= std::fabs(target[i] - current[i]) > 0.0001;
    // Queued last one first: the filtered queue hands them out in the reverse order of these calls.
    auto rapid = [&](unsigned mask, const double* from) {
        AxisVector v{};
        SetAxisVector(&v, target, mask, CoordMachine);
        if (CommandBlock* b = NewRapidMoveBlock(&v, from)) QueueBlock(engine, b);
    };
    const unsigned all = (1u << std::min<int>(context->axisCount, 4)) - 1;
    const unsigned others = all & ~0x4u;
    if (differs && g_startLineMoves.load()) {
        g_startLineMoves.load()(engine, target, current);
    } else if (differs) {
        double afterOthers[4] = {target[0], target[1], current[2], target[3]};
        double afterZ[4] = {current[0], current[1], target[2], current[3]};
        if (target[2] > current[2] + 0.0001) {        // rise first: Z, then the others
            rapid(others, afterZ);
            rapid(0x4, current);
        } else if (target[2] < current[2] - 0.0001) { // fall last: the others, then Z
            rapid(0x4, afterOthers);
            rapid(others, current);
        } else {
            rapid(all, current);
        }
    }
    if (differs) {
        if (CommandBlock* m = NewMessageBlock(kMessageWait,
                                              "The machine is in wrong position to start at this line.\nThe "
                                              "machine will make a linear move to the correct position if you "
                                              "continue.",
                                              0))
            QueueBlock(engine, m);
    }
    if (CommandBlock* reached = AllocBlock(BlockStartLineReached)) QueueBlock(engine, reached);
    if (engine->interpreter) InterpSetPosition(*engine->interpreter, target);
    return 1;
}

void ResetQueues(EngineRecord* engine)
{
    if (engine->interpreter) CompReset(*engine->interpreter);
    for (BlockList* list : {&engine->input, &engine->compHolding, &engine->compOutput, &engine->filtered,
                            &engine->output})
        FreeBlockList(list);
    if (engine->context) ResetQueueNodes(engine->context);
}
