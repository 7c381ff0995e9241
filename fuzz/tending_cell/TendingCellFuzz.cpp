// Random command lines into the robot-tended cells as shipped (the Zormill with its vise and feeder, the Zorlathe
// with its chuck and shield, when the input begins with "L"): the outputs' clamps, cycles, doors and feeder run with
// whatever the lines give them. Never a crash, never a hang (the cycles run out on a virtual clock), replies
// within their limits; the replies go to a recording host that never blocks.
#include "fuzz/sim3d_common/SimFuzzEngine.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/SimContext.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    std::string mill, lathe;
    Engine() : SimFuzzEngine("tendedcell", {})
    {
        for (const auto& e : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/shapes"))
            fs::copy(e.path(), folder / "RESOURCE" / e.path().filename(),
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        mill = (folder / "ZORMILLTENDING.3DC").string();
        lathe = (folder / "ZORLATHEROBOT.3DC").string();
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/ZORMILLTENDING.3DC", mill, fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/ZORLATHEROBOT.3DC", lathe, fs::copy_options::overwrite_existing);
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        // The window was made before the cell simulation was installed: it gets its cell now.
        window->context()->cell = sim3d::globals().cellSimulationFactory();
    }
    ~Engine() { sim3d::globals().cellCommands.clear(); }

    void load(const std::string& layout)
    {
        sim3d::SimContext& ctx = *window->context();
        sim3d::ResetWorld(ctx, "");
        sim3d::LoadByFileType(layout);
        Check(sim3d::CellStateOf(ctx) != nullptr);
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
    sim3d::globals().mode = sim3d::kModeCellSimulation;
    sim3d::globals().renderSwitch = 1;
    e.load(size > 0 && data[0] == 'L' ? e.lathe : e.mill);
    sim3d::SimContext& ctx = *e.window->context();
    ctx.initSendStatus = 1;
    e.host.clear();
    e.ui.boxes.clear();

    e.sendLinesWithTicks(std::string_view(reinterpret_cast<const char*>(data), size));
    // A cycle is at most a "CycleTime" the lines cannot change plus a few seconds: a bounded number of ticks.
    for (int i = 0; i < 400 && sim3d::CellStateOf(ctx) && !sim3d::CellStateOf(ctx)->actions.empty(); ++i) {
        e.clock.advance(std::chrono::milliseconds(100));
        e.window->timer(sim3d::kSimTimerId);
    }
    e.checkReplyLengths();
    return 0;
}
