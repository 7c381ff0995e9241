// Cutter compensation: every move of a contour passes through it, so it must keep up with the engine's read-ahead.
// A zigzag of lines and arcs (inside and outside corners, chamfers) is offset and released, block by block.
#include "core/base/BlockPool.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_CompensateContour(benchmark::State& state)
{
    std::vector<double> registers{0, 0.125};
    InterpreterState interp;
    interp.offsetRegisters = &registers;
    EngineRecord engine;
    engine.interpreter = &interp;
    const bool arcs = state.range(0) != 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CompReset(interp);
        state.ResumeTiming();
        CompPipelineStep(&engine, NewCompBlock(BlockCompLeft, nullptr, 1, 0, 0));
        double x = 0, y = 0;
        for (int i = 0; i < 200; ++i) {
            const double nx = x + 1, ny = (i % 2) ? 0.0 : 1.5;
            const double start[kMaxAxes] = {x, y, 0, 0}, end[kMaxAxes] = {nx, ny, 0, 0};
            AxisVector target{};
            SetAxisVector(&target, end, 0x3, CoordMachine);
            CommandBlock* move;
            if (arcs && (i % 3) == 0) {
                AxisVector centre{};
                const double mid[kMaxAxes] = {(nx - x) / 2 + (ny - y), (ny - y) / 2 - (nx - x), 0, 0};
                SetAxisVector(&centre, mid, 0x3, CoordIncremental);
                move = NewArcBlock(BlockArcCcw, &target, &centre, 0, 1, 10, start, 0);
            } else {
                move = NewFeedMoveBlock(&target, 10, start);
            }
            CompPipelineStep(&engine, move);
            x = nx;
            y = ny;
            // The engine hands out what compensation released.
            while (BlockLink* b = BlockListPopFront(&engine.compOutput)) FreeBlock(AsBlock(b));
            ++blocks;
        }
        CompPipelineStep(&engine, AllocBlock(BlockEndOfText));
        while (BlockLink* b = BlockListPopFront(&engine.compOutput)) FreeBlock(AsBlock(b));
    }
    state.SetItemsProcessed(blocks);
}
BENCHMARK(BM_CompensateContour)->Arg(0)->Arg(1);

}  // namespace
