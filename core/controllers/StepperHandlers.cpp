#include "core/controllers/StepperHandlers.h"

#include "core/base/BlockList.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/controllers/StepPlanning.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/StepperSequences.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <cmath>

namespace {

// QueueNode::shown of the stepper's nodes: what the block did with the step queue.
constexpr std::int32_t kNothingQueued = -1;    // completes at its first poll
constexpr std::int32_t kEntryQueued = 1;       // completes when the step generator finished its entry
constexpr std::int32_t kStartedDirectly = 2;   // a move started outside the queue: done when it stops running


// Phase 2 of a block that queued one entry: one completed entry of the step generator is its own, since
// blocks and entries complete in the same order.
int TakeCompleted(MachineContext* c, QueueNode* node)
{
    if (node->shown != kEntryQueued) return 1;
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 1;
    if (map->card->TakePending()) return 1;
    // A feedhold asked while this block's move ran: its prompt comes once the motion is held.
    if (map->promptOwed.load() && map->card->IsHeld()) PauseWithPrompt(c, 0);
    return 0;
}

// Phase 3: a hold that took effect behind this block prompts the operator.
void PauseCheck(MachineContext* c, int single)
{
    CStepperCard* card = StepCard(c);
    if (card && card->IsHeld() && card->PendingCount() == 0) PauseWithPrompt(c, single);
}

int Queued(QueueNode* node, int result)
{
    node->shown = result ? kEntryQueued : kNothingQueued;
    return result;
}

void RecordOutput(MachineContext* c, int output, bool on)
{
    if (output < 0 || output > 255) return;
    {
        std::lock_guard lock(c->ioLock);
        c->outputs.state.SetBit(output, on);
    }
    c->outputsChanged.store(1);
}

std::uint8_t OutputMask(MachineContext* c, int output)
{
    IoMap* map = StepIoMap(c);
    if (!map || output < 0 || output >= map->outputCount) return 0;
    return map->outSel[static_cast<std::size_t>(output)];
}

}  // namespace

bool RunQueued(MachineContext* c)
{
    const std::uint32_t flags = c->flags.load();
    if (!(flags & kFlagRunning)) return false;
    return !((flags & kFlagPaused) && !(flags & kFlagFeedhold) && (c->capabilities & kCapFaultsWhilePaused));
}

int StepMoveHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        auto* engine = static_cast<EngineRecord*>(context);
        auto* block = AsBlock(item);
        CallDefaultBlockHandler(context, item, 6);
        // The move check may have dropped the block (a kind-45 error can then take its record).
        if (engine->input.head == block && (block->kind == BlockFeedMove || block->kind == BlockRapidMove))
            SplitLongMove(engine, block);
        return 1;
    }
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    CStepperCard* card = StepCard(c);
    auto* segment = static_cast<StepSegment*>(node->controllerData);
    switch (phase) {
    case 4: {
        if (!card) return 0;
        if (!segment) {
            // Every node of the pool has one; a node made elsewhere gets one the same way.
            AttachStepSegment(c, node);
            segment = static_cast<StepSegment*>(node->controllerData);
        }
        CommandBlock* block = node->block;
        const bool rapid = block->kind == BlockRapidMove;
        const double feed = rapid ? c->rapidFeed : block->feedMove.feed;
        const AxisVector* end = GetBlockEndPoint(block);
        std::uint8_t mask = end ? static_cast<std::uint8_t>(end->mask & 0x7) : 0;
        std::array<double, 3> target{};
        if (end)
            for (int i = 0; i < 3; ++i) target[static_cast<std::size_t>(i)] = end->values[i];
        card->InitSegment(*segment, target, mask, feed, rapid, !rapid && (block->flags & kBlockFlagArcSegment));
        if (segment->axisMask) {
            node->flags |= kNodeMotion;
            for (int i = 0; i < 3; ++i)
                if (segment->steps[static_cast<std::size_t>(i)] > kMaxSegmentSteps) {
                    // Only a move that missed the queue-time split gets here: stop rather than lose position.
                    plat::tracef("Move of %lld steps on axis %d reached the machine unsplit\n",
                                 static_cast<long long>(segment->steps[static_cast<std::size_t>(i)]), i);
                    node->stopCode = 10;
                }
        } else {
            node->flags &= ~kNodeMotion;
        }
        return 1;
    }
    case 5:
        if (!RunQueued(c) || !segment || !segment->axisMask) return 1;
        return card ? Queued(node, card->QueueSegment(segment)) : 0;
    case 1:
        if (RunQueued(c) || !segment || !segment->axisMask || !card) return 1;
        if (!card->StartSegment(segment)) return 0;
        node->shown = kStartedDirectly;
        return 1;
    case 2:
        if (node->shown == kStartedDirectly) return card && card->IsCurrent(segment) ? 0 : 1;
        return TakeCompleted(c, node);
    case 3:
        PauseCheck(c, 0);
        return 1;
    case 8:
        // The node goes back to the pool with its segment; the step generator must not reach it any more.
        if (segment && card) card->ReleaseSegment(segment);
        return 1;
    default:
        return 1;
    }
}

