/*
 * Answers the machine context's questions about tools from one shared library pointer, and runs
 * the library's load, save and editing around it. Queries go through Ask, which turns a missing
 * library or a failed call into a fallback value. Once RegisterLatheToolRoutines has run, the
 * context reaches these queries through its extension hooks. Whatever changes the current tool or
 * the library's contents then applies the offsets and rebuilds the 3D models, in that order.
 */
#include "lathe/LatheTools.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/ToolLibraryError.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<CTToolLibrary*> g_library{nullptr};
std::atomic<void (*)(MachineContext*)> g_rebuildToolModels{nullptr};

// One call on the library, answered by fallback when there is none or the call fails.
template <class F, class T>
T Ask(F call, T fallback)
{
    // The pointer is read once, so the null test and the call use the same library even if another
    // is set meanwhile.
    CTToolLibrary* library = g_library.load();
    if (!library) return fallback;
    try {
        return call(*library);
    } catch (const ToolLibraryError&) {
        return fallback;
    }
}

}  // namespace

void SetLatheToolLibrary(CTToolLibrary* library) { g_library.store(library); }
CTToolLibrary* GetLatheToolLibrary() { return g_library.load(); }

int GetLatheToolCount()
{
    // Entry 0 counts too, so a library of 25 entries gives 24 as its largest tool number.
    return Ask([](CTToolLibrary& l) { return static_cast<int>(l.GetCount()) - 1; }, 0);
}

int IsLatheToolDefined(int n)
{
    if (n < 0) return 0;
    // Without a library only the reference tool exists.
    return Ask([n](CTToolLibrary& l) { return n < l.GetCount() ? l.GetTool(n).IsDefined() : 0; }, n == 0 ? 1 : 0);
}

int GetToolStationIndex(int n)
{
    if (n == 0) return 0;
    // Station 3 gives 2, and station 0, meaning none, gives -1, the same answer as for an unknown
    // tool.
    return Ask([n](CTToolLibrary& l) { return n > 0 && n < l.GetCount() ? l.GetTool(n).GetStation() - 1 : -1; }, -1);
}

void GetLatheToolOffsetVector(int n, double out[4])
{
    // Cleared first, so that a missing library or a number outside it leaves zeros; elements 2 and
    // 3 stay 0 in every case.
    for (int i = 0; i < 4; ++i) out[i] = 0;
    Ask(
        [n, out](CTToolLibrary& l) {
            if (n < 0 || n >= l.GetCount()) return 0;
            const CTTool tool = l.GetTool(n);
            out[0] = tool.GetOffset0();
            out[1] = tool.GetOffset1();
            return 1;
        },
        0);
}

int IsLatheToolRadiusCompensated(int n)
{
    if (n < 0) return 0;
    return Ask(
        [n](CTToolLibrary& l) {
            if (n >= l.GetCount()) return 0;
            const CTTool tool = l.GetTool(n);
            return tool.IsDefined() && tool.IsRadiusCompensated() ? 1 : 0;
        },
        0);
}

void SetLatheToolModelsBuilder(void (*rebuild)(MachineContext*)) { g_rebuildToolModels.store(rebuild); }

void RebuildLatheToolModels3D(MachineContext* context)
{
    // The pointer is copied before the test, so the routine that was tested is the one called.
    if (auto rebuild = g_rebuildToolModels.load(); rebuild && context) rebuild(context);
}

bool SelectLatheToolForUse(MachineContext* context, int n)
{
    if (!context || !IsLatheToolDefined(n)) return false;
    // The number is stored before the two calls below, because offsets and models follow the
    // current tool.
    context->currentTool.store(n);
    ApplyActiveOffsets(context);
    RebuildLatheToolModels3D(context);
    return true;
}

