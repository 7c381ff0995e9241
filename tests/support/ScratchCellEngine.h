#pragma once
// The 3D engine as the benches and fuzz targets drive it, with no real window: a fake windowing layer, a recording
// host, a virtual clock and a message channel of its own, over a scratch program folder (with an empty RESOURCE
// folder) that goes with it. Once made, the engine's globals point at these; the user fills the folder, installs
// its own command table and opens the cell window; at the end the globals are the process's own again.
//
//   ScratchCellEngine e("sim3d-bench");
//   WriteBoxShapes(e.folder / "RESOURCE", {"ANALOG.RWX"});
//   sim3d::globals().cellCommands.set("CNCSETPOS", ...);
//   e.Open();
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimConstants.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

struct ScratchCellEngine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    std::filesystem::path folder;
    sim3d::RenderWindow* window = nullptr;

    // The folder is wkav-<label>-XXXXXX in /tmp, or in shared memory when `inMemory` and there is some (an input
    // that saves a layout then costs no disk flush).
    explicit ScratchCellEngine(const std::string& label, bool inMemory = false)
    {
        namespace fs = std::filesystem;
        fs::path base = "/tmp";
        if (inMemory && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string pattern = (base / ("wkav-" + label + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        fs::create_directories(folder / "RESOURCE");
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
    }
    ~ScratchCellEngine()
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
    ScratchCellEngine(const ScratchCellEngine&) = delete;
    ScratchCellEngine& operator=(const ScratchCellEngine&) = delete;

    // A cell-simulation window in a host window of the given size, on a cell file of the folder ("" for an empty
    // cell); the run ends when the engine makes none.
    sim3d::RenderWindow* Open(const std::string& cellFile = "",
                              sim3d::WindowSize size = {400, 300})
    {
        window = sim3d::CreateRenderWindow(ui.addHostWindow(size), sim3d::kModeCellSimulation, cellFile, 0);
        if (!window) std::abort();
        return window;
    }
};

// A small box written as a shape file under each name, so that objects of those types are built.
inline void WriteBoxShapes(const std::filesystem::path& resourceFolder, std::initializer_list<const char*> names)
{
    gfx::Modeller m;
    m.beginClump();
    m.block({0.1f, 0.1f, 0.1f});
    gfx::ClumpPtr box = m.endClump();
    for (const char* name : names) gfx::writeShape((resourceFolder / name).string(), *box);
}
