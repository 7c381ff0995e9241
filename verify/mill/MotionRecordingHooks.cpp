/*
 * Stands in front of the block handlers for moves, arcs and tools, so that a run is also written
 * to the verification recording. HookMotionHandlers swaps the hooks in, keeps the former handlers
 * in one shared state and gives the recorder its origin, start position and tool;
 * UnhookMotionHandlers puts the handlers back and clears that state. In between, a hook first runs
 * the block's own handler, then records the result and wakes the playback. In a verification
 * without a machine, phase 3 also waits until the playback has caught up. As the state is shared,
 * one window can be hooked at a time.
 */
#include "verify/mill/MotionRecordingHooks.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"
#include "core/machine/CToolLibrary.h"
#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/CVerifyRecorder.h"
#include "verify/mill/CVerifyWindow.h"

namespace {

// BlockMoveTo is not listed because HookMotionHandlers hooks it under a condition of its own.
constexpr int kHookedKinds[] = {BlockFeedMove,          BlockRapidMove,         BlockLengthOffsetPlus,
                                BlockLengthOffsetMinus, BlockLengthOffsetVector, BlockTool,
                                BlockArcCw,             BlockArcCcw};

// What unhooking needs to undo the hooking. The saved array is indexed by block kind, with null
// for a kind that had no handler. The mode is kept as it was at hooking time, so a later change of
// the context's flags does not alter what gets restored.
struct HookState {
  std::array<BlockHandler, kBlockKindCount> saved{};
  bool savedMoveTo = false;  // kind 60 was hooked
  bool installed = false;
  bool simulationOnly = false;
  MachineContext* context = nullptr;
  CVerifyWindow* window = nullptr;
  VerifySettings::Vec3 savedStart{};
};

HookState& State() {
  static HookState state;
  return state;
}

bool SimulationOnly(const MachineContext* c) { return c && (c->flags.load() & kFlagVerify); }

// Phase 6 hands the engine record and the block; the others the context and
// the queue node.
MachineContext* ContextOf(void* context, int phase) {
  return phase == 6 ? static_cast<EngineRecord*>(context)->context : static_cast<MachineContext*>(context);
}
CommandBlock* BlockOf(BlockLink* item, int phase) {
  return phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
}

// The handler the hook stands in front of: the built-in one in a verification
// without a machine, else the one the hook replaced.
int CallHandler(void* context, BlockLink* item, int phase, int kind, bool simulationOnly) {
  if (simulationOnly) return CallDefaultBlockHandler(context, item, phase);
  const BlockHandler handler = State().saved[static_cast<std::size_t>(kind)];
  // A kind without a former handler counts as handled, so its block is still recorded.
  return handler ? handler(context, item, phase) : 1;
}

CVerifyRecorder* Recorder() { return State().window ? State().window->Recorder() : nullptr; }

void WakePlayback(CVerifyWindow* window) {
  // While the pause flag is up, records gather without setting the event. WaitForVerifyPlayback
  // looks at the same event, so a run is not held up by records that nobody has been told to play.
  if (window && !window->PauseFlag()) window->SignalDataReady();
}

// The recorded point of a block end: masked axes below the axis count less
// the recording origin, Z also less the current tool's length offset (not in
// a verification without a machine).
void RecordedPoint(MachineContext* c, const CVerifyRecorder& recorder, const AxisVector& end, int mask,
                   bool simulationOnly, double point[3]) {
  for (int i = 0; i < 3; ++i) {
    // The recorder ignores axes outside the mask, so 0 serves as a filler for them.
    point[i] = 0;
    if (!(mask & (1 << i))) continue;
    point[i] = end.values[i];
    if (i < c->axisCount) point[i] -= recorder.Origin()[static_cast<std::size_t>(i)];
  }
  // HookMotionHandlers took the starting tool's offset off the origin, so with that tool still in,
  // the two cancel. An active Z offset of -4 and a tool offset of 1 give origin -5; a block end at
  // -2 then becomes -2 + 5 - 1 = 2, the same as -2 less the active offset.
  if ((mask & 4) && !simulationOnly) point[2] -= GetToolLengthOffset(c->currentTool.load());
}

// The move of a finished block becomes the machine's position in a
// verification without a machine.
void SetAxesToEnd(MachineContext* c, const AxisVector& end) {
  const unsigned mask = end.mask & 0xFu;
  for (int i = 0; i < c->axisCount && i < kMaxAxes; ++i)
    if (mask & (1u << i)) c->axes[static_cast<std::size_t>(i)].position.store(end.values[i], std::memory_order_release);
  // The positions are stored before the axes are marked, so the mark does not run ahead of the
  // values. The mask is cut to the axes that exist: with three axes, to 7.
  MarkAxesChanged(c, mask & ((1u << c->axisCount) - 1));
}

int MoveHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = ContextOf(context, phase);
  CommandBlock* block = BlockOf(item, phase);
  const bool simulationOnly = SimulationOnly(c);
  int result = CallHandler(context, item, phase, block->kind, simulationOnly);
  // A block whose handler failed is not recorded.
  if (result == 0 || phase == 6) return result;
  AxisVector* end = GetBlockEndPoint(block);
  if (!end) return result;
  CVerifyRecorder* recorder = Recorder();
  if (phase == 1 && recorder) {
    const uint32_t flags = c->flags.load();
    // Held at a pause message (not a feed hold): the move is not made now.
    if ((flags & kFlagPaused) && !(flags & kFlagFeedhold)) return result;
    const int mask = end->mask & 0xF;
    double p[3];
    RecordedPoint(c, *recorder, *end, mask, simulationOnly, p);
    // From here the recorder's answer replaces the handler's: a move that cannot be encoded or
    // written makes the hook return 0.
    result = block->kind == BlockFeedMove ? recorder->RecordFeedMove(p, mask) : recorder->RecordRapidMove(p, mask);
    WakePlayback(State().window);
  }
  // No machine moves the axes in this mode, so the hook does it. Waiting for the playback and then
  // sleeping the speed delay makes the run keep pace with the picture.
  if (phase == 3 && simulationOnly) {
    SetAxesToEnd(c, *end);
    if (State().window) {
      State().window->WaitForVerifyPlayback();
      State().window->VerifyMoveDelay();
    }
  }
  return result;
}

