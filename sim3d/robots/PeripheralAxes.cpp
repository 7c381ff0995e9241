/*
 * Turns layout texts into axis bindings and moves what those bindings point at. BindPeripheralAxis
 * picks a target and a mover from the text and stores them in the cell's peripherals table, where
 * the joint command finds them and passes MovePeripheralAxis the change in value. Targets are kept
 * as clump handles and looked up again at each move, so one that no longer resolves is skipped.
 * Moves are relative and add up on the target's joint, so binding has to come before the first
 * command that should drive the axis.
 */
#include "sim3d/robots/PeripheralAxes.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include "platform/Profile.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace sim3d {

namespace {

// The lengths are compared first, so the loop can index both texts. The cast to unsigned char is
// needed because toupper is undefined for negative char values.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Types a gripper can take, which a belt carries along.
bool grippable(const WyObjectData& r)
{
    for (const char* t : {"BOX", "CYLINDER", "HCYLINDER", "BALL", "WELDBOX", "WPLATE1", "TEMPLATE", "PART1_0", "PART2_0",
                          "PART3_0", "PART4_0", "PART1_1", "PART2_1", "PART3_1", "PART4_1", "DEMO_PART"})
        if (r.isType(t)) return true;
    return false;
}

// The last value starts at 0, so the first command after binding moves the target by its full
// value.
void bind(AxisBinding& b, std::uint32_t target, AxisMover mover)
{
    b = {0, target, mover};
}

int moveBelt(SimContext& ctx, gfx::Clump& belt, float d)
{
    // The riders are collected before any is moved, because detaching a part changes the child
    // list being walked.
    std::vector<gfx::Clump*> riding;
    for (int i = 0; i < belt.childCount(); ++i)
        if (const WyObjectData* r = recordOf(belt.child(i)); r && grippable(*r)) riding.push_back(belt.child(i));
    const gfx::Vec3 origin = belt.worldOrigin();
    for (gfx::Clump* part : riding) {
        part->transformJoint(gfx::Matrix::translation({d, 0, 0}), gfx::Combine::Postcat);
        const gfx::Vec3 at = part->worldOrigin();
        // The distance is measured level in the world, so height does not count and either end of
        // the belt drops parts. A part 0.41 out that moves on by 0.01 stands at 0.42 and leaves
        // the belt.
        if (std::hypot(at.x - origin.x, at.z - origin.z) > 0.415f) {
            // Off the belt's end: it keeps its place in the world and falls onto what lies below.
            part->setJoint(part->localToWorld());
            // The world matrix had to become the part's joint while its parents could still be
            // asked; once detached, that joint alone places it. The scene takes ownership before
            // the part is dropped.
            if (gfx::ClumpPtr loose = part->detach()) DropPart(ctx, *ctx.scene->add(std::move(loose)));
        }
    }
    return riding.empty() ? 0 : 1;
}

}  // namespace

// Linear movers read delta in millionths of a metre and the rotary table in thousandths of its
// angle: 250000 is 0.25 m on a belt, 90000 an angle of 90 on a table. The result is 0 for a zero
// delta, a lost target or a belt with nothing on it.
int MovePeripheralAxis(SimContext& ctx, const AxisBinding& b, std::int32_t delta)
{
    gfx::Clump* target = gfx::Clump::fromHandle(b.target);
    if (delta == 0 || !target) return 0;
    // Divided as double, since a float cannot hold every 32-bit value exactly.
    const float metres = float(double(delta) / 1e6);
    switch (b.mover) {
    case AxisMover::RotaryTable:
        if (gfx::Clump* table = target->findTagged(1)) {
            table->transformJoint(gfx::Matrix::rotation({0, 1, 0}, float(double(delta) / 1000)), gfx::Combine::Precat);
            return 1;
        }
        return 0;
    case AxisMover::Belt: return moveBelt(ctx, *target, metres);
    case AxisMover::LinearX:
    case AxisMover::LinearZ:
    case AxisMover::LinearXNegated: {
        RobotTaskEntry* e = FindRobotTask(ctx, target);
        if (!e) {
            SendLineMsg(&ctx, "Cannot find XY Table on task list.");
            return 0;
        }
        // On an XY table LinearZ drives joint part 1 and LinearX part 2; single linear axes use
        // part 2 as well, with the sign turned round.
        gfx::Clump* part = e->joint(b.mover == AxisMover::LinearZ ? 1 : 2);
        if (!part) return 0;
        const gfx::Vec3 by = b.mover == AxisMover::LinearZ ? gfx::Vec3{0, 0, metres}
                                                           : gfx::Vec3{b.mover == AxisMover::LinearXNegated ? -metres : metres, 0, 0};
        part->transformJoint(gfx::Matrix::translation(by), gfx::Combine::Precat);
        return 1;
    }
    case AxisMover::Slide: {
        const WyObjectData* r = recordOf(target->root());
        const float alpha = r ? r->size1 : 0;
        gfx::Matrix m = target->joint();
        // Turning by -alpha, shifting along Z and turning back by alpha leaves the orientation as
        // it was and shifts the target along the direction that lies at alpha. With alpha 0 it is
        // a plain move along Z.
        m.combine(gfx::Matrix::rotation({0, 1, 0}, -alpha), gfx::Combine::Postcat);
        m.combine(gfx::Matrix::translation({0, 0, metres}), gfx::Combine::Postcat);
        m.combine(gfx::Matrix::rotation({0, 1, 0}, alpha), gfx::Combine::Postcat);
        target->setJoint(m);
        // A shown working envelope travels with the robot.
        if (r && GetEnv(ctx, r->intId)) {
            SetRobotEnvelope(ctx, r->intId, 0);
            SetRobotEnvelope(ctx, r->intId, 1);
        }
        return 1;
    }
    default: return 0;
    }
}