void RegisterLatheToolRoutines()
{
    ContextExtensions& ext = GetContextExtensions();
    ext.isToolDefined = IsLatheToolDefined;
    // The context's station routine gives the station (1..8, 0 none) and takes 1 off itself.
    ext.toolStation = [](int n) { return n == 0 ? 0 : GetToolStationIndex(n) + 1; };
    // The context wants the number of entries, one more than the largest tool number.
    ext.toolCount = [] { return GetLatheToolCount() + 1; };
    ext.toolOffsetVector = GetLatheToolOffsetVector;
    ext.toolHeight = nullptr;
    ext.toolDiameter = nullptr;
    ext.toolDiameterOffset = nullptr;
    ext.toolType = nullptr;
}

bool StartLatheToolLibrary(CTToolLibrary& library, const std::filesystem::path& programIni)
{
    if (!library.HasLibrary()) library = CTToolLibrary::Create();
    try {
        // A load that throws skips SetProfileFile, so the library is told its profile file only
        // after a successful load.
        library.Load(programIni);
        library.SetProfileFile(programIni);
        return true;
    } catch (const ToolLibraryError&) {
        ShowOperatorMessage(kToolLibraryLoadError);
        return false;
    }
}

bool SaveLatheToolLibraryAtExit(CTToolLibrary& library, const std::filesystem::path& programIni)
{
    try {
        // With no library or no changes nothing is written, and that counts as success.
        if (library.HasLibrary() && library.IsModified()) library.Save(programIni);
        return true;
    } catch (const ToolLibraryError&) {
        return false;
    }
}

double LatheShownPosition(double machine, double work, double toolInUse)
{
    // The same sum as the offsets in force, so that the editor's reading is the Position window's to the last bit.
    return machine - (work + toolInUse);
}

double LatheMeasuredOffset(int axis, double shown, double toolInUse, double touched)
{
    constexpr double kOffsetGrid = 1e12;
    // X is touched on a diameter: with 1.5 shown, 0.25 in use and a touched diameter of 2, the
    // offset is 1.5 + 0.25 - 1 = 0.75. With 0.75 in force the reading becomes 1, the radius.
    const double place = axis == 1 ? touched / 2 : touched;
    return std::round((shown + toolInUse - place) * kOffsetGrid) / kOffsetGrid;
}

LibraryEditResult EditLatheToolLibrary(MachineContext* context, void* owner)
{
    LibraryEditResult result;
    CTToolLibrary* library = g_library.load();
    if (!context || !library) {
        result.cancelled = true;
        return result;
    }
    UpdateMachinePosition(context);
    double machine[4] = {};
    GetMachinePosition(context, machine);
    double tool[4] = {};
    const int current = context->currentTool.load();
    GetLatheToolOffsetVector(current, tool);
    const int system = context->currentCoordSystem.load();
    double position[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        // A coordinate system number without a row adds nothing, and the work offset is then the
        // G92 part alone.
        const bool haveRow = system >= 0 && static_cast<size_t>(system) < context->coordSystems.size();
        const double work = (haveRow ? context->coordSystems[static_cast<size_t>(system)][axis] : 0.0) +
                            context->g92Offset[static_cast<size_t>(axis)];
        position[axis] = LatheShownPosition(machine[axis], work, tool[axis]);
    }
    try {
        if (library->Edit(0, owner, position[0], position[1], IsInchUnits() != 0) < kToolEditorCancelled) {
            result.cancelled = true;
            return result;
        }
    } catch (const ToolLibraryError&) {
        result.cancelled = true;
        return result;
    }
    // Tool 0 is the fallback when the editor has left the current tool undefined. This comes
    // before the turret check and the offsets, which would otherwise work with a tool that is
    // gone.
    if (!IsLatheToolDefined(current)) context->currentTool.store(0);
    if (auto check = GetContextExtensions().checkToolChanger; check && (context->capabilities & kCapToolChanger))
        check(context);
    ApplyActiveOffsets(context);
    RebuildLatheToolModels3D(context);
    // Compared only after the steps above, so a change made by any of them is reported.
    result.currentToolChanged = context->currentTool.load() != current;
    if (result.currentToolChanged) ShowOperatorMessage(kCurrentToolChanged);
    return result;
}
