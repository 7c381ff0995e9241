// The samples and the 100,000-line benchmark program, verified on the simulated machine as the verification window
// records them, and replayed through the solid player into two solid views at once: one cutting on its own thread,
// one on cutting threads. The stocks must end the same to the last bit (with the tools the programs name, and with
// a flat and a ball tool in their place), and so must the pictures along the way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Profile.h"
#include "tests/preview/TwinSessions.h"
#include "tools/ncrun/NcRunner.h"
#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CSolidPlayer.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/SolidEngine.h"

namespace {

namespace fs = std::filesystem;
using preview::testing::TwinSessions;

// The engine the solid player talks to: every line goes to both views; a tool line is replaced by the one asked
// for (when one is).
struct Twinned {
  TwinSessions* twins = nullptr;
  std::string tool;  // e.g. "1 0.25 0 0 0 0" (shape diameter corner two passed by tip), empty: as recorded
  long lines = 0;
  long refreshEvery = 1000;
};
Twinned g_twinned;

int TwinOpen(const char* project, const PreviewWindow*, int, int) { return g_twinned.twins->Open(project) ? 0 : 1; }
void TwinNothing() {}
void TwinAngles(float, float) {}
int TwinExecute(const char* line) {
  char* rest = nullptr;
  const long sequence = std::strtol(line, &rest, 10), code = std::strtol(rest, nullptr, 10);
  if (!g_twinned.tool.empty() && code >= 20000 && code < 20100)
    g_twinned.twins->Execute(std::to_string(sequence) + " " + std::to_string(code) + " T1 " + g_twinned.tool);
  else
    g_twinned.twins->Execute(line);
  if (++g_twinned.lines % g_twinned.refreshEvery == 0) g_twinned.twins->Refresh();
  return 0;
}
const SolidEngineFunctions kTwinEngine{&TwinOpen, &TwinNothing, &TwinNothing, &TwinAngles, &TwinExecute};

class RecordedCuts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("recorded-cuts-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    SolidEngine::UseFunctions(&kTwinEngine);
  }
  void TearDown() override {
    SolidEngine::UseFunctions(nullptr);
    fs::remove_all(folder_);
  }

  // Verifies the program (with the settings file, when given) and records its moves.
  std::string Record(const std::string& program, const std::string& ini) {
    NcRunOptions options;
    options.ini = ini;
    options.mode = NcRunOptions::Mode::Verify;
    options.record = (folder_ / "VERIFY.NCP").string();
    options.program = program;
    options.timeoutSeconds = 600;
    std::ostringstream out, err;
    EXPECT_EQ(RunNcProgram(options, out, err), 0) << out.str() << err.str();
    return options.record;
  }

  // Replays the recording into twin views of so many cells and threads, and compares them.
  void CutBothWays(const std::string& recording, const VerifySettings& settings, int cells, int threads,
                   const std::string& tool, long refreshEvery) {
    SCOPED_TRACE(tool.empty() ? "the recorded tools" : tool);
    std::ofstream(folder_ / CSolidPlayer::kProjectFile) << "Header=" << CSolidPlayer::kHeaderFile << "\nCells=" << cells
                                                        << "\n";
    TwinSessions twins(threads);
    g_twinned = {&twins, tool, 0, refreshEvery};
    HeadlessVerifyWindow window(320, 240);
    CReadOnlyRecorder recorder(recording, &window);
    ASSERT_TRUE(recorder.IsOpen());
    CSolidPlayer player(folder_);
    player.SetSetup(settings);
    recorder.SetPlayer(&player);
    ASSERT_TRUE(recorder.Reset());
    long position = 0;
    double point[3] = {settings.initToolPos[0], settings.initToolPos[1], settings.initToolPos[2]};
    do {
      ASSERT_TRUE(recorder.ReadVerifyRecord(position, point));
    } while (position != 0);
    twins.Refresh();
    twins.ExpectSameStock();
    g_twinned = {};
  }

  fs::path folder_;
};

