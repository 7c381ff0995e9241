// The stepper controller's block handlers: while a program runs on the machine, moves, outputs, spindle changes
// and line markers go into the step generator's queue in program order, and each block completes only when the
// step generator has carried out its entry (phase 2 takes one completed entry). Outside a queued run a move
// starts at once. Also the queue-time split of long moves and the filters of spindle starts and reference moves
// (core/controllers/StepperSequences.h).
//
// A move block's segment is its queue node's controller data (made once per node of the pool by the controller's
// hook 29); it leaves the step generator's reach when the node is freed.
#pragma once

#include "core/base/CommandBlock.h"

struct MachineContext;
struct EngineRecord;

// Kinds 3 and 4: plan (4), queue (5) or start at once (1), completion (2), pause check (3), split (6).
int StepMoveHandler(void* context, BlockLink* item, int phase);
// Kinds 14 and 15 (outputs) and 18 and 19 (drive/mode switch).
int StepOutputHandler(void* context, BlockLink* item, int phase);
// Kind 16: the spindle on or off.
int StepSpindleHandler(void* context, BlockLink* item, int phase);
// Kind 8: the spindle speed.
int StepSpeedHandler(void* context, BlockLink* item, int phase);
// Kind 46: the line marker, a hold point in single-step mode.
int StepLineHandler(void* context, BlockLink* item, int phase);
// Kind 21: the skip move; the positions are taken back from the machine when it is done.
int StepSkipHandler(void* context, BlockLink* item, int phase);
// Kind 58: nothing to do.
int StepNothingHandler(void* context, BlockLink* item, int phase);

// Puts the handlers above into the context's handler table (kinds 3, 4, 8, 14, 15, 16, 18, 19, 21, 46, 58) with
// the stepper's tool-change step (kind 57), and the filter of the reference moves (kind 32) into its filter table.
void InstallStepHandlers(MachineContext* context);

// The queue-time split (phase 6) of a move block at the head of the input queue: while an axis travels farther
// than one segment can load, the first half goes ahead as a block of its own.
void SplitLongMove(EngineRecord* engine, CommandBlock* block);

// The run is queued: a program runs and it is not paused without feedhold while faults are reported during
// pauses (capability 0x200). Blocks of a queued run go through the step queue.
bool RunQueued(MachineContext* context);
