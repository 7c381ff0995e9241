#include "core/EngineRecord.h"

#include "core/LabelTable.h"
#include "core/SubProgramStack.h"

EngineRecord::EngineRecord() = default;
EngineRecord::~EngineRecord() = default;
