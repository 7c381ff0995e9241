/*
 * Binds controller channels to scene objects and passes their changes on to lamps and handlers.
 * ReadDigitalIo splits the layout's texts and hands them to the two Bind functions, which fill
 * slots in the CellState's table. UpdateDigitalChannels and SetDigitalInput later compare an
 * incoming value with the slot's state and act only on a difference. Output changes end with the
 * handler, while input changes are also reported to the host. Without a CellState nothing is read,
 * bound or switched.
 */
#include "sim3d/CellSim/DigitalIo.h"

#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/MachineIoActions.h"
#include "sim3d/CellSim/SensorCameras.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/robots/CellOutputs.h"

#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "platform/Profile.h"

#include <algorithm>

namespace sim3d {

namespace {

constexpr std::size_t kMaxBindingText = 255;

// Row 0 exists in the table but is refused here, so controller numbers index the rows directly.
bool isController(int controller)
{
    return controller >= 1 && controller < kControllerRows;
}

bool isSlot(int slot)
{
    return slot >= 0 && slot < kChannelSlots;
}

// A binding's text: "%s %d %d", numbers that are missing read 0.
struct Binding {
    std::string name;
    int action = 0, inversion = 0;
};

// The fields are read in order, so "NAME 2" gives action 2 and inversion 0.
Binding parseBinding(std::string_view text)
{
    CommandScanner scan(text);
    Binding b;
    b.name = scan.word().value_or("");
    b.action = scan.integer().value_or(0);
    b.inversion = scan.integer().value_or(0);
    return b;
}

// Every CNC model type is accepted besides the names listed.
bool inputType(std::string_view type)
{
    for (std::string_view t : {"EXTABLE", "SENSOR", "FEEDER", "BXFM", "BXFL", "GRVFDR"})
        if (type == t) return true;
    return CncModelOfType(type).has_value();
}

void switchIndicator(const DigitalSlot& slot, int value)
{
    if (gfx::Clump* lamp = gfx::Clump::fromHandle(slot.indicator)) SwitchLamp(*lamp, value == kChannelOn);
}

void runHandler(SimContext& ctx, const DigitalSlot& slot, int value)
{
    // A slot may be bound without a handler; its change then still reaches the lamp and the state.
    if (!slot.handler) return;
    if (gfx::Clump* object = gfx::Clump::fromHandle(slot.object)) slot.handler(ctx, *object, value);
}

}  // namespace

void ResetDigitalIo(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return;
    // Replacing the whole tables also drops the accepted marks of the axes sets and sets all
    // channel counts to 0, so updates switch nothing until a layout is read.
    cell->io = DigitalIoTable();
    cell->axes = AxesTables();
}

void ReadDigitalIo(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return;
    const plat::Profile layout(ctx.layoutPath);
    for (int n = 1; n < kControllerRows; ++n) {
        const std::string section = format("DigitalI/O%d", n);
        // The clamp keeps c - 1 within the slots and the count within 16 bits: a layout giving 40
        // gets 17 channels.
        const int channels = std::clamp(layout.GetInt(section, "NumDChannels", 0), 0, kChannelSlots);
        cell->io.numChannels[std::size_t(n)] = std::int16_t(channels);
        for (int c = 1; c <= channels; ++c) {
            // A missing key yields the default " ", which is skipped just like an empty text.
            std::string out = layout.GetString(section, format("OUT%d", c), " ").substr(0, kMaxBindingText);
            if (!out.empty() && out != " ") {
                const Binding b = parseBinding(out);
                // Channel names count from 1 and slots from 0: "OUT1" fills slot 0. The result is
                // ignored, so an output that cannot be bound leaves its slot as it was.
                BindDigitalOutAction(ctx, b.name, n, c - 1, b.action, b.inversion);
            }
            std::string in = layout.GetString(section, format("IN%d", c), " ").substr(0, kMaxBindingText);
            if (in.empty() || in == " ") continue;
            const Binding b = parseBinding(in);
            gfx::Clump* object = b.name.empty() ? nullptr : FindObjectByName(ctx, b.name);
            // The message quotes the entire layout text, not just the name, so that the entry can
            // be found.
            if (!object)
                SendLineMsg(&ctx, formatText(AppText("CannotReadDigitalIo"), {std::string_view(in)}));
            else
                BindDigitalInAction(ctx, *object, n, c - 1, b.action);
        }
    }
}

int BindDigitalOutAction(SimContext& ctx, std::string_view name, int controller, int slot, int action, int inversion)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isController(controller) || !isSlot(slot)) return 0;
    gfx::Clump* object = name.empty() ? nullptr : FindObjectByName(ctx, name);
    const WyObjectData* record = recordOf(object);
    DigitalAction handler = nullptr;
    // Any other name may be a robot's gripper ("<robot>_Gripper").
    if (!record || !MachineOutputAction(record->typeText(), action, handler))
        return BindRobotGripperOutput(ctx, name, controller, slot);
    // This is asked before the slot is touched, so a refusal leaves an earlier binding intact.
    if (!CellObjectOutputBindable(ctx, *object)) return 0;
    DigitalSlot& s = cell->io.outputs[std::size_t(controller)][std::size_t(slot)];
    // Starting at off means that a first value of 0 changes nothing and a first 1 runs the
    // handler. The lamp handle is not touched.
    s.state = kChannelOff;
    s.object = object->handle();
    s.handler = handler;
    const bool machine = CncModelOfType(record->typeText()).has_value();
    // For objects that are no CNC model the layout's action and inversion are stored as 0, so
    // their outputs follow the host's value directly.
    s.action = std::int16_t(machine ? action : 0);
    s.inversion = machine ? inversion : 0;
    return 1;
}

