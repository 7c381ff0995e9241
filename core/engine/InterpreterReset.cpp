/*
 * Copies the machine's settings, offsets, position and outputs into the engine record and the
 * interpreter state, so that a run starts from what the machine has now. The engine's tables,
 * limits and queues come first and need no interpreter; the interpreter's part follows. Order
 * matters there: the tool tables are built from the option flags and current tool set just before
 * them, and the move check's switches are taken from the finished state.
 */
#include "core/engine/InterpreterReset.h"

#include "core/base/BlockList.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ProgramFlow.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <array>
#include <mutex>

namespace {

// The mills' tool tables: 21 entries whatever the tool library claims, each tool's offset on Z negated, and the
// current tool's as the length offset (none in a verification).
void ResetMillToolTables(InterpreterState& s)
{
  // Held to the table's last index, since the loops below use it as a subscript: a library
  // claiming 30 tools gives 20.
  int highest = GetMaxToolNumber();
  if (highest < 0) highest = 0;
  if (highest > kInterpToolEntries - 1) highest = kInterpToolEntries - 1;
  s.highestTool = highest;
  // Bit 2 alone, the Z axis: the offsets of the other axes stay 0 in the tables.
  s.toolOffsetAxes = 0x4;
  auto negatedOnToolAxes = [&](int tool, std::array<double, kMaxAxes>& out) {
    double vector[kMaxAxes] = {};
    GetToolOffsetVector(tool, vector);
    out = {};
    for (int axis = 0; axis < kMaxAxes; ++axis)
      if (s.toolOffsetAxes & (1u << axis)) out[axis] = -vector[axis];
  };
  if (s.toolOffsets) {
    *s.toolOffsets = {};
    // Starts at 1, so tool 0 keeps a zero length offset, while the diameters below include tool 0.
    for (int tool = 1; tool <= highest; ++tool) negatedOnToolAxes(tool, (*s.toolOffsets)[tool]);
  }
  if (s.toolDiameters) {
    *s.toolDiameters = {};
    for (int tool = 0; tool <= highest; ++tool) (*s.toolDiameters)[tool] = GetToolDiameterOffset(tool);
  }
  s.lengthOffset = {};
  // Reads optionFlags and currentTool, which the caller must have set already.
  if (!(s.optionFlags & kInterpVerifying)) negatedOnToolAxes(s.currentTool, s.lengthOffset);
  s.lengthOffsetMode = kLengthOffsetByTool;
}

}  // namespace

void FollowMoveCheckSwitches(EngineRecord& e)
{
  // The interpreter must exist: both callers check it before they come here.
  const InterpreterState& s = *e.interpreter;
  e.switches.rotaryRadius = s.partRadius > 0 ? s.partRadius : 1.0;
  e.switches.feedMode = s.rotaryMode != 0 ? 1 : 0;
  e.switches.rotaryFeed = 1;
  e.switches.softLimitMode = 1;
}

