// The cell simulation's engine for the fuzz targets that feed it outside input: a fake window system, a
// recording host, a virtual clock and one cell window, over a folder of its own with a few shapes in
// RESOURCE so that objects of their types are built.
#pragma once

#include "tests/support/ScratchCellEngine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace sim3d::fuzzing {

// A broken invariant names its line before the fuzzer records the input.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (ok) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

struct SimFuzzEngine : ScratchCellEngine {
    // label names the folder; shapes are the file names written into its RESOURCE folder.
    SimFuzzEngine(const char* label, std::initializer_list<const char*> shapes)
        : ScratchCellEngine(std::string("sim3d-") + label, true)
    {
        WriteBoxShapes(folder / "RESOURCE", shapes);
        Open();
    }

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
