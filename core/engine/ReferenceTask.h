#pragma once
// The reference (homing) task: the default filter of reference blocks (kind 32, from G28 and G27) turns each into
// a sequence that moves the requested axes one at a time, in the configured homing order ("Order"), to their
// reference position ("RefPtPos", where the simulated machine's switch stands) at "FeedIn1", and then either sets
// the axes to the reference point and marks the machine homed
// ("Setting", G28) or only checks ("Checking", G27). The stepper controller puts a filter of its own in its place.
//
// The sequence makes one block per step, in this order: a rapid move to the intermediate point (when the block
// names one), limit override on, then per axis a message "Setting X-Axis Reference Position" (shown once the
// moves before it are done) and the feed move, an empty message, the G92 offsets cancelled when "ExtraFlags"
// bit 0 asks for it (setting only), the done callback and limit override off.

#include <cstdint>

#include "core/base/AxisVector.h"
#include "core/base/CommandBlock.h"

struct EngineRecord;

// The task's record (owned by the sequence block, freed with it together with the reference block).
struct ReferenceTaskData {
    CommandBlock* reference = nullptr;  // the kind-32 block the sequence replaced
    int orderIndex = 0;                 // next place in the homing order
    int axis = -1;                      // the axis being referenced
    unsigned axisMask = 0;              // the axes to reference
    int homeNegDir = 0;                 // the current axis's home direction
    int setting = 0;                    // 1 "Setting" (G28), 0 "Checking" (G27)
    int axisCount = 0;                  // the interpreter's
    char letter = 0;                    // the current axis's letter
    double position[kMaxAxes] = {};     // where the interpreter stands after the blocks made so far
};

// Filter of kind 32: the sequence block, or (no room for it) an out-of-memory error block.
CommandBlock* ReferenceFilter(EngineRecord* engine, CommandBlock* block);
// Step function of the sequence; with no engine record it frees the reference block and the record.
int ReferencePositionTask(void* engine, BlockLink* item);
// The done callback; its argument is -1 for setting and 0 for checking. Checking holds interpretation from its
// prepare phase until it is dispatched; setting marks the machine homed when it is dispatched.
int ReferenceDoneCallback(void* context, BlockLink* item, int phase);