TEST_F(RecordedCuts, SamplesCutTheSameOnThreads) {
  const std::string samples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";
  for (const char* name : {"pocket", "drill", "subprog", "island", "toolchange"}) {
    SCOPED_TRACE(name);
    const std::string ini = fs::exists(samples + name + ".ini") ? samples + name + ".ini" : "";
    VerifySettings settings;
    if (!ini.empty()) settings.Read(plat::Profile(ini));
    const std::string recording = Record(samples + name + ".nc", ini);
    for (const char* tool : {"", "1 0.25 0 0 0 0", "2 0.25 0 0 0 0"})
      CutBothWays(recording, settings, 300, 2, tool, 97);
  }
}

TEST_F(RecordedCuts, BenchmarkProgramCutsTheSameOnThreads) {
  // The program's moves lie within X 0..6.2 and Y 0..5.35 (arcs of 0.25 beyond).
  const std::string ini = (folder_ / "big.ini").string();
  std::ofstream(ini) << "[Verify]\nStockOrigin=-0.5,-0.75,0.1\nStockDim=7.25,7.25,1\nInitToolPos=0,0,0.5\n"
                        "SpeedIndex=12\nPlayerType=1\n";
  VerifySettings settings;
  settings.Read(plat::Profile(ini));
  const std::string recording = Record(std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k.ngc", ini);
  for (const char* tool : {"1 0.25 0 0 0 0", "2 0.25 0 0 0 0"}) CutBothWays(recording, settings, 512, 3, tool, 20011);
}

// A helical ramp verified and cut: one turn about the origin at radius 1, from the stock's top (Z0) down to -0.2. The
// solid's floor along the circle must fall with the angle as the helix does (a flat tool of 0.25 reaches a little
// further down the ramp ahead of its centre: 0.2 x 0.125 / 2 pi), and the middle of the circle stays uncut.
TEST_F(RecordedCuts, AHelicalRampCutsAHelix) {
  const std::string ini = (folder_ / "ramp.ini").string();
  std::ofstream(ini) << "[Verify]\nStockOrigin=-1.5,-1.5,0\nStockDim=3,3,0.5\nInitToolPos=0,0,0.5\n"
                        "SpeedIndex=12\nPlayerType=1\n";
  const std::string program = (folder_ / "ramp.nc").string();
  std::ofstream(program) << "G20 G17 G90\nG0 X1 Y0 Z0.1\nG1 Z0 F10\nG3 X1 Y0 I-1 J0 Z-0.2\nG0 Z0.5\nM2\n";
  VerifySettings settings;
  settings.Read(plat::Profile(ini));
  const std::string recording = Record(program, ini);

  std::ofstream(folder_ / CSolidPlayer::kProjectFile) << "Header=" << CSolidPlayer::kHeaderFile << "\nCells=300\n";
  TwinSessions twins(2);
  g_twinned = {&twins, "1 0.25 0 0 0 0", 0, 1000};
  HeadlessVerifyWindow window(320, 240);
  CReadOnlyRecorder recorder(recording, &window);
  ASSERT_TRUE(recorder.IsOpen());
  CSolidPlayer player(folder_);
  player.SetSetup(settings);
  recorder.SetPlayer(&player);
  ASSERT_TRUE(recorder.Reset());
  long position = 0;
  double point[3] = {settings.initToolPos[0], settings.initToolPos[1], settings.initToolPos[2]};
  do {
    ASSERT_TRUE(recorder.ReadVerifyRecord(position, point));
  } while (position != 0);
  twins.Refresh();
  twins.ExpectSameStock();
  g_twinned = {};

  const preview::HeightField& field = twins.Threaded().Field();
  auto height = [&](double x, double y) { return field.At(field.CellAtOrAboveX(x), field.CellAtOrAboveY(y)); };
  const double ahead = 0.2 * 0.125 / (2 * std::numbers::pi);
  for (int degrees = 30; degrees <= 330; degrees += 30) {
    SCOPED_TRACE(degrees);
    const double angle = degrees * std::numbers::pi / 180;
    const double z = -0.2 * degrees / 360.0;
    EXPECT_NEAR(height(std::cos(angle), std::sin(angle)), z - ahead, 0.01);
  }
  EXPECT_EQ(height(0, 0), 0.0f);
}

}  // namespace
