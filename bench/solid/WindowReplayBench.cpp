// The recording of the 100,000-line program (BigRecording.h) replayed in the verification window, offscreen, at
// the fastest speed index with the solid player: it is recorded into the window as a run records (the playback
// drawing alongside), then "Redraw" plays it again from the start. Reports the replay's time beside the
// yardstick's; bench/solid's headless cut of the same recording is the figure it is measured against.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BigRecording.h"
#include "platform/Profile.h"
#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CVerifyRecorder.h"
#include "verify/mill/SolidEngine.h"
#include "verify/mill/VerifySetupPlayer.h"
#include "verify/mill/ui/CVerifyView.h"

namespace {

namespace fs = std::filesystem;

// Kept to the end of the process: a Qt application ended among the exit handlers finds its devices gone.
QApplication& Application() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "verifywindow_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Waits as the program's event loop waits, sleeping until an event comes; a 2 ms tick looks at done. A loop
// that spun on processEvents would take a core and the events' lock from the playback it measures.
bool Pump(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(2);
  while (!done()) {
    if (timer.elapsed() > 600000) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Records what it is handed into another recorder, as the recording hooks do during a run.
class CopyPlayer : public CVerifyPlayer {
 public:
  CopyPlayer(CVerifyRecorder& to, CVerifyWindow& window) : to_(to), window_(window) {}
  int SetPosition(const double*, int) override { return 1; }
  int FeedMove(const double p[3], int mask) override { return Wake(to_.RecordFeedMove(p, mask)); }
  int RapidMove(const double p[3], int mask) override { return Wake(to_.RecordRapidMove(p, mask)); }
  int Arc(const double e[3], const double c[3], int mask, int plane, int direction) override {
    return Wake(to_.RecordArc(e, c, mask, plane, direction));
  }
  // The headless benchmark's 0.25-inch flat tool.
  int ToolRecord(int t, int s, int, double, double l, double, double) override {
    return Wake(to_.RecordTool(t, s, 0, 0.25, l, 0, 90));
  }
  int DataRecord(int, const std::uint8_t*, unsigned) override { return 1; }
  int Reset(CVerifyWindow* w) override {
    CVerifyPlayer::Reset(w);
    SetReady();
    return 1;
  }
  int Paint() override { return 1; }
  int Reserved() override { return 1; }
  VerifySetupPlayer& GetPlayerSetup() override { return setup_; }

 private:
  int Wake(int result) {
    if (!window_.PauseFlag()) window_.SignalDataReady();
    return result;
  }
  CVerifyRecorder& to_;
  CVerifyWindow& window_;
  VerifySetupCLine setup_;
};

void BM_WindowReplaySolid(benchmark::State& state) {
  BigRecording& big = BigRecording::Get();
  if (!big.ready) {
    state.SkipWithError("the program could not be recorded");
    return;
  }
  Application();
  SolidEngine::SetLibraryPath(WKAV_PREVIEW_LIBRARY);
  VerifyEnvironment env;
  env.dataFolder = big.folder;
  env.programIni = big.folder / "bench.ini";
  CVerifyView view(env);
  view.resize(1024, 768);
  if (!view.Create()) {
    state.SkipWithError("the window could not be made");
    return;
  }
  view.show();
  view.ResetStock();
  Pump([&] { return !view.ReplayQueued() && !view.IsVerifyDataPending(); });

  // The recording arrives as a run's would, the window drawing alongside.
  std::atomic<bool> written{false};
  std::thread writer([&] {
    CReadOnlyRecorder source(big.recording);
    CopyPlayer copy(*view.Recorder(), view);
    source.SetPlayer(&copy);
    source.Reset();
    long position = 0;
    double point[3] = {0, 0, 0.5};
    do {
      if (!source.ReadVerifyRecord(position, point)) break;
    } while (position != 0);
    written = true;
  });
  Pump([&] { return written.load(); });
  writer.join();
  Pump([&] { return !view.IsVerifyDataPending(); });

  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    view.Redraw(true);
    Pump([&] { return !view.ReplayQueued() && !view.IsVerifyDataPending(); });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["replay_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(view.Recorder()->GetLength());
  if (big.yardstickSeconds > 0) state.counters["rs274_s"] = big.yardstickSeconds;
}

BENCHMARK(BM_WindowReplaySolid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
