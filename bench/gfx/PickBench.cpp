// Picking against the milling stock: a 513 x 513 vertex height field probed straight down, as
// the cut's collision probes do, also right after the vertices under the tool were lowered.
#include "gfx/Modeller.h"
#include "gfx/Scene.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace gfx;

namespace {

ClumpPtr heightField(int n, float side)
{
    Modeller m;
    m.beginClump();
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.vertex({-side / 2 + side * j / n, 0.05f, -side / 2 + side * i / n});
    auto idx = [n](int i, int j) { return i * (n + 1) + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int a = idx(i, j), b = idx(i, j + 1), c = idx(i + 1, j), d = idx(i + 1, j + 1);
            m.triangle(d, b, c);
            m.triangle(b, a, c);
        }
    return m.endClump();
}

// The probe camera is made once and only moved, as the cell simulation keeps it.
const Camera& downProbe(Vec3 at)
{
    static Camera cam = [] {
        Camera c(100, 100);
        c.setViewWindow(0.01f, 0.01f);
        c.setNearClip(0.051f);
        return c;
    }();
    Matrix m = Matrix::translation(at);
    m.rotate({1, 0, 0}, 90, Combine::Precat);
    cam.setMatrix(m);
    return cam;
}

struct Cell {
    Scene scene;
    Clump* stock;
    static constexpr int n = 512;
    static constexpr float side = 0.1f;
    Cell()
    {
        stock = scene.add(heightField(n, side));
        stock->setJoint(Matrix::translation({0, 0.8f, 0}));
        stock->index();  // built once, as after the first probe
    }
};

void BM_PickHeightField(benchmark::State& state)
{
    static Cell cell;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.05f, 0.05f);
    for (auto _ : state) {
        PickResult r = cell.scene.pick(downProbe({u(rng), 1.0f, u(rng)}), 50, 50);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("picks");
}
BENCHMARK(BM_PickHeightField);

// One cutting command: the vertices within a 3 mm tool radius (about 750 of them) are lowered.
void cut(Cell& cell, float cx, float cz, float depth)
{
    const float radius = 0.003f, step = Cell::side / Cell::n;
    int j0 = int((cx - radius + Cell::side / 2) / step), j1 = int((cx + radius + Cell::side / 2) / step) + 1;
    int i0 = int((cz - radius + Cell::side / 2) / step), i1 = int((cz + radius + Cell::side / 2) / step) + 1;
    for (int i = std::max(i0, 0); i <= std::min(i1, Cell::n); ++i)
        for (int j = std::max(j0, 0); j <= std::min(j1, Cell::n); ++j) {
            int v = i * (Cell::n + 1) + j + 1;
            Vec3 p = cell.stock->vertex(v);
            float dx = p.x - cx, dz = p.z - cz;
            if (dx * dx + dz * dz <= radius * radius) cell.stock->setVertex(v, {p.x, depth, p.z});
        }
}

// The four probes around the tool after each cut; the timing covers the probes, including the
// refit of the index that the cut's writes left pending, but not the writes themselves.
void BM_PickAfterVertexWrites(benchmark::State& state)
{
    static Cell cell;
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-0.045f, 0.045f);
    float depth = 0.05f;
    for (auto _ : state) {
        state.PauseTiming();
        float cx = u(rng), cz = u(rng);
        depth -= 1e-6f;
        cut(cell, cx, cz, depth);
        state.ResumeTiming();
        for (int k = 0; k < 4; ++k) {
            float ox = k == 0 ? -0.003f : k == 2 ? 0.003f : 0, oz = k == 1 ? -0.003f : k == 3 ? 0.003f : 0;
            PickResult r = cell.scene.pick(downProbe({cx + ox, 1.0f, cz + oz}), 50, 50);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.SetLabel("picks, 4 after each cut of ~750 vertices");
}
BENCHMARK(BM_PickAfterVertexWrites);

// A whole cutting command: the writes and the four probes.
void BM_CutAndProbe(benchmark::State& state)
{
    static Cell cell;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.045f, 0.045f);
    float depth = 0.05f;
    for (auto _ : state) {
        float cx = u(rng), cz = u(rng);
        depth -= 1e-6f;
        cut(cell, cx, cz, depth);
        for (int k = 0; k < 4; ++k) {
            PickResult r = cell.scene.pick(downProbe({cx + 0.003f * (k - 1.5f), 1.0f, cz}), 50, 50);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("commands");
}
BENCHMARK(BM_CutAndProbe);

}  // namespace
