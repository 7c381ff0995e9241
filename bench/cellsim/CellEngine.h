#pragma once
// A cell file of resources/cells opened in a cell-simulation window of the 3D engine, as the
// control program opens it (no real window: a fake windowing layer, a virtual clock), in a scratch
// program folder with the stand-in shapes. The engine's globals are set for it and reset after.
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

#include <cstdlib>
#include <string>

namespace cellbench {

struct CellEngine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    std::filesystem::path folder;
    sim3d::RenderWindow* window = nullptr;

    CellEngine(const std::string& cellFile, const std::vector<celltest::KeyChange>& changes = {})
    {
        char pattern[] = "/tmp/wkav-cellsim-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        celltest::copyStandInShapes(folder / "RESOURCE");
        celltest::copyCellFile(folder, cellFile, changes);
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        window = sim3d::CreateRenderWindow(ui.addHostWindow({1024, 768}), sim3d::kModeCellSimulation, cellFile, 0);
        if (!window) std::abort();
    }
    ~CellEngine()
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
        std::filesystem::remove_all(folder, ec);
    }
    CellEngine(const CellEngine&) = delete;
    CellEngine& operator=(const CellEngine&) = delete;

    sim3d::SimContext& ctx() { return *window->context(); }
};

}  // namespace cellbench
