/*
 * Runs one line of program text through ParseBlockLine and ExecuteBlock and turns the command
 * blocks it produces into short strings that tests can compare. A rig owns the interpreter state,
 * parse state, code table and output list, and fills the shared executor services with stubs. The
 * stubs either do plain offset arithmetic on the state or just log the call through g_rig. State
 * carries over from one Run to the next, while the output list is emptied each time. Since g_rig
 * and the services are shared, only one rig may be alive at a time.
 */
#include "ExecutorTestSupport.h"

#include <cstdio>

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/engine/BlockExecutor.h"
#include "core/language/BlockParser.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

namespace {

// Lets the stubs reach the rig, since their signatures have no room for it. Set by the constructor
// and cleared by the destructor.
ExecutorRig* g_rig = nullptr;

// Adds the current position to incremental values and the total offset to absolute ones. Values of
// another kind, and axes outside the mask, stay as they are.
int StubToMachine(InterpreterState& s, AxisVector& v)
{
  for (int i = 0; i < kMaxAxes; ++i) {
    if (!(v.mask & (1u << i))) continue;
    if ((v.kind & 0xF) == CoordIncremental) v.values[i] += s.position[i];
    else if ((v.kind & 0xF) == CoordAbsolute) v.values[i] += s.totalOffset[i];
  }
  // Only the low four bits hold the coordinate kind, so the higher bits must survive the change.
  v.kind = (v.kind & ~0xF) | CoordMachine;
  return 0;
}

// Replaces the total instead of adjusting it, so shifts that StubG92 and StubLength had added drop
// out of it, while g92Offset and lengthOffset keep their values.
int StubSelect(InterpreterState& s, int index)
{
  for (int i = 0; i < kMaxAxes; ++i) s.totalOffset[i] = s.coordSystems[index][i];
  return 0;
}

// Shifts the named axes so that the current position reads as the given point. With position 5,
// point 2 and a total of 0, the shift is 3, and StubToMachine then turns an absolute 2 back into
// 5.
int StubG92(InterpreterState& s, const AxisVector& point)
{
  for (int i = 0; i < kMaxAxes; ++i)
    if (point.mask & (1u << i)) {
      const double shift = s.position[i] - point.values[i];
      s.g92Offset[i] += shift;
      s.totalOffset[i] += shift;
    }
  return 0;
}

// Mode 0 cancels, mode 2 negates the value and other modes take it as given. The total moves by
// the difference from the old length: going from 1.5 to mode 2 with 0.5 stores -0.5 and lowers the
// total by 2.
int StubLength(InterpreterState& s, int mode, double value, int axis)
{
  const double before = s.lengthOffset[axis];
  s.lengthOffset[axis] = mode == 0 ? 0.0 : (mode == 2 ? -value : value);
  s.lengthOffsetMode = mode;
  s.totalOffset[axis] += s.lengthOffset[axis] - before;
  return 0;
}

// Logs a transform call as text, such as "polar 16", and reports success without transforming
// anything. Entries pile up over the life of the rig, as Run doesn't clear them.
int Record(const char* what, int code)
{
  if (g_rig) g_rig->transformCalls.push_back(std::string(what) + " " + std::to_string(code));
  return 0;
}

// Six significant digits without trailing zeros: 10 gives "10" and a third gives "0.333333".
// Smaller differences don't show in a trace.
std::string Num(double v)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

// Lists only the axes in the mask, so X at 1 and Z at -0.5 give "X1 Z-0.5", and an empty mask
// gives an empty string.
std::string Axes(const AxisVector& v)
{
  static const char letters[] = "XYZA";
  std::string text;
  for (int i = 0; i < kMaxAxes; ++i)
    if (v.mask & (1u << i)) text += std::string(text.empty() ? "" : " ") + letters[i] + Num(v.values[i]);
  return text;
}

std::string Four(const double* v) { return "(" + Num(v[0]) + "," + Num(v[1]) + "," + Num(v[2]) + "," + Num(v[3]) + ")"; }

}  // namespace

