#include "core/engine/ArcSegmentBatch.h"

#include <array>
#include <atomic>
#include <vector>

#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/RunListeners.h"
#include "core/engine/SentPosition.h"
#include "core/engine/TravelLimits.h"
#include "core/engine/VerifySwap.h"

namespace {

constexpr uint32_t kBlockFlagArcBatch = 0x80;  // the block carries the times of the segments before it

struct SegmentTime {
    double minutes;
    double length;
};

// A segment as the controller would have been handed it, after the sent-position check.
struct SegmentMove {
    AxisVector target;
    double start[kMaxAxes];
    uint32_t flags;
};

// One list of times or moves for each block of the pool, kept with the block that carries it. Only the run
// thread expands arcs and starts blocks, so the lists need no lock; their storage is kept from arc to arc.
struct BatchSlot {
    const CommandBlock* carrier = nullptr;
    std::vector<SegmentTime> times;
    std::vector<SegmentMove> moves;
    double feed = 0;
};
std::array<BatchSlot, kBlockPoolSize> g_slots;
std::vector<SegmentTime> g_pending;
std::vector<SegmentMove> g_pendingMoves;
double g_pendingFeed = 0;
// Where the last TimeArcSegmentsAhead found the arc, for UndoArcBatch.
ArcExpansion g_expansionBefore;
SentPosition g_sentBefore;
std::atomic<BlockHandler> g_timeHandler{nullptr};
std::atomic<BlockHandler> g_verifyHandler{nullptr};
std::atomic<bool> g_allowed{true};

enum class Shortcut { None, Estimate, Verify };

// Whether the checks a feed move meets on its way are all this file repeats, and for whom: the estimate's own
// handler in force, or a verification's that completes moves at once under the verify hooks (whose node hooks
// do nothing); no filter for feed moves, no start at a line, no rotary feed.
Shortcut ShortcutAllowed(EngineRecord* engine)
{
    MachineContext* c = engine->context;
    if (!c || !engine->handlers || !g_allowed.load(std::memory_order_relaxed)) return Shortcut::None;
    const uint32_t flags = c->flags.load();
    const BlockHandler handler = engine->handlers[BlockFeedMove];
    Shortcut kind = Shortcut::None;
    if (flags & kFlagEstimate) {
        const BlockHandler time = g_timeHandler.load(std::memory_order_acquire);
        if (time && handler == time) kind = Shortcut::Estimate;
    } else if (flags & kFlagVerify) {
        const BlockHandler verify = g_verifyHandler.load(std::memory_order_acquire);
        if (verify && handler == verify && c->hooks == &VerifyHooks() && !c->motionDoneByHook.load())
            kind = Shortcut::Verify;
    }
    if (kind == Shortcut::None) return kind;
    if (engine->filters && engine->filters[BlockFeedMove]) return Shortcut::None;
    if (engine->flags & kEngineBeforeStartLine) return Shortcut::None;
    const MoveCheckSwitches& sw = EngineSwitches(engine);
    return c->axisCount >= 4 && (sw.feedMode == 1 || sw.rotaryFeed) ? Shortcut::None : kind;
}

// The soft-limit test the move check makes of a feed move at queue time.
bool SoftLimitsTested(EngineRecord* engine)
{
    MachineContext* c = engine->context;
    return EngineSwitches(engine).softLimitMode && (c->flags.load() & kFlagSoftLimits) &&
           !(c->capabilities & 0x80000000u) && !c->limitOverride.load() && !c->toolChangeMark.load();
}

// The segment as the expansion step makes it and the move check leaves it (the axes it does not name stay
// at its start).
void MakeSegment(CommandBlock& b, ArcExpansion* e)
{
    double from[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) from[i] = e->last[i];
    AxisVector target{};
    NextArcSegment(e, &target);
    b.kind = BlockFeedMove;
    b.feedMove.target = target;
    b.feedMove.feed = e->feed;
    for (int i = 0; i < kMaxAxes; ++i) b.feedMove.start[i] = from[i];
    b.flags = (target.mask & kBlockFlagAxisMask) | kBlockFlagArcSegment | (e->remaining == 0 ? kBlockFlagArcEnd : 0);
    for (int i = 0; i < kMaxAxes; ++i)
        if (!(target.mask & (1u << i))) b.feedMove.target.values[i] = from[i];
}

}  // namespace

void SetArcBatchesAllowed(bool allowed) { g_allowed.store(allowed); }

void SetArcBatchTimeHandler(BlockHandler handler) { g_timeHandler.store(handler, std::memory_order_release); }

void SetArcBatchVerifyHandler(BlockHandler handler) { g_verifyHandler.store(handler, std::memory_order_release); }

