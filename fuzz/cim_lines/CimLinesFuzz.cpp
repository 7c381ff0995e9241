// Arbitrary lines from a cell controller into the small CIM cell, or into the welding cell when the input
// begins with "W": never a crash, never a write outside a buffer; the robots' queues and the palettes stay
// within their tables while the ticks run.
#include "fuzz/sim3d_common/SimFuzzEngine.h"

#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/cim/CimStandInShapes.h"
#include "sim3d/CellSim/cim/CimState.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/SimContext.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    Engine() : SimFuzzEngine("cimlines", {"ANALOG.RWX"})
    {
        if (!sim3d::WriteCimStandInShapes((folder / "RESOURCE").string())) std::abort();
        for (const char* layout : {"CIMCELL.K5Q", "CIMWELD.K5Q"})
            fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells" / layout, folder / layout);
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
    sim3d::globals().mode = sim3d::kModeCimSimulation;
    const bool welding = size > 0 && data[0] == 'W';
    if (!sim3d::LoadByFileType(welding ? "CIMWELD.K5Q" : "CIMCELL.K5Q")) std::abort();
    e.host.clear();
    e.ui.boxes.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        e.window->hostCommand(text.substr(start, end - start));
        start = end + 1;
    }
    for (int i = 0; i < 40; ++i) {
        e.clock.advance(std::chrono::milliseconds(55 + 500 * (i % 3)));
        e.window->timer(sim3d::kSimTimerId);
    }
    sim3d::SimContext* ctx = e.window->context();
    Check(ctx != nullptr);
    if (sim3d::CimState* cim = sim3d::CimStateOf(*ctx)) {
        Check(cim->robots.size() <= std::size_t(sim3d::kMaxCimRobots));
        for (const sim3d::ConveyorSlot& slot : cim->conveyors.slots)
            for (const sim3d::PathPoint& p : slot.record.points) Check(p.occupant >= -1 && p.occupant < sim3d::kPalettesPerConveyor);
    }
    return 0;
}
