// A program INI as the operator or the configuration program left it: the machine description and
// the tool library are read from it and written back, and what was read stays within its tables.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/context/MachineContext.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/MachineConfig.h"

namespace {

const std::filesystem::path& IniPath() {
    // The process id in the name keeps fuzzing processes that run side by side from overwriting
    // each other's file.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wkav-config-fuzz-" + std::to_string(getpid()) + ".ini");
    // A static initialiser registers the handler once, however many inputs run. It is registered
    // after `path` is built, so at exit it runs before `path` is destroyed and may still call
    // IniPath().
    static const bool cleanUp = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(IniPath(), ignored);
        });
        return true;
    }();
    (void)cleanUp;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& ini = IniPath();
    std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    // The file was just rewritten without going through Profile, so anything remembered for this
    // path has to be dropped before the reader opens it.
    plat::Profile::Forget(ini);

    ProfileSettingsReader reader(ini);
    MachineContext context;
    context.settings = &reader;
    const int read = ReadMachineConfig(&context, 1);
    // The axis count must be within 1 to 4 even when the read reports failure; the table sizes
    // below are checked only after a successful one.
    if (context.axisCount < 1 || context.axisCount > 4) std::abort();
    if (read) {
        if (context.inputEntries.size() > 256 || context.outputEntries.size() > 256) std::abort();
        if (context.coordSystems.size() != static_cast<std::size_t>(context.coordSystemCount) + 1) std::abort();
        if (context.lengthOffsets.size() != 200 || context.lengthOffsets[0] != 0) std::abort();
    }
    // Marks the offsets as changed before the save, although nothing here edited one; fetch_or
    // leaves the other flags as they are.
    context.extraFlags.fetch_or(kExtraOffsetsChanged);
    SaveMachineSettings(&context);

    CToolLibrary library;
    // Unlike the machine description, the tool library may not refuse an input: whatever the INI
    // holds, it must load with exactly kLibraryTools tools.
    if (!LoadToolLibrary(&library, ini) || library.ToolCount() != kLibraryTools) std::abort();
    if (library.GetTool(0).station != 0 || library.GetTool(0).height != 0) std::abort();
    // `i & 1` alternates the argument, so even tools are formatted with 0 and odd ones with 1.
    for (int i = 0; i < library.ToolCount(); ++i) library.GetTool(i).FormatDescription(i & 1);
    library.CheckMaterials();
    SaveToolLibrary(&library, ini);
    return 0;
}
