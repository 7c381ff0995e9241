// The stepper controller's sequences, made at queue time: the spindle start that waits for the spindle (the
// cycle delay after it was stopped, then the spin-up time), the reference moves of G27 and G28, which drive each
// axis to its reference point in the homing order, and the manual tool change of M6. Each step function makes at most one block
// per call; the waiting steps are callback blocks that run alone and show their text while they wait.
#pragma once

#include "core/base/CommandBlock.h"

struct EngineRecord;

// Kind 16 during a run while the spindle may turn: a block that switches the spindle on becomes the spindle
// start sequence; any other passes (a negative value, the sequence's own block, made positive).
CommandBlock* SpindleStartFilter(EngineRecord* engine, CommandBlock* block);
int SpindleStartSequence(void* engine, BlockLink* item);

// Kind 32: the reference moves of the stepper controller; refused with a message on an unhomed machine when the
// block asks for homing.
CommandBlock* StepReferenceFilter(EngineRecord* engine, CommandBlock* block);
int StepReferenceSequence(void* engine, BlockLink* item);

// The step of the tool-change sequence (block kind 57) on the machine: the feed override and the tool-change
// mark held for the change, the spindle off, Z up (a retract by "M6RetractDist" may end on the limit switch,
// so it runs under the limit override and the positions are taken back from the machine afterwards), the
// operator's prompt, the spindle on again, and the move to the line's X and Y. One block per call.
int StepToolChange(void* engine, BlockLink* item, int phase);

inline constexpr const char* kSpindleStartText = "Waiting for Spindle to Start...";
inline constexpr const char* kSpinUpText = "Waiting for Spindle to be At Speed...";
inline constexpr const char* kReferenceUnhomedText =
    "You must set your Reference Point manually before using G27 or G28.";
