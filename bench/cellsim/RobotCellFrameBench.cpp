// The frame of the robot cell at 1024 x 768 while the robot turns, carrying the part: each iteration
// runs one "JOINT" command (not timed) and draws the whole cell as the 3D window does, up to the
// image it paints. Needs a display, as CellFrameBench.
#include "bench/cellsim/Pictures.h"
#include "bench/cellsim/RobotCellEngine.h"
#include "bench/cellsim/TimedFrames.h"

#include "gfx/gl/OffscreenRenderer.h"

#include <benchmark/benchmark.h>

namespace {

// The mill, the robot, the feeder and the table in one view, from in front and above.
gfx::Camera benchCamera(const cellbench::RobotCellEngine& e)
{
    gfx::Camera camera(1024, 768);
    camera.setViewWindow(0.5f, 0.375f);
    const gfx::Vec3 target = e.robot->worldOrigin() + gfx::Vec3{-0.1f, 0.65f, 0.1f};
    camera.setPosition(target + gfx::Vec3{0.3f, 0.9f, 1.6f});
    camera.pointAt(target);
    return camera;
}

void BM_RobotCellFrame(benchmark::State& state)
{
    cellbench::RobotCellEngine e;
    gfx::OffscreenRenderer renderer;
    if (!renderer.isValid()) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    gfx::Camera camera = benchCamera(e);
    sim3d::SimContext& ctx = e.ctx();
    renderer.draw(*ctx.scene, camera);
    cellbench::TimeFrames(state, e, renderer, camera);
}
BENCHMARK(BM_RobotCellFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int cellbench::saveRobotCellPicture(const char* file)
{
    cellbench::RobotCellEngine e;
    return SaveFramePicture(e, benchCamera(e), 40, file);
}
