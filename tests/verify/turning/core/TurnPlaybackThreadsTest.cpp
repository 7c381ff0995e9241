// The turning verification's playback without a window: the run thread's waits for the drawing end when the run
// is stopped (a verify-only run held at a replay that never starts, or waiting for a drawing that never comes);
// a replay from the start draws the recording once more; a reset asked for while the window is hidden waits for it
// to show; a recording the disk cannot take is told, once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "TurnTestSupport.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "verify/turning/TurnPlayback.h"

namespace fs = std::filesystem;

namespace {

struct TurnPlaybackRig {
  SizedWindow window{200, 100};
  RecordingOperator op;
  bool shown = true;
  int posted = 0;
  std::unique_ptr<TurnPlayback> playback;
  const fs::path folder = fs::temp_directory_path() / ("wkav-turn-playback-" + std::to_string(::getpid()));

  // postRestart: when set, the restart is only counted (as a window whose thread is busy would leave it).
  explicit TurnPlaybackRig(bool holdRestarts) {
    SetOperator(&op);
    fs::create_directories(folder);
    TurnPlaybackHost host;
    if (holdRestarts) host.postRestart = [this] { ++posted; };
    host.visible = [this] { return shown; };
    playback = std::make_unique<TurnPlayback>(&window, folder / "VERIFY.NCP", folder / "NONE.INI", host);
  }
  ~TurnPlaybackRig() {
    playback.reset();
    SetOperator(nullptr);
    fs::remove_all(folder);
  }
};

TEST(TurnPlaybackThreads, AHeldVerifyEndsItsWaitsWhenTheRunIsStopped) {
  TurnPlaybackRig rig(true);
  ASSERT_TRUE(rig.playback->Create());
  rig.playback->RestartPlayback();
  ASSERT_TRUE(rig.playback->Paused());
  MachineContext context;
  auto held = std::async(std::launch::async, [&] { rig.playback->WaitWhilePaused(&context); });
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "held while paused";
  context.stopCode = 2;
  EXPECT_EQ(held.wait_for(std::chrono::seconds(5)), std::future_status::ready);

  // A drawing that does not come (the playback held by the window's lock meanwhile): a stopped run does not wait
  // for it either.
  context.stopCode = 0;
  // The settings' speed (75, it pauses): every move waits for its drawing.
  rig.playback->Player()->ApplySpeed();
  rig.playback->Player()->SetFast(false);
  {
    std::lock_guard<std::mutex> g(rig.playback->Lock());
    rig.playback->SignalDataReady();
    auto waiting = std::async(std::launch::async, [&] { rig.playback->WaitForVerifyPlayback(&context); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    context.stopCode = 2;
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  }
}

TEST(TurnPlaybackThreads, ARestartDrawsTheRecordingAgainAndAHiddenResetWaits) {
  TurnPlaybackRig rig(false);
  ASSERT_TRUE(rig.playback->Create());
  CTurnFileRecorderTS* recorder = rig.playback->Recorder();
  {
    std::lock_guard<std::mutex> g(rig.playback->Lock());
    ASSERT_EQ(recorder->Reset(), 1);
  }
  const double outline[8] = {0, 0, 0.2, 0, 0.2, -0.1, 0, -0.1};
  ASSERT_EQ(recorder->RecordTool(1, 4, outline, 0x00800000), 1);
  for (int i = 0; i < 20; ++i) {
    const double p[4] = {2.0 - 0.1 * i, -0.3, 0, 0};
    ASSERT_EQ(recorder->RecordFeedMove(p, 3), 1);
  }
  rig.playback->RestartPlayback();
  rig.playback->WaitUntilDrawn();
  EXPECT_EQ(rig.playback->RecordsPlayed(), 21);
  EXPECT_EQ(rig.playback->ReplayPosition(), recorder->GetLength());
  rig.playback->Redraw(true);
  rig.playback->WaitUntilDrawn();
  EXPECT_EQ(rig.playback->RecordsPlayed(), 21);

  // Hidden: the reset waits (the recording stays); shown again, an empty recording.
  rig.shown = false;
  rig.playback->Reset();
  EXPECT_GT(recorder->GetLength(), 0);
  rig.shown = true;
  rig.playback->OnShow();
  rig.playback->WaitUntilDrawn();
  EXPECT_EQ(recorder->GetLength(), 0);
}

// The recording on a disk that takes no byte (/dev/full through a link of the test's own, which the recorder
// deletes at its end): the writer, waiting for room, is let go with a failure, and the user is told once that the
// moves could not be written, rather than the drawing just stopping.
TEST(TurnPlaybackThreads, ARecordingTheDiskCannotTakeIsTold) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "the test needs /dev/full";
  TurnPlaybackRig rig(false);
  fs::create_symlink("/dev/full", rig.folder / "VERIFY.NCP");
  ASSERT_TRUE(rig.playback->Create());
  CTurnFileRecorderTS* recorder = rig.playback->Recorder();
  {
    std::lock_guard<std::mutex> g(rig.playback->Lock());
    ASSERT_EQ(recorder->Reset(), 1);
  }
  rig.playback->RestartPlayback();
  rig.playback->WaitUntilDrawn();
  // Far more than the buffer holds: a write fails once the buffer has had to go to the disk.
  int written = 0;
  for (int i = 0; i < 200000; ++i) {
    const double p[4] = {2.0 - 1e-5 * (i % 1000), -0.3, 0, 0};
    if (recorder->RecordFeedMove(p, 3) == 0) break;
    rig.playback->SignalDataReady();
    ++written;
  }
  EXPECT_LT(written, 200000);
  EXPECT_TRUE(recorder->WriteFailed());
  auto told = [&rig] {
    int n = 0;
    for (const MessageBoxRequest& box : rig.op.Boxes())
      if (box.text.find("could not be written") != std::string::npos) ++n;
    return n;
  };
  for (int i = 0; i < 500 && told() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(told(), 1);
}

}  // namespace
