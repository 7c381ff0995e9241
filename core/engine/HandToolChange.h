#pragma once
// The frame of a tool change the operator makes by hand at the machine, shared by the machines' own kind-57 steps
// (the mill's stepper controller and the lathes): the feed override and the tool-change mark held for the change,
// the spindle off, the machine's own moves away, the operator's prompt, the spindle on again, the override and the
// mark given back, and the machine's own move back. A change by Q (insert or remove) gives the override and the
// mark back before its prompt and ends there.
//
// The states are the sequence block's step counter, in this order:
//
//   0 override off, 100 mark start, 1 spindle off, 2 .. 10 the machine's moves away (HandToolChangeMoves::away),
//   110, 111 override and mark back early (a change by Q), 11 prompt, 12 spindle on, 14 override on, 140 mark end,
//   15 the move back (HandToolChangeMoves::back)
//
// ToolChangeData::runFlags bits 1 and 2 are the frame's (the override was switched off, the mark was set); the
// machine's own states may use bit 0.

#include "core/engine/SequenceStates.h"

#include <cstdint>

struct BlockLink;
struct EngineRecord;
struct ToolChangeData;

inline constexpr std::int32_t kHandMovesAway = 2;         // the first of the machine's own states
inline constexpr std::int32_t kHandMovesDone = 16;        // what the machine's last state sets: on to the prompt
inline constexpr std::uint32_t kHandRunMachineFlag = 0x1;  // the runFlags bit left to the machine

// What a machine adds to the frame; either may be null (no moves away, no move back).
struct HandToolChangeMoves {
    // The machine's state now (kHandMovesAway on): makes its block and sets step to its next state, kHandMovesDone
    // after its last.
    SequenceStateResult (*away)(EngineRecord& engine, ToolChangeData& data, std::int32_t now, std::int32_t& step);
    // The move back to the line's end point after the change ({null, false}: none).
    SequenceStateResult (*back)(EngineRecord& engine, ToolChangeData& data);
};

// A kind-57 step over the frame: called with the engine record and the sequence block; with no engine (the block
// is freed) it has nothing to free. Returns 1.
int HandToolChangeStep(void* engine, BlockLink* item, const HandToolChangeMoves& moves);