void ResetInterpreter(EngineRecord& engine)
{
  MachineContext* const context = engine.context;
  if (!context) return;
  // The engine's part: the context's tables in force, a fresh flag byte, the soft limits and the program flow.
  engine.handlers = context->handlerTable.data();
  engine.filters = context->filterTable.data();
  engine.flags = context->startLine > 0 ? kEngineBeforeStartLine : 0;
  engine.startLineSetUp = 0;
  engine.lowPoolSkips = engine.lowPoolWarned = 0;
  for (int axis = 0; axis < kMaxAxes; ++axis) {
    engine.softLimits[axis][0] = context->axes[static_cast<size_t>(axis)].softLimitNeg;
    engine.softLimits[axis][1] = context->axes[static_cast<size_t>(axis)].softLimitPos;
  }
  // Empties the list but keeps it, as the next lines parsed record their errors in it.
  if (engine.errors) FreeParseErrorList(engine.errors);
  for (BlockList* list : {&engine.input, &engine.compHolding, &engine.compOutput, &engine.filtered, &engine.output})
    FreeBlockList(list);

  InterpreterState* const state = engine.interpreter;
  if (!state) {
    ResetProgramFlow(&engine);
    return;
  }
  state->comp = CutterCompState{};
  CompReset(*state);

  // One row more than the context counts; the copy loop further down runs over this count.
  state->coordSystemCount = context->coordSystemCount + 1;
  InterpReset(*state);

  InterpSetAxisCount(*state, context->axisCount);
  InterpSetCodeHooks(*state, &context->codeHooks);

  const uint32_t flags = context->flags.load();
  const bool metric = context->units.load() == 1;
  if (state->parseState) {
    // The same choice is stored again as the state's units below; the two must agree.
    state->parseState->gCodes[6] = metric ? 1 : 0;
    SetArcCentreMode(*state->parseState, (flags & kFlagArcCentersAbsolute) ? 1 : 0);
  }

  InterpSetArcResolution(*state, context->defaultLFactor);
  InterpSetFeed(*state, context->defaultRunFeed);
  for (int i = 0; i < kMaxAxes; ++i) {
    state->transforms.defaultScaleFactors[i] = context->scaleFactors[i];
    state->transforms.scaleFactors[i] = context->scaleFactors[i];
  }

  double position[kMaxAxes];
  GetMachinePosition(context, position);
  // Position and block start are both the machine's, so the first line measures from where the
  // machine stands.
  InterpSetPosition(*state, position);
  InterpSetBlockStart(*state, position);

  state->wholeArcsAllowed = context->runsWholeArcs ? 1 : 0;
  InterpSetArcModeFlag(*state, (context->capabilities & kCapModeBit) && context->runsWholeArcs ? 1 : 0);

  // A pointer, not a copy: the context's registers are shared and must outlive their use here.
  state->offsetRegisters = &context->lengthOffsets;

  for (int row = 0; row < state->coordSystemCount; ++row) {
    state->coordSystems[row] = {};
    // The row is cleared first, so one the context does not have stays at zero offsets.
    if (static_cast<size_t>(row) >= context->coordSystems.size()) continue;
    for (int axis = 0; axis < state->axisCount; ++axis) state->coordSystems[row][axis] = context->coordSystems[row][axis];
  }

  for (int i = 0; i < kMaxAxes; ++i) {
    state->totalOffset[i] = context->activeOffset[i];
    state->g92Offset[i] = context->g92Offset[i];
  }
  state->coordSystem = context->currentCoordSystem.load();
  state->units = metric ? 1 : 0;

  // Assigned whole from the flags loaded once above, so bits left from an earlier run are dropped.
  state->optionFlags = ((flags & kFlagVerify) ? kInterpVerifying : 0) | ((flags & kFlagHomed) ? kInterpReferenceSet : 0) |
                       ((flags & kFlagOptionalSkip) ? kInterpOptionalSkip : 0) |
                       ((flags & kFlagOptionalStop) ? kInterpOptionalStop : 0);

  InterpSetRefTolerance(*state, context->refPointTol);
  state->currentTool = context->currentTool.load();

  // A registered reset replaces the mill tables entirely; it too finds the option flags and
  // current tool in place.
  if (auto reset = GetContextExtensions().resetToolTables)
    reset(state, context);
  else
    ResetMillToolTables(*state);

  {
    // The lock is held just for the copy; the spindle state is then worked out from that one
    // snapshot.
    std::lock_guard<std::mutex> lock(context->ioLock);
    state->outputs = context->outputs.state;
  }
  // The spindle output off gives 0 whatever output 8 says; output 8 gives 2 only on a machine with
  // that capability, otherwise the state is 1.
  if (!state->outputs.TestBit(kSpindleOutput))
    state->spindleState = 0;
  else if ((context->capabilities & kCapSpindleDirOutput8) && state->outputs.TestBit(8))
    state->spindleState = 2;
  else
    state->spindleState = 1;

  engine.flow = &state->flow;
  ResetProgramFlow(&engine);
  FollowMoveCheckSwitches(engine);
}
