/*
 * Plays back each robot's queue of timed movement nodes. Registering an object fills a table entry
 * from its device-kind row: part handles, starting joint values and step time. Nodes are then
 * appended to that entry, and StepCimRobots takes the due ones off the head and hands them to the
 * joint, tool, hose, switch or gripper code. Grab and release nodes move an object between clumps
 * by detaching it and giving it a new joint in the holder's frame. Clumps are kept as handles and
 * looked up again at each use, so one that no longer resolves is skipped.
 */
#include "sim3d/CellSim/cim/CimRobots.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/MachineCycles.h"
#include "sim3d/CellSim/cim/WeldStation.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "platform/Profile.h"

namespace sim3d {

namespace {

struct StartJoints {
    const char* type;
    float j2, j3, j4;
};
// Values for joints 2 to 4; joints 1 and 5 start at 0. A type not listed keeps the defaults of its
// entry.
constexpr StartJoints kStartJoints[] = {
    {"WY9", -90, 75, 90},        {"WY4", -120, 95, 88},     {"BRC", -90, 76.66f, 13.34f},
    {"HP3", -90, 76.66f, 13.34f}, {"LR200iC", -90, 79.6f, 10}, {"IRB140", -90, 90, 0},
};

// A tag of 0 or less means the kind has no such part; searching for 0 could hit an ordinary
// untagged clump.
gfx::Clump* robotTaggedPart(gfx::Clump& robot, int tag)
{
    return tag > 0 ? robot.findTagged(tag) : nullptr;
}

std::uint32_t handleOrZero(gfx::Clump* c)
{
    return c ? c->handle() : 0;
}

std::string_view robotType(const CimRobotEntry& e)
{
    const WyObjectData* r = recordOf(gfx::Clump::fromHandle(e.robot));
    return r ? r->typeText() : std::string_view();
}

// These types close on the measured width of the object; the others move their fingers by a fixed
// amount.
bool fingerGripper(std::string_view type)
{
    return type == "WY4" || type == "WY9" || type == "WY14";
}

// Hands the object over to the holder and closes the fingers. A kind outside the list, a missing
// clump or a failed detach ends it before the fingers move.
void runGrab(SimContext& ctx, CimRobotEntry& e, const MovementNode& n)
{
    const int code = EntryKindCode(e);
    if (code != 1 && code != 9 && code != 10 && code != 14 && code != 20 && code != 30 && code != 40 && code != 41) return;
    gfx::Clump* object = gfx::Clump::fromHandle(n.object);
    gfx::Clump* holder = gfx::Clump::fromHandle(n.holder);
    if (!object || !holder) return;
    gfx::Matrix m = gfx::Matrix::translation(n.offset);
    // The turns orient the object about its own origin; they do not move its place.
    if (code == 9 || code == 10) m.rotate({0, 0, 1}, -n.angle, gfx::Combine::Precat);
    // For kind 30 this cancels the common -90 turn below, so the object ends up square with the
    // holder; for kind 41 the two turns add up to -180.
    if (code == 30) m.rotate({0, 1, 0}, 90, gfx::Combine::Precat);
    if (code == 41) m.rotate({0, 1, 0}, -90, gfx::Combine::Precat);
    m.rotate({0, 1, 0}, -90, gfx::Combine::Precat);
    gfx::ClumpPtr owned = object->detach();
    if (!owned) return;
    owned->setJoint(m);
    holder->addChild(std::move(owned));
    if (gfx::Clump* robot = gfx::Clump::fromHandle(e.robot)) {
        if (fingerGripper(robotType(e)))
            AnimateGripperOnPart(ctx, *robot, e.row, object, true);
        else
            AnimateGripperFingers(ctx, *robot, e.row, 1);
    }
}

// Counterpart of runGrab, open to every kind. The joint starts from the node's offset, and the
// type of the holder then decides on extra turns or a different seat.
int runRelease(SimContext& ctx, CimState& cim, CimRobotEntry& e, const MovementNode& n)
{
    const int code = EntryKindCode(e);
    gfx::Clump* object = gfx::Clump::fromHandle(n.object);
    gfx::Clump* holder = gfx::Clump::fromHandle(n.holder);
    if (!object || !holder) return 0;
    gfx::Matrix m = gfx::Matrix::translation(n.offset);
    // True when the holder is part of the robot's own clump tree, such as a storage place of the
    // system itself.
    const bool ownPlace = holder->root()->handle() == e.robot;
    if (code == 40 || ((code == 30 || code == 41) && ownPlace)) m.rotate({0, 1, 0}, n.angle, gfx::Combine::Precat);
    const WyObjectData* hr = recordOf(holder);
    if (hr && hr->isType("PALETTE")) {
        // The half turn on a pallet depends on exactly one conveyor slot being in use; with none
        // or several the direction is ignored.
        int conveyors = 0;
        for (const ConveyorSlot& s : cim.conveyors.slots) conveyors += s.used ? 1 : 0;
        if (conveyors == 1 && cimShared().conveyorDirection == 1) m.rotate({0, 1, 0}, 180, gfx::Combine::Precat);
    }
    if (hr && (hr->isType("M4AS") || hr->isType("M6AS"))) m.rotate({0, 1, 0}, 180, gfx::Combine::Precat);
    const WyObjectData* orec = recordOf(object);
    if (hr && orec && hr->isType("PART") && orec->isType("PART")) {
        // A part stacked on a part sits on the holder's matching seat.
        for (int k = 211; k <= 220; ++k) {
            // Tag 211 on the object pairs with 111 on the holder, and so on up to 220 with 120.
            // The loop does not stop at a match, so the highest matching pair decides.
            gfx::Clump* mine = object->findTagged(k);
            gfx::Clump* seat = mine && mine != object ? holder->findTagged(k - 100) : nullptr;
            if (!seat || seat == holder) continue;
            const auto inv = holder->localToWorld().inverse();
            // Replaces the whole matrix, dropping the node's offset and the turns made so far. If
            // the holder's transform has no inverse, the earlier matrix stays.
            if (inv) m = gfx::Matrix::translation(inv->transformPoint(seat->worldOrigin()));
        }
    }
    gfx::ClumpPtr owned = object->detach();
    if (owned) {
        owned->setJoint(m);
        holder->addChild(std::move(owned));
    } else {
        // The object may be gone after this, which is why the gripper call below looks it up again
        // by handle instead of using the pointer.
        DestroyObjectClump(object, ctx);
    }
    if (gfx::Clump* robot = gfx::Clump::fromHandle(e.robot)) {
        if (fingerGripper(robotType(e)))
            AnimateGripperOnPart(ctx, *robot, e.row, gfx::Clump::fromHandle(n.object), false);
        else
            AnimateGripperFingers(ctx, *robot, e.row, -1);
    }
    return code == 1 || code == 30 ? 1 : 0;
}

// The result is 1 when the node asks for a redraw, and StepCimRobots merges it into its own
// result.
int runNode(SimContext& ctx, CimState& cim, CimRobotEntry& e, const MovementNode& n)
{
    switch (n.type) {
    case kNodeJoint:
    case kNodeWeldJoint:
        ApplyJointNode(ctx, e, n);
        return 1;
    case kNodeGrab:
        runGrab(ctx, e, n);
        return 0;
    case kNodeRelease:
        return runRelease(ctx, cim, e, n);
    case kNodeTakeTool:
    case kNodePutTool:
        RunToolNode(ctx, e, n);
        return 0;
    case kNodeSwitchOn:
    case kNodeSwitchOff:
        if (gfx::Clump* c = gfx::Clump::fromHandle(n.object)) c->setState(n.type == kNodeSwitchOn ? gfx::kClumpOn : gfx::kClumpOff);
        return 1;
    case kNodeHose:
        if (gfx::Clump* c = gfx::Clump::fromHandle(n.object)) FitWeldStationHose(ctx, *c);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

DeviceKind* EntryKind(const CimRobotEntry& entry)
{
    if (entry.row < 0 || entry.row >= kDeviceKindRows) return nullptr;
    return &globals().deviceKinds[std::size_t(entry.row)];
}

// An entry without a row gives 0, which matches none of the kind tests here.
int EntryKindCode(const CimRobotEntry& entry)
{
    const DeviceKind* k = EntryKind(entry);
    return k ? k->kindCode : 0;
}

// Checks everything that can fail before building the entry, so a refused object leaves the table
// untouched.
bool RegisterCimRobot(SimContext& ctx, CimState& cim, gfx::Clump& object)
{
    const WyObjectData* r = recordOf(&object);
    if (!r || int(cim.robots.size()) >= kMaxCimRobots) return false;
    const std::string type(r->typeText());
    const int row = DeviceKindIndex(type);
    if (row < 0) return false;
    const DeviceKind& kind = globals().deviceKinds[std::size_t(row)];
    CimRobotEntry e;
    e.robot = object.handle();
    e.row = row;
    const auto& tags = kind.partTags;
    // Kind 10 has the tag of its fifth moving part in slot 5, the other kinds in slot 6.
    const int fifth = kind.kindCode == 10 ? tags[5] : tags[6];
    e.joints = {handleOrZero(robotTaggedPart(object, tags[1])), handleOrZero(robotTaggedPart(object, tags[2])),
                handleOrZero(robotTaggedPart(object, tags[3])), handleOrZero(robotTaggedPart(object, tags[4])),
                handleOrZero(robotTaggedPart(object, fifth))};
    gfx::Clump* base = robotTaggedPart(object, tags[0]);
    e.base = handleOrZero(base);
    e.approach = cim.settings.approachGeneral;
    for (const StartJoints& s : kStartJoints)
        if (type == s.type) e.j = {0, s.j2, s.j3, s.j4, 0};
    // For these kinds the third joint value is a height, not an angle, so it starts at the world
    // height of the fifth part.
    if (kind.kindCode == 14 || kind.kindCode == 41)
        if (gfx::Clump* p5 = gfx::Clump::fromHandle(e.joints[4])) e.j[2] = p5->worldOrigin().y;
    if (base) {
        e.basePos = base->worldOrigin();
        e.basePos.y -= kind.baseHeightOffset;
    } else {
        e.basePos = object.worldOrigin();
    }
    // The layout file can set a step time per type under "Robots"; 2000 applies when it has no
    // entry.
    const int step = plat::Profile(ctx.layoutPath).GetInt("Robots", type, 2000);
    e.stepTime = e.baseStepTime = step;
    cim.robots.push_back(std::move(e));
    return true;
}

CimRobotEntry* FindCimRobot(CimState& cim, const gfx::Clump* robot)
{
    if (!robot) return nullptr;
    for (CimRobotEntry& e : cim.robots)
        if (e.robot == robot->handle()) return &e;
    return nullptr;
}

void AddMovementNode(CimRobotEntry& entry, const std::array<float, 5>& inc, float extra, std::int64_t due, int type,
                     std::uint32_t second)
{
    MovementNode n;
    n.type = type;
    n.inc = inc;
    n.extra = extra;
    n.due = due;
    n.second = second;
    entry.nodes.push_back(n);
}

void AddGripperNode(CimRobotEntry& entry, int type, float angle, gfx::Vec3 offset, std::uint32_t object,
                    std::uint32_t holder, std::int64_t due)
{
    MovementNode n;
    n.type = type;
    n.angle = angle;
    n.offset = offset;
    n.object = object;
    n.holder = holder;
    n.due = due;
    entry.nodes.push_back(n);
}

int StepCimRobots(SimContext& ctx, CimState& cim)
{
    const std::int64_t now = tickCountMs();
    int changed = 0;
    // Index loop: a node may reach the table (a process ending), never adding or removing entries.
    for (std::size_t i = 0; i < cim.robots.size(); ++i) {
        CimRobotEntry& e = cim.robots[i];
        // Only the head is tested, so a late node holds back those behind it even if they are due.
        // A node due exactly now waits for a later tick.
        while (!e.nodes.empty() && e.nodes.front().due < now) {
            // Copied and removed before it runs, so the node stays valid even if its handler
            // changes the queue.
            const MovementNode n = e.nodes.front();
            e.nodes.pop_front();
            changed |= runNode(ctx, cim, e, n);
        }
        // The counter is shared by all robots and advances only on visits to a welding robot with
        // an empty queue. A single welding robot thus follows its seam when the count reaches 4,
        // 8, 12 and so on.
        if (e.nodes.empty() && e.welding == 1 && (++cim.weldVisits % 4) == 0) {
            if (FollowWeldSeam(ctx, cim, e) == 0) {
                if (globals().windows) globals().windows->beep();
            } else {
                changed = 1;
            }
        }
    }
    return changed;
}

}  // namespace sim3d