int BindDigitalInAction(SimContext& ctx, gfx::Clump& object, int controller, int slot, int action)
{
    CellState* cell = CellStateOf(ctx);
    WyObjectData* record = recordOf(&object);
    if (!cell || !record || !isController(controller) || !isSlot(slot)) return 0;
    const std::string_view type = record->typeText();
    if (!inputType(type)) {
        SendLineMsg(&ctx, formatText(AppText("ThereIsNoDigitalInAction"), {type}));
        return 0;
    }
    // The action range is checked before the slot is written, so a bad number binds nothing.
    if (action < 1 || action > 5) {
        SendLineMsg(&ctx, formatText(AppText("NotValidSwitch"), {type}));
        return 0;
    }
    DigitalSlot& s = cell->io.inputs[std::size_t(controller)][std::size_t(slot)];
    s.action = std::int16_t(action);
    s.state = kChannelOff;
    s.object = object.handle();
    s.handler = MachineInputAction(type, action);
    // An object bound to several inputs keeps only the slot of the last binding here.
    record->uniformScale = slot;  // the object's own input, for the actions that switch it
    if (record->isType("SENSOR")) BindSensorSlot(ctx, object, slot);
    return 1;
}

// Walks the channels in use and returns 1 when at least one changed. Inputs go through
// SetDigitalInput, outputs are switched here.
int UpdateDigitalChannels(SimContext& ctx, int controller, bool outputs, std::span<const std::int32_t> values)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return 0;
    if (!isController(controller)) {
        SendLineMsg(&ctx, "IDS_CannotUpdateDigitalChannel");
        return 0;
    }
    int changed = 0;
    // The robot's impact test that an output's action runs compares the robot's values with this command's.
    if (outputs) {
        // The row is cleared first so that no values of an earlier command remain. Place 0 takes
        // the controller and the values follow from place 1, as far as the row reaches.
        cell->commandValues = {};
        cell->commandValues[0] = controller;
        for (std::size_t i = 0; i < values.size() && i + 1 < cell->commandValues.size(); ++i)
            cell->commandValues[i + 1] = values[i];
    }
    const int channels = cell->io.numChannels[std::size_t(controller)];
    for (int i = 0; i < channels; ++i) {
        const int v = std::size_t(i) < values.size() && values[std::size_t(i)] != 0 ? 1 : 0;
        if (!outputs) {
            // Each input that changes sends its own report, so a command changing three inputs
            // gives three.
            changed |= SetDigitalInput(ctx, controller, i, v);
            continue;
        }
        DigitalSlot& s = cell->io.outputs[std::size_t(controller)][std::size_t(i)];
        if (s.state == kChannelUnbound) continue;
        // Inversion applies to missing values too: a channel the command leaves out counts as 0,
        // and an inverted output then turns on.
        const int value = s.inversion ? 1 - v : v;
        if (value == s.state) continue;
        switchIndicator(s, value);
        // The state is stored only after the handler has run, so OutputState still gives the old
        // value while the handler works.
        runHandler(ctx, s, value);
        s.state = value;
        changed = 1;
    }
    return changed;
}

int SetDigitalInput(SimContext& ctx, int controller, int slot, int value)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isController(controller) || !isSlot(slot)) return 0;
    // Any nonzero value becomes kChannelOn; a raw 2 would otherwise equal kChannelUnbound.
    value = value != 0 ? kChannelOn : kChannelOff;
    DigitalSlot& s = cell->io.inputs[std::size_t(controller)][std::size_t(slot)];
    if (s.state == kChannelUnbound || value == s.state) return 0;
    switchIndicator(s, value);
    runHandler(ctx, s, value);
    s.state = value;
    // The report reads the states from the table, so it must follow the assignment to include this
    // change.
    ReportDigitalInputs(ctx, controller);
    return 1;
}

void ReportDigitalInputs(SimContext& ctx, int controller)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isController(controller)) return;
    std::string text = format("INPUT_DIGITAL %d ", controller);
    const DigitalRow& row = cell->io.inputs[std::size_t(controller)];
    // Unbound channels are reported as 0. Controller 2 with three channels, the second on, gives
    // "INPUT_DIGITAL 2 0 1 0 " with a blank at the end.
    for (int i = 0; i < cell->io.numChannels[std::size_t(controller)]; ++i)
        text += row[std::size_t(i)].state == kChannelOn ? "1 " : "0 ";
    SendCellMessage(&ctx, text);
}

int OutputState(SimContext& ctx, int controller, int channel)
{
    CellState* cell = CellStateOf(ctx);
    // Channels count from 1, so channel 0 becomes slot -1 and reads as unbound, as does any other
    // number out of range.
    if (!cell || !isController(controller) || !isSlot(channel - 1)) return kChannelUnbound;
    return cell->io.outputs[std::size_t(controller)][std::size_t(channel - 1)].state;
}

}  // namespace sim3d
