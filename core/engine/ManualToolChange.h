#pragma once
// The manual tool change of an M6 line: the M6 code hook BuildToolChangeBlock turns the line into a tool-change
// sequence block carrying a ToolChangeData; the sequence's steps are made by the handler of block kind 57 in the
// context's table: the built-in ManualToolChangeStep, or a controller's own put in its place with
// SetBlockHandler(context, BlockToolChange, step). ToolChangeMarkCallback is the function of the callback blocks
// that mark the start and the end of a tool change.
//
// The kind-57 step: called as step(engine record, sequence block, kToolChangeStep) each time the engine reads the
// sequence (one block queued per call, through QueueBlock), and as step(null, sequence block, kToolChangeStep)
// when the block is freed. The block's step counter (sequence.flags) counts the calls; -1 ends the sequence.
// The data lives in the sequence block itself (ToolChangeDataOf), so the release has nothing to free.

#include "core/base/AxisVector.h"
#include "core/base/BitSet256.h"
#include "core/base/CommandBlock.h"

#include <cstdint>

struct BlockList;
struct InterpreterState;

// The M6 code hook's place: M group 12 (hook type 1), bit 9.
inline constexpr int kM6HookType = 1;
inline constexpr int kM6HookBit = 9;

// Bits of ToolChangeData::promptFlags.
inline constexpr uint32_t kToolPromptByQ = 0x2;      // Q was 1234 or 4321: insert or remove by hand, then end
inline constexpr uint32_t kToolPromptRemove = 0x4;   // Q was 4321: take the tool out
inline constexpr uint32_t kToolPromptNumbered = 0x8; // the line gave T

// The phase argument of a kind-57 step.
inline constexpr int kToolChangeStep = 0;

// What an M6 line asks for; taken zeroed per M6.
struct ToolChangeData {
    int32_t spindleState;            // the interpreter's spindle state at the M6 (0 off, 1 cw, 2 ccw)
    uint8_t lineMask;                // the end-point mask of the M6 line (bit 2: the line gave Z)
    int32_t useProgramFeed;          // 1 when the M6 line gave F
    double startPosition[4];         // machine position at the start of the line, Z corrected by the change of
                                     // the tool-length offset
    double moveBuffer[4];            // where the last move of the sequence went
    AxisVector target;               // the line's end point in machine coordinates (Z 0 when it gave none)
    double lengthOffsetBefore[4];    // the interpreter's tool-length offset vector before the line
    double lengthOffsetAfter[4];     // and after it
    uint32_t promptFlags;            // kToolPrompt* bits
    uint32_t runFlags;               // zero here: the controller's own step keeps its state here
    int32_t tool;                    // the T number, truncated
    BitSet256 outputs;               // the interpreter's output set at the M6
};

// The data of a tool-change sequence block (null for other blocks).
ToolChangeData* ToolChangeDataOf(CommandBlock* sequence);

// The M6 code hook (code-hook phases 0 to 4 of the executor): 0, 2049 or 1024 (see the header comment).
int BuildToolChangeBlock(int phase, InterpreterState* state, BlockList* output);

// The operator's prompt of a tool change by hand, as a message block that waits for the operator: "Remove the Tool
// from the spindle now" (Q4321), "Insert the Reference Tool now" (Q1234 with tool 0), "Insert Tool %d now" (a Q or a
// T word), else "Insert the correct Tool now"; each behind the prompt mark. Null when the pool is empty.
CommandBlock* NewToolChangePromptBlock(const ToolChangeData& data);

// The built-in kind-57 step: spindle off, Z retract, (a small step back down), the operator's prompt, spindle
// on again, and the move to the line's X and Y. Returns 1.
int ManualToolChangeStep(void* engine, BlockLink* sequence, int phase);

// The function of a callback block (kind 42) whose argument is 0 at the start of a tool change and 1 at its end.
// Queued, it holds the interpreter and every sequence (machine flag 0x8000000); started, it sets the context's
// tool-change mark (1 at the start, 0 at the end) and lets them go on. Returns 1.
int ToolChangeMarkCallback(void* context, BlockLink* item, int phase);
