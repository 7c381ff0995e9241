// Frame time of the stand-in cell with a 513 x 513 vertex height-field stock drawn offscreen at
// 1024 x 768 while the stock's vertices change every frame. Needs a display (xvfb-run).
//
// Besides the wall time, each benchmark reports the process's CPU time per frame over all threads
// (the software rasteriser's threads included) and the triangles drawn: unlike the wall time,
// these hardly change when other programs load the machine.
#include "gfx/gl/OffscreenRenderer.h"

#include "tests/gfxgl/StandInCell.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

#include <cmath>
#include <memory>

using namespace gfx;

namespace {

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The cell, a renderer and the view of the stock the frame goals are stated for.
struct Frame {
    gfxtest::StandInCell cell{512};
    OffscreenRenderer renderer;
    Camera camera{1024, 768};

    bool ready(benchmark::State& state)
    {
        if (cell.mill && renderer.isValid()) return true;
        state.SkipWithError("no stand-in cell or no OpenGL 3.3");
        return false;
    }
    Frame()
    {
        camera.setViewWindow(0.4f, 0.3f);
        Vec3 target = cell.stock->worldOrigin();
        camera.setPosition(target + Vec3{0.2f, 0.35f, 0.45f});
        camera.pointAt(target);
    }
    void draw() { renderer.draw(cell.scene, camera); }
};

// Runs the frames with `change` before each, and reports CPU time and triangles.
template <typename Change>
void frames(benchmark::State& state, Frame& f, Change change)
{
    f.draw();  // the stock's first upload belongs to building it, not to a frame
    double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        change();
        f.draw();
    }
    double cpu = processCpuSeconds() - cpu0;
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
    state.counters["triangles"] = benchmark::Counter(double(f.renderer.renderer()->trianglesDrawn()));
}

// A tool pass: lower a row of the top grid a little further each frame.
void cutRow(Clump& stock, int frame)
{
    const int n = 513;
    int row = frame % n;
    for (int j = 0; j < n; ++j) {
        int v = row * n + j + 1;
        Vec3 p = stock.vertex(v);
        stock.setVertex(v, {p.x, p.y - 0.0001f, p.z});
    }
}

void BM_DrawCellWithChangingStock(benchmark::State& state)
{
    Frame f;
    if (!f.ready(state)) return;
    int frame = 0;
    frames(state, f, [&] { cutRow(*f.cell.stock, frame++); });
}
BENCHMARK(BM_DrawCellWithChangingStock)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)->ReportAggregatesOnly(true);

// The same over a stock already engraved and coloured as the cut colours it.
void BM_DrawCellWithChangingEngravedStock(benchmark::State& state)
{
    Frame f;
    if (!f.ready(state)) return;
    f.cell.engraveStock();
    f.cell.recolourStock();
    int frame = 0;
    frames(state, f, [&] { cutRow(*f.cell.stock, frame++); });
}
BENCHMARK(BM_DrawCellWithChangingEngravedStock)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same with every cell drawn: what the blocks save.
void BM_DrawCellWithChangingStockEveryCell(benchmark::State& state)
{
    Frame f;
    if (!f.ready(state)) return;
    f.renderer.renderer()->setMaxBlockPixels(0);
    int frame = 0;
    frames(state, f, [&] { cutRow(*f.cell.stock, frame++); });
}
BENCHMARK(BM_DrawCellWithChangingStockEveryCell)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same frame with the stock hidden: what the rest of the cell costs.
void BM_DrawCellWithoutStock(benchmark::State& state)
{
    Frame f;
    if (!f.ready(state)) return;
    f.cell.stock->setState(kClumpOff);
    frames(state, f, [] {});
}
BENCHMARK(BM_DrawCellWithoutStock)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