// The kind decides which member of the block is read, so a case must use the member that was
// filled for that kind. Tests compare these strings literally, so a change in wording or spacing
// breaks them.
std::string TraceBlock(const CommandBlock* b)
{
  switch (b->kind) {
    case BlockEndOfText: return "end";
    case BlockOffset: return "offset g92 " + Axes(b->offset.target) + " total " + Four(b->offset.activeOffset);
    case BlockFeedMove: return "feed " + Axes(b->feedMove.target) + " F" + Num(b->feedMove.feed);
    case BlockRapidMove: return "rapid " + Axes(b->move.target);
    case BlockArcCw:
    case BlockArcCcw:
      return std::string(b->kind == BlockArcCw ? "cw " : "ccw ") + Axes(b->arc.target) + " centre " +
             Axes(b->arc.centre) + " plane " + std::to_string(b->arc.plane) + " seg " +
             std::to_string(b->arc.segmentFlag) + " res " + Num(b->arc.resolution) + " F" + Num(b->arc.feed);
    case BlockDwell: return "dwell " + std::to_string(b->dwell.milliseconds);
    case BlockSpindleSpeed: return "speed " + Num(b->spindleSpeed.speed);
    case BlockGoto: return "goto " + std::to_string(b->jump.label);
    case BlockSubCall:
      return "call " + std::to_string(b->subCall.returnLine) + " " + std::to_string(b->subCall.program) + " " +
             std::to_string(b->subCall.repeat);
    case BlockSubReturn: return "return";
    case BlockProgramEnd:
      return "repeat " + std::to_string(b->programEnd.line) + " " + std::to_string(b->programEnd.repeat);
    case BlockProgramStop: return "pause " + std::to_string(b->programStop.sync);
    case BlockOutputOn: return "on " + std::to_string(b->output.output);
    case BlockOutputOff: return "off " + std::to_string(b->output.output);
    case BlockSpindleWait: return "spindle " + std::to_string(b->spindleWait.on);
    case BlockOutputSyncOn: return "sync on";
    case BlockOutputSyncOff: return "sync off";
    case BlockChain: return "chain " + std::to_string(b->chain.line);
    case BlockSkipMove:
      return "skip " + Axes(b->skipMove.target) + " F" + Num(b->skipMove.feed) + " input " +
             std::to_string(b->skipMove.input) + " sense " + std::to_string(b->skipMove.state) + " goto " +
             std::to_string(b->skipMove.gotoFlag) + " " + std::to_string(b->skipMove.label);
    case BlockMachineRapid: return "machine " + Axes(b->move.target);
    case BlockCoordSystem: return "system " + std::to_string(b->coordSystem.system) + " " + Four(b->coordSystem.activeOffset);
    case BlockInputWaitOn: return "wait on " + std::to_string(b->inputWait.input);
    case BlockInputWaitOff: return "wait off " + std::to_string(b->inputWait.input);
    case BlockUnits: return "units " + std::to_string(b->units.metric);
    case BlockLengthOffsetPlus:
    case BlockLengthOffsetMinus:
      return std::string(b->kind == BlockLengthOffsetPlus ? "length28 " : "length29 ") +
             std::to_string(b->lengthOffset.mode) + " reg " + std::to_string(b->lengthOffset.reg) + " mask " +
             std::to_string(b->lengthOffset.axisMask) + " " + Four(b->lengthOffset.offset);
    case BlockLengthOffsetVector: return "length cancel " + Four(b->lengthOffsetVector.offset);
    case BlockRunLog: return "runlog " + std::to_string(b->runLog.value) + " " + b->runLog.text;
    case BlockReference:
      return "reference " + std::to_string(b->reference.mode) + " " + Axes(b->reference.target) + " axes " +
             std::to_string(b->reference.flag) + " tol " + Num(b->reference.tolerance) + " q " +
             std::to_string((b->flags & kBlockFlagQWord) ? 1 : 0);
    case BlockCompLeft:
    case BlockCompRight:
      return std::string(b->kind == BlockCompLeft ? "comp left" : "comp right") + " d " + std::to_string(b->comp.a) +
             " vector " + std::to_string(b->comp.b) + (b->comp.b ? " " + Axes(b->comp.vector) : "") + " plane " +
             std::to_string(b->comp.c);
    case BlockCompMove: return "corner " + Axes(b->compMove.target);
    case BlockCompLead:
      return "comp cancel moves " + std::to_string(b->compLead.a) +
             (b->compLead.hasVector ? " vector " + Axes(b->compLead.vector) : "");
    case BlockText: return std::string("text ") + b->text.text;
    case BlockMessage:
      return "message " + std::to_string(b->message.flags) + " " + std::to_string(b->message.value) + " " +
             b->message.text;
    case BlockMode: return "d " + std::to_string(b->mode.value);
    case BlockCycle:
      return "cycle " + std::to_string(b->cycle.cycle) + " x" + std::to_string(b->cycle.repeat) + " " +
             Axes(b->cycle.position) + " return " + std::to_string(b->cycle.returnFlag);
    case BlockCompMode: return "comp mode " + std::to_string(b->mode.value);
    case BlockCompFlush: return "comp flush";
    case BlockBarrier: return "barrier";
    case BlockCapability: return "arc mode " + std::to_string(b->onOff.on);
    case BlockMoveTo:
      return "probe " + Axes(b->moveTo.target) + " F" + Num(b->moveTo.feed) + " q " +
             std::to_string((b->flags & kBlockFlagQWord) ? 1 : 0);
    case BlockInputBranch:
      return "branch " + std::to_string(b->inputBranch.label) + " input " + std::to_string(b->inputBranch.input) +
             " " + std::to_string(b->inputBranch.invert);
    case BlockOption:
      // Each optional value follows its given flag, so "H0:0" (not given) differs from "H1:0"
      // (given as zero).
      return "option L" + std::to_string(b->option.l) + " H" + std::to_string(b->option.hGiven) + ":" +
             std::to_string(b->option.h) + " P" + std::to_string(b->option.pGiven) + ":" + std::to_string(b->option.p) +
             " R" + std::to_string(b->option.rGiven) + ":" + Num(b->option.r);
    case BlockSound:
      return "sound " + std::to_string(b->sound.sound) + " " + b->sound.file + " " + std::to_string(b->sound.number) +
             " " + std::to_string(b->sound.track);
    // A kind without its own case still shows up in the trace, by number.
    default: return "kind " + std::to_string(b->kind);
  }
}

