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
#include "core/engine/EngineRun.h"
#include "core/engine/ExecutorServices.h"
#include "core/engine/InterpreterReset.h"
#include "core/engine/LabelTable.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/MotionNodePool.h"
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
