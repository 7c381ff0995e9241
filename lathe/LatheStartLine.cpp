/*
 * Builds one feed move of both lathe axes to a given place and hands it to the block pipeline.
 */
#include "lathe/LatheStartLine.h"

#include "core/base/AxisVector.h"
#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "lathe/LatheAxes.h"

void LatheStartLineMove(EngineRecord* engine, const double target[4], const double current[4])
{
    if (!engine || !engine->context) return;
    AxisVector v{};
    SetAxisVector(&v, target, kLatheAxisMask, CoordMachine);
    // When no block comes back, nothing is queued.
    if (CommandBlock* move = NewFeedMoveBlock(&v, engine->context->rapidFeed, current)) QueueBlock(engine, move);
}