ExecutorRig::ExecutorRig()
{
  g_rig = this;
  int error = 0;
  table = CreateCodeTable(CodeTablePath(WKAV_SOURCE_DIR "/resources", "stepctl.cod"), &error);
  parse = NewParseState();
  state = NewInterpreterState();
  output = NewBlockList();
  state->parseState = parse;
  state->codeTable = table.get();
  parse->interp = state;
  state->coordSystemCount = 7;
  // The reset comes before the offsets, feed and registers below, so it can't disturb the values
  // tests count on.
  InterpReset(*state);
  // The two systems shift different axes, so a trace shows which one was selected.
  state->coordSystems[1] = {1, 0, 0, 0};
  state->coordSystems[2] = {0, 2, 0, 0};
  InterpSetAxisCount(*state, 4);
  InterpSetFeed(*state, 10);
  InterpSetArcResolution(*state, 5);
  registers.assign(200, 0.0);
  registers[1] = 0.25;
  registers[7] = 1.5;
  // The state points into the rig here, as it does for the table and hooks, so the rig must stay
  // where it was built.
  state->offsetRegisters = &registers;
  state->highestTool = 5;
  // Must run before tool 2 gets its -0.5, which the loop would otherwise clear.
  for (int t = 1; t <= 5; ++t) (*state->toolOffsets)[t][2] = 0.0;
  (*state->toolOffsets)[2][2] = -0.5;
  (*state->toolDiameters)[3] = 0.125;
  state->lengthOffsetMode = 0;
  state->currentTool = 2;
  state->refTolerance = 0.001;
  state->codeHooks = &hooks;

  ExecutorServices& s = GetExecutorServices();
  // Starts from defaults so that no service set earlier stays in place beside the stubs.
  s = ExecutorServices{};
  s.toMachineCoords = StubToMachine;
  s.toMachineCoordsNoPolar = StubToMachine;
  s.selectCoordSystem = StubSelect;
  s.setG92Offset = StubG92;
  s.setToolLengthOffset = StubLength;
  s.scalingGroup = [](InterpreterState&, BlockList*, int code) { return Record("scaling", code); };
  s.rotationGroup = [](InterpreterState&, BlockList*, int code) { return Record("rotation", code); };
  s.polarGroup = [](InterpreterState&, BlockList*, int code) { return Record("polar", code); };
}

ExecutorRig::~ExecutorRig()
{
  // Blocks are released before the list that links them. The table is a member and outlives this
  // body, so the state's pointer to it holds until the state is freed.
  FreeBlockList(output);
  DeleteBlockList(output);
  FreeInterpreterState(state);
  FreeParseState(parse);
  GetExecutorServices() = ExecutorServices{};
  g_rig = nullptr;
}

int ExecutorRig::Run(const std::string& line, std::vector<std::string>* trace)
{
  FreeBlockList(output);
  InterpSetLineText(*state, line.c_str());
  int result = ParseBlockLine(*table, *parse, line, nullptr);
  // Parse results from 1536 to 2046 don't stop the line: it is executed and the executor's result
  // replaces them. Any other nonzero result is returned without executing.
  if (result == 0 || (result >= 1536 && result <= 2046)) result = ExecuteBlock(*state, output);
  // Filled on failure too, with whatever blocks were put out before the error.
  if (trace) {
    trace->clear();
    for (BlockLink* link = output->head; link; link = link->next) trace->push_back(TraceBlock(AsBlock(link)));
  }
  return result;
}

// Stops at the first line that fails and returns its code. Each Run clears the trace, so it ends
// up holding only the last line run; earlier lines count through the state they leave.
int ExecutorRig::RunAll(const std::vector<std::string>& lines, std::vector<std::string>* trace)
{
  for (const std::string& line : lines)
    if (int e = Run(line, trace)) return e;
  return 0;
}
