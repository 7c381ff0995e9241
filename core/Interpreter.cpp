/*
 * Builds, resets and frees the one interpreter record of the process. CreateInterpreter allocates
 * the parts, links them to each other and publishes the state in the machine context;
 * ResetInterpreter then copies the machine's settings, offsets, tool data and outputs into that
 * state, and must run again before a run can see later changes to the copied values. FreeParts is
 * the single way down, used for shut-down, for replacing an interpreter and for a failed build.
 * RegisterInterpreterExtensions hands creation and release to the context as function pointers.
 */
#include "core/Interpreter.h"

#include <cmath>

#include "core/BlockList.h"
#include "core/CodeTable.h"
#include "core/CutterCompensation.h"
#include "core/InterpreterState.h"
#include "core/MachineContext.h"
#include "core/MachineContextSetup.h"
#include "core/ParseState.h"
#include "core/PtrList.h"

namespace {

Interpreter g_interpreter;

// Also takes a half-built record, so a failed build can end here. The record owns the parts; the
// pointers between them and in the context only refer to them.
void FreeParts(Interpreter& interp)
{
  if (interp.errors) {
    FreeParseErrorList(interp.errors);
    ListDelete(interp.errors);
  }
  for (BlockList* list : interp.lists) {
    if (!list) continue;
    FreeBlockList(list);
    DeleteBlockList(list);
  }
  FreeInterpreterState(interp.state);
  FreeParseState(interp.parseState);
  if (interp.codeTable) FreeCodeTable(std::unique_ptr<CodeTable>(interp.codeTable));
  // The context may already point to another state, which must stay.
  if (interp.context && interp.context->interpreter == interp.state) interp.context->interpreter = nullptr;
  // Leaves the record empty, so a second call does not free the same parts again.
  interp = Interpreter{};
}

}  // namespace

Interpreter* GetInterpreter() { return &g_interpreter; }

int CreateInterpreter(MachineContext* context)
{
  if (!context) return 0;
  Interpreter& interp = g_interpreter;
  // The record is shared by the process, so any earlier interpreter goes first, even one made for
  // another context.
  FreeParts(interp);
  interp.context = context;

  int error = 0;
  std::unique_ptr<CodeTable> table = CreateCodeTable(context->codeFile, &error);
  if (!table) {
    FreeParts(interp);
    return 0;
  }
  interp.codeTable = table.release();
  interp.parseState = NewParseState();
  interp.state = NewInterpreterState();
  interp.errors = ListCreate();
  bool made = interp.parseState && interp.state && interp.errors;
  for (BlockList*& list : interp.lists) {
    list = NewBlockList();
    // One failure keeps made false, while the loop still fills the remaining entries; FreeParts
    // skips the null ones.
    made = made && list;
  }
  if (!made) {
    FreeParts(interp);
    return 0;
  }
  interp.state->parseState = interp.parseState;
  interp.state->codeTable = interp.codeTable;
  interp.parseState->interp = interp.state;
  context->blockDelimiters = interp.codeTable->terminators;
  // Set last, after the checks, so that the context never points to a half-built state.
  context->interpreter = interp.state;
  return 1;
}

void FreeInterpreter(MachineContext* context)
{
  // A null context frees whatever interpreter exists; a context that does not own the record
  // leaves it alone.
  if (g_interpreter.context == context || !context) FreeParts(g_interpreter);
}

