// The verification window's own rules, on a window of its own (no program around it): turning and tilting,
// the speed and zoom commands' states, replays on resizing, a reset while hidden, the player of an odd type, a
// stock without length, and a recording that cannot be written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QThread>
#include <atomic>
#include <thread>
#include <filesystem>
#include <fstream>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "platform/NamedEvent.h"
#include "platform/Profile.h"
#include "shell/base/CommandTable.h"
#include "tests/support/QtTestMain.h"
#include "verify/mill/CFileRecorderTS.h"
#include "verify/mill/ui/CVerifyView.h"
#include "verify/mill/ui/VerifyCommands.h"

namespace {

namespace fs = std::filesystem;

class VerifyView : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    char pattern[] = "/tmp/verifyview-XXXXXX";
    folder = mkdtemp(pattern);
    env.dataFolder = folder;
    env.programIni = folder / "ZORMILL.INI";
    SetOperator(&op);
  }
  void TearDown() override {
    view.reset();
    SetMachineContext(nullptr);
    SetOperator(nullptr);
    fs::remove_all(folder);
  }
  void Ini(const std::string& key, const std::string& value, const std::string& section = "Verify") {
    plat::Profile(env.programIni).WriteString(section, key, value);
  }
  // A window shown at 300 x 200 with an emptied recording.
  CVerifyView& Make() {
    view = std::make_unique<CVerifyView>(env);
    view->resize(300, 200);
    EXPECT_TRUE(view->Create());
    view->show();
    view->ResetStock();
    EXPECT_TRUE(Settled());
    return *view;
  }
  bool Settled() {
    return PumpUntil([this] { return !view->ReplayQueued() && !view->IsVerifyDataPending(); });
  }

  fs::path folder;
  VerifyEnvironment env;
  RecordingOperator op;
  std::unique_ptr<CVerifyView> view;
};

TEST_F(VerifyView, TurningAndTiltingStayInTheirRanges) {
  Ini("PlayerType", "2");
  Ini("ViewTheta", "2");
  Ini("ViewPhi", "2");
  CVerifyView& v = Make();
  v.Rotate(5, 0);  // tilt down
  EXPECT_EQ(v.Settings().viewPhi, 0);
  v.Rotate(0, 5);  // clockwise
  EXPECT_EQ(v.Settings().viewTheta, 357);
  v.Rotate(-200, 0);
  EXPECT_EQ(v.Settings().viewPhi, 180);
  EXPECT_EQ(plat::Profile(env.programIni).GetString("Verify", "ViewTheta"), "357");
}

TEST_F(VerifyView, CommandStatesFollowTheSpeedTheRunAndThePlayer) {
  Ini("PlayerType", "2");
  Ini("SpeedIndex", "15");  // plays as 12
  CVerifyView& v = Make();
  CommandTable table;
  CommandTarget target;
  table.SetTargets({[&target] { return &target; }});
  bool shown = true;
  InstallVerifyCommands(target, v, {[] {}, [&shown] { return shown; }, [&shown](bool s) { shown = s; }});
  EXPECT_FALSE(table.State(cmd::VerifyFaster).enabled);
  EXPECT_TRUE(table.State(cmd::VerifySlower).enabled);
  EXPECT_TRUE(table.State(cmd::VerifyZoomIn).enabled);
  EXPECT_TRUE(table.State(cmd::VerifyCenterline).checked);

  MachineContext context;
  SetMachineContext(&context);
  context.flags = kFlagRunning;  // a machine run
  EXPECT_FALSE(table.State(cmd::VerifySlower).enabled);
  EXPECT_FALSE(table.State(cmd::VerifySettings).enabled);
  context.flags = kFlagRunning | kFlagVerify;  // a verification without the machine
  EXPECT_TRUE(table.State(cmd::VerifySlower).enabled);
  context.flags = 0;
  ASSERT_TRUE(table.Execute(cmd::VerifySlower));
  EXPECT_EQ(v.Settings().speedIndex, 14);
  ASSERT_TRUE(table.Execute(cmd::HideVerify));
  EXPECT_FALSE(shown);
  EXPECT_FALSE(table.State(cmd::VerifyRedraw).enabled) << "not while hidden";
}

