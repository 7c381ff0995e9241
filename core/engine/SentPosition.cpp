/*
 * Keeps the record of the last sent position in step with the blocks passing through. Straight
 * moves are checked against it and dropped when the check turns them down, arcs update it
 * directly, and blocks of several other kinds make it unknown. A false result means the block has
 * been freed, so the caller must not touch it again.
 */
#include "core/engine/SentPosition.h"

#include <cmath>

#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/GeomLib.h"

namespace {

bool CheckStraightMove(SentPosition& sent, CommandBlock* block)
{
    AxisVector* target = block->kind == BlockFeedMove ? &block->feedMove.target : &block->move.target;
    double* start = block->kind == BlockFeedMove ? block->feedMove.start : block->move.start;
    if (CheckAgainstSent(sent, *target, start, block->flags & kBlockFlagArcEnd, GetTolerance())) return true;
    FreeBlock(block);
    return false;
}

}  // namespace

bool PassSentPositionCheck(SentPosition& sent, CommandBlock* block)
{
    switch (block->kind) {
    case BlockFeedMove:
    case BlockRapidMove:
        return CheckStraightMove(sent, block);
    case BlockArcCw:
    case BlockArcCcw:
        // A whole arc reaches its end point on the axes it names.
        if (const AxisVector* end = GetBlockEndPoint(block)) {
            const double* start = GetBlockStartPoint(block);
            for (int i = 0; i < kMaxAxes; ++i) {
                // An axis the arc names takes the end value; an unnamed one takes the arc's start,
                // but only if its position was unknown.
                if (end->mask & (1u << i))
                    sent.values[static_cast<size_t>(i)] = end->values[i];
                else if (!(sent.known & (1u << i)) && start)
                    sent.values[static_cast<size_t>(i)] = start[i];
            }
            sent.known = 0xF;
        }
        return true;
    case BlockSkipMove:
    case BlockReference:
    case BlockReference2:
    case BlockCallback:
    case BlockToolChange:
        sent.Forget();
        return true;
    default:
        return true;
    }
}
