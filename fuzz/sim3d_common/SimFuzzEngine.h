// The cell simulation's engine for the fuzz targets that feed it outside input: a fake window system, a
// recording host, a virtual clock and one cell window, over a folder of its own with a few shapes in
// RESOURCE so that objects of their types are built.
#pragma once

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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace sim3d::fuzzing {

// A broken invariant names its line before the fuzzer records the input.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (ok) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

struct SimFuzzEngine {
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    std::filesystem::path folder;
    sim3d::RenderWindow* window = nullptr;

    // label names the folder; shapes are the file names written into its RESOURCE folder.
    SimFuzzEngine(const char* label, std::initializer_list<const char*> shapes)
    {
        namespace fs = std::filesystem;
        // Shared memory when there is some: saving a layout flushes it to disk every time.
        fs::path base = fs::temp_directory_path();
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string pattern = (base / (std::string("wkav-sim3d-") + label + "-XXXXXX")).string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) std::abort();
        folder = made;
        fs::create_directories(folder / "RESOURCE");
        gfx::Modeller m;
        m.beginClump();
        m.block({0.1f, 0.1f, 0.1f});
        gfx::ClumpPtr box = m.endClump();
        for (const char* name : shapes) gfx::writeShape((folder / "RESOURCE" / name).string(), *box);
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.programFolder = folder.string() + "/";
        window = sim3d::CreateRenderWindow(ui.addHostWindow(), sim3d::kModeCellSimulation, "", 0);
        if (!window) std::abort();
    }
    ~SimFuzzEngine()
    {
        sim3d::resetGlobals();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    SimFuzzEngine(const SimFuzzEngine&) = delete;
    SimFuzzEngine& operator=(const SimFuzzEngine&) = delete;

    // Each line of the text to the window as a host command, with a tick's worth of virtual time after it, so that
    // queued actions run while the lines come as they would from a host.
    void sendLinesWithTicks(std::string_view text)
    {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            window->hostCommand(text.substr(start, end - start));
            Check(window->context() != nullptr);
            clock.advance(std::chrono::milliseconds(55));
            window->timer(sim3d::kSimTimerId);
            start = end + 1;
        }
    }
    // Every reply the host got stays below the 512 characters a reply may have.
    void checkReplyLengths()
    {
        for (const auto& ev : host.events)
            if (ev.kind == sim3d::testing::RecordingSimHost::Event::Kind::CopyData) Check(ev.text.size() <= 511);
    }
};

}  // namespace sim3d::fuzzing