TEST_F(VerifyView, ResizingReplaysOnlyWithAutoRefresh) {
  Ini("PlayerType", "2");
  Ini("AutoRefresh", "0", "VerifyCLine");
  CVerifyView& v = Make();
  int replays = 0;
  QObject::connect(&v, &CVerifyView::replayed, [&replays] { ++replays; });
  v.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(replays, 0);
  EXPECT_EQ(v.Settings().viewOrigin[0], 200);
  EXPECT_DOUBLE_EQ(v.Settings().viewScale, 400 * 0.8 / 3);

  plat::Profile(env.programIni).WriteString("VerifyCLine", "AutoRefresh", "1");
  v.SyncSettings(false);
  ASSERT_TRUE(Settled());
  replays = 0;
  v.resize(500, 300);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(replays, 1);
}

TEST_F(VerifyView, AStockWithoutLengthKeepsTheScale) {
  Ini("PlayerType", "2");
  Ini("StockDim", "0,2,1");
  Ini("ViewScale", "33");
  CVerifyView& v = Make();
  v.resize(640, 480);
  QCoreApplication::processEvents();
  EXPECT_EQ(v.Settings().viewScale, 33);
  v.ApplySetup(2, false);
  EXPECT_EQ(v.Settings().viewScale, 33);
}

TEST_F(VerifyView, AResetWhileHiddenWaitsForTheWindowToShow) {
  Ini("PlayerType", "2");
  CVerifyView& v = Make();
  const double p[3] = {1, 1, 0};
  ASSERT_EQ(v.Recorder()->RecordFeedMove(p, 7), 1);
  v.hide();
  v.ResetStock();
  EXPECT_GT(v.Recorder()->GetLength(), 0) << "nothing emptied while hidden";
  v.show();
  ASSERT_TRUE(Settled());
  EXPECT_EQ(v.Recorder()->GetLength(), 0);
}

// The playback works through many records a pass: every record of a long recording is still played and the
// strip goes back to background at the end, also when the playback is woken with the pause flag up (a set-up
// sheet left with Cancel does that), where it must play on rather than spin on the same record.
TEST_F(VerifyView, EveryRecordIsPlayedWhateverThePauseFlag) {
  Ini("PlayerType", "2");
  CVerifyView& v = Make();
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "pause flag up" : "pause flag down");
    v.SetPauseFlag(paused);
    // Some batches' worth, within the recorder's buffer (a writer meeting a full buffer waits for the playback).
    for (int k = 0; k < 250; ++k) {
      const double p[3] = {k % 7 * 0.1, k % 5 * 0.1, 0};
      ASSERT_EQ(v.Recorder()->RecordFeedMove(p, 7), 1);
    }
    v.SignalDataReady();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(v.PlaybackPosition(), v.Recorder()->GetLength());
    EXPECT_EQ(v.ProgressMark(), -1);
  }
}

TEST_F(VerifyView, AnyTypeButOneIsTheCentreLine) {
  Ini("PlayerType", "3");
  CVerifyView& v = Make();
  EXPECT_EQ(v.ActivePlayerType(), CVerifyView::kCenterLine);
  EXPECT_EQ(v.Settings().playerType, 3);
}

TEST_F(VerifyView, ARecordingThatCannotBeWrittenStopsWithAMessage) {
  Ini("PlayerType", "2");
  // The recording goes to a device that takes nothing.
  fs::create_symlink("/dev/full", folder / "VERIFY.NCP");
  CVerifyView& v = Make();
  const double p[3] = {1, 1, 0};
  ASSERT_EQ(v.Recorder()->RecordFeedMove(p, 7), 1);
  v.SignalDataReady();
  ASSERT_TRUE(PumpUntil([this] { return !op.Boxes().empty(); }));
  EXPECT_NE(op.Boxes().back().text.find("could not be written"), std::string::npos);
  EXPECT_FALSE(v.IsVerifyDataPending());
  EXPECT_TRUE(static_cast<CFileRecorderTS*>(v.Recorder())->WriteFailed());
}

TEST_F(VerifyView, TheProgramsExitEndsAWaitForRoomInTheRecording) {
  Ini("PlayerType", "2");
  CVerifyView& v = Make();
  // A writer filling the recording while nothing plays it waits for room...
  std::atomic<int> lastResult{1};
  std::thread writer([&] {
    const double p[3] = {1, 1, 0};
    for (int k = 0; k < 2000 && lastResult == 1; ++k) lastResult = v.Recorder()->RecordFeedMove(p, 7);
  });
  QThread::msleep(50);
  // ...until the program ends.
  const std::shared_ptr<plat::Event> exit = plat::appExitEvent();
  exit->set();
  writer.join();
  exit->reset();
  EXPECT_EQ(lastResult, 0);
}

}  // namespace
