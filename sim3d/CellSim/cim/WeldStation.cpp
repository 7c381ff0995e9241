#include "sim3d/CellSim/cim/WeldStation.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include <cmath>
#include <numbers>

namespace sim3d {

namespace {

constexpr int kFirstSeamVertex = 3;  // vertex 1 the work's centre, 2 the torch's rest

// The station's torch, when its record links one that has its arc (part 11).
gfx::Clump* torchOf(const gfx::Clump& station)
{
    const WyObjectData* r = recordOf(&station);
    gfx::Clump* torch = r ? gfx::Clump::fromHandle(std::uint32_t(r->linkedObject)) : nullptr;
    gfx::Clump* arc = torch ? torch->findTagged(11) : nullptr;
    return arc && arc != torch ? torch : nullptr;
}

// The next seam point in world coordinates, the counter moved on; false when the station has no such
// vertex (a counter or ring size that a layout file set out of reach of its vertices).
bool nextSeamPoint(gfx::Clump& station, gfx::Vec3& point)
{
    WyObjectData* r = recordOf(&station);
    if (!r) return false;
    if (r->solidText > r->link + 2 || r->solidText < kFirstSeamVertex) r->solidText = kFirstSeamVertex;
    const int v = r->solidText;
    if (v > station.vertexCount()) return false;
    ++r->solidText;
    point = station.toWorld(station.vertex(v));
    return true;
}

gfx::Vec3 above(gfx::Vec3 p)
{
    return {p.x, p.y + 0.1f, p.z};
}

}  // namespace

int WeldProcess(SimContext& ctx, CimState& cim, gfx::Clump& station, bool start)
{
    gfx::Clump* robot = PickObjectOverhead(ctx, station);
    CimRobotEntry* e = robot ? FindCimRobot(cim, robot) : nullptr;
    if (!e) {
        SendLineMsg(&ctx, "Fatal Error: Cannot find robot on task list.");
        return 0;
    }
    const int code = EntryKindCode(*e);
    WyObjectData* sr = recordOf(&station);
    WyObjectData* rr = recordOf(robot);
    gfx::Clump* torch = torchOf(station);
    gfx::Clump* hose = station.findTagged(5);
    if ((code != 9 && code != 10) || !sr || !rr || !torch || !hose || hose == &station || station.vertexCount() < 2)
        return 0;
    const std::string name(sr->nameText());
    // A refused command leaves the robot and the station (its seam counter too) as they were.
    if (start && !e->gripperFree) {
        SendLineMsg(&ctx, format("Cannot start process. The welding process of %s is already started.", name.c_str()));
        return 0;
    }
    if (!start && e->gripperFree) {
        SendLineMsg(&ctx, format("Cannot end process. The welding process of %s is already ended.", name.c_str()));
        return 0;
    }
    gfx::Vec3 E;
    if (!nextSeamPoint(station, E)) return 0;
    const gfx::Vec3 H = station.toWorld(station.vertex(2));
    const std::uint32_t arc = torch->findTagged(11)->handle();
    const std::int64_t t0 = tickCountMs();
    const std::int64_t s = e->stepTime;
    if (start) {
        e->gripperFree = 0;
        e->welding = 1;
        rr->linkedObject = std::int32_t(station.handle());
        PlanCimRobotMove(ctx, cim, *e, above(H), 90, t0);
        PlanCimRobotMove(ctx, cim, *e, H, 90, t0 + s / 5);
        AddGripperNode(*e, kNodeTakeTool, 0, {}, station.handle(), e->joints[4], 0);
        const std::int64_t t1 = t0 + 2 * s / 5;
        PlanWeldSeamMove(ctx, cim, *e, station, above(H), 90, t1);
        PlanWeldSeamMove(ctx, cim, *e, station, above(E), 90, t1 + s / 5);
        PlanWeldSeamMove(ctx, cim, *e, station, E, 90, t1 + 2 * s / 5);
        AddGripperNode(*e, kNodeSwitchOn, 0, {}, arc, 0, 0);
    } else {
        e->gripperFree = 1;
        e->welding = 0;
        rr->linkedObject = 0;
        AddGripperNode(*e, kNodeSwitchOff, 0, {}, arc, 0, 0);
        PlanWeldSeamMove(ctx, cim, *e, station, above(E), 90, t0);
        PlanWeldSeamMove(ctx, cim, *e, station, above(H), 90, t0 + s / 4);
        PlanWeldSeamMove(ctx, cim, *e, station, H, 90, t0 + s / 2);
        AddGripperNode(*e, kNodePutTool, 0, {}, e->joints[4], station.handle(), 0);
        PlanCimRobotMove(ctx, cim, *e, above(H), 90, t0 + 3 * s / 4);
    }
    return 1;
}

bool StationIsWelding(CimState& cim, const gfx::Clump& station)
{
    for (const CimRobotEntry& e : cim.robots) {
        const WyObjectData* rr = recordOf(gfx::Clump::fromHandle(e.robot));
        if (e.welding == 1 && rr && std::uint32_t(rr->linkedObject) == station.handle()) return true;
    }
    return false;
}

int FollowWeldSeam(SimContext& ctx, CimState&, CimRobotEntry& e)
{
    gfx::Clump* robot = gfx::Clump::fromHandle(e.robot);
    const WyObjectData* rr = recordOf(robot);
    gfx::Clump* station = rr ? gfx::Clump::fromHandle(std::uint32_t(rr->linkedObject)) : nullptr;
    const WyObjectData* sr = recordOf(station);
    if (!sr || !sr->isType("WELDST") || !torchOf(*station)) {
        // The arm or its station was deleted while it welded: the welding is over (one beep, not one
        // every fourth tick for ever).
        if (!rr || !station) e.welding = 0;
        return 0;
    }
    gfx::Vec3 point;
    if (!nextSeamPoint(*station, point)) return 0;
    const ArmSolution sol = SolveArmTarget(ctx, e, *robot, point, 90);
    if (!sol.found) return 0;
    // The whole change at once: one joint step that also refits the hose.
    MovementNode step;
    step.type = kNodeWeldJoint;
    step.second = station->handle();
    step.inc[0] = float(FirstJointChange(e, *robot, sol.joints[0]));
    for (std::size_t k = 1; k < 5; ++k) step.inc[k] = float(sol.joints[k] - e.j[k]);
    step.extra = sol.slideChange;
    for (std::size_t k = 0; k < 5; ++k) e.j[k] += step.inc[k];
    const double a = -JointYAngle(*robot) * std::numbers::pi / 180.0;
    e.slide += sol.slideChange;
    e.basePos.x += float(std::sin(a) * sol.slideChange);
    e.basePos.z += float(std::cos(a) * sol.slideChange);
    ApplyJointNode(ctx, e, step);
    return 1;
}

}  // namespace sim3d
