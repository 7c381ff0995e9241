// The 3D control's intake: host commands through a cell-simulation window (the host sends the
// machine's positions about ten times a second), and layout loads of growing cells.
#include "tests/support/ScratchCellEngine.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/SimContext.h"

#include "platform/Profile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The engine with the shapes the layouts below use and, as its only command, the positions the host sends.
struct Engine : ScratchCellEngine {
    Engine() : ScratchCellEngine("sim3d-bench")
    {
        WriteBoxShapes(folder / "RESOURCE", {"ANALOG.RWX", "TRASH.RWX"});
        sim3d::globals().cellCommands.set("CNCSETPOS",
                                          [](sim3d::SimContext&, const sim3d::CellCommand& c) { return int(c.values[0] & 1); });
        Open();
    }
};

void BM_HostCommandCncSetPos(benchmark::State& state)
{
    Engine e;
    const std::string command = "CNCSETPOS 1 254000 -127000 50800 9000 100";
    for (auto _ : state) benchmark::DoNotOptimize(e.window->hostCommand(command));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostCommandCncSetPos);

void BM_LoadCellLayout(benchmark::State& state)
{
    Engine e;
    const int objects = int(state.range(0));
    const fs::path layout = e.folder / "CELL.3DC";
    {
        std::ofstream out(layout);
        out << "[Objects]\nCount=" << objects << "\n";
        for (int i = 1; i <= objects; ++i)
            out << "OB" << i << "=TRASH" << i << ",TRASH," << i << ",0," << (i % 40) * 0.2 << ",0," << (i / 40) * 0.2
                << ",0,0.2,0.2,0.2,0,0,0,0,0,-1,0,0,0,0\n";
    }
    for (auto _ : state) {
        plat::Profile::Forget(layout);
        benchmark::DoNotOptimize(sim3d::LoadByFileType(layout.string()));
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_LoadCellLayout)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
