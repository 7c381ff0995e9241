// The frame of the Zormill's cell at 1024 x 768 while the cell cuts its 512 x 512-cell stock: each
// iteration runs one cutting "CNCSETPOS" (not timed; CutBench measures it) and draws the cell as
// the 3D window does, up to the image it paints, so the frame includes taking over the changed
// vertices and the recoloured faces and reading the picture back. Needs a display
// (xvfb-run; LIBGL_ALWAYS_SOFTWARE=1 for the software renderer). With WKAV_CELLBENCH_PICTURE=FILE or
// WKAV_ROBOTBENCH_PICTURE=FILE it measures nothing and saves a picture instead (Pictures.h).
#include "bench/cellsim/MillCellEngine.h"
#include "bench/cellsim/Pictures.h"
#include "bench/cellsim/TimedFrames.h"

#include "gfx/gl/OffscreenRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

gfx::Camera benchCamera(const cellbench::MillCellEngine& e)
{
    gfx::Camera camera(1024, 768);
    camera.setViewWindow(0.4f, 0.3f);
    const gfx::Vec3 target = e.stock->worldOrigin();
    camera.setPosition(target + gfx::Vec3{0.2f, 0.35f, 0.45f});
    camera.pointAt(target);
    return camera;
}

void BM_CellFrameWhileCutting(benchmark::State& state)
{
    cellbench::MillCellEngine e;
    gfx::OffscreenRenderer renderer;
    if (!renderer.isValid()) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    gfx::Camera camera = benchCamera(e);
    sim3d::SimContext& ctx = e.ctx();
    for (int i = 0; i < 4; ++i) e.window->hostCommand(e.next());
    renderer.draw(*ctx.scene, camera);  // the first upload belongs to building the stock
    cellbench::TimeFrames(state, e, renderer, camera);
}
BENCHMARK(BM_CellFrameWhileCutting)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int cellbench::saveMillCellPicture(const char* file)
{
    cellbench::MillCellEngine e;
    return SaveFramePicture(e, benchCamera(e), 64, file);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (const char* picture = std::getenv("WKAV_CELLBENCH_PICTURE")) return cellbench::saveMillCellPicture(picture);
    if (const char* picture = std::getenv("WKAV_ROBOTBENCH_PICTURE")) return cellbench::saveRobotCellPicture(picture);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
