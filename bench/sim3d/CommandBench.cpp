// The 3D control's intake: host commands through a cell-simulation window (the host sends the
// machine's positions about ten times a second), and layout loads of growing cells.
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"
#include "platform/Profile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Engine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    fs::path folder;
    sim3d::RenderWindow* window = nullptr;

    Engine()
    {
        char pattern[] = "/tmp/wkav-sim3d-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        fs::create_directories(folder / "RESOURCE");
        gfx::Modeller m;
        m.beginClump();
        m.block({0.1f, 0.1f, 0.1f});
        gfx::ClumpPtr box = m.endClump();
        for (const char* name : {"ANALOG.RWX", "TRASH.RWX"}) gfx::writeShape((folder / "RESOURCE" / name).string(), *box);
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
        g.cellCommands.set("CNCSETPOS", [](sim3d::SimContext&, const sim3d::CellCommand& c) { return int(c.values[0] & 1); });
        window = sim3d::CreateRenderWindow(ui.addHostWindow(), sim3d::kModeCellSimulation, "", 0);
        if (!window) std::abort();
    }
    ~Engine()
    {
        sim3d::resetGlobals();
        sim3d::globals().cellCommands.clear();
        std::error_code ec;
        fs::remove_all(folder, ec);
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
