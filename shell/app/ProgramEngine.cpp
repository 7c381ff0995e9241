#include "shell/app/ProgramEngine.h"

#include "core/toolchanger/ToolChanger.h"
#include "lathe/LatheEngine.h"
#include "machines/kavlathe/KavlatheEngine.h"
#include "machines/pelrouter/ReferenceSearchTask.h"

void InstallProgramEngine(const ProgramBuild& build)
{
    switch (build.id) {
    case ProgramId::Zorlathe: InstallLatheEngine(ZorlatheModel()); return;
    case ProgramId::Kavlathe: InstallLatheEngine(KavlatheModel()); return;
    default: break;
    }
    // A mill: what an earlier program of the same process may have left goes (the tests start one after another).
    RemoveLatheEngine();
    RegisterToolChangerExtensions();
    if (build.id == ProgramId::Kavmill || build.id == ProgramId::Pelrouter)
        InstallReferenceSearch();
    else
        RemoveReferenceSearch();
}
