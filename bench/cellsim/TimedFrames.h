#pragma once
// The frame loop of the cell benches: each iteration sends the engine's next command (not timed) and draws the
// scene as the 3D window does, up to the image it paints; the triangles of the last frame are reported.
// The same frames can be drawn to a picture instead (SaveFramePicture).
#include "gfx/gl/OffscreenRenderer.h"
#include "sim3d/engine/SimContext.h"

#include <benchmark/benchmark.h>

namespace cellbench {

template <class Engine>
void TimeFrames(benchmark::State& state, Engine& e, gfx::OffscreenRenderer& renderer, gfx::Camera& camera)
{
    sim3d::SimContext& ctx = e.ctx();
    for (auto _ : state) {
        state.PauseTiming();
        e.window->hostCommand(e.next());
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render(*ctx.scene, camera, QImage::Format_RGB32).constBits());
    }
    state.counters["triangles"] = double(renderer.renderer()->trianglesDrawn());
}

// Sends `frames` commands, drawing after each as the frames above, and saves the last picture to `file`
// (Pictures.h); 0 when saved.
template <class Engine>
int SaveFramePicture(Engine& e, const gfx::Camera& view, int frames, const char* file)
{
    gfx::OffscreenRenderer renderer;
    if (!renderer.isValid()) return 1;
    gfx::Camera camera = view;
    sim3d::SimContext& ctx = e.ctx();
    for (int i = 0; i < frames; ++i) {
        e.window->hostCommand(e.next());
        renderer.draw(*ctx.scene, camera);
    }
    return renderer.render(*ctx.scene, camera).save(file) ? 0 : 1;
}

}  // namespace cellbench
