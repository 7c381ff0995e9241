/*
 * Sets up the tool changer, keeps its settings and station table, and answers the checks made
 * before a run. ParseAtcOptions must come before InitToolChanger, since it decides the active flag
 * that tells set-up whether to open the board, read the settings and chain the hooks.
 * RegisterToolChangerExtensions hands these functions to the machine context, which reaches them
 * through its extension points. The state is owned here, and the context holds a plain pointer to
 * it that the other tool-changer code follows. The flags and the port are atomic because both the
 * user-interface thread and the run thread read them.
 */
#include "core/toolchanger/ToolChanger.h"

#include "core/base/IOperator.h"
#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRun.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChangerChain.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::atomic<int> g_active{0};
std::atomic<int> g_debugMode{0};
std::atomic<int> g_debugBits{0};
std::atomic<int> g_port{0};
// Sole owner of the state. MachineContext::toolChanger is a borrowed pointer, so it has to be
// cleared whenever this is reset.
std::unique_ptr<AtcState> g_state;
std::atomic<void (*)()> g_exitRequest{nullptr};

constexpr std::uint8_t kSimulatedPresets[6] = {0, 0, 0, 0, 0x80, 0};
// A station Z within this distance of 0 counts as never located, because 0 is also the default
// when the settings hold no value.
constexpr double kUnlocatedZ = 0.000001;

MachineContext* Context() { return GetMachineContext(); }

bool Option(const char* name, std::string* value)
{
    const std::vector<std::string> arguments = GetArgs();
    return FindCommandOption(arguments, name, value);
}

// Stations count from 0 in the code and from 1 in the settings file: station 0 with "X" gives
// "X1", station 3 gives "X4".
std::string Key(const char* letter, int station) { return letter + std::to_string(station + 1); }

}  // namespace

int IsAtcActive() { return g_active.load(); }
int AtcDebugBits() { return g_debugBits.load(); }
int IsAtcDebugMode() { return g_debugMode.load(); }

bool AtcMovesMachine(const MachineContext* context)
{
    // Looks at the estimate record itself and not at a flag, so that a list of NC lines still
    // counts as moving the machine. A null context gives false.
    return context && !(context->flags.load() & kFlagVerify) && context->estimate == nullptr;
}

int AtcPort() { return g_port.load(); }
void SetAtcExitRequest(void (*request)()) { g_exitRequest.store(request); }

void RequestAtcExit()
{
    // The pointer is loaded once, so a change between the test and the call cannot lead to a call
    // through null.
    if (auto request = g_exitRequest.load()) request();
}

int ParseAtcOptions(MachineContext* context)
{
    g_active.store(0);
    g_debugMode.store(0);
    g_debugBits.store(0);
    g_port.store(0);
    ResetAtcChain();
    const bool capable = (context->capabilities & kCapToolChanger) != 0;
    // Either source is enough; the command line is searched only when the capability bit is
    // missing.
    g_active.store(capable || Option("SIMATC", nullptr) ? 1 : 0);
    std::string debug;
    if (Option("TD", &debug)) {
        g_debugMode.store(1);
        const bool all = !debug.empty() && std::toupper(static_cast<unsigned char>(debug[0])) == 'A';
        // A value starting with "A" or "a" sets all eight bits. Otherwise the leading decimal
        // number counts: "9" is 8 + 1 and skips both the spindle wait and the air wait, while a
        // value without a number gives 0 and still leaves debug mode on.
        g_debugBits.store(all ? 255 : static_cast<int>(std::strtol(debug.c_str(), nullptr, 10)));
    }
    // Both code hooks are installed even with no tool changer active; they test that at each call
    // and then fall back to the immediate tool selection or the manual change.
    AddCodeHook(context, 1, 3, AtcTWordHook);
    TakeOverM6Hook(context);
    // Tool blocks refresh the 3D tool model themselves only while no tool changer runs the changes.
    Seams().toolChangerActive = [](MachineContext*) { return IsAtcActive() != 0; };
    return 1;
}

