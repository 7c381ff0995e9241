/*
 * Ties the lathe turret to the machine context through a state object owned by the context, a hook
 * table placed in front of the controller's, and a set of extension points.
 * RegisterTurretExtensions comes first; the context's set-up then reaches SetUpTurret, which
 * creates the state before it installs the hooks. Before a run that moves the turret, the run
 * check asks for homing and then for a verified configuration, and refuses the run if either is
 * not reached. Station tools, current station and the homing and verified words are atomics in the
 * state, while the enable flag, the dialogs and the hook tables are shared by the whole process.
 */
#include "lathe/Turret.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/OperatorCalls.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/engine/ManualToolChange.h"
#include "core/run/RunControl.h"
#include "lathe/LatheTools.h"
#include "lathe/TurretChange.h"
#include "lathe/TurretState.h"
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Stays false until InstallTurretHooks copies the capability bit, so TurretMoves answers false
// before then.
std::atomic<bool> g_enabled{false};
std::mutex g_dialogsLock;
TurretDialogs g_dialogs;
std::atomic<void (*)(MachineContext*, int)> g_showStation{nullptr};

// The hook table in front of the controller's: one per process, like the context.
ControllerHooks g_replaced;
// Its address also serves as the mark that a context is already chained.
ControllerHooks g_turretHooks;

// Hands out a copy so that the lock is released before a dialog runs; a dialog may stay open for
// long, and one that called SetTurretDialogs under the lock would deadlock.
TurretDialogs Dialogs()
{
    std::lock_guard lock(g_dialogsLock);
    return g_dialogs;
}

// --- the chained hooks ---------------------------------------------------------------------------------------

int TurretRunStart(MachineContext* c, int line)
{
    if (TurretState* s = c->turret; s && TurretMoves(c)) {
        // The run gets its own copy of the station state as it stands at the start. A verification
        // or an estimate skips this and leaves the previous copies as they were.
        s->runStation = s->currentStation.load();
        for (int i = 0; i < kTurretStationCount; ++i)
            s->runStationTools[static_cast<size_t>(i)] = s->stationTools[static_cast<size_t>(i)].load();
        // A tool change passed over in an earlier run must not be made in this one.
        s->skippedToolChange = 0;
    }
    return g_replaced.runStart ? g_replaced.runStart(c, line) : 1;
}

int TurretEndRun(MachineContext* c) { return g_replaced.endRun ? g_replaced.endRun(c) : 0; }

int TurretClose(MachineContext* c)
{
    // The state goes before the replaced shutdown entry runs, and the pointer is cleared because
    // the functions here take a null turret to mean there is nothing to do.
    delete c->turret;
    c->turret = nullptr;
    return g_replaced.shutdown ? g_replaced.shutdown(c) : 1;
}

// The turret's settings are the operator's to edit in the INI: nothing of them is written back.
int TurretSettingsStored(MachineContext* c, int atExit)
{
    return g_replaced.settingsStored ? g_replaced.settingsStored(c, atExit) : 1;
}

// A run that starts at a line after an M6 was passed over: that M6 is made first, with a word to the operator.
int TurretRunStartAt(MachineContext* c, int line, int* result)
{
    TurretState* s = c->turret;
    EngineRecord* engine = EngineOf(c);
    // Without a skipped M6 the replaced entry decides. When the M6 is made here, that entry is not
    // called and the answer is 1, with any error in result.
    if (!s || !s->skippedToolChange || !engine) {
        if (g_replaced.runStartAt) return g_replaced.runStartAt(c, line, result);
        return 0;
    }
    // Cleared before the M6 runs, so one skipped change is made once even if it fails.
    s->skippedToolChange = 0;
    // Queued ahead of the M6, so the operator's message precedes the blocks of the tool change.
    CommandBlock* message = NewMessageBlock(kMessageWait, kTurretM6Skipped, 2);
    if (!message) {
        *result = ErrBlockOutOfMemory;
        return 1;
    }
    BlockListAppend(&engine->input, message);
    // The start line counts as reached before the M6 runs, or the hook would pass it over again.
    engine->flags &= static_cast<uint8_t>(~kEngineBeforeStartLine);
    // Without an executor the code is 0, which counts as success; only positive codes are treated
    // as errors below.
    const int code = engine->executor ? engine->executor(engine, "M6", line, engine->executorArgument) : 0;
    if (code > 0) {
        engine->flags |= kEngineTextFinished;
        if (CommandBlock* error = NewErrorBlock(nullptr, code, InterpErrorText(code).c_str()))
            BlockListAppend(&engine->input, error);
    }
    *result = code > 0 ? code : 0;
    return 1;
}

