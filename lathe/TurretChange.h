#pragma once
// The T word and M6 on a lathe, as code hooks of the interpreter (type 1: code 3 the T word, code 9 M6).
//
// Without the turret (or while verifying or estimating) a T word makes its tool current at once with its
// offsets, and M6 is the manual tool change (the shared hook, a kind-57 sequence). With the turret a T word
// only names the tool the next M6 takes, and M6 turns the turret to that tool's station:
//
//   feed override off (when on)  ->  homed := 0  ->  advance, back-up, extra back-up (lathe/TurretIndex.h)
//   ->  homed := 1  ->  the station becomes current  ->  the tool block  ->  feed override on again
//
// A change to the station the turret already stands on (not station 0) only switches the override off and on.

struct BlockLink;
struct BlockList;
struct InterpreterState;
struct MachineContext;

// The T-word hook: 0, 2049 (handled) or 12 (no such tool).
int LatheTWordHook(int phase, InterpreterState* state, BlockList* output);
// The M6 hook: 0, 2049, 12 (a tool that is not in the library or has no station), 1024 or 1055 (no T at all),
// or the shared hook's result.
int TurretChangeHook(int phase, InterpreterState* state, BlockList* output);
// The sequence of one change, one block per call; with no engine it frees the change record.
int TurretChangeSequence(void* engine, BlockLink* item);
// Makes TurretChangeHook the M6 hook of the context (in the place of the one the controller registered).
void TakeOverToolChangeHook(MachineContext* context);