int InitToolChanger(MachineContext* context, int port)
{
    g_state = CreateAtcState();
    context->toolChanger = g_state.get();
    if (!g_state) return 0;
    // An inactive tool changer is a successful set-up: the state exists, but the board stays
    // closed and the controller's own hooks remain in place.
    if (!g_active.load()) return 1;

    for (int i = 0; i < 6; ++i) SetSimulatedSensorByte(i, kSimulatedPresets[i]);
    g_port.store(port);

    std::string message;
    int result = 1;
    if (!AccOpen(port)) {
        bool opened = false;
        // Tries the remaining ports in order and stops at the first that answers: with port 1
        // configured, 0 and then 2. That port replaces g_port, which later reopenings use, and is
        // stored for the next start.
        for (int other = 0; other <= 2 && !opened; ++other) {
            if (other == port || !AccOpen(other)) continue;
            opened = true;
            g_port.store(other);
            WriteSettingInt(context, "Settings", "ATCPort", other);
        }
        if (!opened) {
            message = "Error Initializing ATC Hardware.\nATC Not Enabled";
            if (g_debugMode.load()) {
                ShowOperatorMessage(message.c_str());
                message = "The software will be put in ATC Debugging Mode.\nYou should not RUN a program or "
                          "INSERT/REMOVE a\nTOOL in this mode.  Use only the OPERATE ATC dialog";
            } else {
                // Only this case reports failure to the caller. In debug mode the result stays 1,
                // yet the active flag is cleared below in both cases.
                result = 0;
            }
        }
    }
    // Read before the failure exit, so the station table is filled even when no board answered.
    ReadAtcSettings(g_state.get());
    if (!message.empty()) {
        ShowOperatorMessage(message.c_str());
        g_active.store(0);
        return result;
    }
    // A drawbar found open at start-up bars the spindle through the context's flag.
    if (AccDrawbarUnclamped()) SetMachineFlags(context, kFlagNoSpindle, 1);
    ChainAtcHooks(context);
    return 1;
}

void FreeAtcState(MachineContext* context)
{
    // The context lets go of the pointer before the state is freed, and only if it is this state,
    // so a different one is left alone.
    if (context && context->toolChanger == g_state.get()) context->toolChanger = nullptr;
    g_state.reset();
}

// --- settings --------------------------------------------------------------------------------------

void ReadAtcSettings(AtcState* state)
{
    MachineContext* c = Context();
    if (!state || !c) return;
    const char* s = "ATC";
    for (int i = 0; i < kAtcStations; ++i) {
        const auto n = static_cast<std::size_t>(i);
        state->stationX[n] = ReadSettingDouble(c, s, Key("X", i).c_str(), 0);
        state->stationY[n] = ReadSettingDouble(c, s, Key("Y", i).c_str(), 0);
        state->stationZ[n] = ReadSettingDouble(c, s, Key("Z", i).c_str(), 0);
    }
    state->DX = ReadSettingDouble(c, s, "DX", 0);
    state->DZ = ReadSettingDouble(c, s, "DZ", 0);
    state->ZRef = ReadSettingDouble(c, s, "ZRef", 0);
    state->DelayRaise = ReadSettingInt(c, s, "DelayRaise", 0);
    state->DelayRelease = ReadSettingInt(c, s, "DelayRelease", 0);
    state->DelayClamp = ReadSettingInt(c, s, "DelayClamp", 0);
    state->DelayShutoff = ReadSettingInt(c, s, "DelayShutoff", 0);
    state->DelayPressure = ReadSettingInt(c, s, "DelayPressure", 0);
    state->PauseLowPress = ReadSettingInt(c, s, "PauseLowPress", 0);
    state->WarnZNotHome = ReadSettingInt(c, s, "WarnZNotHome", 0);
    state->DebugM6 = ReadSettingInt(c, s, "DebugM6", 0);
    // Out-of-range values are pulled to the nearest limit: 3 becomes 5 and 1000 becomes 500. This
    // value and the margin below live in "Settings", and WriteAtcSettings does not write them
    // back.
    state->MaxUnlockAttempts = std::clamp(ReadSettingInt(c, "Settings", "MaxUnlockAttempts", 25), 5, 500);
    state->ATCSafeMargin = ReadSettingDouble(c, "Settings", "ATCSafeMargin", 2);
}

