/*
 * Turns the process's mill engine into a two-axis lathe by replacing entries in its shared tables
 * of hooks, handlers and filters. InstallLatheEngine fills them directly, except for the
 * interpreter's groups, which wait until the stored creation function runs. RemoveLatheEngine
 * writes fixed mill values back and keeps no copy of what stood there before.
 */
#include "lathe/LatheEngine.h"

#include "core/context/MachineContextSetup.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/engine/Interpreter.h"
#include "lathe/LatheCycles.h"
#include "lathe/LatheInterpreter.h"
#include "lathe/LatheStartLine.h"
#include "lathe/LatheStepperCard.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"

namespace {

// The interpreter is made with the mills' executor services; the lathe's groups go in over them.
int CreateLatheInterpreter(MachineContext* context)
{
    if (!CreateInterpreter(context)) return 0;
    InstallLatheInterpreter();
    return 1;
}

}  // namespace

LatheModel ZorlatheModel()
{
    LatheModel model;
    model.name = "Zorlathe";
    model.threadBase = CLatheStepperCard::kZorlatheThreadBase;
    return model;
}

void InstallLatheEngine(const LatheModel& model)
{
    RegisterInterpreterExtensions();
    ContextExtensions& ext = GetContextExtensions();
    ext.maxAxes = 2;
    ext.axisLetters = "ZX";
    // X first: the tool leaves the work before Z moves.
    ext.homingOrder = "1 0";
    // Stored here, not called: the lathe's groups go in when this function runs, after
    // CreateInterpreter has succeeded.
    ext.createInterpreter = CreateLatheInterpreter;
    RegisterLatheErrors();
    RegisterLatheToolRoutines();
    RegisterTurretExtensions();
    SetBuildBlockFilter(BlockCycle, LatheCycleCommand);
    SetStartLineMoves(LatheStartLineMove);
    InstallLatheControllers(model);
}

void RemoveLatheEngine()
{
    SetBuildBlockFilter(BlockCycle, nullptr);
    SetStartLineMoves(nullptr);
    SetBuildBlockHandler(BlockToolChange, nullptr);
    SetToolChangerRunCheck(nullptr);
    SetLatheToolLibrary(nullptr);
    ContextExtensions& ext = GetContextExtensions();
    ext.maxAxes = 4;
    ext.axisLetters = nullptr;
    ext.homingOrder = "2 0 1 3";
    ext.toolStations = 4;
    // InstallLatheInterpreter sets this one when an interpreter is created, so it has no
    // counterpart in InstallLatheEngine.
    ext.resetToolTables = nullptr;
    ext.toolOffsetVector = nullptr;
    ext.createInterpreter = CreateInterpreter;
}
