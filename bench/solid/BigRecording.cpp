/*
 * Produces, once per process, the recording that the solid benchmarks replay. The first call of
 * Get() runs the milling program through ncrun's runner in verify mode, writing into a temporary
 * folder that is removed when the process exits. ready tells whether that run succeeded and must
 * be checked before the recording is used. If rs274 is installed, its time on the same program is
 * kept as a yardstick.
 */
#include "BigRecording.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/ncrun/NcRunner.h"

namespace fs = std::filesystem;

namespace {

std::string Program() {
  if (const char* file = std::getenv("WKAV_BENCH_PROGRAM"); file && *file) return file;
  return std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k.ngc";
}

}  // namespace

BigRecording& BigRecording::Get() {
  static BigRecording recording;
  return recording;
}

BigRecording::BigRecording() {
  folder = fs::temp_directory_path() / ("solid-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The program's moves lie within X 0..6.2 and Y 0..5.35 (arcs of 0.25 beyond).
  std::ofstream(folder / "bench.ini") << "[Verify]\nStockOrigin=-0.5,-0.75,0.1\nStockDim=7.25,7.25,1\n"
                                         "InitToolPos=0,0,0.5\nSpeedIndex=12\nPlayerType=1\n";
  std::ofstream(folder / "TESTPREV.PRJ") << "Header=PREVIEW.RVP\nCells=1024\n";
  // These repeat the values in bench.ini and must change with them, since the replay takes its
  // stock from here. The stock reaches X 6.75 and Y 6.5, beyond the program's moves.
  settings.stockOrigin = {-0.5, -0.75, 0.1};
  settings.stockDim = {7.25, 7.25, 1};
  settings.initToolPos = {0, 0, 0.5};
  NcRunOptions options;
  options.ini = (folder / "bench.ini").string();
  options.mode = NcRunOptions::Mode::Verify;
  options.record = recording = (folder / "BIG.NCP").string();
  options.program = Program();
  options.timeoutSeconds = 600;
  std::ostringstream out, err;
  ready = RunNcProgram(options, out, err) == 0;
  // Without rs274 the recording stays usable and only yardstickSeconds is left unset.
  if (!ready || std::system("command -v rs274 > /dev/null 2>&1") != 0) return;
  const std::string command = "rs274 -g '" + Program() + "' /dev/null > /dev/null 2>&1";
  // The fastest of three runs is the one least disturbed by other load.
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  yardstickSeconds = best;
}

BigRecording::~BigRecording() {
  std::error_code error;
  fs::remove_all(folder, error);
}
