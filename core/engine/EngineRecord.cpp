#include "core/engine/EngineRecord.h"

#include "core/context/MachineContext.h"
#include "core/engine/LabelTable.h"
#include "core/engine/SubProgramStack.h"

EngineRecord::EngineRecord() = default;
EngineRecord::~EngineRecord()
{
    // A context that outlives its engine must not reach it either.
    if (context && context->engine == this) context->engine = nullptr;
}