int WriteAtcSettings(AtcState* state)
{
    MachineContext* c = Context();
    if (!state || !c) return 0;
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < kAtcStations; ++i) {
        const auto n = static_cast<std::size_t>(i);
        keys.emplace_back(Key("X", i), plat::FormatDouble(state->stationX[n]));
        keys.emplace_back(Key("Y", i), plat::FormatDouble(state->stationY[n]));
        keys.emplace_back(Key("Z", i), plat::FormatDouble(state->stationZ[n]));
    }
    keys.emplace_back("DX", plat::FormatDouble(state->DX));
    keys.emplace_back("DZ", plat::FormatDouble(state->DZ));
    keys.emplace_back("ZRef", plat::FormatDouble(state->ZRef));
    for (auto [key, value] : {std::pair{"DelayRaise", state->DelayRaise}, {"DelayRelease", state->DelayRelease},
                              {"DelayClamp", state->DelayClamp}, {"DelayShutoff", state->DelayShutoff},
                              {"DelayPressure", state->DelayPressure}, {"PauseLowPress", state->PauseLowPress},
                              {"WarnZNotHome", state->WarnZNotHome}, {"DebugM6", state->DebugM6}})
        keys.emplace_back(key, plat::FormatInteger(value));

    bool written = true;
    // With a settings file all keys go out in one batch; without one they are written singly.
    if (plat::Profile* file = c->settings ? c->settings->File() : nullptr) {
        plat::ProfileBatch batch;
        for (const auto& [key, value] : keys) batch.WriteString("ATC", key, value);
        written = file->Apply(batch);
    } else {
        // The write stands before "&& written" so that one failed key does not keep the rest from
        // being written.
        for (const auto& [key, value] : keys) written = WriteSettingString(c, "ATC", key.c_str(), value) && written;
    }
    // A failed write keeps the table marked, so the next store tries again.
    if (written) state->dirty = 0;
    return written ? 1 : 0;
}

void SetAtcStation(AtcState* state, int station, const double position[3])
{
    if (!state || !IsAtcStation(station)) return;
    const auto n = static_cast<std::size_t>(station);
    state->stationX[n] = position[0];
    state->stationY[n] = position[1];
    // The given Z is relative to the reference: with ZRef -50 and z -20 the table holds -70.
    state->stationZ[n] = state->ZRef + position[2];
    // Marked before writing, so that after a failure the settings-store hook still finds something
    // to write.
    state->dirty = 1;
    WriteAtcSettings(state);
}

// --- queries ---------------------------------------------------------------------------------------

double GetAtcStationX(const AtcState* s, int i) { return s && IsAtcStation(i) ? s->stationX[static_cast<std::size_t>(i)] : 0; }
double GetAtcStationY(const AtcState* s, int i) { return s && IsAtcStation(i) ? s->stationY[static_cast<std::size_t>(i)] : 0; }
double GetAtcStationZ(const AtcState* s, int i) { return s && IsAtcStation(i) ? s->stationZ[static_cast<std::size_t>(i)] : 0; }
double GetAtcDX(const AtcState* s) { return s ? s->DX : 0; }
double GetAtcDZ(const AtcState* s) { return s ? s->DZ : 0; }
int GetAtcDelayRaise(const AtcState* s) { return s ? s->DelayRaise : 0; }
int GetAtcDelayRelease(const AtcState* s) { return s ? s->DelayRelease : 0; }

void SetAtcVerified(AtcState* state, int value)
{
    if (state) state->verified.store(value);
}

int IsNearToolChanger(const AtcState* state, const double position[4])
{
    // Only X is compared, and the margin itself is outside: with station X 300 and margin 2, 301.5
    // is near and 302 is not.
    return state && std::fabs(position[0] - state->stationX[0]) < state->ATCSafeMargin ? 1 : 0;
}

int CheckAtcSafeState(AtcState* state)
{
    bool safe = !AccDrawbarUnclamped();
    // The scan ends at the first raised station, and does not start when the drawbar is already
    // open.
    for (int s = 0; s < kAtcStations && safe; ++s) safe = !AccStationRaised(s);
    if (safe) {
        if (state) state->unsafeSeen.store(0);
        return 0;
    }
    // The sharper wording appears once a run has ended with a station raised; the next check that
    // finds everything safe resets it.
    ShowMessageText(state && state->unsafeSeen.load()
                        ? "You must restore the ATC Hardware~to a SAFE STATE before continuing"
                        : "All Tool Stations must first be lowered~and the Draw Bar must be Clamped.");
    return 1;
}

int CheckAtcReset(AtcState*)
{
    if (!AccHardwareLocked()) return 1;
    ShowMessageText("WARNING: ATC Hardware has reset.~It will now be reinitialized.");
    // Reopens the port that answered at set-up, which may differ from the one first configured.
    if (AccOpen(g_port.load())) return 1;
    ShowMessageText("ERROR: ATC Hardware is not responding.~Turn the control off and back on~and restart the software.");
    return 0;
}

