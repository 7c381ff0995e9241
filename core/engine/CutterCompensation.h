#pragma once
// Cutter-radius compensation: turns the programmed contour into the path of the tool's centre. While G41 (left)
// or G42 (right) is active, every straight move and arc in the compensation plane is offset by the value of the
// current D register, and the corners between consecutive moves are closed by an intersection, an extension, a
// chamfer, a crossing at a reversal or a pass through the programmed corner. It works on command blocks in the
// block pipeline: ProcessInput hands every block of the input queue to CompPipelineStep, which keeps blocks
// in program order and releases them to the compensation output queue. One resolved segment is kept back so
// that a segment whose compensated motion would cut into the part can still be dropped when the next corner is
// known.
//
// Two choices of this implementation:
// - A right-angle outside corner between two straight moves is closed by intersecting the two offset lines on
//   both sides (G41 and G42), so that a rectangle comes out the same whichever way it is offset; other outside
//   corners turning by 90 to 180 degrees are chamfered.
// - After a G40 with a direction vector, the departure move starts at the end of the last move kept, not at
//   the end of the moves that were worked out towards the direction and then discarded.

#include "core/language/CompState.h"

struct InterpreterState;
struct EngineRecord;

// The pipeline's entry: kinds 35 and 36 start compensation and go on to the output queue, kind 51 sets the
// mode; while the mode is 1 to 3 the kinds 1, 3 to 6, 37, 38, 45, 47, 49 and 52 are compensated and all other
// blocks are held in the holding queue; otherwise blocks pass straight to the compensation output queue.
// Without an interpreter state every block passes. Returns 0, or a block error whose error block could not be
// made (the caller reports it).
int CompPipelineStep(EngineRecord* engine, CommandBlock* block);
// The pipeline's mode (CompMode); 0 without an interpreter state.
int CompPipelineMode(const EngineRecord* engine);
// Puts a block (the low-pool warning) in front of the last segment when the next suspend comes; frees the
// block pending before. Returns 1 (0 without an interpreter state; the block is then freed).
int CompSetPendingBlock(EngineRecord* engine, CommandBlock* block);

// A start block (kind 35 left, 36 right): from mode 0 the plane comes from the block and the path starts
// afresh; always the D number, the side and a start vector to be used once.
void CompStart(CompState& state, const CommandBlock* block);
// A mode block (kind 51): the mode it carries; a start vector not yet used is forgotten.
void CompSetMode(CompState& state, int mode);

// Compensates one block of the kinds listed above. Errors become an error block with the code and its text
// appended to the output queue; the result is 0, or the code when even that block could not be made.
int CompProcessBlock(InterpreterState& state, CommandBlock* block, BlockList* output, BlockList* holding);

// Frees every block compensation still holds (segments and the pending block) and clears its state.
void CompReset(InterpreterState& state);

// Replaces the plane components of a direction by its offset vector of length amount: turned left for the
// left side, right for the right side; a direction within the tolerance of zero gives (0, 0).
void CompOffsetVector(const CompState& state, double vector[kMaxAxes], double amount);
// The same with the value of the current D register.
void CompOffsetByD(const InterpreterState& state, double vector[kMaxAxes]);
Vec2 CompGetPlane(const CompState& state, const double values[kMaxAxes]);
void CompSetPlane(const CompState& state, const Vec2& point, double values[kMaxAxes]);
