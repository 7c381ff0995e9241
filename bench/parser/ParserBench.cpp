// Parsing speed of typical milling code: a 100,000-line program (pockets,
// contours with arcs, drilling cycles, tool changes, comments) parsed line by
// line against "stepctl.cod". Reports lines per second.
#include "bench/common/MillingProgramWriter.h"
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

// Only the lines that go through the writer get N numbers, in steps of ten: "N10 ...", "N20 ...".
// The two leading lines and the closing M30 are added directly and stay unnumbered.
std::vector<std::string> MillingProgram()
{
  std::vector<std::string> lines;
  lines.reserve(kProgramLines);
  char buf[128];
  int n = 10;
  // The callback keeps references to buf, n and lines, so all three must outlive w. Text that does
  // not fit in buf is cut off by snprintf.
  MillingProgramWriter w([&](const char* text) {
    std::snprintf(buf, sizeof buf, "N%d %s", n, text);
    n += 10;
    lines.emplace_back(buf);
  });
  lines.emplace_back("%");
  lines.emplace_back("(typical milling program)");
  // The size is tested only between whole groups of opening, eight passes and drilling, so the
  // loop can overshoot. The resize below trims the list to exactly kProgramLines, and M30 then
  // replaces whatever line came last.
  while (static_cast<int>(lines.size()) < kProgramLines) {
    w.Opening(6);
    for (int pass = 0; pass < 8; ++pass) {
      w.PassDown(pass);
      w.Format("G2 X%.4f Y%.4f I%.4f J%.4f", w.Random(0, 4), w.Random(0, 3), w.Random(-1, 1), w.Random(-1, 1));
      w.Format("G3 X%.4f Y%.4f R%.4f", w.Random(0, 4), w.Random(0, 3), w.Random(0.5, 2));
      w.Format("X%.4f Y%.4f ; contour", w.Random(0, 4), w.Random(0, 3));
    }
    w.Drilling();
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
  // parse holds a bare pointer, so interp must live as long as parse does.
  parse.interp = &interp;
  PtrList* const errors = ListCreate();
  // The program must be free of errors, or the numbers would measure the
  // error path.
  for (auto const& line : program) {
    // This untimed pass uses the same parse state and error list as the timed loop, so the timed
    // passes start from the state the program's end leaves behind.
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
  // kIsRate divides the total by the measured time, so the counter must hold the lines of all
  // iterations, not of one.
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMillingProgram)->Unit(benchmark::kMillisecond);

}  // namespace
