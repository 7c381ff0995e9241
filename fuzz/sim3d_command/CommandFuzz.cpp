// Arbitrary bytes as host commands and as a serial line's bytes, in the cell simulation: never a
// crash, never a write outside a buffer, replies within their limits.
#include "sim3d/engine/CellCommands.h"
#include "fuzz/sim3d_common/SimFuzzEngine.h"
#include "sim3d/engine/EngineGlobals.h"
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
#include <span>
#include <string>

namespace {

namespace fs = std::filesystem;

using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    Engine() : SimFuzzEngine("command", {"ANALOG.RWX", "PIECE.RWX", "KAVMILL.RWX"})
    {
        // The cell simulation's commands are taken by handlers that look at every value.
        for (const char* word : {"CNCSETPOS", "JOINT", "GRIPPER", "INPUT_DIGITAL", "OUTPUT_DIGITAL", "PROCESSCTRL",
                                 "SETAXISTOZERO", "STARTMOTIONA", "ENDMOTIONA"})
            sim3d::globals().cellCommands.set(word, [](sim3d::SimContext&, const sim3d::CellCommand& c) {
                long long sum = 0;
                for (std::int32_t v : c.values) sum += v;
                Check(c.fields >= 1 && c.fields <= 18);
                return int(sum & 1);
            });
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
    sim3d::SimContext& ctx = *e.window->context();
    // Each input starts from an empty cell that replies to everything.
    sim3d::globals().mode = sim3d::kModeCellSimulation;
    sim3d::globals().renderSwitch = 1;
    sim3d::globals().serialLine.clear();
    sim3d::globals().serialPauseDeadline = 0;
    sim3d::CloseDemoScript();
    sim3d::ResetWorld(ctx, "");
    ctx.initSendStatus = 1;
    e.host.clear();
    e.ui.boxes.clear();
    e.ui.draws.clear();
    e.clock.advance(std::chrono::hours(1));

    // The bytes as host commands, one a line, then all of them as one serial delivery.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        e.window->hostCommand(text.substr(start, end - start));
        if (e.window->context() == nullptr) std::abort();
        start = end + 1;
    }
    e.window->copyData(sim3d::kCopyDataSerialBytes, std::span(data, size));
    for (int i = 0; i < 5; ++i) e.window->timer(sim3d::kSimTimerId);

    for (const auto& ev : e.host.events) {
        if (ev.kind != sim3d::testing::RecordingSimHost::Event::Kind::CopyData) continue;
        Check(ev.text.size() <= 511);
    }
    Check(ctx.commandQueue.empty());
    Check(sim3d::globals().serialLine.size() <= 4099);
    return 0;
}
