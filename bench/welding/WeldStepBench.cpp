// The welding step of the shipped welding cell (resources/cells/WELDCELL.3DC) after every robot motion: the
// five probes along the wire and, when the gun has moved on, the bead. Measured on a seam with no beads yet and
// with 480 beads on it (every probe then looks past the newest ten again).
#include "bench/cellsim/CellEngine.h"
#include "tests/welding/WeldCellTranscript.h"

#include "sim3d/CellSim/SimulatedCell.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The cell loaded, the gun taken and the welder on over the seam, with `beads` beads laid back and forth.
struct WeldCellEngine : cellbench::CellEngine {
    explicit WeldCellEngine(int beads) : cellbench::CellEngine("WELDCELL.3DC")
    {
        for (const char* line : {"INIT 1 2", "GRIPPER 1 0", weldtest::kAtTheStand, "GRIPPER 1 1", weldtest::kClear})
            window->hostCommand(line);
        window->hostCommand(weldtest::AlongTheSeam(1));
        window->hostCommand("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
        window->hostCommand("STARTMOTIONA 1 10");
        for (int k = 1; k < beads; ++k) window->hostCommand(weldtest::AlongTheSeam(k % 2 ? 2 : 1));
        if (!sim3d::CellStateOf(*window->context())->welding.active) std::abort();
    }
};

// A motion that keeps the gun where it is: the five probes, no bead.
void BM_WeldStepProbes(benchmark::State& state)
{
    WeldCellEngine e(int(state.range(0)));
    const std::string pose = weldtest::AlongTheSeam(int(state.range(0)) % 2 ? 2 : 1);
    e.window->hostCommand(pose);
    for (auto _ : state) e.window->hostCommand(pose);
}
BENCHMARK(BM_WeldStepProbes)->Arg(1)->Arg(480)->Unit(benchmark::kMicrosecond);

}  // namespace
