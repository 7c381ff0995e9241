// A 100,000-line lathe program of our own (facing, turning and both arc cycles, with plain moves between them)
// verified as ncrun verifies it, and verified with the lathes' verification window drawing it as it goes (the
// window's default size, update speed 100, the samples' stock), both on the real run thread. The figure that
// matters is the ratio of the two: the drawing may take at most twice the time of the verification alone.
//
//   build/bench/turn/turn_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ncrun/NcRunOptions.h"
#include "tools/ncrun/NcRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProgramLines = 100000;

// Every 50 program lines: a facing cycle, a cove and a round-over arc cycle, a turning cycle, and plain turning
// moves between them.
std::string MakeLatheProgram() {
  std::vector<std::string> lines = {"(Facing, turning and arc cycles)", "G20 G90 G18", "M3 S800", "G0 Z0.1 X1.1"};
  char text[64];
  for (int i = 0; static_cast<int>(lines.size()) < kProgramLines - 1; ++i) {
    switch (i % 50) {
      case 0:
        lines.insert(lines.end(), {"G79 Z0 X-0.02 Q0.05 F4", "G80"});
        break;
      case 10:
        lines.insert(lines.end(), {"G0 Z0 X1.0", "G73 Z-0.5 X0.5 K-0.5 I0 Q0.25 F4", "G80"});
        break;
      case 20:
        lines.insert(lines.end(), {"G0 Z0 X0.5", "G72 Z-0.5 X1 K-0.5 I0 Q0.25 F4", "G80"});
        break;
      case 30:
        lines.insert(lines.end(), {"G0 Z0.1 X1.0", "G77 Z-1.0 X0.8 Q0.1 F5", "G80"});
        break;
      default:
        std::snprintf(text, sizeof text, "G1 Z%.3f X%.3f F5", -0.02 * (i % 50 % 25), 0.9 - 0.01 * (i % 50 % 7));
        lines.push_back(text);
    }
  }
  lines.resize(kProgramLines - 1);
  lines.push_back("M2");
  std::string program;
  for (const std::string& line : lines) program += line + "\n";
  return program;
}

struct BenchFiles {
  fs::path program, ini;
  BenchFiles() {
    const fs::path dir = fs::temp_directory_path() / ("wkav-turn-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    program = dir / "TURNBENCH.NC";
    ini = dir / "TURNBENCH.INI";
    std::ofstream(program) << MakeLatheProgram();
    // The samples' machine and stock, drawn at the fastest speed.
    std::ifstream samples(fs::path(WKAV_SOURCE_DIR) / "resources/samples/lathe.ini");
    std::ostringstream text;
    text << samples.rdbuf() << "\nUpdateSpeed=100\n";
    std::ofstream(ini) << text.str();
  }
  ~BenchFiles() { fs::remove_all(program.parent_path()); }
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

void Verify(benchmark::State& state, bool draw) {
  std::vector<std::string> arguments = {"--config", "zorlathe", "--verify", "--timeout", "600",
                                        "--ini",    Files().ini.string()};
  // The lathes' verification window at its default size (360 x 300 pixels of drawing).
  if (draw) arguments.insert(arguments.end(), {"--draw", "360x300"});
  arguments.push_back(Files().program.string());
  NcRunOptions options;
  std::string error;
  if (!ParseNcRunOptions(arguments, options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunNcProgram(options, out, err) != 0) {
      state.SkipWithError((out.str() + err.str()).c_str());
      return;
    }
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kProgramLines) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_LatheVerify(benchmark::State& state) { Verify(state, false); }
void BM_LatheVerifyDrawn(benchmark::State& state) { Verify(state, true); }

BENCHMARK(BM_LatheVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_LatheVerifyDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