// With the turret enabled its five entries; without it the close hook alone, which frees the state either way.
void ChainTurretHooks(MachineContext* context, bool enabled)
{
    // Chained once per table: a second set-up on the same context keeps the controller's entries.
    if (context->hooks != &g_turretHooks) g_replaced = context->hooks ? *context->hooks : ControllerHooks{};
    // Rebuilt from the replaced entries at each set-up, so a set-up with the turret disabled also
    // drops the four entries an enabled one had put in.
    g_turretHooks = g_replaced;
    g_turretHooks.shutdown = TurretClose;
    if (enabled) {
        g_turretHooks.runStart = TurretRunStart;
        g_turretHooks.endRun = TurretEndRun;
        g_turretHooks.settingsStored = TurretSettingsStored;
        g_turretHooks.runStartAt = TurretRunStartAt;
    }
    context->hooks = &g_turretHooks;
}

// --- extension points ---------------------------------------------------------------------------------------

int SetUpTurret(MachineContext* context, int)
{
    // Must come first: if the state cannot be allocated, set-up fails with the hooks still
    // untouched.
    if (!InitTurret(context)) return 0;
    InstallTurretHooks(context);
    TakeOverToolChangeHook(context);
    return 1;
}

int RunCheck(MachineContext* context)
{
    // A run that does not move the turret is allowed without homing or verification.
    if (!TurretMoves(context)) return 1;
    return CheckTurretBeforeRun(context->turret);
}

void SuppressCheck(MachineContext* context, int on)
{
    if (context->turret) context->turret->skipPreRunCheck.store(on ? 1 : 0);
}

// Stations count from 1 here and from 0 in the table, so station 3 reads entry 2. A station out of
// range, or a context without a turret, answers 0, the same as an empty station.
int StationTool(int station)
{
    MachineContext* context = GetMachineContext();
    TurretState* state = context ? context->turret : nullptr;
    return state && IsTurretStation(station - 1) ? state->stationTools[static_cast<size_t>(station - 1)].load() : 0;
}

void StoreStationTool(int station, int tool)
{
    MachineContext* context = GetMachineContext();
    TurretState* state = context ? context->turret : nullptr;
    if (state && IsTurretStation(station - 1)) state->stationTools[static_cast<size_t>(station - 1)].store(tool);
}

// Joins the lines into one text, each ended by CR LF including the last. Answers 0 when no
// line-list runner is registered.
int LineList(MachineContext* context, const std::vector<std::string>& lines)
{
    auto run = GetContextExtensions().runLineList;
    if (!run) return 0;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return run(context, text.c_str());
}

}  // namespace

void SetTurretDialogs(const TurretDialogs& dialogs)
{
    std::lock_guard lock(g_dialogsLock);
    g_dialogs = dialogs;
}

void SetTurretStationSeam(void (*show)(MachineContext*, int)) { g_showStation.store(show); }

void ShowTurretStation3D(MachineContext* context, int station)
{
    // Loaded once, so the pointer tested is the one called even if the seam is replaced in
    // between.
    if (auto show = g_showStation.load()) show(context, station);
}

int IsTurretEnabled() { return g_enabled.load() ? 1 : 0; }

