/*
 * Stands between the engine and its block handlers so that lathe moves, arcs and tool changes also
 * land in the verification's recording. A hook calls the handler it replaced, or the built-in one
 * in a verification, and does nothing more when that returns 0 or the phase is 6. Phase 1 writes
 * the record and wakes the playback; phase 3 of a verification waits for the drawing. The hooks
 * share one process-wide state, so the context, playback and recorder it points to must live until
 * RemoveTurnMotionHooks has run.
 */
#include "verify/turning/TurnMotionHooks.h"

#include <array>
#include <exception>

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "verify/turning/CTurnVerifyRecorder.h"
#include "verify/turning/TurnRecordStream.h"

namespace {

// Installing and removing both walk these lists, so they cannot drift apart. TurnToolHook also
// checks its kinds itself and answers 0 to others.
constexpr int kTurnLineKinds[] = {BlockFeedMove, BlockRapidMove};
constexpr int kTurnToolKinds[] = {BlockLengthOffsetPlus, BlockLengthOffsetMinus, BlockLengthOffsetVector, BlockTool};
constexpr int kTurnArcKinds[] = {BlockArcCw, BlockArcCcw};

struct TurnHookState {
  std::array<BlockHandler, kBlockKindCount> saved{};
  bool installed = false;
  bool verifyOnly = false;
  MachineContext* context = nullptr;
  TurnHookedPlayback* playback = nullptr;
  CTurnVerifyRecorder* recorder = nullptr;  // the playback's, kept here: looked at for every move
};

TurnHookState& Hooks() {
  static TurnHookState state;
  return state;
}

bool VerifyOnly(const MachineContext* c) { return c && (c->flags.load() & kFlagVerify); }

// Phase 6 hands the engine record and the block; the others the context and the queue node.
MachineContext* TurnContextOf(void* context, int phase) {
  return phase == 6 ? static_cast<EngineRecord*>(context)->context : static_cast<MachineContext*>(context);
}
CommandBlock* TurnBlockOf(BlockLink* item, int phase) {
  return phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
}

// A kind that had no handler before counts as done (1), since a 0 would make the hook return
// before recording.
int CallReplaced(void* context, BlockLink* item, int phase, int kind, bool verifyOnly) {
  if (verifyOnly) return CallDefaultBlockHandler(context, item, phase);
  const BlockHandler handler = Hooks().saved[static_cast<std::size_t>(kind)];
  return handler ? handler(context, item, phase) : 1;
}

CTurnVerifyRecorder* TurnRecorder() { return Hooks().recorder; }

// A record made during a pause still gets played: TurnPlayback::Resume sets the data-ready signal
// itself.
void WakeUnlessPaused() {
  if (TurnHookedPlayback* p = Hooks().playback; p && !p->Paused()) p->SignalDataReady();
}

// A block's end (or a centre offset) as recorded: less the recording origin, on a machine run less the current
// tool's offsets too, X negated.
void RecordedTarget(MachineContext* c, const AxisVector& end, const CTurnVerifyRecorder& recorder, bool verifyOnly,
                    double target[4]) {
  for (int i = 0; i < 4; ++i) target[i] = end.values[i];
  for (int i = 0; i < c->axisCount && i < 4; ++i)
    if (end.mask & (1u << i)) target[i] -= recorder.Origin()[static_cast<std::size_t>(i)];
  // TurnPlayback::HookMotion takes the starting tool's offset off the origin, so here it cancels
  // out and only the difference to a later tool remains. With an active offset of 10 and a
  // starting tool offset of 2 the origin is 8: an end at 15 gives 15 - 8 - 2 = 5, and 4 once a
  // tool with offset 3 is in use.
  if (!verifyOnly) {
    double offsets[4] = {0, 0, 0, 0};
    GetToolOffsetVector(c->currentTool.load(), offsets);
    target[0] -= offsets[0];
    target[1] -= offsets[1];
  }
  target[1] = -target[1];
}

// Stores the block's own end values, not the recorded ones with the origin taken off and X
// negated. Axes the machine lacks are neither stored nor marked: with 3 axes, a mask of binary
// 1010 marks only 0010.
void SetAxesToEnd(MachineContext* c, const AxisVector& end) {
  const unsigned mask = end.mask & 0xFu;
  for (int i = 0; i < c->axisCount && i < kMaxAxes; ++i)
    if (mask & (1u << i)) c->axes[static_cast<std::size_t>(i)].position.store(end.values[i]);
  MarkAxesChanged(c, mask & ((1u << c->axisCount) - 1));
}

int TurnLineHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = TurnContextOf(context, phase);
  CommandBlock* block = TurnBlockOf(item, phase);
  const bool verifyOnly = VerifyOnly(c);
  int result = CallReplaced(context, item, phase, block->kind, verifyOnly);
  if (result == 0 || phase == 6) return result;
  AxisVector* end = GetBlockEndPoint(block);
  if (!end) return result;
  CTurnVerifyRecorder* recorder = TurnRecorder();
  TurnHookedPlayback* playback = Hooks().playback;
  if (phase == 1 && recorder) {
    const std::uint32_t flags = c->flags.load();
    // Held at a pause (not a feed hold): the move is not made now.
    if ((flags & kFlagPaused) && !(flags & kFlagFeedhold)) return result;
    double target[4];
    RecordedTarget(c, *end, *recorder, verifyOnly, target);
    const int mask = end->mask & 0xF;
    result = block->kind == BlockFeedMove ? recorder->RecordFeedMove(target, mask)
                                          : recorder->RecordRapidMove(target, mask);
    // The wait comes before the signal because the playback thread plays on while the signal is
    // set, without asking whether it is paused. A machine run is not held here; it only skips the
    // wake-up.
    if (verifyOnly && result && playback) {
      playback->WaitWhilePaused(c);
      playback->SignalDataReady();
    } else {
      WakeUnlessPaused();
    }
  }
  if (phase == 3 && verifyOnly && result) {
    SetAxesToEnd(c, *end);
    if (playback) playback->WaitForVerifyPlayback(c);
  }
  return result;
}

int TurnArcHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = TurnContextOf(context, phase);
  CommandBlock* block = TurnBlockOf(item, phase);
  const bool verifyOnly = VerifyOnly(c);
  int result = CallReplaced(context, item, phase, block->kind, verifyOnly);
  if (result == 0 || phase == 6) return result;
  AxisVector* end = GetBlockEndPoint(block);
  if (!end) return result;
  CTurnVerifyRecorder* recorder = TurnRecorder();
  if (phase == 1 && recorder) {
    double target[4];
    RecordedTarget(c, *end, *recorder, verifyOnly, target);
    const ArcData& arc = block->arc;
    // The recorder gets the centre as an offset from the arc's start, so the recording origin
    // plays no part. An absolute centre of 3 with a start of 2 gives 1, recorded as -1 for X; an
    // incremental centre is such an offset already.
    const bool incremental = (arc.centre.kind & 0xF) == CoordIncremental;
    double centre[4];
    for (int i = 0; i < 4; ++i)
      centre[i] = incremental ? arc.centre.values[i] : arc.centre.values[i] - arc.start[i];
    centre[1] = -centre[1];
    result = recorder->RecordArc(target, centre, end->mask & 0xF, arc.plane & 0xFF, block->kind == BlockArcCcw);
    WakeUnlessPaused();
  }
  if (phase == 3 && verifyOnly && result) {
    SetAxesToEnd(c, *end);
    if (TurnHookedPlayback* playback = Hooks().playback) playback->WaitForVerifyPlayback(c);
  }
  return result;
}

