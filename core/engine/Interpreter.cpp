#include "core/engine/Interpreter.h"

#include <cmath>

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/BlockExecutor.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/ExecutorServices.h"
#include "core/engine/LabelTable.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/ProgramFlow.h"
#include "core/engine/SubProgramStack.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "core/language/ProgramText.h"

namespace {

EngineRecord g_engine;

// Everything the record holds goes back; the record is ready to be made again.
void FreeParts(EngineRecord& e)
{
  MachineContext* const context = e.context;
  for (BlockList* list : {&e.input, &e.compHolding, &e.compOutput, &e.filtered, &e.output}) FreeBlockList(list);
  if (e.errors) {
    FreeParseErrorList(e.errors);
    ListDelete(e.errors);
  }
  FreeInterpreterState(e.interpreter);
  FreeParseState(e.parseState);
  if (e.codeTable) FreeCodeTable(std::unique_ptr<CodeTable>(e.codeTable));
  if (context) {
    if (context->interpreter == e.interpreter) context->interpreter = nullptr;
    if (context->engine == &e) context->engine = nullptr;
    if (context->errorRecord == e.lastError.get()) context->errorRecord = nullptr;
  }
  e.context = nullptr;
  e.codeTable = nullptr;
  e.parseState = nullptr;
  e.interpreter = nullptr;
  e.errors = nullptr;
  e.handlers = nullptr;
  e.filters = nullptr;
  e.flags = 0;
  e.dropWhileStarting.reset();
  for (auto& limits : e.softLimits) limits[0] = limits[1] = 0;
  e.ownFlow = ProgramFlowRecord{};
  e.flow = &e.ownFlow;
  e.labels.reset();
  e.stack.reset();
  e.executor = nullptr;
  e.executorArgument = nullptr;
  e.compensation = nullptr;
  e.startLineSetUp = 0;
  e.lowPoolSkips = e.lowPoolWarned = 0;
  e.queueing = 0;
  e.startPosition = nullptr;
  e.switches = MoveCheckSwitches{};
  e.lastError.reset();
}

// The move check's switches follow the interpreter: the rotary radius is the part radius (1 until one is set),
// feed mode 1 (inverse time) is G group 5's rotary mode, and a move of the rotary axis always has its feed
// converted.
void FollowMoveCheckSwitches(EngineRecord& e)
{
  const InterpreterState& s = *e.interpreter;
  e.switches.rotaryRadius = s.partRadius > 0 ? s.partRadius : 1.0;
  e.switches.feedMode = s.rotaryMode != 0 ? 1 : 0;
  e.switches.rotaryFeed = 1;
  e.switches.softLimitMode = 1;
}

void ReleaseRecord(void* record) { delete static_cast<RunErrorRecord*>(record); }

// A parse failure: every record gets the line, the first travels in a kind-49 block to the start of the run's
// error.
int RefuseLine(EngineRecord* e, int code, int line)
{
  for (PtrNode* n = ListHead(e->errors); n; n = n->next) static_cast<ParseError*>(ListNodeData(n))->line = line;
  const auto* first = static_cast<const ParseError*>(ListFirstData(e->errors));
  if (!first) return code;  // no record to carry: an error block with the code
  auto* record = new (std::nothrow) RunErrorRecord{first->code, line, first->column > 0 ? first->column : 1, first->text};
  CommandBlock* block = record ? NewErrorRecordBlock(record, first->code, first->text.c_str()) : nullptr;
  if (!block) {
    delete record;
    return ErrOutOfMemory;
  }
  block->errorRecord.release = ReleaseRecord;
  // Behind what the line's predecessors made, through cutter compensation like every block of the program.
  BlockListAppend(&e->input, block);
  return kLineRefused;
}

// Where a run that starts at a line must stand: the interpreter's position plus its length offset.
int StartPosition(EngineRecord* e, double out[4])
{
  if (!e->interpreter) return 0;
  const InterpreterState& s = *e->interpreter;
  for (int i = 0; i < kMaxAxes; ++i)
    out[i] = s.position[static_cast<size_t>(i)] + (((s.toolOffsetAxes >> i) & 1u) ? s.lengthOffset[static_cast<size_t>(i)] : 0.0);
  return 1;
}

// The mills' tool tables: 21 entries whatever the tool library claims, each tool's offset on Z negated, and the
// current tool's as the length offset (none in a verification).
void ResetMillToolTables(InterpreterState& s)
{
  int highest = GetMaxToolNumber();
  if (highest < 0) highest = 0;
  if (highest > kInterpToolEntries - 1) highest = kInterpToolEntries - 1;
  s.highestTool = highest;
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
    for (int tool = 1; tool <= highest; ++tool) negatedOnToolAxes(tool, (*s.toolOffsets)[tool]);
  }
  if (s.toolDiameters) {
    *s.toolDiameters = {};
    for (int tool = 0; tool <= highest; ++tool) (*s.toolDiameters)[tool] = GetToolDiameterOffset(tool);
  }
  s.lengthOffset = {};
  if (!(s.optionFlags & kInterpVerifying)) negatedOnToolAxes(s.currentTool, s.lengthOffset);
  s.lengthOffsetMode = kLengthOffsetByTool;
}

int SetPositionFromMachine(MachineContext* context, const AxisVector& vector)
{
  if (context->interpreter) InterpUpdatePosition(*context->interpreter, vector);
  // The programmed position is the machine's again: moves measure from their own start until one is sent.
  if (EngineRecord* engine = EngineOf(context)) engine->sent.Forget();
  return 1;
}