bool TimeArcSegmentsAhead(EngineRecord* engine, ArcExpansion* e)
{
    if (!engine || e->remaining < 2) return false;
    const Shortcut kind = ShortcutAllowed(engine);
    if (kind == Shortcut::None) return false;
    g_expansionBefore = *e;
    g_sentBefore = engine->sent;
    // The verification's handler makes no move check: nothing tests the soft limits on the way.
    const bool limits = kind == Shortcut::Estimate && SoftLimitsTested(engine);
    const bool verify = kind == Shortcut::Verify;
    g_pending.clear();
    g_pendingMoves.clear();
    g_pendingFeed = e->feed;
    // A block of the stack, never of the pool: the sent-position check leaves it alone when it drops it.
    CommandBlock segment{};
    const double tolerance = GetTolerance();
    bool fits = true;
    while (fits && e->remaining > 1) {
        if (limits) {
            MakeSegment(segment, e);
            if (CheckBlockLimits(engine, &segment)) fits = false;
            else if (PassSentPositionCheck(engine, &segment)) {
                double length = 0;
                const double minutes = GetBlockMinutes(&segment, 0, &length);
                g_pending.push_back({minutes, length});
            }
            continue;
        }
        // The same steps on the segment's own points, without a block: the most common case by far.
        double from[kMaxAxes];
        for (int i = 0; i < kMaxAxes; ++i) from[i] = e->last[i];
        AxisVector target{};
        NextArcSegment(e, &target);
        for (int i = 0; i < kMaxAxes; ++i)
            if (!(target.mask & (1u << i))) target.values[i] = from[i];
        const uint32_t blockFlags = (target.mask & kBlockFlagAxisMask) | kBlockFlagArcSegment;
        if (verify) {
            if (CheckAgainstSent(engine->sent, target, from, false, tolerance)) {
                SegmentMove& move = g_pendingMoves.emplace_back();
                move.target = target;
                for (int i = 0; i < kMaxAxes; ++i) move.start[i] = from[i];
                move.flags = blockFlags;
            }
            continue;
        }
        if (CheckAgainstSent(engine->sent, target, from, false, tolerance)) {
            double length = 0;
            const double minutes = FeedMoveMinutes(target, from, e->feed, tolerance, &length);
            g_pending.push_back({minutes, length});
        }
    }
    // The last segment carries the times: it must itself pass the checks, or the times would be lost with it.
    if (fits) {
        ArcExpansion last = *e;
        const SentPosition sentAhead = engine->sent;
        MakeSegment(segment, &last);
        fits = !(limits && CheckBlockLimits(engine, &segment)) && PassSentPositionCheck(engine, &segment);
        engine->sent = sentAhead;
    }
    if (!fits) UndoArcBatch(engine, e);
    return fits;
}

void UndoArcBatch(EngineRecord* engine, ArcExpansion* e)
{
    *e = g_expansionBefore;
    engine->sent = g_sentBefore;
    g_pending.clear();
    g_pendingMoves.clear();
}

void AttachArcBatch(CommandBlock* lastSegment)
{
    const int index = BlockPoolIndex(lastSegment);
    if (index < 0) return;
    BatchSlot& slot = g_slots[static_cast<size_t>(index)];
    slot.carrier = lastSegment;
    slot.times.swap(g_pending);
    slot.moves.swap(g_pendingMoves);
    slot.feed = g_pendingFeed;
    g_pending.clear();
    g_pendingMoves.clear();
    lastSegment->flags |= kBlockFlagArcBatch;
}

void AddArcBatch(const CommandBlock* block, double& minutes, double& distance)
{
    if (!block || !(block->flags & kBlockFlagArcBatch)) return;
    const int index = BlockPoolIndex(block);
    if (index < 0) return;
    BatchSlot& slot = g_slots[static_cast<size_t>(index)];
    if (slot.carrier != block) return;
    for (const SegmentTime& t : slot.times) {
        minutes += t.minutes;
        distance += t.length;
    }
    slot.carrier = nullptr;
    slot.times.clear();
}

void RunArcBatch(MachineContext* context, QueueNode* carrier)
{
    const CommandBlock* block = carrier ? carrier->block : nullptr;
    if (!context || !block || !(block->flags & kBlockFlagArcBatch)) return;
    const int index = BlockPoolIndex(block);
    if (index < 0) return;
    BatchSlot& slot = g_slots[static_cast<size_t>(index)];
    if (slot.carrier != block || !slot.times.empty()) return;  // an estimate's times are not this run's to take
    // Each segment as the pipeline would run it: its node starts (the current node while the listeners hear of
    // it) and completes at once, leaving its end as the motion target.
    CommandBlock segment{};
    segment.kind = BlockFeedMove;
    segment.feedMove.feed = slot.feed;
    QueueNode node;
    node.block = &segment;
    node.handler = carrier->handler;
    QueueNode* const current = context->currentNode;
    for (const SegmentMove& move : slot.moves) {
        // A stop ends the run before the next block starts.
        if (context->stopCode.load() != 0) break;
        segment.feedMove.target = move.target;
        for (int i = 0; i < kMaxAxes; ++i) segment.feedMove.start[i] = move.start[i];
        segment.flags = move.flags;
        context->currentNode = &node;
        NotifyRunListeners(context, kRunNewBlock);
        StoreMotionTarget(context, &segment.feedMove.target, BlockFeedMove);
    }
    context->currentNode = current;
    slot.carrier = nullptr;
    slot.moves.clear();
}