void ResetInterpreter(Interpreter& interp)
{
  MachineContext* const context = interp.context;
  InterpreterState* const state = interp.state;
  if (!context || !state) return;

  interp.handlerTable = context->handlerTable;
  interp.filterTable = context->filterTable;
  state->comp = CutterCompState{};
  CompReset(*state);

  state->coordSystemCount = context->coordSystemCount + 1;
  InterpReset(*state);

  InterpSetAxisCount(*state, context->axisCount);
  InterpSetCodeHooks(*state, &context->codeHooks);

  // Read once, so that the arc mode and the option bits below come from the same moment.
  const uint32_t flags = context->flags.load();
  const bool metric = context->units.load() == 1;
  if (state->parseState) {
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
  InterpSetPosition(*state, position);
  InterpSetBlockStart(*state, position);

  InterpSetArcModeFlag(*state, (context->capabilities & kCapModeBit) ? 1 : 0);

  if (interp.errors) FreeParseErrorList(interp.errors);
  for (BlockList* list : interp.lists)
    if (list) FreeBlockList(list);

  // Held by address, unlike the copied offsets: register changes in the context show here without
  // a reset, and the context must outlive this use.
  state->offsetRegisters = &context->lengthOffsets;
  interp.flags = 0;

  for (int row = 0; row < state->coordSystemCount; ++row) {
    state->coordSystems[row] = {};
    // A row the context has no entry for stays zero.
    if (static_cast<size_t>(row) >= context->coordSystems.size()) continue;
    for (int axis = 0; axis < state->axisCount; ++axis) state->coordSystems[row][axis] = context->coordSystems[row][axis];
  }

  // The tool tables have 21 entries whatever the tool library claims.
  int highest = GetMaxToolNumber();
  if (highest < 0) highest = 0;
  // Keeps the loops below inside the tables: a claimed 40 becomes 20, while a negative count
  // becomes 0 and fills no length offset, only diameter entry 0.
  if (highest > kInterpToolEntries - 1) highest = kInterpToolEntries - 1;
  state->highestTool = highest;
  state->toolOffsetAxes = 0x4;
  // Copies the negated tool vector on the masked axes and zeroes the rest: with mask 0x4, (1, 2,
  // 3) becomes (0, 0, -3). The mask must be set before the first call.
  auto negatedOnToolAxes = [&](int tool, std::array<double, kMaxAxes>& out) {
    double vector[kMaxAxes] = {};
    GetToolOffsetVector(tool, vector);
    out = {};
    for (int axis = 0; axis < kMaxAxes; ++axis)
      if (state->toolOffsetAxes & (1u << axis)) out[axis] = -vector[axis];
  };
  if (state->toolOffsets) {
    *state->toolOffsets = {};
    for (int tool = 1; tool <= highest; ++tool) negatedOnToolAxes(tool, (*state->toolOffsets)[tool]);
  }
  if (state->toolDiameters) {
    *state->toolDiameters = {};
    for (int tool = 0; tool <= highest; ++tool) (*state->toolDiameters)[tool] = GetToolDiameterOffset(tool);
  }

  for (int i = 0; i < kMaxAxes; ++i) {
    state->totalOffset[i] = context->activeOffset[i];
    state->g92Offset[i] = context->g92Offset[i];
  }
  state->coordSystem = context->currentCoordSystem.load();
  state->units = metric ? 1 : 0;

  // Assigned whole, so bits not listed here, such as kInterpFourthAxisWarned, are cleared for the
  // new run.
  state->optionFlags = ((flags & kFlagVerify) ? kInterpVerifying : 0) | ((flags & kFlagHomed) ? kInterpReferenceSet : 0) |
                       ((flags & kFlagOptionalSkip) ? kInterpOptionalSkip : 0) |
                       ((flags & kFlagOptionalStop) ? kInterpOptionalStop : 0);

  interp.startLine = context->startLine;
  if (interp.startLine > 0) interp.flags |= kInterpHasStartLine;

  InterpSetRefTolerance(*state, context->refPointTol);
  state->currentTool = context->currentTool.load();

  state->lengthOffset = {};
  // Needs optionFlags and currentTool from above. While verifying, the offset stays zero although
  // the mode still says by tool.
  if (!(state->optionFlags & kInterpVerifying)) negatedOnToolAxes(state->currentTool, state->lengthOffset);
  state->lengthOffsetMode = kLengthOffsetByTool;

  {
    // The lock covers only the copy; the spindle tests below read that copy, so both see the same
    // outputs.
    std::lock_guard<std::mutex> lock(context->ioLock);
    state->outputs = context->outputs.state;
  }
  // Output 8 counts only on a machine with the direction capability; without it a running spindle
  // is state 1 even if that output is on.
  if (!state->outputs.TestBit(kSpindleOutput))
    state->spindleState = 0;
  else if ((context->capabilities & kCapSpindleDirOutput8) && state->outputs.TestBit(8))
    state->spindleState = 2;
  else
    state->spindleState = 1;

  for (int axis = 0; axis < kMaxAxes; ++axis) {
    interp.softLimits[axis][0] = context->axes[axis].softLimitNeg;
    interp.softLimits[axis][1] = context->axes[axis].softLimitPos;
  }
}

void RegisterInterpreterExtensions()
{
  ContextExtensions& ext = GetContextExtensions();
  ext.createInterpreter = CreateInterpreter;
  ext.freeInterpreter = FreeInterpreter;
}