int MakeMotionPool(MachineContext* context) { return InitMotionNodePool(context); }
void FreeBlocks(MachineContext*) { FreeBlockPool(); }

int MakeProgramText(MachineContext* context)
{
  if (!context->program) context->program = CreateProgramText();
  if (!context->spareProgram) context->spareProgram = CreateProgramText();
  return context->program && context->spareProgram ? 1 : 0;
}

void FreeProgramTexts(MachineContext* context)
{
  FreeProgramText(context->program);
  FreeProgramText(context->spareProgram);
  context->program = nullptr;
  context->spareProgram = nullptr;
}

}  // namespace

EngineRecord* GetInterpreter() { return &g_engine; }

int CreateInterpreter(MachineContext* context)
{
  if (!context) return 0;
  EngineRecord& e = g_engine;
  FreeParts(e);

  int error = 0;
  std::unique_ptr<CodeTable> table = CreateCodeTable(context->codeFile, &error);
  if (!table) return 0;
  e.codeTable = table.release();
  e.parseState = NewParseState();
  e.interpreter = NewInterpreterState();
  e.errors = ListCreate();
  if (!e.parseState || !e.interpreter || !e.errors) {
    FreeParts(e);
    return 0;
  }
  e.interpreter->parseState = e.parseState;
  e.interpreter->codeTable = e.codeTable;
  e.parseState->interp = e.interpreter;
  context->blockDelimiters = e.codeTable->terminators;
  context->interpreter = e.interpreter;
  e.flow = &e.interpreter->flow;
  AttachEngine(&e, context);
  e.executor = InterpretProgramLine;
  e.startPosition = StartPosition;
  InstallStandardExecutorServices();
  // M6 changes the tool by hand unless the controller registered a tool change of its own (a tool changer set
  // up later takes this hook over and hands it the changes it does not make itself).
  bool hasM6 = false;
  for (const CodeHook& hook : context->codeHooks) hasM6 |= hook.type == kM6HookType && hook.code == kM6HookBit;
  if (!hasM6) AddCodeHook(context, kM6HookType, kM6HookBit, BuildToolChangeBlock);
  return 1;
}

void FreeInterpreter(MachineContext* context)
{
  if (g_engine.context == context || !context) FreeParts(g_engine);
}

int InterpretProgramLine(EngineRecord* e, const char* text, int line, void*)
{
  if (!e->interpreter || !e->parseState || !e->codeTable) return ErrUnknown;
  InterpreterState& state = *e->interpreter;
  InterpSetLineText(state, text);
  if (e->errors) FreeParseErrorList(e->errors);
  const int parsed = ParseBlockLine(*e->codeTable, *e->parseState, text, e->errors);
  if (parsed != 0 && !IsEngineWarning(parsed)) return RefuseLine(e, parsed, line);
  if (e->parseState->skipFlag & 1u) return kLineDeleted;
  const int result = ExecuteBlock(state, &e->input);
  FollowMoveCheckSwitches(*e);
  return result;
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

  state->coordSystemCount = context->coordSystemCount + 1;
  InterpReset(*state);

  InterpSetAxisCount(*state, context->axisCount);
  InterpSetCodeHooks(*state, &context->codeHooks);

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

  state->wholeArcsAllowed = context->runsWholeArcs ? 1 : 0;
  InterpSetArcModeFlag(*state, (context->capabilities & kCapModeBit) && context->runsWholeArcs ? 1 : 0);

  state->offsetRegisters = &context->lengthOffsets;

  for (int row = 0; row < state->coordSystemCount; ++row) {
    state->coordSystems[row] = {};
    if (static_cast<size_t>(row) >= context->coordSystems.size()) continue;
    for (int axis = 0; axis < state->axisCount; ++axis) state->coordSystems[row][axis] = context->coordSystems[row][axis];
  }

  for (int i = 0; i < kMaxAxes; ++i) {
    state->totalOffset[i] = context->activeOffset[i];
    state->g92Offset[i] = context->g92Offset[i];
  }
  state->coordSystem = context->currentCoordSystem.load();
  state->units = metric ? 1 : 0;

  state->optionFlags = ((flags & kFlagVerify) ? kInterpVerifying : 0) | ((flags & kFlagHomed) ? kInterpReferenceSet : 0) |
                       ((flags & kFlagOptionalSkip) ? kInterpOptionalSkip : 0) |
                       ((flags & kFlagOptionalStop) ? kInterpOptionalStop : 0);

  InterpSetRefTolerance(*state, context->refPointTol);
  state->currentTool = context->currentTool.load();

  if (auto reset = GetContextExtensions().resetToolTables)
    reset(state, context);
  else
    ResetMillToolTables(*state);

  {
    std::lock_guard<std::mutex> lock(context->ioLock);
    state->outputs = context->outputs.state;
  }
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

void RegisterInterpreterExtensions()
{
  ContextExtensions& ext = GetContextExtensions();
  ext.createInterpreter = CreateInterpreter;
  ext.freeInterpreter = FreeInterpreter;
  ext.setInterpreterPosition = SetPositionFromMachine;
  ext.createMotionPool = MakeMotionPool;
  ext.freeMotionPool = FreeMotionNodePool;
  ext.freeBlockPool = FreeBlocks;
  if (!ext.createProgramText) {
    ext.createProgramText = MakeProgramText;
    ext.freeProgramText = FreeProgramTexts;
  }
}
