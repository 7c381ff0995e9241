// Writes the factory defaults (the user-interface settings file's ".FIB" and "Security.fib") into the
// master copy of every control program's data folder, for both editions: share/Korvanta/<title>/AppData.
//
//   wkav_factory_defaults build/share

#include <cstdio>
#include <filesystem>

#include "shell/base/ProgramBuild.h"
#include "shell/settings/FactoryDefaults.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <share folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path share = argv[1];
    int failed = 0;
    for (ProgramId id : {ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter, ProgramId::Zorlathe,
                         ProgramId::Kavlathe})
        for (int edition : {0, 1}) {
            const ProgramBuild& build = ProgramBuildOf(id);
            const auto folder = share / "Korvanta" / build.Title(edition) / "AppData";
            if (!WriteFactoryDefaults(folder, build)) {
                std::fprintf(stderr, "cannot write the factory defaults into %s\n", folder.c_str());
                ++failed;
            }
        }
    return failed ? 1 : 0;
}
