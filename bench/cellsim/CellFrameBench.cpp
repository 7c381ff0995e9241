// The frame of the Zormill's cell at 1024 x 768 while the cell cuts its 512 x 512-cell stock: each
// iteration runs one cutting "CNCSETPOS" (not timed; CutBench measures it) and draws the cell, so
// the frame includes taking over the changed vertices and the recoloured faces. Needs a display
// (xvfb-run; LIBGL_ALWAYS_SOFTWARE=1 for the software renderer).
#include "bench/cellsim/MillCellEngine.h"

#include "gfx/gl/OffscreenRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

void BM_CellFrameWhileCutting(benchmark::State& state)
{
    cellbench::MillCellEngine e;
    gfx::OffscreenRenderer renderer;
    if (!renderer.isValid()) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    gfx::Camera camera(1024, 768);
    camera.setViewWindow(0.4f, 0.3f);
    const gfx::Vec3 target = e.stock->worldOrigin();
    camera.setPosition(target + gfx::Vec3{0.2f, 0.35f, 0.45f});
    camera.pointAt(target);
    sim3d::SimContext& ctx = e.ctx();
    for (int i = 0; i < 4; ++i) e.window->hostCommand(e.next());
    renderer.draw(*ctx.scene, camera);  // the first upload belongs to building the stock
    for (auto _ : state) {
        state.PauseTiming();
        e.window->hostCommand(e.next());
        state.ResumeTiming();
        renderer.draw(*ctx.scene, camera);
    }
    state.counters["triangles"] = double(renderer.renderer()->trianglesDrawn());
}
BENCHMARK(BM_CellFrameWhileCutting)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
