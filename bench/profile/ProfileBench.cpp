// Reading settings through the shared parse cache: 10,000 key reads from an INI
// file of 2,000 lines, reported as reads per second; plus the cost of one write
// and of parsing the file afresh.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/IniDocument.h"
#include "platform/Profile.h"

namespace {

constexpr int kSections = 100;
constexpr int kKeysPerSection = 19;  // + the header: 2,000 lines
constexpr int kReads = 10000;

struct Fixture {
  std::filesystem::path folder;
  std::filesystem::path file;
  std::string text;
  std::vector<std::pair<std::string, std::string>> names;  // what the reads ask for

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wkav-profile-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    file = folder / "ZORMILL.INI";
    for (int s = 0; s < kSections; ++s) {
      text += "[Axis" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k) {
        text += "Key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + ".5\r\n";
      }
    }
    std::ofstream(file, std::ios::binary) << text;
    // Mixed case and a spread over the whole file, as real lookups come.
    for (int i = 0; i < kReads; ++i) {
      const int s = (i * 37) % kSections;
      const int k = (i * 11) % kKeysPerSection;
      names.emplace_back((i % 2 ? "AXIS" : "axis") + std::to_string(s), "key" + std::to_string(k));
    }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_Read10000Keys(benchmark::State& state) {
  Fixture& f = Shared();
  const plat::Profile ini(f.file);
  for (auto _ : state) {
    double sum = 0;
    for (const auto& [section, key] : f.names) sum += ini.GetDouble(section, key, 0.0);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kReads,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Read10000Keys)->Unit(benchmark::kMillisecond);

void BM_WriteOneKey(benchmark::State& state) {
  Fixture& f = Shared();
  plat::Profile ini(f.file);
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ini.WriteInt("Axis50", "Key7", ++n));
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMillisecond);

void BM_Parse2000Lines(benchmark::State& state) {
  const std::string& text = Shared().text;
  for (auto _ : state) {
    plat::IniDocument doc(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Parse2000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
