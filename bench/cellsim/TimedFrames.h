#pragma once
// The frame loop of the cell benches: each iteration sends the engine's next command (not timed) and draws the
// scene as the 3D window does, up to the image it paints; the triangles of the last frame are reported.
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

}  // namespace cellbench