// The arc's centre as an offset from its start, whichever way the block
// carries it.
void CentreOffset(const ArcData& arc, double offset[3]) {
  const bool incremental = (arc.centre.kind & 0xF) == CoordIncremental;
  // A centre given as a position becomes an offset by taking off the start: centre X 3 with start
  // X 1 gives 2.
  for (int i = 0; i < 3; ++i) offset[i] = incremental ? arc.centre.values[i] : arc.centre.values[i] - arc.start[i];
  const int planeMask = verify_stream::PlaneAxisMask(arc.plane);
  for (int i = 0; i < 3; ++i)
    if (!(planeMask & (1 << i))) offset[i] = 0;
}

int ArcHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = ContextOf(context, phase);
  CommandBlock* block = BlockOf(item, phase);
  const bool simulationOnly = SimulationOnly(c);
  int result = CallHandler(context, item, phase, block->kind, simulationOnly);
  if (result == 0 || phase == 6) return result;
  AxisVector* end = GetBlockEndPoint(block);
  if (!end) return result;
  CVerifyRecorder* recorder = Recorder();
  if (phase == 1 && recorder) {
    const int mask = end->mask & 0xF;
    double p[3], offset[3];
    RecordedPoint(c, *recorder, *end, mask, simulationOnly, p);
    CentreOffset(block->arc, offset);
    result = recorder->RecordArc(p, offset, mask, block->arc.plane, block->kind == BlockArcCcw ? 1 : 0);
    WakePlayback(State().window);
  }
  if (phase == 3 && simulationOnly) {
    SetAxesToEnd(c, *end);
    if (State().window) State().window->WaitForVerifyPlayback();
  }
  return result;
}

int ToolHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = ContextOf(context, phase);
  CommandBlock* block = BlockOf(item, phase);
  const int kind = block->kind;
  // HookFor sends every kind it has no case for to this hook, so a kind added to kHookedKinds
  // without a case of its own fails here instead of being recorded as a tool.
  if (kind != BlockLengthOffsetPlus && kind != BlockLengthOffsetMinus && kind != BlockLengthOffsetVector &&
      kind != BlockTool)
    return 0;
  const bool simulationOnly = SimulationOnly(c);
  int result = CallHandler(context, item, phase, kind, simulationOnly);
  if (result == 0 || phase == 6) return result;
  CVerifyRecorder* recorder = Recorder();
  // The tool number is read after the handler has run, so a change the handler makes in this phase
  // is already in the record.
  if (phase == 1 && recorder) result = RecordCurrentTool(c->currentTool.load(), recorder);
  if (phase == 3 && simulationOnly && State().window) State().window->WaitForVerifyPlayback();
  return result;
}

// Records where Z really stands once the block's handler has finished phase 3, not a programmed
// end. It calls the saved handler without asking for the mode, since it is installed for machine
// runs alone.
int MoveToHook(void* context, BlockLink* item, int phase) {
  const BlockHandler handler = State().saved[BlockMoveTo];
  int result = handler ? handler(context, item, phase) : 1;
  if (result == 0 || phase != 3) return result;
  MachineContext* c = ContextOf(context, phase);
  CVerifyRecorder* recorder = Recorder();
  if (!recorder) return result;
  double p[3] = {0, 0, ReadAxisPosition(c, 2)};
  p[2] -= recorder->Origin()[2] + GetToolLengthOffset(c->currentTool.load());
  // Mask 4 records Z alone; the zeros in X and Y are not looked at.
  result = recorder->RecordFeedMove(p, 4);
  WakePlayback(State().window);
  return result;
}

BlockHandler HookFor(int kind) {
  switch (kind) {
    case BlockFeedMove:
    case BlockRapidMove:
      return MoveHook;
    case BlockArcCw:
    case BlockArcCcw:
      return ArcHook;
    default:
      return ToolHook;
  }
}

}  // namespace

VerifyTool RecordedTool(int tool) {
  // These values stand for a tool number outside the library or an undefined tool: a flat end of
  // diameter 0.125 and length 0.5. Shape 0 also remains for every type the switch below does not
  // name.
  VerifyTool out{tool, tool, 0, 0.125, 0.5, 0, 90};
  int type = kToolUndefined;
  const CToolLibrary* library = GetActiveToolLibrary();
  if (library && tool >= 0 && tool < library->ToolCount()) {
    const CTool& t = library->GetTool(tool);
    if (t.IsDefined()) {
      type = t.type;
      out.diameter = t.diameter;
      out.length = library->ShaftHeight() + t.height;
      if (type == kToolBullMill) out.cornerRadius = t.extra1;
    }
  }
  switch (type) {
    case kToolBallMill:
      out.shape = 1;
      break;
    case kToolBullMill:
      out.shape = 2;
      break;
    case kToolDrill:
      out.shape = 3;
      out.tipAngle = 30;
      break;
    default:
      break;
  }
  return out;
}

int RecordCurrentTool(int tool, CVerifyRecorder* recorder) {
  if (!recorder) return 0;
  const VerifyTool t = RecordedTool(tool);
  const int result = recorder->RecordTool(tool, tool, t.shape, t.diameter, t.length, t.cornerRadius, t.tipAngle);
  // Wakes the recorder's own window rather than the hooked one, so the function also works while
  // no hooks are installed.
  WakePlayback(recorder->Owner());
  return result;
}

bool MotionHandlersHooked() { return State().installed; }

