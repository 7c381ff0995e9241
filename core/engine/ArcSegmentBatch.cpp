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
#include "core/engine/SentPosition.h"
#include "core/engine/TravelLimits.h"

namespace {

constexpr uint32_t kBlockFlagArcBatch = 0x80;  // the block carries the times of the segments before it

struct SegmentTime {
    double minutes;
    double length;
};

// One list of times for each block of the pool, kept with the block that carries it. Only the run thread
// expands arcs and starts blocks, so the lists need no lock; their storage is kept from arc to arc.
struct BatchSlot {
    const CommandBlock* carrier = nullptr;
    std::vector<SegmentTime> times;
};
std::array<BatchSlot, kBlockPoolSize> g_slots;
std::vector<SegmentTime> g_pending;
// Where the last TimeArcSegmentsAhead found the arc, for UndoArcBatch.
ArcExpansion g_expansionBefore;
SentPosition g_sentBefore;
std::atomic<BlockHandler> g_timeHandler{nullptr};
std::atomic<bool> g_allowed{true};

// Whether the checks a feed move meets on its way are all this file repeats: the estimate's own handler in
// force, no filter for feed moves, no start at a line, no rotary feed.
bool ShortcutAllowed(EngineRecord* engine)
{
    MachineContext* c = engine->context;
    const BlockHandler time = g_timeHandler.load(std::memory_order_acquire);
    if (!c || !time || !g_allowed.load(std::memory_order_relaxed) || !(c->flags.load() & kFlagEstimate)) return false;
    if (!engine->handlers || engine->handlers[BlockFeedMove] != time) return false;
    if (engine->filters && engine->filters[BlockFeedMove]) return false;
    if (engine->flags & kEngineBeforeStartLine) return false;
    const MoveCheckSwitches& sw = EngineSwitches(engine);
    return !(c->axisCount >= 4 && (sw.feedMode == 1 || sw.rotaryFeed));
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

bool TimeArcSegmentsAhead(EngineRecord* engine, ArcExpansion* e)
{
    if (!engine || e->remaining < 2 || !ShortcutAllowed(engine)) return false;
    g_expansionBefore = *e;
    g_sentBefore = engine->sent;
    const bool limits = SoftLimitsTested(engine);
    g_pending.clear();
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
        AxisVector target;
        NextArcSegment(e, &target);
        for (int i = 0; i < kMaxAxes; ++i)
            if (!(target.mask & (1u << i))) target.values[i] = from[i];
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
}

void AttachArcBatch(CommandBlock* lastSegment)
{
    const int index = BlockPoolIndex(lastSegment);
    if (index < 0) return;
    BatchSlot& slot = g_slots[static_cast<size_t>(index)];
    slot.carrier = lastSegment;
    slot.times.swap(g_pending);
    g_pending.clear();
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
