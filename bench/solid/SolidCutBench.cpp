// The solid verification of a 100,000-line milling program (bench/programs/big100k.ngc): its moves, recorded once
// as the verification window records them (ncrun --verify --record), are read back through the solid player and
// cut by the engine into a stock holding the program at 1024 x 1024 cells, with a 0.25-inch flat and a ball tool;
// the picture of a 1024 x 768 window is drawn where the stock changed at the end. Reports the cells the cuts
// visited and lowered per second and the whole cut's time, beside the yardstick's (`rs274 -g big100k.ngc
// /dev/null`, LinuxCNC's interpreter alone, timed in the same run; left out where it is not installed), the
// cutting threads the engine uses beside the reading one (cut_threads) and the reading thread's processor time
// (reader_cpu_s). WKAV_BENCH_PROGRAM names another program.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>

#include "BenchReplay.h"
#include "BigRecording.h"
#include "preview/BandCutters.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"
#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CSolidPlayer.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/SolidEngine.h"

namespace {

namespace fs = std::filesystem;

// The processor time of the calling thread: the reading thread's own work, apart from the cutting threads' and
// from the time a busy machine keeps it waiting for a core.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const SolidEngineFunctions& LinkedEngine() {
  static const SolidEngineFunctions functions = [] {
    SolidEngineFunctions f;
    f.open = &PreviewOpen, f.close = &PreviewClose, f.refresh = &PreviewRefresh;
    f.setViewAngles = &PreviewSetViewAngles, f.execute = &PreviewExecuteLine;
    return f;
  }();
  return functions;
}

void CutRecording(benchmark::State& state, int shape) {
  BigRecording& bench = BigRecording::Get();
  if (!bench.ready) {
    state.SkipWithError("the program could not be recorded");
    return;
  }
  SolidEngine::UseFunctions(&LinkedEngine());
  HeadlessVerifyWindow window(1024, 768);
  preview::EngineFigures figures;
  double seconds = 0, readerSeconds = 0;
  long records = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double readerStart = ThreadSeconds();
    const char* error = nullptr;
    records = ReplayBenchRecording(bench, window, shape, error, [&figures](BenchPlayer& player) {
      player.Paint();
      figures = preview::CurrentFigures();
    });
    if (error) {
      state.SkipWithError(error);
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    readerSeconds += ThreadSeconds() - readerStart;
  }
  SolidEngine::UseFunctions(nullptr);
  const double perCut = seconds / static_cast<double>(state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.counters["cells_visited_per_s"] = static_cast<double>(figures.cellsVisited) / perCut;
  state.counters["cells_lowered_per_s"] = static_cast<double>(figures.cellsLowered) / perCut;
  state.counters["cut_s"] = perCut;
  state.counters["reader_cpu_s"] = readerSeconds / static_cast<double>(state.iterations());
  state.counters["cut_threads"] = preview::BandCutters::Automatic();
  if (bench.yardstickSeconds > 0) {
    state.counters["rs274_s"] = bench.yardstickSeconds;
    state.counters["cut_per_rs274"] = perCut / bench.yardstickSeconds;
  }
}

void BM_SolidCutFlatTool(benchmark::State& state) { CutRecording(state, 0); }
void BM_SolidCutBallTool(benchmark::State& state) { CutRecording(state, 1); }

BENCHMARK(BM_SolidCutFlatTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SolidCutBallTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
