/*
 * Defines constructor and destructor where the types behind the unique_ptr members are complete.
 */
#include "core/EngineRecord.h"

#include "core/LabelTable.h"
#include "core/SubProgramStack.h"
#include "core/BlockPipeline.h"

EngineRecord::EngineRecord() = default;
EngineRecord::~EngineRecord() = default;