bool TurretMoves(const MachineContext* context)
{
    return context && context->turret && g_enabled.load() && !(context->flags.load() & kFlagVerify) &&
           context->estimate == nullptr;
}

int InitTurret(MachineContext* context)
{
    // A second set-up replaces the state, so pointers to the old one must not be kept across it.
    delete context->turret;
    // The nothrow form makes the null test below meaningful; plain new would throw instead.
    context->turret = new (std::nothrow) TurretState;
    if (!context->turret) return 0;
    if (context->capabilities & kCapToolChanger) LoadTurretSettings(*context->turret, context);
    return 1;
}

void LoadTurretSettings(TurretState& s, MachineContext* c)
{
    const char* section = "Turret";
    s.distPerTool = ReadSettingInt(c, section, "DistPerTool", 1500);
    s.extraDist = ReadSettingInt(c, section, "ExtraDist", 300);
    s.backupDist = ReadSettingInt(c, section, "BackupDist", 400);
    s.t1BackupDist = ReadSettingInt(c, section, "T1BackupDist", 1000);
    s.extraBackupDist = ReadSettingInt(c, section, "ExtraBackupDist", 10);
    s.advanceFeed = ReadSettingDouble(c, section, "AdvanceFeed", 20);
    s.backupFeed = ReadSettingDouble(c, section, "BackupFeed", 5);
    s.extraBackupFeed = ReadSettingDouble(c, section, "ExtraBackupFeed", 1);
}

void InstallTurretHooks(MachineContext* context)
{
    g_enabled.store((context->capabilities & kCapToolChanger) != 0);
    bool hasT = false;
    // A hook already present for this type and code is kept, so repeated set-ups do not add the T
    // word twice.
    for (const CodeHook& hook : context->codeHooks) hasT |= hook.type == 1 && hook.code == 3;
    if (!hasT) AddCodeHook(context, 1, 3, LatheTWordHook);
    ChainTurretHooks(context, g_enabled.load());
}

void RegisterTurretExtensions()
{
    ContextExtensions& ext = GetContextExtensions();
    ext.readToolChangerOptions = nullptr;
    ext.setUpToolChanger = SetUpTurret;
    ext.suppressToolChangerCheck = SuppressCheck;
    ext.checkToolChanger = ValidateTurretStations;
    ext.stationTool = StationTool;
    ext.setStationTool = StoreStationTool;
    ext.toolStations = kTurretStationCount;
    SetToolChangerRunCheck(RunCheck);
}

// The station counts from 0, and -1 means stay at home. Station 2 holding tool 5 adds the line
// M6T5 after the homing lines. The answer says only that the lines were started; whether homing
// succeeded is read from the homed word.
int RunTurretHoming(MachineContext* context, int station)
{
    TurretState* s = context ? context->turret : nullptr;
    if (!s) return 0;
    std::vector<std::string> lines = {"M105(Locating Turret Home)", "M6T0"};
    if (IsTurretStation(station)) {
        char line[32];
        std::snprintf(line, sizeof line, "M6T%d", s->stationTools[static_cast<size_t>(station)].load());
        lines.push_back(line);
    }
    const TurretDialogs dialogs = Dialogs();
    // Set before the lines start, because CheckTurretBeforeRun lets a run pass while homing is on;
    // otherwise the homing run would itself be refused for not being homed. The old value is kept
    // and put back at the end.
    const int wasHoming = s->homing.exchange(1);
    if (dialogs.dialogOpen) dialogs.dialogOpen(true);
    const int ran = LineList(context, lines);
    // The lines run on the run thread; the operator's windows stay alive meanwhile.
    while (ran && IsRunInProgress()) {
        Operator().PumpMessages();
        // The pause keeps the wait from occupying a processor core between two rounds of messages.
        ContextClock(context).sleepFor(std::chrono::milliseconds(10));
    }
    if (dialogs.dialogOpen) dialogs.dialogOpen(false);
    s->homing.store(wasHoming);
    return ran ? 1 : 0;
}

