/*
 * Maps an object type and an action code to the function that a digital channel runs, and holds
 * the functions that move mill vises, push buttons and doors. The two lookups only choose an
 * action; it runs later, with the machine and the channel's value. The actions here find their
 * parts by tag on each call and set absolute placements, so repeating a value does not add up.
 * They also read the cell's robot flag or clamp type at that moment, not at binding.
 */
#include "sim3d/CellSim/MachineIoActions.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/LatheIoActions.h"

#include "sim3d/robots/CellOutputs.h"
#include "sim3d/robots/MachineTending.h"
#include "sim3d/welding/WeldingCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/IWindowSystem.h"

#include "gfx/Clump.h"

#include <array>

namespace sim3d {

namespace {

void place(gfx::Clump& part, gfx::Vec3 at)
{
    // Replaces the whole joint, so the offset counts from the part's unmoved place and not from
    // where the last call left it.
    part.setJoint(gfx::Matrix::translation(at));
}

// Output action 2 of the mills without a tool changer: the vise in a plain cell, the machine's cycle in a
// robot cell.
void millOutput2(SimContext& ctx, gfx::Clump& machine, int value)
{
    // Tested at each switch, so a channel bound before the flag was set still follows it
    // afterwards.
    if (cellGlobals().robotCellFlag == 0)
        MoveViseJaws(ctx, machine, value);
    else
        StartMillCycle(ctx, machine, value);
}

void pushButton(SimContext&, gfx::Clump& machine, int value)
{
    // In a robot cell the input leaves the button as it is.
    if (cellGlobals().robotCellFlag) return;
    gfx::Clump* button = machine.findTagged(22);
    if (!button) return;
    place(*button, value ? gfx::Vec3{0, -0.01f, 0} : gfx::Vec3{0, 0, 0});
    const gfx::Surface s = value ? gfx::Surface{0.6f, 0.4f, 0.4f} : gfx::Surface{0.5f, 0.3f, 0.2f};
    button->forEachPolygon([&](gfx::Polygon& p) { p.surface = s; });
}

// A door that turns about one axis through its part's origin: open when the input is on.
template <int Tag, int AxisX, int AxisY, int Degrees>
void turningDoor(SimContext&, gfx::Clump& machine, int value)
{
    // Tag, axis and angle are template arguments, so each door becomes a plain function with the
    // signature of an action and needs no stored data.
    if (cellGlobals().robotCellFlag) return;
    gfx::Clump* door = machine.findTagged(Tag);
    if (!door) return;
    // Zero restores the identity joint, which is the closed door; the angle is absolute, so a
    // second 1 does not turn it further.
    door->setJoint(value ? gfx::Matrix::rotation({float(AxisX), float(AxisY), 0}, float(Degrees)) : gfx::Matrix());
}

}  // namespace

bool MachineOutputAction(std::string_view type, int action, DigitalAction& out)
{
    // Cleared first, so a code that matches nothing below leaves the channel without an action.
    out = nullptr;
    const std::optional<CncModel> model = CncModelOfType(type);
    if (model) {
        // Machine clamps, machine cycles, door linkages and the lathes' doors are the robot cells'
        // actions.
        switch (*model) {
        case CncModel::Kavmill:
        case CncModel::Zormill:
            if (action == 2) out = millOutput2;
            break;
        case CncModel::Dovemill:
        case CncModel::Quillmill:
            if (action == 4) out = MoveViseJaws;
            break;
        case CncModel::Zorlathe:
        case CncModel::Kavlathe:
            out = LatheOutputAction(*model, action);
            break;
        default:
            break;
        }
        // Asked only when the switch chose nothing: action 2 of a Kavmill stays with millOutput2,
        // while its action 3 comes here. The result is true even if this finds none, because the
        // type itself takes bindings.
        if (!out) out = RobotCellMachineOutput(*model, action);
        return true;
    }
    if (type == "WELDING") {
        // Only action 1 switches the welder; the other codes bind the channel to nothing.
        if (action == 1) out = StartStopWelding;
        return true;
    }
    return CellObjectOutputAction(type, action, out);
}

DigitalAction MachineInputAction(std::string_view type, int action)
{
    const std::optional<CncModel> model = CncModelOfType(type);
    if (!model) return nullptr;
    // Handed out for every model; on one without part 22 the press does nothing.
    if (action == 1) return pushButton;
    if (action != 2) return nullptr;
    switch (*model) {
    case CncModel::Kavmill: return turningDoor<18, 1, 0, 80>;
    case CncModel::Zormill: return turningDoor<18, 1, 0, 150>;
    case CncModel::Quillmill: return turningDoor<23, 1, 0, 90>;
    case CncModel::Pelrouter: return turningDoor<18, 0, 1, -90>;
    case CncModel::Zorlathe:
    case CncModel::Kavlathe: return LatheInputAction(*model, action);
    case CncModel::Dovemill: return DoorLinkageInput;
    default: return nullptr;
    }
}

void MoveViseJaws(SimContext&, gfx::Clump& machine, int value)
{
    const int type = cellGlobals().clampType;
    if (type != 2 && type != 3) return;
    gfx::Clump* jaw1 = machine.findTagged(201);
    gfx::Clump* jaw2 = machine.findTagged(202);
    // Both jaws must exist, even for type 3, which moves only the second.
    if (!jaw1 || !jaw2) return;
    if (type == 3) {
        place(*jaw2, value ? gfx::Vec3{-0.01f, 0, -0.01f} : gfx::Vec3{0, 0, 0});
        return;
    }
    if (!value) {
        place(*jaw1, {-0.125f, 0, 0});
        place(*jaw2, {0, 0, 0.08f});
        return;
    }
    // Closing distances used when there is no stock or its box is empty.
    float w = 0.02f, dz = 0.02f;
    // The jaws close by the stock's own size: a stock 0.06 wide in x and 0.04 deep in z puts jaw 1
    // at x = -0.06 and jaw 2 at z = 0.04, against -0.125 and 0.08 when open.
    if (gfx::Clump* stock = machine.findTagged(400)) {
        const gfx::Box b = stock->bounds();
        if (!b.empty()) {
            w = b.max.x - b.min.x;
            dz = b.max.z - b.min.z;
        }
    }
    place(*jaw1, {-w, 0, 0});
    place(*jaw2, {0, 0, dz});
}

void SwitchLamp(gfx::Clump& lamp, bool on)
{
    lamp.forEachPolygon([on](gfx::Polygon& p) { p.surface.ambient = on ? 0.7f : 0.2f; });
    // Sounds for switching off as well as on; without a window system the lamp changes silently.
    if (IWindowSystem* w = globals().windows) w->beep();
}

}  // namespace sim3d
