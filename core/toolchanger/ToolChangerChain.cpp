#include "core/toolchanger/ToolChangerChain.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/IOperator.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"

#include <atomic>

namespace {

ControllerHooks g_previous;
ControllerHooks g_chained;
bool g_isChained = false;
int g_warnings = 5;
std::atomic<bool> g_exitWarned{false};
CodeHookFunction g_manualM6 = nullptr;

void AllOutputsOff()
{
    for (int output = 0; output < kAccOutputs; ++output) AccSetOutput(output, 0);
}

// --- the chained entries --------------------------------------------------------------------------

int Close(MachineContext* c)
{
    AccRelease();
    FreeAtcState(c);
    return g_previous.shutdown ? g_previous.shutdown(c) : 1;
}

int RunStart(MachineContext* c, int line)
{
    if (AtcMovesMachine(c)) {
        if (!IsAtcActive()) {
            ShowOperatorMessage("You cannot run a program until the ATC\ninitializes properly at program startup");
            return 0;
        }
        AtcState* s = c->toolChanger;
        if (!CheckAtcReset(s)) return 0;
        if (s) {
            s->plannedSpindleStation = s->spindleStation.load();
            for (int i = 0; i < kAtcStations; ++i)
                s->plannedStationTool[static_cast<std::size_t>(i)] = s->stationTool[static_cast<std::size_t>(i)].load();
            s->m06Skipped = 0;
        }
    }
    return g_previous.runStart ? g_previous.runStart(c, line) : 1;
}

int EndRun(MachineContext* c)
{
    const int result = g_previous.endRun ? g_previous.endRun(c) : 0;
    if (AtcMovesMachine(c) && c->toolChanger) {
        for (int s = 0; s < kAtcStations; ++s)
            if (AccStationRaised(s)) c->toolChanger->unsafeSeen.store(1);
        if (AccDrawbarUnclamped()) c->toolChanger->verified.store(0);
    }
    return result;
}

int ErrorText(MachineContext* c, char* buffer, size_t size)
{
    return g_previous.errorText ? g_previous.errorText(c, buffer, size) : 0;
}

enum class Unsafe { No, Warned, Ending };

// An unsafe tool changer is warned about; after the last warning the stations are lowered and the drawbar
// clamped, as the program is about to end.
Unsafe WarnAboutUnsafeChanger(MachineContext* c)
{
    if (AccHardwareLocked() || !CheckAtcSafeState(c->toolChanger)) return Unsafe::No;
    if (IsAtcDebugMode()) {
        ShowOperatorMessage("The software will now exit.\nAll ATC outputs will be turned off");
    } else {
        if (--g_warnings > 0) return Unsafe::Warned;
        ShowOperatorMessage("You've been warned 5 times.\nThe software will now exit.\nAll stations will lower and the draw bar\n"
            "will clamp.  Please stand clear");
    }
    AllOutputsOff();
    return Unsafe::Ending;
}

// After the machine settings were written: an unsafe tool changer is warned about, and after the last
// warning the program ends with the stations lowered and the drawbar clamped. The write at the program's
// end passes on when the warning was already given while the main window still stood.
intptr_t SettingsWritten(MachineContext* c, intptr_t a, intptr_t b)
{
    auto previous = [&]() -> intptr_t { return g_previous.internal41 ? g_previous.internal41(c, a, b) : 1; };
    if (g_exitWarned.load()) return previous();
    switch (WarnAboutUnsafeChanger(c)) {
    case Unsafe::No: break;
    case Unsafe::Warned: return 0;
    case Unsafe::Ending: {
        const intptr_t result = previous();
        RequestAtcExit();
        return result;
    }
    }
    return previous();
}

int CheckConnection(MachineContext* c, int arg)
{
    const int linked = g_previous.checkConnection ? g_previous.checkConnection(c, arg) : 1;
    return linked ? AccOpen(AtcPort()) : 0;
}

int JogBegin(MachineContext* c)
{
    if (IsAtcActive() && !CheckAtcReset(c->toolChanger)) return 0;
    return g_previous.jogSessionBegin ? g_previous.jogSessionBegin(c) : 1;
}

int SpindleAllowed(MachineContext* c)
{
    if (g_previous.spindleAllowed) return g_previous.spindleAllowed(c);
    return (c->flags.load() & kFlagNoSpindle) ? 0 : 1;
}

// A run that starts at a line after an M6 was passed over: the M6 is done first, with a word to the operator.
int RunStartAt(MachineContext* c, int line, int* result)
{
    AtcState* s = c->toolChanger;
    EngineRecord* engine = EngineOf(c);
    if (!s || !s->m06Skipped || !engine) {
        if (g_previous.runStartAt) return g_previous.runStartAt(c, line, result);
        return 0;
    }
    s->m06Skipped = 0;
    CommandBlock* message = NewMessageBlock(
        kMessageWait,
        "An M06 was skipped.  It will be performed now.\nThe tool change will also correct any position difference.",
        2);
    if (!message) {
        *result = ErrBlockOutOfMemory;
        return 1;
    }
    BlockListAppend(&engine->input, message);
    // The start line counts as reached before the M6 runs, or its hook would pass it over again.
    engine->flags &= static_cast<uint8_t>(~kEngineBeforeStartLine);
    int code = engine->executor ? engine->executor(engine, "M6", line, engine->executorArgument) : 0;
    if (code > 0) {
        engine->flags |= kEngineTextFinished;
        if (CommandBlock* error = NewErrorBlock(nullptr, code, InterpErrorText(code).c_str()))
            BlockListAppend(&engine->input, error);
    }
    *result = code > 0 ? code : 0;
    return 1;
}

int SettingsStored(MachineContext* c, int atExit)
{
    if (c->toolChanger && c->toolChanger->dirty && IsAtcActive()) WriteAtcSettings(c->toolChanger);
    return g_previous.settingsStored ? g_previous.settingsStored(c, atExit) : 1;
}

}  // namespace

