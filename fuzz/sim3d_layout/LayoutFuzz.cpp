// Arbitrary bytes as a cell layout file: loading builds what it can and refuses the rest, saving
// writes lines that read back, and every object record keeps its texts inside their fields.
#include "fuzz/sim3d_common/SimFuzzEngine.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ObjectLine.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "platform/Clock.h"
#include "platform/Profile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using sim3d::fuzzing::Check;

struct Engine : sim3d::fuzzing::SimFuzzEngine {
    Engine()
        : SimFuzzEngine("layout", {"ANALOG.RWX", "TRASH.RWX", "JIG.RWX", "LSB.RWX", "WY9.RWX", "CNC.RWX", "DRIVER.RWX"})
    {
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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = (e.folder / "FUZZ.3DC").string();
    plat::Profile::Forget(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    e.ui.boxes.clear();
    e.ui.draws.clear();
    e.host.clear();

    // Every line read as an object record stays inside the record.
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        sim3d::ObjectLine l = sim3d::ParseObjectLine(std::string_view(bytes).substr(start, end - start));
        Check(l.record.nameText().size() <= 31 && l.record.typeText().size() <= 31);
        start = end + 1;
    }

    sim3d::SimContext& ctx = *e.window->context();
    sim3d::globals().mode = sim3d::kModeCellSimulation;
    Check(sim3d::LoadByFileType(path) == 1);
    int objects = 0;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (const sim3d::WyObjectData* r = sim3d::recordOf(&c)) {
            ++objects;
            Check(r->name[31] == '\0' && r->typeName[31] == '\0');
            Check(sim3d::objectTypeRow(r->typeIndex) != nullptr);
        }
    });
    // A log the layout names stays in its folder.
    if (ctx.logFlag) Check(fs::path(ctx.logPath).parent_path() == e.folder);

    // What is saved loads again with as many objects.
    const std::string saved = (e.folder / "SAVED.3DC").string();
    plat::Profile::Forget(saved);
    fs::remove(saved);
    if (sim3d::SaveLayout(saved) == 1) {
        Check(sim3d::LoadByFileType(saved) == 1);
        int again = 0;
        ctx.scene->forEachClump([&](gfx::Clump& c) { again += sim3d::recordOf(&c) != nullptr; });
        Check(again <= objects);
    }
    return 0;
}
