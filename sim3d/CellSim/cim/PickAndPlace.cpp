/*
 * Turns robot commands into timed moves and gripper nodes queued on the robot's table entry. A
 * pick or put checks device, robot, object and gripper, then plans from one base time: above the
 * point, down, grip or release, back up and, after some puts, out of the machine. The entry
 * carries state between commands: gripperFree and approach change while planning, so the next
 * command is judged by the planned outcome. The speed functions rescale the step times that space
 * later plans.
 */
#include "sim3d/CellSim/cim/PickAndPlace.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/DevicePlaces.h"
#include "sim3d/CellSim/cim/PneumaticStation.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "platform/Profile.h"

#include <cmath>
#include <cstdint>

namespace sim3d {

namespace {

std::string objectNameOf(const gfx::Clump* c)
{
    const WyObjectData* r = recordOf(c);
    return r ? std::string(r->nameText()) : std::string();
}

bool isHydrast(const gfx::Clump* c)
{
    const WyObjectData* r = recordOf(c);
    return r && r->isType("HYDRAST");
}

}  // namespace

// The first test that fails sends its message and ends the lookup. The clump is filled in last, so
// a failed lookup returns both pointers null.
RobotLookup FindCimRobotById(SimContext& ctx, CimState& cim, int robot)
{
    RobotLookup out;
    gfx::Clump* rc = FindObjectByExtId(ctx, robot);
    const WyObjectData* rr = recordOf(rc);
    if (!rc || !rr) {
        SendLineMsg(&ctx, format("Robot %d not found.", robot));
        return out;
    }
    const ObjectType* row = objectTypeRow(ObjectTypeIndex(std::string(rr->typeText())));
    if (!row || std::fabs(row->reach) < 0.0005f) {
        SendLineMsg(&ctx, format("Object %d is not a robot.", robot));
        return out;
    }
    if (DeviceKindIndex(rr->typeText()) < 0) {
        SendLineMsg(&ctx, format("Internal Error: Robot %s is not on table.", std::string(rr->nameText()).c_str()));
        return out;
    }
    out.entry = FindCimRobot(cim, rc);
    if (!out.entry) {
        SendLineMsg(&ctx, "Fatal Error: Cannot find robot on task list.");
        return out;
    }
    out.clump = rc;
    return out;
}

// The first rule that fits wins: deltaAbove for a holder without a record, the slanted HYDRAST
// approach, the first abovePoints entry with the holder's name, then deltaAbove again.
gfx::Vec3 AboveApproachPoint(const CimState& cim, const gfx::Clump* holder, gfx::Vec3 p)
{
    const WyObjectData* r = recordOf(holder);
    if (!r) return {p.x, p.y + cim.settings.deltaAbove, p.z};
    if (r->isType("HYDRAST")) {
        // The point lies 0.1 back along the joint's heading and 0.05 up: at 0 degrees (x, y +
        // 0.05, z - 0.1), at 90 degrees (x - 0.1, y + 0.05, z).
        const double a = JointYAngle(*holder) * 3.14159265358979 / 180.0;
        return {p.x - float(std::sin(a) * 0.1), p.y + 0.05f, p.z - float(std::cos(a) * 0.1)};
    }
    for (const AbovePoint& ap : cim.settings.abovePoints)
        if (ap.name == r->nameText()) return p + ap.offset;
    return {p.x, p.y + cim.settings.deltaAbove, p.z};
}

// One HYDRAST or one listed name at either end is enough for angle 0. A source without a record or
// a null target falls back to approachGeneral.
float ChooseApproachAngle(const CimState& cim, const gfx::Clump* source, const gfx::Clump* target)
{
    if (!recordOf(source) || !target) return cim.settings.approachGeneral;
    if (isHydrast(source) || isHydrast(target)) return 0;
    const std::string s = objectNameOf(source), t = objectNameOf(target);
    for (const std::string& n : cim.settings.approachNames)
        if (n == s || n == t) return 0;
    return cim.settings.approachGeneral;
}

// solidText serves here as a 1-based vertex number on the root clump, so it must lie in 1 to
// vertexCount. On false, *point is left unwritten and must not be read.
bool MachineExitPoint(const gfx::Clump& device, gfx::Vec3* point)
{
    gfx::Clump* top = const_cast<gfx::Clump&>(device).root();
    const WyObjectData* r = recordOf(top);
    if (!r) return false;
    static constexpr const char* kMachines[] = {"BXFM", "BXFL", "PCMILL", "PCTURN", "LENGRV", "CMM",
                                                "CALPST", "KAVLATHE", "ZORLATHE", "PELROUTER", "DOVEMILL", "VISION"};
    bool listed = false;
    for (const char* m : kMachines) listed |= r->isType(m);
    if (!listed || r->solidText < 1 || r->solidText > top->vertexCount()) return false;
    *point = top->toWorld(top->vertex(r->solidText));
    return true;
}

int PickOrPlace(SimContext& ctx, CimState& cim, int robot, int object, int device, int position, bool pick)
{
    gfx::Clump* dev = FindObjectByExtId(ctx, device);
    if (const WyObjectData* dr = recordOf(dev)) {
        // These cases end without a message: GLUE and CALP devices, and an object whose root
        // already is the jig, for picks as well as puts.
        if (dr->isType("GLUE") || dr->isType("CALP")) return 0;
        gfx::Clump* obj = FindObjectByExtId(ctx, object);
        if ((dr->isType("JIG") || dr->isType("PNEUJIG")) && obj && obj->root() == dev) return 0;
    }
    RobotLookup found = FindCimRobotById(ctx, cim, robot);
    if (!found.entry) return 0;
    CimRobotEntry& e = *found.entry;
    const int code = EntryKindCode(e);
    if (code == 2) return 0;
    // The pneumatic station makes its own checks, so it branches off before the part and template
    // tests and their messages.
    if (code == 40) return PneuStationPickOrPlace(ctx, cim, e, robot, object, device, position, pick);

    gfx::Clump* obj = FindObjectByExtId(ctx, object);
    const WyObjectData* orec = recordOf(obj);
    if (!obj || !orec) {
        SendLineMsg(&ctx, format("Cannot move or close. Part or template %d not found.", object));
        return 0;
    }
    const bool isTemplate = orec->isType("TEMPLATE");
    if (!isTemplate && !orec->isType("PART")) {
        SendLineMsg(&ctx, format("Cannot move or close. Object %d is not a part or template.", object));
        return 0;
    }
    // Codes 1 and 30 take templates only. They skip the gripperFree tests below, though their
    // picks and puts still update the flag.
    const bool storage = code == 1 || code == 30;
    if (storage && !isTemplate) {
        SendLineMsg(&ctx, format("Cannot move or close. Object %d is not a template.", object));
        return 0;
    }
    if (object == device) {
        SendLineMsg(&ctx, format("Cannot move or close. Duplciate part or template %d.", object));
        return 0;
    }
    const TargetPoint tp = DeviceTargetPoint(ctx, cim, device, position);
    if (!tp.holder) return 0;
    const std::string robotName = objectNameOf(found.clump);
    gfx::Vec3 target = tp.point;
    const gfx::Clump* approachHolder = nullptr;
    if (pick) {
        if (!storage && !e.gripperFree) {
            SendLineMsg(&ctx, format("Cannot move. The gripper of %s is already closed.", robotName.c_str()));
            return 0;
        }
        // A pick aims at where the object is now, not at the device's point; tp.holder only helps
        // to choose the angle. A put aims at tp.point and comes in with the approach the entry
        // already holds.
        target = obj->worldOrigin();
        approachHolder = obj->root();
        e.approach = ChooseApproachAngle(cim, obj->root(), tp.holder->root());
    } else {
        if (!storage && e.gripperFree) {
            SendLineMsg(&ctx, format("Cannot close. The gripper of %s is already open.", robotName.c_str()));
            return 0;
        }
        approachHolder = tp.holder->root();
    }
    // The tool stops this far above the target. The grab offsets for codes 9, 10, 14 and 20
    // include the same lift.
    const float lift = isTemplate ? 0.04f : 0.02f;
    const gfx::Vec3 above = AboveApproachPoint(cim, approachHolder, target);
    const gfx::Vec3 lowered{target.x, target.y + lift, target.z};
    const std::int64_t t = tickCountMs();
    // Moves are a third of a step apart: with stepTime 3000 they are planned for t, t + 1000, t +
    // 2000 and, for a machine exit, t + 3000.
    const std::int64_t s = e.stepTime;
    PlanCimRobotMove(ctx, cim, e, above, e.approach, t);
    PlanCimRobotMove(ctx, cim, e, lowered, e.approach, t + s / 3);
    const DeviceKind* kind = EntryKind(e);
    const float tool = kind ? kind->toolOffset : 0;
    if (!pick) {
        e.gripperFree = 1;
        // Codes 30 and 41 release at the place's own angle. The approach is changed after the move
        // down is planned, so only the release and the moves after it use the new angle.
        if (code == 30 || code == 41) e.approach = tp.angle;
        AddGripperNode(e, kNodeRelease, e.approach, tp.offset, obj->handle(), tp.holder->handle(), 0);
    } else {
        bool grab = true;
        gfx::Vec3 offset;
        switch (code) {
        case 1:
            offset = {-0.055f, 0.025f - tool, 0.025f};
            break;
        case 9:
        case 10: {
            // With tool 0.1 and a part (lift 0.02), approach 0 gives (-0.09, -0.03, 0) and another
            // angle gives (-0.12, 0, 0).
            const float c = e.approach == 0 ? 0.03f : 0;
            offset = {c - tool - lift, -c, 0};
            break;
        }
        case 14:
        case 20:
            offset = {0, -(tool + lift), 0};
            break;
        case 30:
            offset = {0.055f, 1.002f, 0.23f};
            e.approach = std::fabs(tp.angle);
            break;
        case 41:
            offset = {0, -tool, 0};
            break;
        default:
            // Other codes queue no grab and leave gripperFree alone, but the arm still goes down
            // and back up.
            grab = false;
            break;
        }
        if (grab) {
            e.gripperFree = 0;
            AddGripperNode(e, kNodeGrab, e.approach, offset, obj->handle(), e.joints[4], 0);
        }
    }
    PlanCimRobotMove(ctx, cim, e, above, e.approach, t + 2 * s / 3);
    gfx::Vec3 exit;
    if (!pick && (code == 9 || code == 10) && MachineExitPoint(*tp.holder, &exit))
        PlanCimRobotMove(ctx, cim, e, exit, e.approach, t + s);
    return 0;
}

int SendRobotToDevice(SimContext& ctx, CimState& cim, int robot, int device, int position)
{
    gfx::Clump* rc = FindObjectByExtId(ctx, robot);
    CimRobotEntry* e = FindCimRobot(cim, rc);
    if (!e) {
        SendLineMsg(&ctx, "Cannot find robot on task list.");
        return 0;
    }
    const TargetPoint tp = DeviceTargetPoint(ctx, cim, device, position);
    if (!tp.holder) return 0;
    // Stops 0.03 above the place and keeps the current approach; the gripper state is neither
    // tested nor changed.
    const gfx::Vec3 p{tp.point.x, tp.point.y + 0.03f, tp.point.z};
    PlanCimRobotMove(ctx, cim, *e, p, e->approach, tickCountMs());
    return 0;
}

int RotateCimRobot(SimContext& ctx, CimState& cim, int robot, int count)
{
    CimRobotEntry* e = FindCimRobot(cim, FindObjectByExtId(ctx, robot));
    if (!e) return 0;
    const std::int64_t now = tickCountMs();
    // Bounded: a count from the line is not a reason to queue millions of nodes.
    const int n = count < 0 ? 0 : count > 360 ? 360 : count;
    for (int i = 0; i < n; ++i) {
        AddMovementNode(*e, {10, 0, 0, 0, 0}, 0, now + 100 * i);
        // The stored first joint follows, so that a later move plans from where the robot will be.
        e->j[0] += 10;
    }
    return 0;
}

namespace {

// Works from the base times, so repeated changes don't add up: base 3000 gives 1500 at divisor 2
// and 1000 at 3. The divisor must not be 0, which both callers test. The palette interval changes
// only while a conveyor slot is in use.
void rescaleSpeeds(CimState& cim, int divisor)
{
    auto divided = [divisor](int base) {
        const long long v = (long long)base / divisor;  // 64-bit: the smallest int over -1 does not overflow
        return int(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    for (CimRobotEntry& e : cim.robots) e.stepTime = divided(e.baseStepTime);
    bool anyConveyor = false;
    for (const ConveyorSlot& s : cim.conveyors.slots) anyConveyor |= s.used;
    if (anyConveyor) cim.paletteInterval = divided(cim.paletteBaseInterval);
}

}  // namespace

int SetCimSpeed(SimContext&, CimState& cim, int factor)
{
    // Stored before the zero test, so a factor of 0 is remembered while the step times stay as
    // they were.
    cimShared().speedFactor = factor;
    if (factor == 0) return 0;
    rescaleSpeeds(cim, factor);
    return 1;
}

int ReloadCimSpeed(SimContext& ctx, CimState& cim)
{
    // A missing entry reads 1, which brings back the base times. The shared speedFactor is not
    // touched.
    const int speed = plat::Profile(ctx.layoutPath).GetInt("General", "Speed", 1);
    if (speed == 0) return 0;
    rescaleSpeeds(cim, speed);
    return 1;
}

}  // namespace sim3d
