// Parsing speed of typical milling code: a 100,000-line program (pockets,
// contours with arcs, drilling cycles, tool changes, comments) parsed line by
// line against "stepctl.cod". Reports lines per second.
#include "core/base/PtrList.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kProgramLines = 100000;

std::vector<std::string> MillingProgram()
{
  std::vector<std::string> lines;
  lines.reserve(kProgramLines);
  char buf[128];
  int n = 10;
  auto add = [&](const char* text) {
    std::snprintf(buf, sizeof buf, "N%d %s", n, text);
    n += 10;
    lines.emplace_back(buf);
  };
  unsigned seed = 12345;
  auto rnd = [&](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  lines.emplace_back("%");
  lines.emplace_back("(typical milling program)");
  while (static_cast<int>(lines.size()) < kProgramLines) {
    char text[112];
    add("G17 G20 G40 G49 G80 G90 G94");
    std::snprintf(text, sizeof text, "T%d M6 (tool change)", 1 + static_cast<int>(rnd(0, 6)));
    add(text);
    add("G54 G0 X0 Y0 S1200 M3");
    add("G43 H1 Z0.1 M8");
    for (int pass = 0; pass < 8; ++pass) {
      std::snprintf(text, sizeof text, "G1 Z%.4f F8.0", -0.05 * (pass + 1));
      add(text);
      std::snprintf(text, sizeof text, "G1 X%.4f Y%.4f F%.1f", rnd(0, 4), rnd(0, 3), rnd(10, 30));
      add(text);
      std::snprintf(text, sizeof text, "G2 X%.4f Y%.4f I%.4f J%.4f", rnd(0, 4), rnd(0, 3), rnd(-1, 1), rnd(-1, 1));
      add(text);
      std::snprintf(text, sizeof text, "G3 X%.4f Y%.4f R%.4f", rnd(0, 4), rnd(0, 3), rnd(0.5, 2));
      add(text);
      std::snprintf(text, sizeof text, "X%.4f Y%.4f ; contour", rnd(0, 4), rnd(0, 3));
      add(text);
    }
    add("G0 Z0.1");
    add("G81 X1.0 Y1.0 Z-0.25 R0.1 F6.0");
    for (int hole = 0; hole < 6; ++hole) {
      std::snprintf(text, sizeof text, "X%.4f Y%.4f", rnd(0, 4), rnd(0, 3));
      add(text);
    }
    add("G83 X2.0 Y2.0 Z-0.75 R0.1 Q0.125 F5.0");
    add("G80 G0 Z1.0 M9");
    add("M5");
  }
  lines.resize(kProgramLines);
  lines.back() = "M30";
  return lines;
}

void BM_ParseMillingProgram(benchmark::State& state)
{
  int error = 0;
  auto table = CreateCodeTable(CodeTablePath(WKAV_SOURCE_DIR "/resources", "stepctl.cod"), &error);
  if (!table) {
    state.SkipWithError("stepctl.cod did not load");
    return;
  }
  auto const program = MillingProgram();
  InterpreterState interp;
  ParseState parse;
  parse.interp = &interp;
  PtrList* const errors = ListCreate();
  // The program must be free of errors, or the numbers would measure the
  // error path.
  for (auto const& line : program) {
    if (ParseBlockLine(*table, parse, line, errors) != 0) {
      state.SkipWithError(("parse error in: " + line).c_str());
      ListDelete(errors);
      return;
    }
  }
  std::int64_t lines = 0;
  for (auto _ : state) {
    for (auto const& line : program) {
      benchmark::DoNotOptimize(ParseBlockLine(*table, parse, line, errors));
    }
    lines += static_cast<std::int64_t>(program.size());
  }
  ListDelete(errors);
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMillingProgram)->Unit(benchmark::kMillisecond);

}  // namespace
