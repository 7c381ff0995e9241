#pragma once
// The Zormill's cell in the 3D engine, as the control program drives it: the cell file loaded in a
// cell-simulation window (no real window: a fake windowing layer), INIT 2, the pneumatic vise
// closed on a 3 x 1.5 x 2 inch stock of 512 x 512 cells, a 1/4 inch end mill in the turning
// spindle. `next()` is the command of a raster pass 0.5 mm deep in steps of 0.2 mm (120 mm/min at
// ten commands a second).
#include "tests/cellsim/HostScene.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace cellbench {

namespace fs = std::filesystem;

struct MillCellEngine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    fs::path folder;
    sim3d::RenderWindow* window = nullptr;
    gfx::Clump *machine = nullptr, *stock = nullptr, *tool = nullptr;
    static constexpr int kCells = 512;
    static constexpr float kLength = 0.0762f, kWidth = 0.0508f, kHeight = 0.0381f;
    gfx::Vec3 tip0, stockCorner;  // tool tip and the stock's top left rear corner, machine at rest
    int step = 0;

    MillCellEngine()
    {
        char pattern[] = "/tmp/wkav-cellsim-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        celltest::copyStandInShapes(folder / "RESOURCE");
        celltest::copyCellFile(folder, "ZORMILL.3DC",
                               {{"General", "ViseType", "2"}, {"General", "ViseACC", "1"},
                                {"DigitalI/O1", "OUT2", "ZORMILL1 2 1 ;PNEUMATIC VISE"}});
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        window = sim3d::CreateRenderWindow(ui.addHostWindow({1024, 768}), sim3d::kModeCellSimulation, "ZORMILL.3DC", 0);
        if (!window) std::abort();
        sim3d::SimContext& ctx = *window->context();
        machine = sim3d::FindObjectByName(ctx, "ZORMILL1");
        sim3d::WyObjectData* record = sim3d::recordOf(machine);
        gfx::Clump* vise = machine ? celltest::addPneumaticVise(*machine) : nullptr;
        if (!vise) std::abort();
        stock = celltest::addStockMesh(*vise, *record, kLength, kHeight, kWidth, kCells, kCells);
        tool = celltest::addTool(*machine, *record, "ENDMILL.RWX", 1, 0.25f, 1.0f);
        if (!tool) std::abort();
        const gfx::Vec3 axis = machine->findTagged(100)->worldOrigin();
        tip0 = {axis.x, tool->worldBounds().min.y, axis.z};
        stockCorner = stock->toWorld({-kLength / 2, kHeight, -kWidth / 2});
        window->hostCommand("INIT 1 2");
        window->hostCommand("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    }
    ~MillCellEngine()
    {
        sim3d::resetGlobals();
        sim3d::EngineGlobals& g = sim3d::globals();
        g.cellCommands.clear();
        g.cellSimulationFactory = nullptr;
        g.windows = nullptr;
        g.host = nullptr;
        g.clock = &plat::SystemClock::instance();
        g.channel = &plat::MessageChannel::global();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The next position of the pass: rows 1 mm apart across the stock, 0.2 mm steps along them.
    std::string next()
    {
        const int perRow = int(kLength / 0.0002f);
        const int row = (step / perRow) % int(kWidth / 0.001f), col = step % perRow;
        ++step;
        const gfx::Vec3 p = stockCorner + gfx::Vec3{0.0002f * float(col), -0.0005f, 0.001f * float(row)};
        const gfx::Vec3 axes{p.x - tip0.x, tip0.z - p.z, p.y - tip0.y};
        auto units = [](float m) { return std::to_string(std::lround(double(m) * 1e7)); };
        return "CNCSETPOS 1 " + units(axes.x) + " " + units(axes.y) + " " + units(axes.z) + " 100";
    }
    sim3d::SimContext& ctx() { return *window->context(); }
};

}  // namespace cellbench
