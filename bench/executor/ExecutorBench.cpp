// A 100,000-line milling program parsed and executed line by line against
// "stepctl.cod", the blocks of each line handed back to the pool as an instant
// controller would. Reports lines per second and heap allocations per line
// after start-up (expected: none). The run pipeline joins this loop once it
// is in place.
#include "bench/common/HeapCount.h"
#include "bench/common/MillingProgramWriter.h"
#include "core/base/BlockList.h"
#include "core/engine/BlockExecutor.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kProgramLines = 100000;

// Machine = program + the active offset: the transform layer's plain case.
int PlainToMachine(InterpreterState& s, AxisVector& v)
{
  for (int i = 0; i < kMaxAxes; ++i) {
    if (!(v.mask & (1u << i))) continue;
    v.values[i] += (v.kind & 0xF) == CoordIncremental ? s.position[i] : s.totalOffset[i];
  }
  v.kind = CoordMachine;
  return 0;
}
int PlainSelect(InterpreterState&, int) { return 0; }
int PlainLength(InterpreterState& s, int, double value, int axis)
{
  s.lengthOffset[axis] = value;
  return 0;
}

std::vector<std::string> MillingProgram()
{
  std::vector<std::string> lines;
  lines.reserve(kProgramLines);
  MillingProgramWriter w([&](const char* line) { lines.emplace_back(line); });
  while (static_cast<int>(lines.size()) < kProgramLines) {
    w.Opening(5);
    for (int pass = 0; pass < 8; ++pass) {
      w.PassDown(pass);
      w.Format("G2 X%.4f Y%.4f I%.4f J%.4f", w.Random(0, 4), w.Random(0, 3), w.Random(-1, 1), w.Random(-1, 1));
      w.Format("G3 X%.4f Y%.4f R5.0", w.Random(0, 4), w.Random(0, 3));
      w.Format("G1 X%.4f Y%.4f ; contour", w.Random(0, 4), w.Random(0, 3));
    }
    w.Drilling();
  }
  lines.resize(kProgramLines);
  lines.back() = "M30";
  return lines;
}

void BM_ExecuteMillingProgram(benchmark::State& state)
{
  int error = 0;
  auto table = CreateCodeTable(CodeTablePath(WKAV_SOURCE_DIR "/resources", "stepctl.cod"), &error);
  if (!table) {
    state.SkipWithError("stepctl.cod did not load");
    return;
  }
  ExecutorServices& services = GetExecutorServices();
  services.toMachineCoords = PlainToMachine;
  services.toMachineCoordsNoPolar = PlainToMachine;
  services.selectCoordSystem = PlainSelect;
  services.setToolLengthOffset = PlainLength;

  const auto program = MillingProgram();
  InterpreterState* interp = NewInterpreterState();
  ParseState* parse = NewParseState();
  BlockList* output = NewBlockList();
  std::vector<double> registers(200, 0.0);
  interp->parseState = parse;
  interp->codeTable = table.get();
  parse->interp = interp;
  interp->coordSystemCount = 7;
  InterpReset(*interp);
  InterpSetAxisCount(*interp, 3);
  InterpSetFeed(*interp, 10);
  InterpSetArcResolution(*interp, 5);
  interp->offsetRegisters = &registers;
  interp->highestTool = 20;

  auto runProgram = [&]() -> int {
    for (const auto& line : program) {
      InterpSetLineText(*interp, line.c_str());
      int result = ParseBlockLine(*table, *parse, line, nullptr);
      if (result == 0) result = ExecuteBlock(*interp, output);
      FreeBlockList(output);
      if (result) return result;
    }
    return 0;
  };
  // The program must run without an error, or the numbers would measure the error path.
  if (int result = runProgram()) {
    state.SkipWithError(("execution error " + std::to_string(result)).c_str());
    return;
  }
  std::int64_t lines = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    benchmark::DoNotOptimize(runProgram());
    allocations += HeapAllocations() - before;
    lines += static_cast<std::int64_t>(program.size());
  }
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["allocations_per_line"] = static_cast<double>(allocations) / static_cast<double>(lines);
  DeleteBlockList(output);
  FreeParseState(parse);
  FreeInterpreterState(interp);
  services = ExecutorServices{};
}
BENCHMARK(BM_ExecuteMillingProgram)->Unit(benchmark::kMillisecond);

}  // namespace