int CheckAtcBeforeRun(AtcState* state)
{
    MachineContext* context = Context();
    if (!state || !context) return 0;
    // Comes before the suppression test, so even a run with the other checks suppressed is refused
    // while a station is up or the drawbar open.
    if (CheckAtcSafeState(state)) return 0;
    if (state->skipPreRunCheck.load()) return 1;
    if (!RequireMachineHomed(context)) return 0;
    for (int s = 0; s < kAtcStations; ++s) {
        // One unlocated station is enough to ask. The question comes once for the whole table, and
        // a Yes goes on to the verification below.
        if (std::fabs(state->stationZ[static_cast<std::size_t>(s)]) > kUnlocatedZ) continue;
        MessageBoxRequest ask;
        ask.text = "Error: Some or all of the ATC tool station locations have not been initialized.\nYou must "
                   "initialize the tool station locations before using the ATC or you risk tool crashes.\n\nRefer "
                   "to your user's guide for instructions on initializing tool station locations.\n\nWould you like "
                   "to continue, understanding the risks?";
        ask.buttons = MsgButtons::YesNo;
        ask.icon = MsgIcon::Error;
        ask.defaultButton = 1;
        if (Operator().MessageBox(ask) != AnswerYes) return 0;
        break;
    }
    if (state->verified.load()) return 1;
    // An empty spindle overrides the remembered station and tool before the operator is asked to
    // verify the configuration.
    if (AccToolInSpindle() == 0) {
        state->spindleStation.store(kAtcNoStation);
        context->currentTool.store(0);
    }
    ShowOperatorMessage("Please verify the ATC configuration");
    // The dialog's result decides whether the run may start.
    return RunConfigureAtcDialog();
}

int WaitForAirPressure(MachineContext* context)
{
    // The debug bit is tested first, so the sensor is not read when the wait is switched off.
    if ((g_debugBits.load() & 0x1) || AccAirPressureOk()) return 1;
    return WaitForAtcCondition(context ? context->toolChanger : nullptr, "Waiting for Sufficient Air Pressure...", 0);
}

int WaitForSpindleStop(MachineContext* context)
{
    if ((g_debugBits.load() & 0x8) || !AccSpindleRotating()) return 1;
    return WaitForAtcCondition(context ? context->toolChanger : nullptr, "Waiting for Spindle to Stop Rotating...", 1);
}

// --- extension points ------------------------------------------------------------------------------

namespace {

int RunCheck(MachineContext* context)
{
    // Needed because CheckAtcBeforeRun refuses when there is no state; a machine without an active
    // tool changer must still be able to run.
    if (!g_active.load() || !context->toolChanger) return 1;
    return CheckAtcBeforeRun(context->toolChanger);
}

void SuppressCheck(MachineContext* context, int on)
{
    if (context->toolChanger) context->toolChanger->skipPreRunCheck.store(on ? 1 : 0);
}

int ValidateStations(MachineContext* context) { return ValidateAtcStations(context); }

int StationTool(int station)
{
    MachineContext* context = Context();
    AtcState* state = context ? context->toolChanger : nullptr;
    // Callers count stations from 1: station 1 reads entry 0, and 0 or 5 is outside the table and
    // gives tool 0.
    return state && IsAtcStation(station - 1) ? state->stationTool[static_cast<std::size_t>(station - 1)].load() : 0;
}

void StoreStationTool(int station, int tool)
{
    MachineContext* context = Context();
    AtcState* state = context ? context->toolChanger : nullptr;
    // A station outside the table is ignored without notice.
    if (state && IsAtcStation(station - 1)) state->stationTool[static_cast<std::size_t>(station - 1)].store(tool);
}

}  // namespace

void RegisterToolChangerExtensions()
{
    ContextExtensions& ext = GetContextExtensions();
    ext.readToolChangerOptions = ParseAtcOptions;
    ext.setUpToolChanger = InitToolChanger;
    ext.suppressToolChangerCheck = SuppressCheck;
    ext.checkToolChanger = ValidateStations;
    ext.stationTool = StationTool;
    ext.setStationTool = StoreStationTool;
    SetToolChangerRunCheck(RunCheck);
}
