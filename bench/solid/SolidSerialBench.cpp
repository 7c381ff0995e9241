// The part of the solid verification of the 100,000-line program (BigRecording.h) that one thread does in turn
// whatever the engine does beside it: the recording read back record by record, each record made into the solid
// player's line, and the line's fields and numbers read as the engine reads them (blank-separated fields, numbers
// by preview::ReadRecordNumber), without cutting. A replay cannot take less time than this; reports its time and
// lines per second beside the yardstick's (rs274, where it is installed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "BenchReplay.h"
#include "BigRecording.h"
#include "preview/RecordNumber.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/SolidEngine.h"

namespace {

// The sum of every number read, so that nothing read goes unused.
double g_sum = 0;

bool IsFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads a record line's sequence number, record code and numbers (a tool line's "T" field passed by); 0 when every
// field was read.
int ReadLineFields(const char* line) {
  const char* at = line;
  const char* end = line;
  while (*end) ++end;
  int field = 0;
  while (at < end) {
    while (at < end && IsFieldBlank(*at)) ++at;
    if (at >= end) break;
    if (*at == 'T') {
      while (at < end && !IsFieldBlank(*at)) ++at;
      continue;
    }
    double value = 0;
    const char* stop = preview::ReadRecordNumber(at, end, value, line);
    if (!stop || (stop < end && !IsFieldBlank(*stop)) || !std::isfinite(value)) return 1;
    if (field++ >= 2) g_sum += value;
    at = stop;
  }
  return field >= 2 ? 0 : 1;
}

int OpenNothing(const char*, const PreviewWindow*, int, int) { return 0; }
void DoNothing() {}
void AnglesNowhere(float, float) {}

void BM_SolidSerialPath(benchmark::State& state) {
  BigRecording& bench = BigRecording::Get();
  if (!bench.ready) {
    state.SkipWithError("the program could not be recorded");
    return;
  }
  static SolidEngineFunctions reader;
  reader.open = &OpenNothing, reader.close = &DoNothing, reader.refresh = &DoNothing;
  reader.setViewAngles = &AnglesNowhere, reader.execute = &ReadLineFields;
  SolidEngine::UseFunctions(&reader);
  HeadlessVerifyWindow window(1024, 768);
  double seconds = 0;
  long records = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const char* error = nullptr;
    records = ReplayBenchRecording(bench, window, 0, error, [](BenchPlayer&) {});
    if (error) {
      state.SkipWithError(error);
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  SolidEngine::UseFunctions(nullptr);
  benchmark::DoNotOptimize(g_sum);
  const double perPass = seconds / static_cast<double>(state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.counters["records_per_s"] = static_cast<double>(records) / perPass;
  state.counters["serial_s"] = perPass;
  if (bench.yardstickSeconds > 0) {
    state.counters["rs274_s"] = bench.yardstickSeconds;
    state.counters["serial_per_rs274"] = perPass / bench.yardstickSeconds;
  }
}

BENCHMARK(BM_SolidSerialPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
