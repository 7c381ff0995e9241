#pragma once
// The position last sent to the controller, axis by axis, and the small-change check of straight moves that
// measures against it. The check runs on every block as it leaves for the controller, in the order the blocks
// run (the queue-time check sees blocks of one producer in reverse order). An axis leaves a move only when its
// change from the position last sent on that axis is below the geometry tolerance, so small changes add up
// until they are sent instead of being lost; a move left with no axis disappears, its remainder kept for the
// next. The last segment of an arc keeps every axis that changes at all: the arc ends on its end point.
//
// Where the machine may have moved by other means (a skip, a reference move, a callback, a tool change, the
// interpreter taking the machine position) the sent position is forgotten: the next move's start counts as sent.

#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/AxisVector.h"

struct CommandBlock;

struct SentPosition {
    std::array<double, 4> values{};
    uint8_t known = 0;  // axes whose value is known

    void Forget() { known = 0; }
};

// The check of a straight move from start to target (the axes the target names), ending exactly where exactEnd:
// the start taken from the sent position, axes that change less than the tolerance left out, the sent position
// following the end. False: nothing is left to send.
inline bool CheckAgainstSent(SentPosition& sent, AxisVector& target, double* start, bool exactEnd, double tolerance)
{
    unsigned mask = target.mask & 0xFu;
    for (int i = 0; i < kMaxAxes; ++i) {
        const unsigned bit = 1u << i;
        // Where nothing was sent yet, the controller stands at the move's start.
        if (sent.known & bit)
            start[i] = sent.values[static_cast<size_t>(i)];
        else
            sent.values[static_cast<size_t>(i)] = start[i];
        if (!(mask & bit)) {
            target.values[i] = start[i];
            continue;
        }
        const double change = std::fabs(target.values[i] - start[i]);
        if (change < tolerance && !(exactEnd && change > 0)) {
            mask &= ~bit;
            target.values[i] = start[i];
        }
    }
    sent.known = 0xF;
    target.mask = static_cast<uint8_t>((target.mask & 0xF0u) | mask);
    if (mask == 0) return false;
    for (int i = 0; i < kMaxAxes; ++i)
        if (mask & (1u << i)) sent.values[static_cast<size_t>(i)] = target.values[i];
    return true;
}

// The same check once every axis has been sent (sent.known is 0xF) for a move whose end need not be exact, as
// an arc's segments before its last: the same steps, unrolled, without the tests that cannot change anything.
inline bool CheckAgainstKnownSent(SentPosition& sent, AxisVector& target, double* start, double tolerance)
{
    unsigned mask = target.mask & 0xFu;
#pragma GCC unroll 4
    for (int i = 0; i < kMaxAxes; ++i) {
        const unsigned bit = 1u << i;
        start[i] = sent.values[static_cast<size_t>(i)];
        if (!(mask & bit) || std::fabs(target.values[i] - start[i]) < tolerance) {
            mask &= ~bit;
            target.values[i] = start[i];
        }
    }
    target.mask = static_cast<uint8_t>((target.mask & 0xF0u) | mask);
    if (mask == 0) return false;
#pragma GCC unroll 4
    for (int i = 0; i < kMaxAxes; ++i)
        if (mask & (1u << i)) sent.values[static_cast<size_t>(i)] = target.values[i];
    return true;
}

// Applies the check to a block on its way to the controller and follows its end point in `sent` (the engine
// record's, which holds one). False: the block was a move with nothing left to send and has been freed.
bool PassSentPositionCheck(SentPosition& sent, CommandBlock* block);
