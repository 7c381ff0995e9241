#include "core/engine/ArcSegmentBatch.h"

#include <array>
#include <atomic>
#include <vector>

#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/RunListeners.h"
#include "core/engine/SentPosition.h"
#include "core/engine/TravelLimits.h"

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
std::atomic<const ControllerHooks*> g_verifyHooks{nullptr};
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
        if (verify && handler == verify && c->hooks == g_verifyHooks.load(std::memory_order_acquire) &&
            !c->motionDoneByHook.load())
            kind = Shortcut::Verify;
    }
    if (kind == Shortcut::None) return kind;
    if (engine->filters && engine->filters[BlockFeedMove]) return Shortcut::None;
    if (engine->flags & kEngineBeforeStartLine) return Shortcut::None;
    const MoveCheckSwitches& sw = EngineSwitches(engine);
    return c->axisCount >= 4 && (sw.feedMode == 1 || sw.rotaryFeed) ? Shortcut::None : kind;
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

// The segments before the last, as NextArcSegment makes them and the sent-position check leaves them, each
// kept for the verification or timed for the estimate. The expansion's state lives in locals for the loop (the
// same operations in the same order, so the same bits), and goes back to the expansion at the end.
void TakeSegmentsBeforeLast(SentPosition& sent, ArcExpansion& e, bool verify, double tolerance)
{
    if (e.remaining <= 1) return;
    const unsigned mask = e.segmentMask & 0xFu;
    const uint32_t blockFlags = (mask & kBlockFlagAxisMask) | kBlockFlagArcSegment;
    const int first = e.first, second = e.second;
    const double cosine = e.cosine, sine = e.sine, feed = e.feed;
    const double centre0 = e.centre[0], centre1 = e.centre[1];
    double radius0 = e.radius[0], radius1 = e.radius[1];
    double last[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) last[i] = e.last[i];
    int64_t remaining = e.remaining;
    if (verify)
        g_pendingMoves.reserve(static_cast<size_t>(remaining - 1));
    else
        g_pending.reserve(static_cast<size_t>(remaining - 1));
    while (remaining > 1) {
        --remaining;
        const double x = radius0, y = radius1;
        radius0 = cosine * x - sine * y;
        radius1 = sine * x + cosine * y;
        double from[kMaxAxes];
        AxisVector target;
        for (int i = 0; i < kMaxAxes; ++i) target.values[i] = from[i] = last[i];
        target.values[first] = centre0 + radius0;
        target.values[second] = centre1 + radius1;
        if (e.outOfPlane) {
            const double made = static_cast<double>(e.count - remaining);
            for (int i = 0; i < kMaxAxes; ++i)
                if ((e.outOfPlane >> i) & 1u) target.values[i] = OutOfPlaneValue(e, i, made);
        }
        for (int i = 0; i < kMaxAxes; ++i) last[i] = target.values[i];
        target.kind = CoordMachine;
        target.mask = static_cast<uint8_t>(mask);
        const bool sentAll = sent.known == 0xF;
        if (!(sentAll ? CheckAgainstKnownSent(sent, target, from, tolerance)
                      : CheckAgainstSent(sent, target, from, false, tolerance)))
            continue;
        if (verify) {
            SegmentMove& move = g_pendingMoves.emplace_back();
            move.target = target;
            for (int i = 0; i < kMaxAxes; ++i) move.start[i] = from[i];
            move.flags = blockFlags;
        } else {
            double length = 0;
            const double minutes = FeedMoveMinutes(target, from, feed, tolerance, &length);
            g_pending.push_back({minutes, length});
        }
    }
    e.remaining = remaining;
    e.radius[0] = radius0;
    e.radius[1] = radius1;
    for (int i = 0; i < kMaxAxes; ++i) e.last[i] = last[i];
    e.firstSegment = false;
}

// The arc expansion asks the batch about every arc from the first handler on: without one, TimeArcSegmentsAhead
// declines at once.
void OfferShortcut()
{
    static const ArcSegmentShortcut shortcut{TimeArcSegmentsAhead, AttachArcBatch, UndoArcBatch};
    SetArcSegmentShortcut(&shortcut);
}

}  // namespace

void SetArcBatchesAllowed(bool allowed) { g_allowed.store(allowed); }

void SetArcBatchTimeHandler(BlockHandler handler)
{
    if (handler) OfferShortcut();
    g_timeHandler.store(handler, std::memory_order_release);
}

void SetArcBatchVerifyHandler(BlockHandler handler, const ControllerHooks* hooks)
{
    if (handler) OfferShortcut();
    g_verifyHooks.store(hooks, std::memory_order_release);  // first: a handler in force finds its hooks beside it
    g_verifyHandler.store(handler, std::memory_order_release);
}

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
    if (!limits) {
        // The same steps on the segment's own points, without a block: the most common case by far.
        TakeSegmentsBeforeLast(engine->sent, *e, verify, tolerance);
    }
    while (fits && e->remaining > 1) {
        MakeSegment(segment, e);
        if (CheckBlockLimits(engine, &segment)) {
            fits = false;
        } else if (PassSentPositionCheck(engine->sent, &segment)) {
            double length = 0;
            const double minutes = GetBlockMinutes(&segment, 0, &length);
            g_pending.push_back({minutes, length});
        }
    }
    // The last segment carries the times: it must itself pass the checks, or the times would be lost with it.
    if (fits) {
        ArcExpansion last = *e;
        const SentPosition sentAhead = engine->sent;
        MakeSegment(segment, &last);
        fits = !(limits && CheckBlockLimits(engine, &segment)) && PassSentPositionCheck(engine->sent, &segment);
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
    // Where only the message bar listens, the first two segments settle it: the others are not told of.
    const size_t told = RunListenersSettleAfterTwoBlocks() ? 2 : slot.moves.size();
    size_t started = 0;
    for (const SegmentMove& move : slot.moves) {
        // A stop ends the run before the next block starts.
        if (context->stopCode.load() != 0) break;
        if (started++ < told) {
            segment.feedMove.target = move.target;
            for (int i = 0; i < kMaxAxes; ++i) segment.feedMove.start[i] = move.start[i];
            segment.flags = move.flags;
            context->currentNode = &node;
            NotifyRunListeners(context, kRunNewBlock);
        }
        StoreMotionTarget(context, &move.target, BlockFeedMove);
    }
    context->currentNode = current;
    slot.carrier = nullptr;
    slot.moves.clear();
}
