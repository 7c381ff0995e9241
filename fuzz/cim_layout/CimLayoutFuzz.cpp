// Arbitrary CIM layouts (".K5Q" text) into the CIM loader: never a crash, never a write outside a
// buffer or outside the layout's folder; the conveyor table keeps to its ten slots.
#include "fuzz/sim3d_common/SimFuzzEngine.h"

#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/cim/CimStandInShapes.h"
#include "sim3d/CellSim/cim/CimState.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/SimContext.h"

#include "platform/Profile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    Engine() : SimFuzzEngine("cimlayout", {"ANALOG.RWX"})
    {
        if (!sim3d::WriteCimStandInShapes((folder / "RESOURCE").string())) std::abort();
        fs::create_directories(folder / "cell");
        sim3d::InstallCellSimulation();
        window = sim3d::CreateRenderWindow(ui.addHostWindow(), sim3d::kModeCimSimulation, "", 0);
        if (!window) std::abort();
    }
};

Engine& engine()
{
    static Engine e;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Engine& e = engine();
    const fs::path layout = e.folder / "cell" / "FUZZ.K5Q";
    {
        std::ofstream out(layout, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    plat::Profile::Forget(layout);
    sim3d::globals().mode = sim3d::kModeCimSimulation;
    sim3d::LoadByFileType(layout.string());
    for (int i = 0; i < 20; ++i) {
        e.clock.advance(std::chrono::milliseconds(300));
        e.window->timer(sim3d::kSimTimerId);
    }
    e.window->hostCommand("SETPOS 1 0 4 5");
    e.window->hostCommand("STOP 0 10 1");
    e.window->hostCommand("START 1");  // a welding station's process, when object 1 is one
    e.window->timer(sim3d::kSimTimerId);
    for (int i = 0; i < 8; ++i) {
        e.clock.advance(std::chrono::milliseconds(300));
        e.window->timer(sim3d::kSimTimerId);
    }
    sim3d::SimContext* ctx = e.window->context();
    Check(ctx != nullptr);
    if (sim3d::CimState* cim = sim3d::CimStateOf(*ctx)) Check(cim->conveyors.lastUsed < sim3d::kConveyorSlots);
    // Nothing was written beside the folder of the layout.
    for (const auto& entry : fs::directory_iterator(e.folder))
        Check(entry.path().filename() == "cell" || entry.path().filename() == "RESOURCE");
    e.host.clear();
    e.ui.boxes.clear();
    return 0;
}
