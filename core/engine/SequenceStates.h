#pragma once
// The loop of a sequence step that walks a state machine and queues at most one block per call. Each state names
// the state after it and says what it made:
//
//   return RunSequenceStates(engine, sequence->sequence.flags, [&](std::int32_t now, std::int32_t& step) {
//       SequenceStateResult made;
//       switch (now) { case kFirst: step = kSecond; made.block = NewSpindleWaitBlock(0); break; ... }
//       return made;
//   });
//
// A state with nothing to do (wanted false) passes on to the next at once. A state whose block the pool could not
// give stays the current one, so that it is tried again at the engine's next step instead of being skipped: a
// skipped override or spindle block would leave the machine in the wrong state for the rest of the run.

#include "core/base/CommandBlock.h"
#include "core/engine/BlockPipeline.h"

#include <cstdint>

struct EngineRecord;

struct SequenceStateResult {
    CommandBlock* block = nullptr;   // the block to queue, null when none was made
    bool wanted = true;              // false: the state had no block to make
};

// Runs states from step on (step < 0: the sequence has ended). makeState(now, step) makes the block of state now
// and sets step to the next state. Returns 1, as a sequence step does.
template <class MakeState>
int RunSequenceStates(EngineRecord* engine, std::int32_t& step, MakeState&& makeState)
{
    while (step >= 0) {
        const std::int32_t now = step;
        const SequenceStateResult made = makeState(now, step);
        if (made.block) {
            QueueBlock(engine, made.block);
            return 1;
        }
        if (made.wanted) {
            step = now;
            return 1;
        }
    }
    return 1;
}