// Answers 1 to allow the run. A null state, homing in progress or a suppressed check all pass at
// once.
int CheckTurretBeforeRun(TurretState* s)
{
    if (!s) return 1;
    if (s->homing.load() || s->skipPreRunCheck.load()) return 1;
    MachineContext* context = GetMachineContext();
    if (!s->homed.load()) {
        ShowOperatorMessage(kTurretMustBeHomed);
        const TurretDialogs dialogs = Dialogs();
        // Read before homing, which moves the turret, so that the return goes to the station that
        // was current when the operator was asked.
        const int current = s->currentStation.load();
        // The dialog shows stations from 1: index 2 is passed as 3, and an unknown station as 0.
        const int answer = dialogs.setTurretHome ? dialogs.setTurretHome(IsTurretStation(current) ? current + 1 : 0)
                                                 : kTurretHomeCancel;
        if (answer != kTurretHomeCancel && context)
            RunTurretHoming(context, answer == kTurretHomeAndReturn ? current : -1);
        // Neither the operator's answer nor the homing call's result counts here, only whether the
        // turret is now homed.
        if (!s->homed.load()) return 0;
    }
    if (!s->verified.load()) {
        ShowOperatorMessage(kTurretVerify);
        // Only a confirmed dialog answers 1, and confirming also sets the verified word, so the
        // question does not come up again for the next run.
        return RunConfigureTurretDialog();
    }
    return 1;
}

int RunConfigureTurretDialog()
{
    MachineContext* context = GetMachineContext();
    TurretState* s = context ? context->turret : nullptr;
    const TurretDialogs dialogs = Dialogs();
    if (!s || !dialogs.configureTurret) return 0;
    // The dialog edits this copy; on cancel the station table remains as it was.
    std::array<int, 8> tools{};
    for (int i = 0; i < kTurretStationCount; ++i) tools[static_cast<size_t>(i)] = s->stationTools[static_cast<size_t>(i)].load();
    if (!dialogs.configureTurret(tools)) return 0;
    ApplyTurretConfiguration(context, tools);
    return 1;
}

// Also makes the current tool agree with the new table: if station index 2 is current and now
// holds tool 7, tool 7 becomes current. Without a valid current station the tool is 0.
void ApplyTurretConfiguration(MachineContext* context, const std::array<int, 8>& tools)
{
    TurretState* s = context ? context->turret : nullptr;
    if (!s) return;
    for (int i = 0; i < kTurretStationCount; ++i) s->stationTools[static_cast<size_t>(i)].store(tools[static_cast<size_t>(i)]);
    const int current = s->currentStation.load();
    if (!IsTurretStation(current)) {
        context->currentTool.store(0);
        s->currentStation.store(kNoTurretStation);
    } else {
        context->currentTool.store(tools[static_cast<size_t>(current)]);
    }
    // The redraw, the offsets and the 3D model come after the table and the current tool are
    // stored, so that they find the new assignment.
    NotifyToolStationsChanged();
    s->verified.store(1);
    ApplyActiveOffsets(context);
    if (auto rebuild = Seams().rebuildToolModel) rebuild(context, context->currentTool.load());
}

int ValidateTurretStations(MachineContext* context)
{
    TurretState* s = context ? context->turret : nullptr;
    if (!s) return 1;
    int result = 1;
    for (int i = 0; i < kTurretStationCount; ++i) {
        auto& entry = s->stationTools[static_cast<size_t>(i)];
        const int tool = entry.load();
        if (tool == 0) continue;
        // The library's station for the tool must be this very index, so a tool entered at two
        // stations keeps at most one of them.
        if (!IsLatheToolDefined(tool) || GetToolStationIndex(tool) != i) {
            entry.store(0);
            // The current tool is cleared only when it is the one being removed; otherwise it
            // would still name a tool no longer at this station.
            if (context->currentTool.load() == tool) context->currentTool.store(0);
            result = 0;
        }
    }
    return result;
}
