#pragma once
// A machine context made ready for a test that runs programs through the engine and traces the blocks: soft limits
// far off (+-10 on every axis), all sixteen inputs and outputs present, and every block kind's handler replaced by
// the tracer, which hands each block on to the original handler of its kind (the table returned). Kind 57's entry
// is the tool change's step, not a handler of blocks: it stays as it is.
#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"

#include <mutex>

inline BlockHandlerTable TraceBlocks(MachineContext& context, BlockHandler tracer)
{
    for (AxisRecord& axis : context.axes) {
        axis.softLimitNeg = -10;
        axis.softLimitPos = 10;
    }
    {
        std::lock_guard<std::mutex> guard(context.ioLock);
        for (int i = 0; i < 16; ++i) {
            context.outputs.valid.SetBit(i, true);
            context.inputs.valid.SetBit(i, true);
        }
    }
    const BlockHandlerTable original = context.handlerTable;
    for (int kind = 0; kind < kBlockKindCount; ++kind)
        if (kind != BlockToolChange) SetBlockHandler(&context, kind, tracer);
    return original;
}
