// The welding step of the shipped welding cell (resources/cells/WELDCELL.3DC) after every robot motion: the
// five probes along the wire and, when the gun has moved on, the bead. Measured on a seam with no beads yet and
// with 480 beads on it (every probe then looks past the newest ten again).
#include "tests/cellsim/HostScene.h"
#include "tests/welding/WeldCellTranscript.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;

// The cell loaded, the gun taken and the welder on over the seam, with `beads` beads laid back and forth.
struct WeldCellEngine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    fs::path folder;
    sim3d::RenderWindow* window = nullptr;

    explicit WeldCellEngine(int beads)
    {
        char pattern[] = "/tmp/wkav-weld-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        celltest::copyStandInShapes(folder / "RESOURCE");
        celltest::copyCellFile(folder, "WELDCELL.3DC");
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        window = sim3d::CreateRenderWindow(ui.addHostWindow({1024, 768}), sim3d::kModeCellSimulation, "WELDCELL.3DC", 0);
        if (!window) std::abort();
        for (const char* line : {"INIT 1 2", "GRIPPER 1 0", weldtest::kAtTheStand, "GRIPPER 1 1", weldtest::kClear})
            window->hostCommand(line);
        window->hostCommand(weldtest::AlongTheSeam(1));
        window->hostCommand("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
        window->hostCommand("STARTMOTIONA 1 10");
        for (int k = 1; k < beads; ++k) window->hostCommand(weldtest::AlongTheSeam(k % 2 ? 2 : 1));
        if (!sim3d::CellStateOf(*window->context())->welding.active) std::abort();
    }
    ~WeldCellEngine()
    {
        sim3d::resetGlobals();
        std::error_code ec;
        fs::remove_all(folder, ec);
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