// The text is tried as an object's name, then as an XY table's slide, then as the robot's own
// slide; an object of some other type falls through to the later tries.
bool BindPeripheralAxis(SimContext& ctx, const std::string& text, int set, int axis)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isAxesSet(set) || axis < 1 || axis >= kPeripheralAxes) return false;
    AxisBinding& b = cell->peripherals[std::size_t(set)][std::size_t(axis)];
    // Cleared before anything is tried, so a text that fails leaves the axis without a mover
    // instead of with its former target.
    b = AxisBinding();
    if (gfx::Clump* object = FindObjectByName(ctx, text)) {
        const WyObjectData* r = recordOf(object);
        const std::string_view type = r ? r->typeText() : std::string_view();
        if (type == "RTABLE") return bind(b, object->handle(), AxisMover::RotaryTable), true;
        if (type == "BELTCVO" || type == "BELTCVG") return bind(b, object->handle(), AxisMover::Belt), true;
        if (type.substr(0, 3) == "LSB" || type == "WY_X") return bind(b, object->handle(), AxisMover::LinearXNegated), true;
    }
    if (text.rfind("WYXY", 0) == 0) {
        // "WYXY1_X" splits at its first underscore into the table's name "WYXY1" and the slide
        // letter X. A text ending at the underscore gives no letter and is refused.
        const std::size_t cut = text.find('_');
        if (cut == std::string::npos) return false;
        gfx::Clump* table = FindObjectByName(ctx, text.substr(0, cut));
        const WyObjectData* r = recordOf(table);
        if (!r || !r->isType("WYXY")) return false;
        const char which = cut + 1 < text.size() ? text[cut + 1] : '\0';
        if (which != 'X' && which != 'Y') {
            SendLineMsg(&ctx, "IDS_InvalidAxisTypeForXYTable");
            return false;
        }
        // The cell's own XY table shape has its slides the other way round.
        const bool swapped = ResourceFileExists("WYXYCELLN.RWX");
        // The inequality works as an exclusive or: Y drives LinearX and X drives LinearZ, and the
        // other way round when the cell's own shape file exists.
        const bool xMover = (which == 'Y') != swapped;
        bind(b, table->handle(), xMover ? AxisMover::LinearX : AxisMover::LinearZ);
        return true;
    }
    gfx::Clump* robot = gfx::Clump::fromHandle(cell->axes.objects[std::size_t(set)]);
    const WyObjectData* r = recordOf(robot);
    if (r && equalNoCase(text, std::string(r->nameText()) + "_LSB")) {
        RobotTaskEntry* e = FindRobotTask(cell->tasks, robot);
        if (r->reach > 0 && e) {
            // The impact test reads this number to compare the slide's value too; without it, a
            // command that moves only the slide would not count as robot motion.
            e->slideAxis = std::int16_t(axis);
            gfx::Clump* base = gfx::Clump::fromHandle(e->base);
            bind(b, base ? base->handle() : robot->handle(), AxisMover::Slide);
            return true;
        }
        if (r->reach <= 0) {
            SendLineMsg(&ctx, "IDS_HandleAxisFunErrorHasNoLSB");
            return false;
        }
    }
    SendLineMsg(&ctx, "IDS_HandleAxisFunErrorNotFound");
    return false;
}

void ReadPeripheralAxes(SimContext& ctx, int set, int jointCount)
{
    const plat::Profile layout(ctx.layoutPath);
    std::string summary;
    // Value jointCount + 1 is the gripper's, so a five-joint arm reads axes 7 to 13. A missing,
    // empty or "0" entry leaves that axis's binding untouched.
    for (int a = jointCount + 2; a <= 13; ++a) {
        const std::string key = format("Axis%d", a);
        const std::string value = layout.GetString(format("Axes%d", set), key, "0");
        if (value == "0" || value.empty()) continue;
        BindPeripheralAxis(ctx, value, set, a);
        summary += key + ": " + value + ". ";
    }
    SendLineMsg(&ctx, "Peripherals: " + summary);
}

}  // namespace sim3d
