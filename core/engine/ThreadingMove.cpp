/*
 * Recognises threading passes among the feed moves and finds the spindle speed that goes with
 * them.
 */
#include "core/engine/ThreadingMove.h"

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

bool IsThreadingMove(const CommandBlock* block)
{
    return block && block->kind == BlockFeedMove && (block->flags & kBlockFlagThreading);
}

double ThreadingSpindleSpeed(const MachineContext* context)
{
    if (!context) return 0;
    // An S of zero or less counts as not set and falls through to the context's speed, which is
    // held to the same test.
    if (const auto* engine = static_cast<const EngineRecord*>(context->engine);
        engine && engine->interpreter && engine->interpreter->spindleSpeed > 0)
        return engine->interpreter->spindleSpeed;
    return context->spindleSpeed > 0 ? context->spindleSpeed : 0;
}