void SplitLongMove(EngineRecord* engine, CommandBlock* block)
{
    CStepperCard* card = StepCard(engine->context);
    AxisVector* end = GetBlockEndPoint(block);
    double* start = GetBlockStartPoint(block);
    if (!card || !end || !start) return;
    std::array<double, 3> a{};
    std::array<double, 3> b{};
    for (int i = 0; i < 3; ++i) {
        a[static_cast<std::size_t>(i)] = start[i];
        b[static_cast<std::size_t>(i)] = (end->mask & (1u << i)) ? end->values[i] : start[i];
    }
    // Halved at midpoints until every piece fits: the block keeps the last piece, a block of its kind is made
    // for each one before it.
    const std::vector<std::array<double, 3>> pieces =
        SplitLongMove(a, b, card->AxisStepsPerUnit(), GetTolerance());
    if (pieces.size() < 2) return;
    double from[kMaxAxes] = {start[0], start[1], start[2], start[3]};
    for (std::size_t p = 0; p + 1 < pieces.size(); ++p) {
        AxisVector to = *end;
        for (int i = 0; i < 3; ++i)
            if (end->mask & (1u << i)) to.values[i] = pieces[p][static_cast<std::size_t>(i)];
        CommandBlock* piece = block->kind == BlockFeedMove ? NewFeedMoveBlock(&to, block->feedMove.feed, from)
                                                           : NewRapidMoveBlock(&to, from);
        if (!piece) return;   // the rest then reaches the machine unsplit and stops there with its trace
        piece->flags = block->flags;
        // Inside QueueBlock the input queue is handed on last one first: each new piece goes just behind the
        // block (ahead of the pieces before it). Taken in order by the engine's own step, each goes just ahead.
        BlockListInsertBefore(&engine->input, engine->queueing > 0 ? block->next : block, piece);
        for (int i = 0; i < 3; ++i) from[i] = to.values[i];
        for (int i = 0; i < kMaxAxes; ++i)
            if (end->mask & (1u << i)) start[i] = to.values[i];
    }
}

int StepOutputHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return CallDefaultBlockHandler(context, item, 6);
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const int kind = node->block->kind;
    switch (phase) {
    case 5: {
        CStepperCard* card = StepCard(c);
        if (!card) return 0;
        if (kind == BlockOutputSyncOn || kind == BlockOutputSyncOff)
            return Queued(node, card->QueueOutputs(0, kind == BlockOutputSyncOn));
        // Only the card's own outputs go through the queue; a mask of 0 would be the drive/mode switch.
        const std::uint8_t mask = OutputMask(c, node->block->output.output);
        if (!mask) return 1;
        return Queued(node, card->QueueOutputs(mask, kind == BlockOutputOn));
    }
    case 2:
        return TakeCompleted(c, node);
    case 3:
        if (kind == BlockOutputOn || kind == BlockOutputOff) RecordOutput(c, node->block->output.output, kind == BlockOutputOn);
        PauseCheck(c, 0);
        return 1;
    default:
        return 1;
    }
}

int StepSpindleHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const int value = node->block->spindleWait.on;
    switch (phase) {
    case 1:
        if (value == 0) c->spindleReadyNs.store(ContextNowNs(c) + std::int64_t{c->cycleDelayMs} * 1000000);
        return 1;
    case 5: {
        CStepperCard* card = StepCard(c);
        if (!card) return 0;
        const std::uint8_t mask = OutputMask(c, kSpindleOutput);
        if (!mask) return 1;
        return Queued(node, card->QueueOutputs(mask, value != 0));
    }
    case 2:
        return TakeCompleted(c, node);
    case 3:
        RecordOutput(c, kSpindleOutput, value != 0);
        PauseCheck(c, 0);
        return 1;
    default:
        return 1;
    }
}

int StepSpeedHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const double speed = node->block->spindleSpeed.speed;
    switch (phase) {
    case 1:
        c->spindleSpeed = speed;
        return 1;
    case 5: {
        CStepperCard* card = StepCard(c);
        return card ? Queued(node, card->QueueSpindleSpeed(static_cast<int>(speed))) : 0;
    }
    case 2:
        return TakeCompleted(c, node);
    case 3:
        PauseCheck(c, 0);
        return 1;
    default:
        return 1;
    }
}

int StepLineHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const LineData& line = node->block->line;
    switch (phase) {
    case 1:
        c->currentLine.store(line.line);
        c->pass = line.value;
        c->inSubProgram.store(line.extra);
        return 1;
    case 5: {
        CStepperCard* card = StepCard(c);
        return card ? Queued(node, card->QueueHoldPoint(static_cast<std::uint32_t>(line.line))) : 0;
    }
    case 2:
        return TakeCompleted(c, node);
    case 3:
        // A hold at a line marker is the single-step pause; any other pause keeps its own prompt.
        PauseCheck(c, (c->flags.load() & kFlagSingleStep) ? 1 : 0);
        return 1;
    default:
        return 1;
    }
}

int StepSkipHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 3 && (AsNode(item)->block->skipMove.target.mask & 0xF)) {
        MachineContext* c = AsContext(context);
        SyncInterpreterPosition(c);
        if (CStepperCard* card = StepCard(c)) card->SyncPlannedSteps();
    }
    return CallDefaultBlockHandler(context, item, phase);
}

int StepNothingHandler(void*, BlockLink*, int)
{
    return 1;
}

void InstallStepHandlers(MachineContext* context)
{
    for (int kind : {BlockFeedMove, BlockRapidMove}) SetBlockHandler(context, kind, StepMoveHandler);
    for (int kind : {BlockOutputOn, BlockOutputOff, BlockOutputSyncOn, BlockOutputSyncOff})
        SetBlockHandler(context, kind, StepOutputHandler);
    SetBlockHandler(context, BlockSpindleWait, StepSpindleHandler);
    SetBlockHandler(context, BlockLine, StepLineHandler);
    SetBlockHandler(context, BlockSpindleSpeed, StepSpeedHandler);
    SetBlockHandler(context, 58, StepNothingHandler);
    SetBlockHandler(context, BlockSkipMove, StepSkipHandler);
    SetBlockHandler(context, BlockToolChange, StepToolChange);
    SetBlockFilter(context, BlockReference, StepReferenceFilter);
}
