/*
 * Checks the hooks that stand in front of the engine's block handlers and turn moves, arcs and
 * tool changes into verification records. The fixture installs controller handlers that log their
 * calls; a test then sets the context's flags and offsets, hooks, and runs blocks through
 * whichever handler the engine holds at that moment. The records land in a recorder in memory and
 * are read back with Played(). Hooking itself writes a tool record first, so a test's own records
 * start at index 1.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "RecordingPlayer.h"
#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/language/InterpreterState.h"
#include "core/machine/CToolLibrary.h"
#include "platform/Clock.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/MotionRecordingHooks.h"

namespace {

// What the controller's handlers saw.
std::vector<std::string> g_controllerCalls;
// What the logging handler returns. A test sets 0 to play a failing controller, and the fixture
// puts 1 back because the global outlives each test.
int g_controllerResult = 1;

// Logs "kind/phase", so "3/1" is the start of a feed block and "3/3" its done phase.
int ControllerHandler(void*, BlockLink* item, int phase) {
  g_controllerCalls.push_back(std::to_string(static_cast<QueueNode*>(item)->block->kind) + "/" +
                              std::to_string(phase));
  return g_controllerResult;
}

double g_axisZ = 0;
double AxisPosition(MachineContext*, int axis) { return axis == 2 ? g_axisZ : 0; }

// A window that counts the playback's wake-ups and keeps the recorded
// stream in memory; the replay clears the pause flag, as the window's does.
class MemoryWindow : public HeadlessVerifyWindow {
 public:
  MemoryWindow() : recorder(true) {
    SetRecorder(&recorder);
    recorder.SetPlayer(&player);
  }
  void RestartPlayback() override {
    CVerifyWindow::RestartPlayback();
    ++restarts;
    SetPauseFlag(false);
  }
  void SetMachineRunPlayback(bool on) override { machineRunPlayback = on; }
  // The delay of the speed index, on the window's clock, when pacing.
  void VerifyMoveDelay() override {
    // Off by default, so that tests without a virtual clock do not wait in real time.
    if (pace) CVerifyWindow::VerifyMoveDelay();
  }

  // Every record of the stream, as a player gets it.
  std::vector<PlayerCall> Played() {
    RecordingPlayer reader;
    reader.Reset(nullptr);
    long position = 0;
    double point[3] = {0, 0, 0};
    do {
      // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
      // value.
      EXPECT_EQ(recorder.ReadVerifyRecord(position, point, &reader), 1);
    } while (position != 0);
    return reader.calls;
  }

  MemoryRecorder recorder;
  RecordingPlayer player;
  int restarts = 0;
  bool machineRunPlayback = false;
  bool pace = false;
};

struct VerifyHooks : ::testing::Test {
  MachineContext context;
  EngineRecord engine;
  ControllerHooks hooks;
  CToolLibrary library;
  MemoryWindow window;
  std::vector<CommandBlock*> blocks;

  VerifyHooks() {
    SetMachineContext(&context);
    AttachEngine(&engine, &context);
    context.hooks = &hooks;
    for (int kind : {3, 4, 5, 6, 28, 29, 30, 60, 61}) SetBlockHandler(&context, kind, ControllerHandler);
    g_controllerCalls.clear();
    g_controllerResult = 1;
    library.SetToolCount(kLibraryTools);
    library.SetShaftHeight(2);
    // Later tests count on these numbers: tool 1 has height 0.5, tool 2 height 1.25 and corner
    // 0.0625, and a recorded height has the shaft's 2 added.
    library.GetTool(1).Set(kToolEndMill, "HSS", "T1", 0.25, 0, 0.5, 1, 2, 0, 0);
    library.GetTool(2).Set(kToolBullMill, "HSS", "T2", 0.5, 0, 1.25, 2, 2, 0.0625, 0);
    SetActiveToolLibrary(&library);
  }
  // Unhooking comes first, while the context and the window still stand. The library and the
  // context are members, so the global pointers to them are cleared before they are destroyed.
  ~VerifyHooks() override {
    UnhookMotionHandlers(&window);
    for (CommandBlock* b : blocks) FreeBlock(b);
    SetActiveToolLibrary(nullptr);
    SetMachineContext(nullptr);
  }

  // Runs a block through the engine's present handler: start, then done.
  int Run(CommandBlock* block, int phase) {
    blocks.push_back(block);
    // The node lives on the stack, for this call alone. The handler is looked up on each call, so
    // hooking or unhooking between two calls takes effect.
    QueueNode node;
    node.block = block;
    return GetBlockHandler(&engine, block->kind)(&context, &node, phase);
  }
  int Start(CommandBlock* block) { return Run(block, 1); }

  // Mask bits 1, 2 and 4 choose X, Y and Z. The block's start is machine zero, whatever move ran
  // before it.
  CommandBlock* Feed(double x, double y, double z, unsigned mask) {
    AxisVector target{{x, y, z, 0}, CoordMachine, static_cast<uint8_t>(mask)};
    const double start[4] = {0, 0, 0, 0};
    return NewFeedMoveBlock(&target, 10, start);
  }
  CommandBlock* Rapid(double x, double y, double z, unsigned mask) {
    AxisVector target{{x, y, z, 0}, CoordMachine, static_cast<uint8_t>(mask)};
    const double start[4] = {0, 0, 0, 0};
    return NewRapidMoveBlock(&target, start);
  }
};

TEST_F(VerifyHooks, UnhookPutsBackTheExactHandlers) {
  // The tool changer's or a controller's handlers may stand there: they come
  // back as they were, and kind 60 is hooked only where Z can be read back.
  std::array<BlockHandler, kBlockKindCount> before;
  for (int k = 0; k < kBlockKindCount; ++k) before[k] = GetBlockHandler(&engine, k);
  for (bool axisHook : {false, true}) {
    hooks.axisPosition = axisHook ? AxisPosition : nullptr;
    ASSERT_EQ(HookMotionHandlers(&window), 1);
    EXPECT_TRUE(MotionHandlersHooked());
    for (int k : {3, 4, 5, 6, 28, 29, 30, 61}) EXPECT_NE(GetBlockHandler(&engine, k), before[k]) << k;
    EXPECT_EQ(GetBlockHandler(&engine, 60) != before[60], axisHook);
    EXPECT_EQ(HookMotionHandlers(&window), 1);  // a second call changes nothing
    UnhookMotionHandlers(&window);
    EXPECT_FALSE(MotionHandlersHooked());
    // Had the second hooking saved the hooks as the originals, this would find them still in
    // place.
    for (int k = 0; k < kBlockKindCount; ++k) EXPECT_EQ(GetBlockHandler(&engine, k), before[k]) << k;
  }
  // A verification without a machine never hooks kind 60.
  context.flags = kFlagVerify;
  // hooks.axisPosition is still set from the loop's last pass, so it is the verify flag that keeps
  // kind 60 as it was.
  HookMotionHandlers(&window);
  EXPECT_EQ(GetBlockHandler(&engine, 60), before[60]);
}

TEST_F(VerifyHooks, MachineRunRecordsTheToolTipAgainstProgramZero) {
  // Program zero at machine (1, 2, -3); tool 1 is 0.5 long, so the recording
  // origin's Z is -3.5 and every recorded Z loses 0.5 more.
  context.flags = kFlagRunning;
  context.currentTool = 1;
  context.activeOffset = {1, 2, -3, 0};
  context.axes[0].position = 2;
  context.axes[1].position = 3;
  context.axes[2].position = -1;
  window.Settings().initToolPos = {7, 8, 9};
  ASSERT_EQ(HookMotionHandlers(&window), 1);
  EXPECT_TRUE(window.machineRunPlayback);
  EXPECT_EQ(window.restarts, 1);
  EXPECT_EQ(window.recorder.Origin(), (std::array<double, 4>{1, 2, -3.5, 0}));
  // The start position shows the machine's place for this run, and the
  // attached player starts there.
  EXPECT_EQ(window.Settings().initToolPos, (VerifySettings::Vec3{1, 1, 2}));
  // Position less program zero: 2 - 1, 3 - 2 and -1 - (-3) give (1, 1, 2). The tool length has no
  // part in it; measured from the recording origin's -3.5, Z would be 2.5.
  EXPECT_EQ(window.player.Settings().initToolPos, (VerifySettings::Vec3{1, 1, 2}));
  EXPECT_EQ(window.player.resets, 1);

  EXPECT_EQ(Start(Feed(4, 5, -2.5, 7)), 1);
  EXPECT_EQ(Start(Rapid(0, 0, 1, 4)), 1);
  EXPECT_EQ(g_controllerCalls, (std::vector<std::string>{"3/1", "4/1"}));
  EXPECT_TRUE(window.IsVerifyDataPending());

  const auto played = window.Played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].what, "tool");
  EXPECT_EQ(played[0].tool, 1);
  EXPECT_DOUBLE_EQ(played[0].values[0], 0.25);
  EXPECT_DOUBLE_EQ(played[0].values[1], 2.5);  // shaft height 2 + tool height 0.5
  EXPECT_EQ(played[1].what, "feed");
  EXPECT_EQ(played[1].mask, 7);
  EXPECT_DOUBLE_EQ(played[1].point[0], 3);
  EXPECT_DOUBLE_EQ(played[1].point[1], 3);
  // For the tool in hand at hooking the length cancels out, leaving the programmed height above
  // program zero: -2.5 + 3 = 0.5.
  EXPECT_DOUBLE_EQ(played[1].point[2], 0.5);  // -2.5 - (-3.5) - 0.5
  EXPECT_EQ(played[2].what, "rapid");
  EXPECT_EQ(played[2].mask, 4);
  EXPECT_DOUBLE_EQ(played[2].point[2], 4);
  EXPECT_DOUBLE_EQ(played[2].point[0], 3);  // unmasked axes keep the running point

  UnhookMotionHandlers(&window);
  EXPECT_EQ(window.Settings().initToolPos, (VerifySettings::Vec3{7, 8, 9}));
  EXPECT_FALSE(window.machineRunPlayback);
}

TEST_F(VerifyHooks, PausedAtAMessageFeedsAreNotRecordedButArcsAre) {
  context.flags = kFlagRunning | kFlagPaused;
  HookMotionHandlers(&window);
  AxisVector end{{1, 0, 0, 0}, CoordMachine, 3};
  AxisVector centre{{0.5, 0, 0, 0}, CoordMachine, 3};
  const double start[4] = {0, 0, 0, 0};
  // Returns 1 although no record is written: a feed left out on purpose is not a failed block.
  EXPECT_EQ(Start(Feed(1, 1, 0, 3)), 1);
  EXPECT_EQ(Start(NewArcBlock(BlockArcCcw, &end, &centre, 0, 10, 10, start, 0)), 1);
  context.flags = kFlagRunning | kFlagPaused | kFlagFeedhold;  // a feed hold records
  EXPECT_EQ(Start(Feed(2, 2, 0, 3)), 1);
  const auto played = window.Played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[1].what, "arc");
  EXPECT_EQ(played[2].what, "feed");
  EXPECT_DOUBLE_EQ(played[2].point[0], 2);
}

TEST_F(VerifyHooks, ArcsRecordTheirCentreAsAnOffsetFromTheStart) {
  context.flags = kFlagRunning;
  // Program zero lies at X 10, so the first end's machine X of 12 is recorded as 2. The offset to
  // the centre is a difference and does not shift with it.
  context.activeOffset = {10, 0, 0, 0};
  HookMotionHandlers(&window);
  const double start[4] = {11, 0, 0, 0};
  // ZX plane, clockwise, the centre carried at machine (11, 0, -1): 1 below
  // the start.
  AxisVector end{{12, 0, -1, 0}, CoordMachine, 5};
  // CoordMachine marks an absolute centre, so the start is taken off it: (11, 0, -1) - (11, 0, 0)
  // = (0, 0, -1).
  AxisVector absolute{{11, 0, -1, 0}, CoordMachine, 5};
  EXPECT_EQ(Start(NewArcBlock(BlockArcCw, &end, &absolute, 1, 10, 10, start, 0)), 1);
  // XY, counter-clockwise, the centre carried as an offset already.
  AxisVector end2{{13, 1, 0, 0}, CoordMachine, 3};
  // CoordIncremental marks a centre that is an offset already; taking the start off again would
  // give X -11.
  AxisVector offset{{0, 1, 0, 0}, CoordIncremental, 3};
  EXPECT_EQ(Start(NewArcBlock(BlockArcCcw, &end2, &offset, 0, 10, 10, start, 0)), 1);
  const auto played = window.Played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[1].plane, 1);
  EXPECT_EQ(played[1].direction, 0);
  EXPECT_EQ(played[1].mask, 5);
  EXPECT_DOUBLE_EQ(played[1].point[0], 2);
  EXPECT_DOUBLE_EQ(played[1].point[2], -1);
  EXPECT_DOUBLE_EQ(played[1].centre[0], 0);
  EXPECT_DOUBLE_EQ(played[1].centre[2], -1);
  EXPECT_EQ(played[2].plane, 0);
  EXPECT_EQ(played[2].direction, 1);
  EXPECT_DOUBLE_EQ(played[2].centre[1], 1);
}

TEST_F(VerifyHooks, FailedRecordsFailTheBlock) {
  context.flags = kFlagRunning;
  HookMotionHandlers(&window);
  const std::size_t before = window.recorder.bytes.size();
  // Beyond the record's range: nothing is written.
  EXPECT_EQ(Start(Feed(2147.4836475, 0, 0, 1)), 0);
  // The X above is 2147483647.5 millionths, half of one past the largest signed 32-bit value. It
  // is refused, not cut to fit, and no part of a record stays behind.
  EXPECT_EQ(window.recorder.bytes.size(), before);
  // A write that fails.
  window.recorder.failWrites = true;
  EXPECT_EQ(Start(Feed(1, 0, 0, 1)), 0);
  context.currentTool = 2;
  // The controller's handler accepts the tool change, yet the block fails because its record could
  // not be written.
  EXPECT_EQ(Start(NewToolBlock(2)), 0);
  // A handler's failure comes back as it is, without a record.
  window.recorder.failWrites = false;
  g_controllerResult = 0;
  EXPECT_EQ(Start(Feed(1, 0, 0, 1)), 0);
  EXPECT_EQ(window.recorder.bytes.size(), before);
}

TEST_F(VerifyHooks, ToolChangesRecordTheCurrentTool) {
  context.flags = kFlagRunning;
  HookMotionHandlers(&window);
  context.currentTool = 2;
  // The block brings just a length offset. Which tool to record comes from context.currentTool,
  // and its shape from the library.
  const double offset[4] = {0, 0, 1.25, 0};
  EXPECT_EQ(Start(NewLengthOffsetVectorBlock(offset)), 1);
  const auto played = window.Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1].tool, 2);
  EXPECT_EQ(played[1].shape, 2);
  EXPECT_DOUBLE_EQ(played[1].values[2], 0.0625);
}

TEST_F(VerifyHooks, RecordCurrentToolShapesByType) {
  struct Case {
    int type;
    int shape;
    double angle, corner;
  } const cases[] = {
      {kToolEndMill, 0, 90, 0},        {kToolBallMill, 1, 90, 0}, {kToolBullMill, 2, 90, 0.1},
      {kToolDrill, 3, 30, 0},          {kToolTaperedEndMill, 0, 90, 0},
  };
  for (const Case& c : cases) {
    // Each type gets the same library data, so the table shows what a type keeps: the corner of
    // 0.1 for the bull mill alone, an angle of 30 for the drill alone. The tapered end mill is
    // recorded like a plain end mill.
    library.GetTool(3).Set(c.type, "HSS", "T3", 0.375, 0, 0.25, 3, 2, 0.1, 0.2);
    RecordingPlayer player;
    MemoryRecorder recorder(false);
    // With false the record goes straight to the attached player, so nothing has to be read back.
    recorder.SetPlayer(&player);
    ASSERT_EQ(RecordCurrentTool(3, &recorder), 1);
    ASSERT_EQ(player.calls.size(), 1u);
    const PlayerCall& t = player.calls[0];
    EXPECT_EQ(t.tool, 3);
    EXPECT_EQ(t.secondTool, 3);
    EXPECT_EQ(t.shape, c.shape) << c.type;
    EXPECT_DOUBLE_EQ(t.values[0], 0.375);
    EXPECT_DOUBLE_EQ(t.values[1], 2.25);
    EXPECT_DOUBLE_EQ(t.values[2], c.corner) << c.type;
    EXPECT_DOUBLE_EQ(t.values[3], c.angle) << c.type;
  }
  // An undefined tool, one beyond the library and no library at all.
  for (int tool : {5, 40, 1}) {
    // Tool 1 comes last because its case takes the library away. These cases do not fail: a tool
    // is still recorded, with the fixed values 0.125 and 0.5 and shape 0.
    if (tool == 1) SetActiveToolLibrary(nullptr);
    RecordingPlayer player;
    MemoryRecorder recorder(false);
    recorder.SetPlayer(&player);
    ASSERT_EQ(RecordCurrentTool(tool, &recorder), 1);
    EXPECT_DOUBLE_EQ(player.calls.at(0).values[0], 0.125);
    EXPECT_DOUBLE_EQ(player.calls.at(0).values[1], 0.5);
    EXPECT_EQ(player.calls.at(0).shape, 0);
  }
  EXPECT_EQ(RecordCurrentTool(1, nullptr), 0);
}

TEST_F(VerifyHooks, ZAfterAMoveToIsReadFromTheController) {
  context.flags = kFlagRunning;
  context.activeOffset = {0, 0, -2, 0};
  // Must be set before hooking, since kind 60 is hooked only if Z can be read back.
  hooks.axisPosition = AxisPosition;
  HookMotionHandlers(&window);
  AxisVector target{{0, 0, -5, 0}, CoordMachine, 4};
  const double start[4] = {0, 0, 0, 0};
  CommandBlock* moveTo = NewMoveToBlock(&target, start, 10);
  EXPECT_EQ(Start(moveTo), 1);  // nothing at the start
  g_axisZ = -1.75;               // where the probe stopped
  // The record is made in the done phase, when the stopping place is known: -1.75 - (-2) = 0.25.
  // The block's target of -5 would have given -3.
  EXPECT_EQ(Run(moveTo, 3), 1);
  const auto played = window.Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1].what, "feed");
  EXPECT_EQ(played[1].mask, 4);
  EXPECT_DOUBLE_EQ(played[1].point[2], 0.25);
}

TEST_F(VerifyHooks, WithoutARecorderTheHooksOnlyForward) {
  window.SetRecorder(nullptr);
  context.flags = kFlagRunning;
  HookMotionHandlers(&window);
  EXPECT_EQ(Start(Feed(1, 1, 1, 7)), 1);
  EXPECT_EQ(Run(Feed(1, 1, 1, 7), 3), 1);
  EXPECT_EQ(g_controllerCalls, (std::vector<std::string>{"3/1", "3/3"}));
  EXPECT_TRUE(window.recorder.bytes.empty());
}

TEST_F(VerifyHooks, VerificationWithoutAMachineStartsAtTheStartPositionAndSetsTheAxes) {
  // Program zero at machine (1, 1, 0); the settings start the tool at
  // (0, 0, 2) above it; tool lengths play no part.
  context.flags = kFlagVerify | kFlagRunning;
  context.currentTool = 1;
  context.activeOffset = {1, 1, 0, 0};
  InterpreterState* interp = NewInterpreterState();
  ASSERT_NE(interp, nullptr);
  context.interpreter = interp;
  window.Settings().initToolPos = {0, 0, 2};
  HookMotionHandlers(&window);
  EXPECT_FALSE(window.machineRunPlayback);
  double at[4];
  InterpGetPosition(*interp, at);
  // Start position plus program zero, (0, 0, 2) + (1, 1, 0) = (1, 1, 2), in machine coordinates.
  // The interpreter's block start is moved along with its position, so that the first move begins
  // there.
  EXPECT_EQ((std::array<double, 3>{at[0], at[1], at[2]}), (std::array<double, 3>{1, 1, 2}));
  InterpGetBlockStart(*interp, at);
  EXPECT_EQ(at[2], 2);
  EXPECT_EQ(window.recorder.Position()[2], 2);

  CommandBlock* move = Feed(3, 2, -0.5, 7);
  EXPECT_EQ(Start(move), 1);
  EXPECT_EQ(Run(move, 3), 1);
  EXPECT_TRUE(g_controllerCalls.empty());  // the built-in handlers run instead
  EXPECT_EQ(context.axes[0].position.load(), 3);
  EXPECT_EQ(context.axes[2].position.load(), -0.5);
  EXPECT_EQ(context.axes[2].positionChanged.load(), 1);
  const auto played = window.Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_DOUBLE_EQ(played[1].point[2], -0.5);  // no tool length taken off

  UnhookMotionHandlers(&window);
  EXPECT_EQ(window.Settings().initToolPos, (VerifySettings::Vec3{0, 0, 2}));
  // The context lets go of the interpreter before its state is freed, so that it keeps no pointer
  // to freed memory.
  context.interpreter = nullptr;
  FreeInterpreterState(interp);
}

TEST_F(VerifyHooks, VerificationPacesStraightMovesByTheSpeed) {
  // Speed index 5: each straight move is followed by 64 ms; arcs and tool
  // changes take only as long as their drawing.
  plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
  // In this mode a wait moves the clock on instead of sleeping, so the delays come out exact and
  // the test takes no real time.
  window.SetClock(&clock);
  window.pace = true;
  window.Settings().speedIndex = 5;
  context.flags = kFlagVerify | kFlagRunning;
  HookMotionHandlers(&window);
  auto elapsedMs = [&](CommandBlock* block) {
    const auto before = clock.now();
    EXPECT_EQ(Start(block), 1);
    EXPECT_EQ(Run(block, 3), 1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - before).count();
  };
  EXPECT_EQ(elapsedMs(Feed(1, 0, 0, 1)), 64);
  EXPECT_EQ(elapsedMs(Rapid(1, 1, 0, 2)), 64);
  AxisVector end{{0, 0, 0, 0}, CoordMachine, 3};
  AxisVector centre{{0.5, 0.5, 0, 0}, CoordMachine, 3};
  const double start[4] = {1, 1, 0, 0};
  EXPECT_EQ(elapsedMs(NewArcBlock(BlockArcCw, &end, &centre, 0, 10, 10, start, 0)), 0);
  EXPECT_EQ(elapsedMs(NewToolBlock(1)), 0);
  window.Settings().speedIndex = 12;
  EXPECT_EQ(elapsedMs(Feed(2, 0, 0, 1)), 0);
}

TEST(VerifySpeedDelay, Table) {
  // From index 1 to 11 the listed delays fit 1024 ms halved at each step: 1024 / 16 = 64 at 5 and
  // 1024 / 1024 = 1 at 11. Index 0 breaks the pattern with 2000, and values outside the range get
  // the delay of the nearer end.
  const std::pair<int, int> cases[] = {{-3, 2000}, {0, 2000}, {1, 1024}, {5, 64}, {11, 1}, {12, 0}, {15, 0}};
  for (auto [index, ms] : cases) EXPECT_EQ(VerifySpeedDelayMs(index), ms) << index;
}

}  // namespace
