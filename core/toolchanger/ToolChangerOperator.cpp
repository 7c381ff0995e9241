/*
 * Puts the tool changer's questions to the operator and carries the answers into the state shared
 * by AtcState and MachineContext. Station tools, spindle station and current tool describe one
 * situation, so a routine that changes one of them may have to correct the others: the
 * configuration dialog stores them together, and validation clears or invalidates whatever no
 * longer agrees. Questions that wait on the machine hand the dialog a poll function, and Continue
 * counts only when that function's conditions allow it. Tool changes run as a one-line program
 * through the context extensions, and the 3D models are reached through two installable hooks.
 */
#include "core/toolchanger/ToolChangerOperator.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Both hooks stay null until installed. They are atomic because installing and calling need not
// happen on the same thread.
std::atomic<void (*)(MachineContext*)> g_placeToolModels{nullptr};
std::atomic<void (*)(MachineContext*)> g_buildToolModel{nullptr};

// Bits of the context's switchState: a set bit means E-Stop pressed or door open.
constexpr uint32_t kSwitchEStop = 0x1;
constexpr uint32_t kSwitchDoorOpen = 0x2;
constexpr uint32_t kDoorIgnored = 0x200;   // ExtraFlags: the door does not matter
constexpr int kContinueInput = 32;
constexpr int kPollMs = 50;

// The drawbar's sensor follows the command within the drawbar's delay.
bool SetDrawbarAndWait(MachineContext* context, int unclamp)
{
    // Either case returns true without reading the sensor, so the caller goes on as after a
    // confirmed move.
    if (AccSetDrawbar(unclamp) == 0 || !AccSensorsFollowOutputs()) return true;
    // The delay is used up in slices of at most kPollMs, with the sensor read after each. A delay
    // of 120 sleeps 50, 50 and 20 before giving up; a delay of 0 skips the loop and returns false.
    int left = context->toolChanger ? context->toolChanger->DelayRelease : 0;
    while (left > 0) {
        AccDelay(std::min(left, kPollMs));
        left -= kPollMs;
        if (AccDrawbarUnclamped() == unclamp) return true;
    }
    return false;
}

int Stop(MachineContext* context)
{
    // The 0 returned lets a caller record the stop and report failure in a single return
    // statement.
    context->stopCode.store(2);
    return 0;
}

}  // namespace

int RequireMachineHomed(MachineContext* context)
{
    if (context->flags.load() & kFlagHomed) return 1;
    MessageBoxRequest box;
    box.text = "The Machine must be homed first.";
    Operator().MessageBox(box);
    return 0;
}

int RunConfigureAtcDialog()
{
    MachineContext* context = GetMachineContext();
    AtcState* state = context ? context->toolChanger : nullptr;
    if (!state) return 0;
    // The dialog edits this copy, and the live stations are written only after it was accepted.
    AtcConfiguration configuration;
    for (int i = 0; i < kAtcStations; ++i)
        configuration.stationTools[static_cast<std::size_t>(i)] = state->stationTool[static_cast<std::size_t>(i)].load();
    // spindleStation can also hold a marker that names no station; the dialog gets -1 for those.
    const int spindle = state->spindleStation.load();
    configuration.inUse = IsAtcStation(spindle) ? spindle : -1;
    if (!Operator().RunAtcConfiguration(configuration)) return 0;

    for (int i = 0; i < kAtcStations; ++i)
        state->stationTool[static_cast<std::size_t>(i)].store(configuration.stationTools[static_cast<std::size_t>(i)]);
    // An empty spindle holds no station's tool, whatever in-use choice the dialog still shows.
    const int inUse = AccToolInSpindle() == 0 ? -1 : configuration.inUse;
    // The tool comes from the table just stored, so an edit to the same station counts: with
    // station 3 in use and its tool changed to 7, tool 7 becomes current.
    if (IsAtcStation(inUse)) {
        context->currentTool.store(state->stationTool[static_cast<std::size_t>(inUse)].load());
        state->spindleStation.store(inUse);
    } else {
        context->currentTool.store(0);
        state->spindleStation.store(kAtcNoStation);
    }
    Operator().PostAtcStations();
    SetAtcVerified(state, 1);
    // Offsets and models are given nothing but the context, so the new stations and current tool
    // have to be stored before these two calls.
    ApplyActiveOffsets(context);
    PlaceToolModels(context);
    return 1;
}

void SetStationTool(AtcState* state, int station, int tool)
{
    // Writes the table entry alone; current tool, spindle station and the verified mark stay as
    // they were.
    if (!state || !IsAtcStation(station)) return;
    state->stationTool[static_cast<std::size_t>(station)].store(tool);
    Operator().PostAtcStations();
}

