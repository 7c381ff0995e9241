#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "RecordingPlayer.h"
#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "platform/Clock.h"
#include "platform/NamedEvent.h"
#include "verify/mill/CFileRecorderTS.h"
#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/MotionRecordingHooks.h"

namespace fs = std::filesystem;

namespace {

// A window whose replay clears the pause flag at once, and a playback thread
// that plays records as the window's does: one per pass under the window's
// lock, resetting the data-ready event at the end of the stream.
class PlaybackWindow : public CVerifyWindow {
 public:
  void RestartPlayback() override {
    CVerifyWindow::RestartPlayback();
    SetPauseFlag(false);
  }
};

TEST(VerifyHooksThreads, AMoveIsDoneOnlyOnceThePlaybackHasDrawnIt) {
  MachineContext context;
  EngineRecord engine;
  SetMachineContext(&context);
  AttachEngine(&engine, &context);
  context.flags = kFlagVerify | kFlagRunning;

  PlaybackWindow window;
  window.Settings().speedIndex = 12;  // no delay after a move: only the wait paces the run
  const fs::path path =
      fs::temp_directory_path() / ("wkav_verify_hooks_" + std::to_string(::getpid()) + ".ncp");
  CFileRecorderTS recorder(&window, path.string(), true);
  RecordingPlayer player;
  recorder.SetPlayer(&player);
  window.SetRecorder(&recorder);
  ASSERT_EQ(HookMotionHandlers(&window), 1);

  std::atomic<int> played{0};
  std::atomic<bool> stop{false};
  std::thread playback([&] {
    long position = 0;
    double point[3] = {0, 0, 0};
    while (!stop) {
      if (!window.DataReadyEvent().wait(std::chrono::milliseconds(5))) continue;
      std::lock_guard<std::mutex> g(window.Lock());
      const long before = position;
      const int result = recorder.ReadVerifyRecord(position, point);
      if (result == 0 || position == 0) {
        if (position == 0) position = before;
        window.SetPauseFlag(false);
        window.ResetDataReady();
        // A record written between the end test and the reset would wait
        // unplayed while the run goes on: look once more.
        if (result != 0 && recorder.GetLength() > position) window.SignalDataReady();
      } else {
        ++played;
      }
    }
  });

  constexpr int kMoves = 50;
  int late = 0;
  for (int i = 1; i <= kMoves; ++i) {
    AxisVector target{{i * 0.01, 0, 0, 0}, CoordMachine, 1};
    const double start[4] = {0, 0, 0, 0};
    CommandBlock* block = NewFeedMoveBlock(&target, 10, start);
    QueueNode node;
    node.block = block;
    BlockHandler hook = GetBlockHandler(&engine, BlockFeedMove);
    ASSERT_EQ(hook(&context, &node, 1), 1);
    hook(&context, &node, 3);
    // The tool record and every move so far have been played.
    if (played.load() < i + 1) ++late;
    FreeBlock(block);
  }
  EXPECT_EQ(late, 0);
  stop = true;
  playback.join();
  UnhookMotionHandlers(&window);
  EXPECT_EQ(player.calls.size(), static_cast<std::size_t>(kMoves + 1));
  SetMachineContext(nullptr);
}

TEST(VerifyHooksThreads, AStopEndsTheWaitForAPlaybackThatHasGone) {
  MachineContext context;
  SetMachineContext(&context);
  plat::VirtualClock clock;
  PlaybackWindow window;
  window.SetClock(&clock);
  window.SignalDataReady();  // records wait, but nothing plays them
  std::thread stopper([&] {
    clock.awaitBlocked(1);
    clock.advance(std::chrono::milliseconds(5));
    clock.awaitBlocked(1);
    context.stopCode = 2;
    clock.advance(std::chrono::milliseconds(1));
  });
  window.WaitForVerifyPlayback();
  stopper.join();
  EXPECT_TRUE(window.IsVerifyDataPending());
  SetMachineContext(nullptr);
}

TEST(VerifyHooksThreads, TheProgramsExitEndsTheWaitToo) {
  MachineContext context;
  SetMachineContext(&context);
  plat::VirtualClock clock;
  PlaybackWindow window;
  window.SetClock(&clock);
  window.SignalDataReady();
  const std::shared_ptr<plat::Event> exit = plat::createNamedEvent(plat::kAppExitEventName);
  std::thread exiting([&] {
    clock.awaitBlocked(1);
    exit->set();
    clock.advance(std::chrono::milliseconds(1));
  });
  window.WaitForVerifyPlayback();
  exiting.join();
  EXPECT_TRUE(window.IsVerifyDataPending());
  exit->reset();
  SetMachineContext(nullptr);
}

}  // namespace
