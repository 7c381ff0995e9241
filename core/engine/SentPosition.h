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
#include <cstdint>

struct CommandBlock;
struct EngineRecord;

struct SentPosition {
    std::array<double, 4> values{};
    uint8_t known = 0;  // axes whose value is known

    void Forget() { known = 0; }
};

// Applies the check to a block on its way to the controller and follows its end point. False: the block was a
// move with nothing left to send and has been freed.
bool PassSentPositionCheck(EngineRecord* engine, CommandBlock* block);
