// The stepper controller's sequences, made at queue time by its filters: the spindle start that waits for the
// spindle (the cycle delay after it was stopped, then the spin-up time), and the reference moves of G27 and G28,
// which drive each axis to its reference point in the homing order. Each step function makes at most one block
// per call; the waiting steps are callback blocks that run alone and show their text while they wait.
#pragma once

#include "core/CommandBlock.h"

struct EngineRecord;

// Kind 16 during a run while the spindle may turn: a block that switches the spindle on becomes the spindle
// start sequence; any other passes (a negative value, the sequence's own block, made positive).
CommandBlock* SpindleStartFilter(EngineRecord* engine, CommandBlock* block);
int SpindleStartSequence(void* engine, BlockLink* item);

// Kind 32: the reference moves of the stepper controller; refused with a message on an unhomed machine when the
// block asks for homing.
CommandBlock* StepReferenceFilter(EngineRecord* engine, CommandBlock* block);
int StepReferenceSequence(void* engine, BlockLink* item);

inline constexpr const char* kSpindleStartText = "Waiting for Spindle to Start...";
inline constexpr const char* kSpinUpText = "Waiting for Spindle to be At Speed...";
inline constexpr const char* kReferenceUnhomedText =
    "You must set your Reference Point manually before using G27 or G28.";
