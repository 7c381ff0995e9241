#include "core/engine/EngineRecord.h"

#include "core/engine/BlockPipeline.h"
#include "core/engine/LabelTable.h"
#include "core/engine/SubProgramStack.h"

EngineRecord::EngineRecord() = default;
EngineRecord::~EngineRecord() = default;
