#pragma once
// The block pipeline: how a block travels from its producer through the engine's queues to the controller, one
// engine step at a time. The handlers and filters it calls queue blocks through it; what sets the engine up for a
// context and starts and ends a run installs those tables, and so stands above them (core/engine/EngineRun.h).
//
// Blocks that one producer queues one after another leave the filtered queue in the reverse order of the
// QueueBlock calls (the filtered queue is read from its front, where QueueBlock puts them). Producers that
// make several blocks in one go therefore queue them last one first.

#include "core/engine/EngineRecord.h"

struct MachineContext;

// The line seam returns these for a line whose block-delete mark is set (its line block is dropped), and for a
// line it refused with its own error block already queued (nothing more is read).
constexpr int kLineDeleted = -1;
constexpr int kLineRefused = -2;

constexpr int kReadAheadMinBlocks = 10;
constexpr int kReadAheadMinNodes = 8;

EngineRecord* EngineOf(MachineContext* context);
// Phase 8 of the node's handler, then the node and its block go back to their pools.
void FreeQueueNode(MachineContext* context, QueueNode* node);

int QueueBlock(EngineRecord* engine, CommandBlock* block);
void InsertBlockFirst(EngineRecord* engine, CommandBlock* block, int first);
void SetEngineFilter(EngineRecord* engine, int kind, BlockFilter filter);
int EngineStep(EngineRecord* engine);
int InterpretStep(MachineContext* context);
int CanDispatch(MachineContext* context);
int DispatchBlock(MachineContext* context);
int StartNextBlock(MachineContext* context);
int CompleteCurrentBlock(MachineContext* context);
int ReadAheadAllowed(MachineContext* context);
int ExecuteRunStep(MachineContext* context);
int PauseRun(MachineContext* context);
// The engine's own pause (what PauseRun does without a controller's pause hook): a pause node at the head of the
// ready queue, so that the run holds when the block in progress is done, and the message bar says that the
// pause is coming until then; nothing during a feedhold.
int QueuePausePoint(MachineContext* context);
inline constexpr const char* kPausePendingText = "Pausing at the end of the current block...";
inline constexpr int kPausePendingColour = 1;  // black on yellow
int WaitForOperator(MachineContext* context, const char* text);
int ResumeAfterWait(MachineContext* context);
int PipelineHasRoom(MachineContext* context);
// A count that grows whenever a step moves a block on: a line read, a block passed from one queue to the next, a
// node made, dispatched, started or completed (the engine record's progress). The run loop on simulated time lets
// time pass when a step left it unchanged (the run then waits for the machine).
uint64_t EngineProgress(MachineContext* context);
int StartAtLine(EngineRecord* engine);
// The moves of a run that starts at a line to where the lines before it leave the machine, when it stands elsewhere
// (queued before the message that tells the operator). Null: the mills' rapids, the vertical axis on its own; a
// machine build may set its own (the lathes' one straight move).
using StartLineMoves = void (*)(EngineRecord* engine, const double target[4], const double current[4]);
void SetStartLineMoves(StartLineMoves moves);
// Returns every node and block of the engine's queues to their pools.
void ResetQueues(EngineRecord* engine);