int PromptReferenceToolChange(MachineContext* context, int insert)
{
    AtcDialogRequest action;
    action.kind = AtcDialogKind::ReferenceAction;
    action.caption = "Reference Tool Insert/Remove";
    action.text = insert ? "Press the machine's E-Stop and open the door.\nThen, insert the Reference Tool into the "
                           "spindle and hold firmly.\nWhen you have done this, press Continue to clamp the draw bar "
                           "on the Reference Tool."
                         : "Press the machine's E-Stop and open the door.\nThen, prepare to catch the Reference Tool "
                           "and press Continue to unclamp the draw bar.\n\nOnce the draw bar has unclamped, remove "
                           "the Reference Tool.";
    // Continue needs the E-Stop pressed, so the drawbar cannot be commanded from here with it
    // released. The input bit is tested under the same condition and has no effect before that.
    action.poll = [context] {
        ResetLimitState(context);
        const bool eStop = context->switchState.load() & kSwitchEStop;
        return AtcDialogState{false, eStop, eStop && TestInputBit(context, kContinueInput)};
    };
    // Closing the dialog in another way and a drawbar that is not confirmed in time both end in
    // Stop, before the second dialog appears.
    if (Operator().RunAtcDialog(action) != AtcDialogContinue) return Stop(context);
    if (!SetDrawbarAndWait(context, insert ? 0 : 1)) return Stop(context);

    AtcDialogRequest ready;
    ready.kind = AtcDialogKind::ReferenceContinue;
    ready.caption = "Ready to Continue...";
    char text[160];
    std::snprintf(text, sizeof text,
                  "Once the Reference Tool has been %s:\n    -> Close the door, and\n    -> Release the machine's E-Stop.",
                  insert ? "Inserted" : "Removed");
    ready.text = text;
    // The reverse of the first poll: the E-Stop must be released and the door closed, unless
    // kDoorIgnored is set. With switches 0x2 and that flag set, Continue is still enabled.
    ready.poll = [context] {
        ResetLimitState(context);
        const uint32_t switches = context->switchState.load();
        const bool doorMatters = !(context->extraFlags.load() & kDoorIgnored);
        const bool enabled = !(switches & kSwitchEStop) && !((switches & kSwitchDoorOpen) && doorMatters);
        return AtcDialogState{false, enabled, enabled && TestInputBit(context, kContinueInput)};
    };
    if (Operator().RunAtcDialog(ready) != AtcDialogContinue) return Stop(context);
    // The stop code is cleared and the drives are enabled only here, after both dialogs; every
    // earlier exit leaves stop code 2.
    context->stopCode.store(0);
    EnableMotors(context, 1);
    return 1;
}

int ValidateAtcStations(MachineContext* context)
{
    AtcState* state = context ? context->toolChanger : nullptr;
    if (!state) return 1;
    int matched = 1;
    for (int i = 0; i < kAtcStations; ++i) {
        auto& entry = state->stationTool[static_cast<std::size_t>(i)];
        const int tool = entry.load();
        // A tool must be defined and, unless it is 0, assigned to this very station. Tool 7 found
        // in station 3 while the library says station 5 is cleared, and if it was the current
        // tool, that becomes 0 as well.
        if (IsToolDefined(tool) && (tool == 0 || GetToolStation(tool) == i)) continue;
        entry.store(0);
        if (tool == context->currentTool.load()) context->currentTool.store(0);
        matched = 0;
    }
    // Has to follow the loop, because a station cleared there now reads as tool 0 and makes the
    // spindle station unknown. The two markers are left alone; any other value outside the
    // stations also reads as tool 0.
    const int spindle = state->spindleStation.load();
    if (spindle != kAtcUnknownStation && spindle != kAtcNoStation) {
        const int tool = IsAtcStation(spindle) ? state->stationTool[static_cast<std::size_t>(spindle)].load() : 0;
        if (tool == 0 || tool != context->currentTool.load()) {
            state->spindleStation.store(kAtcUnknownStation);
            matched = 0;
        }
    }
    if (matched) return 1;
    state->verified.store(0);
    Operator().PostAtcStations();
    return 0;
}

int WaitForAtcCondition(AtcState*, const char* text, int mode)
{
    AtcDialogRequest wait;
    wait.kind = AtcDialogKind::Wait;
    wait.caption = "Waiting...";
    wait.text = text ? text : "";
    // Every mode other than 0 waits for the spindle to stop.
    wait.poll = [mode] { return AtcDialogState{mode == 0 ? AccAirPressureOk() != 0 : AccSpindleRotating() == 0}; };
    return Operator().RunAtcDialog(wait) == AtcDialogContinue ? 1 : 0;
}

int RunToolChangeLine(AtcState*, int tool)
{
    MachineContext* context = GetMachineContext();
    auto run = GetContextExtensions().runLineList;
    // Without a context or an installed line runner nothing is started and the result is 0.
    if (!context || !run) return 0;
    const std::string line = "M6T" + std::to_string(tool);
    return run(context, line.c_str());
}

int UnloadSpindleTool(AtcState* state) { return RunToolChangeLine(state, 0); }

void SetPlaceToolModels(void (*place)(MachineContext* context)) { g_placeToolModels.store(place); }
void SetBuildToolModel(void (*build)(MachineContext* context)) { g_buildToolModel.store(build); }

void PlaceToolModels(MachineContext* context)
{
    // The hook is loaded once, so the pointer that was tested is the one called even if another is
    // installed meanwhile.
    if (auto place = g_placeToolModels.load()) place(context);
}

void BuildToolModel(MachineContext* context)
{
    if (auto build = g_buildToolModel.load()) build(context);
}