int HookMotionHandlers(CVerifyWindow* window) {
  HookState& st = State();
  MachineContext* c = GetMachineContext();
  if (!c || !window) return 0;
  // A second pass would save the hooks themselves as the former handlers, and each hook would then
  // call itself without end.
  if (st.installed) return 1;
  const bool simulationOnly = SimulationOnly(c);
  for (int kind : kHookedKinds) st.saved[static_cast<std::size_t>(kind)] = SetBlockHandler(c, kind, HookFor(kind));
  st.saved[BlockMoveTo] = nullptr;
  st.savedMoveTo = !simulationOnly && c->hooks && c->hooks->axisPosition;
  if (st.savedMoveTo) st.saved[BlockMoveTo] = SetBlockHandler(c, BlockMoveTo, MoveToHook);
  st.installed = true;
  st.simulationOnly = simulationOnly;
  st.context = c;
  st.window = window;

  int result = 1;
  // Held until the function returns, so that no replay or setting change meets a half-prepared
  // recorder. Players take their own locks inside this one.
  std::lock_guard<std::mutex> g(window->Lock());
  window->SetPauseFlag(false);
  window->ResetDataReady();
  if (!simulationOnly) window->SetMachineRunPlayback(true);
  CVerifyRecorder* recorder = window->Recorder();
  if (!recorder) return result;

  const int axes = std::min<int>(c->axisCount, kMaxAxes);
  double origin[4] = {0, 0, 0, 0};
  for (int i = 0; i < axes; ++i) origin[i] = c->activeOffset[static_cast<std::size_t>(i)];
  if (!simulationOnly) origin[2] -= GetToolLengthOffset(c->currentTool.load());
  recorder->SetOrigin(origin);

  VerifySettings& settings = window->Settings();
  double start[4] = {0, 0, 0, origin[3]};
  if (simulationOnly) {
    // The program starts from the settings' start position.
    double point[kMaxAxes] = {0, 0, 0, 0};
    if (c->interpreter) InterpGetPosition(*c->interpreter, point);
    for (int i = 0; i < std::min(axes, 3); ++i) {
      start[i] = settings.initToolPos[static_cast<std::size_t>(i)];
      // The start position is relative to the origin, while the interpreter gets the sum: origin 2
      // and start 0.5 give 2.5. Axes not set here keep the position the interpreter reported.
      point[i] = origin[i] + start[i];
    }
    if (c->interpreter) {
      InterpSetBlockStart(*c->interpreter, point);
      InterpSetPosition(*c->interpreter, point);
    }
  } else {
    // The start position shows where the machine stands for this run.
    st.savedStart = settings.initToolPos;
    double machine[4];
    GetMachinePosition(c, machine);
    for (int i = 0; i < 4; ++i) start[i] = i < axes ? machine[i] - c->activeOffset[static_cast<std::size_t>(i)] : 0;
    for (int i = 0; i < 3; ++i) settings.initToolPos[static_cast<std::size_t>(i)] = start[i];
  }
  // Comes before Reset, so that an attached player already has the new start position in its
  // settings when it resets.
  recorder->SetPosition(start);
  // After a failed reset the hooks stay installed, so UnhookMotionHandlers is still needed to take
  // them out.
  if (!recorder->Reset()) result = 0;
  RecordCurrentTool(c->currentTool.load(), recorder);
  // Comes last because RecordCurrentTool may just have signalled data: this resets the event and
  // raises the pause flag, so that playback begins with the replay from the start.
  window->RestartPlayback();
  return result;
}

void UnhookMotionHandlers(CVerifyWindow* window) {
  HookState& st = State();
  // Makes a call without a preceding hook, or a second call, do nothing.
  if (!st.installed) return;
  MachineContext* c = st.context;
  for (int kind : kHookedKinds) SetBlockHandler(c, kind, st.saved[static_cast<std::size_t>(kind)]);
  if (st.savedMoveTo) SetBlockHandler(c, BlockMoveTo, st.saved[BlockMoveTo]);
  // With a null window the handlers are still put back, but the start position and the playback
  // mode are left as they are.
  if (window) {
    std::lock_guard<std::mutex> g(window->Lock());
    if (!st.simulationOnly) window->Settings().initToolPos = st.savedStart;
    window->SetMachineRunPlayback(false);
  }
  // Clearing comes last, since the steps above read the saved values; from here on
  // MotionHandlersHooked returns false and new hooks can be installed.
  st = HookState{};
}
