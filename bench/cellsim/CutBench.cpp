// The cell's work for each "CNCSETPOS" of a cutting pass over a 512 x 512-cell stock (263 169 top
// vertices): moving the mill, the cut, the recolouring on every second cutting command and the
// collision probes, without drawing (the frame is measured by CellFrameBench). The parts are
// measured alone too.
#include "bench/cellsim/MillCellEngine.h"

#include "sim3d/CellSim/MillingCut.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CncSetPosCuttingPass(benchmark::State& state)
{
    cellbench::MillCellEngine e;
    for (int i = 0; i < 4; ++i) e.window->hostCommand(e.next());  // into the stock
    for (auto _ : state) e.window->hostCommand(e.next());
}
BENCHMARK(BM_CncSetPosCuttingPass)->Unit(benchmark::kMillisecond);

// The cut alone: every vertex examined, those under the tool lowered.
void BM_CutStock(benchmark::State& state)
{
    cellbench::MillCellEngine e;
    const sim3d::ToolShape tool{1, 0.003175f, 0, 0};
    const float floor = e.stock->worldBounds().min.y;
    gfx::Vec3 tip = e.stockCorner + gfx::Vec3{0.01f, -0.001f, 0.01f};
    bool bottom = false;
    for (auto _ : state) {
        tip.x += 0.0002f;
        if (tip.x > e.stockCorner.x + 0.07f) tip.x = e.stockCorner.x + 0.01f;
        benchmark::DoNotOptimize(sim3d::CutStock(*e.stock, e.stock->vertexCount(), tip, tool, floor, bottom));
    }
}
BENCHMARK(BM_CutStock)->Unit(benchmark::kMillisecond);

// The recolouring pass over every polygon of a stock that has been cut for a while.
void BM_RecolourStock(benchmark::State& state)
{
    cellbench::MillCellEngine e;
    for (int i = 0; i < 600; ++i) e.window->hostCommand(e.next());
    for (auto _ : state) sim3d::RecolourStock(*e.stock);
}
BENCHMARK(BM_RecolourStock)->Unit(benchmark::kMillisecond);

}  // namespace