int TurnToolHook(void* context, BlockLink* item, int phase) {
  MachineContext* c = TurnContextOf(context, phase);
  CommandBlock* block = TurnBlockOf(item, phase);
  const int kind = block->kind;
  if (kind != BlockLengthOffsetPlus && kind != BlockLengthOffsetMinus && kind != BlockLengthOffsetVector &&
      kind != BlockTool)
    return 0;
  const bool verifyOnly = VerifyOnly(c);
  int result = CallReplaced(context, item, phase, kind, verifyOnly);
  if (result == 0 || phase == 6) return result;
  CTurnVerifyRecorder* recorder = TurnRecorder();
  // The tool is read after the replaced handler has returned, so a change that handler made is the
  // one recorded. RecordToolChange does the waking.
  if (phase == 1 && recorder) result = RecordToolChange(c->currentTool.load(), recorder);
  if (phase == 3 && verifyOnly)
    if (TurnHookedPlayback* playback = Hooks().playback) playback->WaitForVerifyPlayback(c);
  return result;
}

}  // namespace

void InstallTurnMotionHooks(MachineContext* context, TurnHookedPlayback* playback) {
  TurnHookState& st = Hooks();
  // A second installation would save the hooks as their own predecessors, and CallReplaced would
  // then call itself without end.
  if (st.installed || !context) return;
  for (int kind : kTurnLineKinds) st.saved[static_cast<std::size_t>(kind)] = SetBlockHandler(context, kind, TurnLineHook);
  for (int kind : kTurnToolKinds) st.saved[static_cast<std::size_t>(kind)] = SetBlockHandler(context, kind, TurnToolHook);
  for (int kind : kTurnArcKinds) st.saved[static_cast<std::size_t>(kind)] = SetBlockHandler(context, kind, TurnArcHook);
  st.installed = true;
  st.verifyOnly = VerifyOnly(context);
  st.context = context;
  st.playback = playback;
  st.recorder = playback ? playback->Recorder() : nullptr;
}

void RemoveTurnMotionHooks() {
  TurnHookState& st = Hooks();
  if (!st.installed) return;
  for (int kind : kTurnLineKinds) SetBlockHandler(st.context, kind, st.saved[static_cast<std::size_t>(kind)]);
  for (int kind : kTurnToolKinds) SetBlockHandler(st.context, kind, st.saved[static_cast<std::size_t>(kind)]);
  for (int kind : kTurnArcKinds) SetBlockHandler(st.context, kind, st.saved[static_cast<std::size_t>(kind)]);
  // Cleared last, because the loops above still need the saved handlers and the context.
  st = TurnHookState{};
}

bool TurnMotionHooksInstalled() { return Hooks().installed; }

std::vector<double> TurnToolOutline(int tool) {
  std::vector<double> points;
  if (CTToolLibrary* library = GetLatheToolLibrary(); library && library->HasLibrary()) {
    // A library that fails is answered as one without an outline for the tool.
    try {
      const CTTool t = library->GetTool(tool);
      std::vector<ToolPoint> shape;
      if (t.GetShapeData(shape) > 0)
        for (const ToolPoint& p : shape) {
          points.push_back(p.x);
          points.push_back(p.y);
        }
    } catch (const std::exception&) {
      // Drops a partly copied outline, which could even end between a Z and its X.
      points.clear();
    }
  }
  return points;
}

int RecordToolChange(int tool, CTurnVerifyRecorder* recorder) {
  if (!recorder) return 0;
  int result;
  if (recorder->ToolWritten(tool)) {
    result = recorder->RecordTool(tool, 0, nullptr, turn_stream::kToolWord);
  } else {
    std::vector<double> points = TurnToolOutline(tool);
    // X sits at the odd indexes: 1, 0.5, 2, 0.75 becomes 1, -0.5, 2, -0.75 and is recorded as 2
    // points. This matches the negated X of the recorded moves.
    for (std::size_t i = 1; i < points.size(); i += 2) points[i] = -points[i];
    result = recorder->RecordTool(tool, static_cast<int>(points.size() / 2), points.data(), turn_stream::kToolWord);
  }
  WakeUnlessPaused();
  return result;
}
