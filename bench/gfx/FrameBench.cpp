// Frame time of the stand-in cell with a 513 x 513 vertex height-field stock drawn offscreen at
// 1024 x 768 while the stock's vertices change every frame. Needs a display (xvfb-run).
#include "gfx/gl/OffscreenRenderer.h"

#include "tests/gfxgl/StandInCell.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

using namespace gfx;

namespace {

void BM_DrawCellWithChangingStock(benchmark::State& state)
{
    gfxtest::StandInCell cell(512);
    OffscreenRenderer r;
    if (!cell.mill || !r.isValid()) {
        state.SkipWithError("no stand-in cell or no OpenGL 3.3");
        return;
    }
    Camera cam(1024, 768);
    cam.setViewWindow(0.4f, 0.3f);
    Vec3 target = cell.stock->worldOrigin();
    cam.setPosition(target + Vec3{0.2f, 0.35f, 0.45f});
    cam.pointAt(target);
    const int n = 513;
    int frame = 0;
    for (auto _ : state) {
        // A tool pass: lower a band of the top grid a little further each frame.
        int row = frame++ % n;
        for (int j = 0; j < n; ++j) {
            int v = row * n + j + 1;
            Vec3 p = cell.stock->vertex(v);
            cell.stock->setVertex(v, {p.x, p.y - 0.0001f, p.z});
        }
        r.draw(cell.scene, cam);
    }
    state.SetLabel("frames of 1024 x 768");
}
BENCHMARK(BM_DrawCellWithChangingStock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
