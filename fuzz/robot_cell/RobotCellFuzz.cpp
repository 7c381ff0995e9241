// Random command lines into a loaded robot cell: the Zormill's cell with a five-joint arm holding a
// catalogue gripper, a box between its fingers and a belt on its seventh axis. Never a crash, never a
// hang (timed actions run on a virtual clock), replies within their limits; the replies go to a
// recording host that never blocks.
#include "fuzz/sim3d_common/SimFuzzEngine.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PeripheralAxes.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"

#include "platform/Profile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using sim3d::fuzzing::Check;

gfx::ClumpPtr block(int tag, float size)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.block({size, size, size});
    return m.endClump();
}

sim3d::WyObjectData record(const char* name, const char* type)
{
    sim3d::WyObjectData r = sim3d::WyObjectData::zeroed();
    r.setName(name);
    r.setType(type);
    return r;
}

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    std::string layout;
    Engine() : SimFuzzEngine("robotcell", {})
    {
        for (const auto& e : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/shapes"))
            fs::copy(e.path(), folder / "RESOURCE" / e.path().filename(),
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        layout = (folder / "ROBOTCELL.3DC").string();
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/ZORMILL.3DC", layout, fs::copy_options::overwrite_existing);
        plat::ProfileBatch b;
        b.WriteString("WY5R_Gripper", "Type", "2");
        b.WriteString("WY5R_Gripper", "GripperCatNum", "613");
        b.WriteString("WY5R_Gripper", "Dim613", "40 30 20 10 20 30 0");
        plat::Profile(layout).Apply(b);
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        // The window was made before the cell simulation was installed: it gets its cell now.
        window->context()->cell = sim3d::globals().cellSimulationFactory();
    }

    // The cell as each input finds it.
    void load()
    {
        sim3d::SimContext& ctx = *window->context();
        sim3d::ResetWorld(ctx, "");
        sim3d::LoadByFileType(layout);
        sim3d::CellState* cell = sim3d::CellStateOf(ctx);
        Check(cell != nullptr);
        const sim3d::DeviceKind& kind = sim3d::globals().deviceKinds[std::size_t(sim3d::DeviceKindIndex("WY5"))];
        gfx::ClumpPtr root = block(kind.partTags[0], 0.05f);
        gfx::Clump* last = root.get();
        for (int slot = 2; slot <= 7; ++slot)
            if (kind.partTags[std::size_t(slot - 1)] != 0) last = last->addChild(block(kind.partTags[std::size_t(slot - 1)], 0.05f));
        root->setJoint(gfx::Matrix::translation({1.2f, 0.5f, 0.8f}));
        sim3d::attachRecord(*root, record("WY5R", "WY5"));
        gfx::Clump* robot = ctx.scene->add(std::move(root));
        sim3d::RegisterRobotTask(cell->tasks, *robot, *sim3d::recordOf(robot));
        cell->axes.objects[2] = robot->handle();
        if (sim3d::RobotTaskEntry* e = sim3d::FindRobotTask(cell->tasks, robot)) sim3d::ReadGripperDefinition(ctx, 2, *e);
        gfx::ClumpPtr belt = block(0, 0.3f);
        sim3d::attachRecord(*belt, record("BELT1", "BELTCVO"));
        gfx::Clump* b = ctx.scene->add(std::move(belt));
        gfx::ClumpPtr box = block(0, 0.02f);
        sim3d::attachRecord(*box, record("BOX1", "BOX"));
        b->addChild(std::move(box));
        sim3d::BindPeripheralAxis(ctx, "BELT1", 2, 7);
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
    e.load();
    sim3d::SimContext& ctx = *e.window->context();
    ctx.initSendStatus = 1;
    e.host.clear();
    e.ui.boxes.clear();

    e.sendLinesWithTicks(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever was queued runs out on a bounded number of ticks (a fall is at most a few hundred steps).
    for (int i = 0; i < 200; ++i) {
        e.clock.advance(std::chrono::milliseconds(100));
        e.window->timer(sim3d::kSimTimerId);
    }
    e.checkReplyLengths();
    return 0;
}
