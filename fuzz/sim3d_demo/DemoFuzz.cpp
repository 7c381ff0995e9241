// Arbitrary bytes as a demo script run tick by tick in the cell simulation: never a crash, replies
// within their limits, and a script that is still open after its ticks is one that loops or waits.
#include "fuzz/sim3d_common/SimFuzzEngine.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    Engine() : SimFuzzEngine("demo", {"ANALOG.RWX", "PIECE.RWX"})
    {
        std::ofstream(folder / "CELL.3DC") << "[General]\nFloorSize=2.0 2.0\n";
    }
    ~Engine() { sim3d::CloseDemoScript(); }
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
    sim3d::EngineGlobals& g = sim3d::globals();
    sim3d::CloseDemoScript();
    g.mode = sim3d::kModeCellSimulation;
    g.renderSwitch = 1;
    g.demo.pauseDeadline = 0;
    sim3d::ResetWorld(*e.window->context(), "");
    e.host.clear();
    e.ui.boxes.clear();
    e.ui.draws.clear();

    const fs::path script = e.folder / "FUZZ.DMO";
    std::ofstream(script, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    sim3d::makeCurrent(e.window);
    Check(sim3d::LoadByFileType(script.string()) == 1);
    Check(sim3d::IsDemoRun());

    // Four of every five ticks read a line: enough ticks for every line of a short script.
    const int ticks = int(size / 4) + 20;
    for (int i = 0; i < ticks && sim3d::IsDemoRun(); ++i) {
        e.clock.advance(std::chrono::milliseconds(sim3d::kSimTickMs));
        sim3d::RenderWindow* w = sim3d::findRenderWindow(e.window->id());
        Check(w == e.window && w->context() != nullptr);
        w->timer(sim3d::kSimTimerId);
    }
    for (const auto& ev : e.host.events)
        if (ev.kind == sim3d::testing::RecordingSimHost::Event::Kind::CopyData) Check(ev.text.size() <= 511);
    Check(e.window->context()->commandQueue.empty());
    return 0;
}