void ResetAtcChain()
{
    g_warnings = 5;
    g_exitWarned.store(false);
}

int WarnAboutAtcAtExit(MachineContext* context)
{
    if (!context || !g_isChained || context->hooks != &g_chained || !context->toolChanger) return 1;
    const Unsafe unsafe = WarnAboutUnsafeChanger(context);
    g_exitWarned.store(true);
    return unsafe == Unsafe::No ? 1 : 0;
}

void ChainAtcHooks(MachineContext* context)
{
    // Chained once per table: a second set-up on the same context keeps the controller's entries.
    if (context->hooks != &g_chained) g_previous = context->hooks ? *context->hooks : ControllerHooks{};
    g_chained = g_previous;
    g_chained.shutdown = Close;
    g_chained.runStart = RunStart;
    g_chained.endRun = EndRun;
    g_chained.errorText = ErrorText;
    g_chained.internal41 = SettingsWritten;
    g_chained.checkConnection = CheckConnection;
    g_chained.jogSessionBegin = JogBegin;
    g_chained.spindleAllowed = SpindleAllowed;
    g_chained.runStartAt = RunStartAt;
    g_chained.settingsStored = SettingsStored;
    g_isChained = true;
    context->hooks = &g_chained;
}

const ControllerHooks* PreviousAtcHooks() { return g_isChained ? &g_previous : nullptr; }

void TakeOverM6Hook(MachineContext* context)
{
    g_manualM6 = nullptr;
    for (CodeHook& hook : context->codeHooks) {
        if (hook.type != 1 || hook.code != 9) continue;
        if (hook.function != AtcM6Hook) g_manualM6 = hook.function;
        hook.function = AtcM6Hook;
        return;
    }
    AddCodeHook(context, 1, 9, AtcM6Hook);
}

CodeHookFunction ManualM6Hook() { return g_manualM6; }
