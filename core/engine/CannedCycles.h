#pragma once
// The motion of the canned drilling cycles: one Z move (or dwell, pause, spindle change) per step, in the order
// the moves run, and the check of the words a cycle needs.

#include "core/base/CommandBlock.h"

#include <cstdint>

struct InterpreterState;

// Cycle parameter bits (the interpreter state's cycle flags): P, Q, R, initial level, depth Z.
inline constexpr std::uint32_t kCycleNeedsP = 0x2;
inline constexpr std::uint32_t kCycleNeedsQ = 0x4;
inline constexpr std::uint32_t kCycleNeedsR = 0x8;
inline constexpr std::uint32_t kCycleNeedsZ = 0x20;

// 0, or block error 21 (Z), 20 (R), 18 (Q), 17 (P), checked in that order.
int CheckCycleWords(std::uint32_t required, std::uint32_t flags);
// The words cycle code needs (0 for codes without motion).
std::uint32_t CycleRequiredWords(int code);

struct CycleParams {
    int code = 0;          // 4, 5, 6, 7, 8, 9, 12
    double r = 0;          // R level (machine Z)
    double depth = 0;      // machine Z of the hole bottom
    double initial = 0;    // initial level
    double peck = 0;       // Q
    double dwell = 0;      // P, seconds
    bool hasDwell = false; // P given (code 9 dwells; without P it pauses for the operator)
    bool returnInitial = true;
    double feed = 0;
    int spindleState = 0;  // 0 off, 1 clockwise, 2 counter-clockwise
};

enum CycleMoveKind : int {
    CycleRapid = 4,
    CycleFeed = 3,
    CycleDwell = 7,
    CyclePause = 13,
    CycleSpindle = 16,
};

// The drilling cycle's parameters from the cycle block and the interpreter's modal cycle words.
CycleParams DrillCycleParams(const CycleData& cycle, const InterpreterState& state);

struct CycleMove {
    int kind;
    double z;       // moves
    double feed;    // feed moves
    double value;   // dwell P; spindle state
};

struct CycleStepper {
    CycleParams params;
    int step = 0;
    int peck = 0;
};

void StartCycle(CycleStepper* stepper, const CycleParams& params);
// The next move of the cycle; false when the cycle is done.
bool NextCycleMove(CycleStepper* stepper, CycleMove* move);
// The block of a cycle's move from the current position, its level on the given axis (the mills drill along Z,
// the lathes along axis 0); null when the pool is empty.
CommandBlock* NewCycleMoveBlock(const CycleMove& move, const double current[kMaxAxes], int axis);

// The block filter of kind 50: an error block (the words the cycle needs, 'Q' too small; the cycle block nested)
// or a sequence block whose CycleSequenceStep makes the cycle's blocks from the interpreter's cycle parameters,
// one block per call, repetition after repetition.
CommandBlock* CycleBlockFilter(EngineRecord* engine, CommandBlock* cycle);
int CycleSequenceStep(void* engine, BlockLink* sequence);
