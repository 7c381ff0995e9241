/*
 * Lets a robot take the welding gun from its stand and hang it back, and keeps hose and cable
 * attached to it meanwhile. The gripper's closing and opening call in here first and get -1 when
 * the gun is not concerned. Otherwise position and angle are compared within a tolerance before
 * the gun changes its parent. The gun's held flag in the welding state and the gripper's held
 * handle are set and cleared as a pair, and later motions rely on the flag to move the hose and
 * advance an active weld.
 */
#include "sim3d/welding/WeldGun.h"

#include "sim3d/welding/WeldStep.h"
#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PartDropping.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include <algorithm>
#include <cmath>

namespace sim3d {

namespace {

// The gun's vertex that sits on the gripper's grip point while it is held.
constexpr int kGunGripVertex = 201;

// The gripper's angle about the vertical axis, as the gripping takes it, from set 1's accepted joints.
float gripperAngle(SimContext& ctx, const RobotTaskEntry& e)
{
    // Joint values are thousandths of a degree. With the base at 0, joint 0 at 30000 and joint 4
    // at 10000 the angle is 30 + 90 - 10 = 110.
    const JointValueRow& v = CellStateOf(ctx)->axes.jointValues[1];
    gfx::Clump* base = gfx::Clump::fromHandle(e.base);
    return (base ? GetClumpWorldAngle(*base) : 0) + float(v[0] / 1000) + 90 - float(v[4] / 1000);
}

bool anglesAgree(float a, float b, float window)
{
    // Brings the difference into -180 to 180 so that angles either side of a full turn compare as
    // close: 359 and 2 differ by 357, which becomes -3 and fits a window of 3.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d) <= window;
}

// The host that takes every reply has its robot placed exactly; a hand-driven one gets more room.
float angleWindow(const SimContext& ctx)
{
    return ctx.initSendStatus == 1 ? 3.0f : 5.0f;
}

float distanceWindow(const SimContext& ctx)
{
    return ctx.initSendStatus == 1 ? 0.003f : 0.01f;
}

gfx::Clump* gripBody(SimContext& ctx, RobotTaskEntry& e)
{
    Gripper* g = GripperOf(ctx, e);
    return g ? clumpAt(g->body) : nullptr;
}

bool gripPoint(SimContext& ctx, RobotTaskEntry& e, const WeldingState& ws, gfx::Vec3& out)
{
    gfx::Clump* body = gripBody(ctx, e);
    // Vertex numbers count from 1. On failure the output is left unset, so callers must test the
    // result before using it.
    if (!body || ws.gripPointVertex < 1 || ws.gripPointVertex > body->vertexCount()) return false;
    out = body->toWorld(body->vertex(ws.gripPointVertex));
    return true;
}

// A cylinder modelled along +y from its origin, stood from `from` along `direction` and stretched by `stretch`.
gfx::Matrix alongDirection(gfx::Vec3 from, gfx::Vec3 direction, float stretch)
{
    const gfx::Vec3 y = gfx::normalized(direction);
    // The helper axis must not be near parallel to the direction, or the cross product would
    // vanish and leave no sideways axis; a steep direction therefore uses x instead of y.
    const gfx::Vec3 side = std::fabs(y.y) < 0.9f ? gfx::Vec3{0, 1, 0} : gfx::Vec3{1, 0, 0};
    const gfx::Vec3 x = gfx::normalized(gfx::cross(y, side)), z = gfx::cross(x, y);
    // The stretch comes first, while the cylinder still lies along its own y axis; after the turn
    // it would distort the shape.
    gfx::Matrix m = gfx::Matrix::scaling({1, stretch, 1});
    m.combine(gfx::Matrix::fromAxes(x, y, z, from), gfx::Combine::Postcat);
    return m;
}

}  // namespace

// Works from current world positions alone, so it can be called after any move of the gun. Pieces
// that are absent are passed over, and the gun or welder itself stands in for a missing connection
// point.
void UpdateWeldGunHose(SimContext& ctx)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws) return;
    gfx::Clump* point = clumpAt(ws->hosePoint);
    if (!point) point = clumpAt(ws->gun);
    if (!point) return;
    const gfx::Vec3 p = point->worldOrigin();
    if (gfx::Clump* hose = clumpAt(ws->hose)) {
        // The hose model spans 1.05 at scale 1, so a connection point at height 0.95 leaves it
        // unstretched and one at 1.475 halves it.
        gfx::Matrix m = gfx::Matrix::scaling({1, (2 - p.y) / 1.05f, 1});
        m.combine(gfx::Matrix::translation(p), gfx::Combine::Postcat);
        hose->setJoint(m);
    }
    const gfx::Vec3 top{p.x, 2, p.z};
    if (gfx::Clump* ball = clumpAt(ws->hoseTop)) ball->setJoint(gfx::Matrix::translation(top));
    gfx::Clump* cable = clumpAt(ws->cable);
    gfx::Clump* end = clumpAt(ws->cablePoint);
    if (!end) end = clumpAt(ws->welder);
    if (cable && end && ws->cableRestLength > 0) {
        const gfx::Vec3 d = end->worldOrigin() - top;
        const float length = gfx::length(d);
        // With a rest length of 0.8 and a gap of 1.2 the cable is stretched 1.5 times. A zero gap
        // has no direction, so the cable keeps its last placement.
        if (length > 0) cable->setJoint(alongDirection(top, d, length / ws->cableRestLength));
    }
}

int PickUpWeldGun(SimContext& ctx, RobotTaskEntry& e)
{
    WeldingState* ws = WeldingOf(ctx);
    gfx::Clump* gun = ws ? clumpAt(ws->gun) : nullptr;
    gfx::Clump* body = gripBody(ctx, e);
    gfx::Vec3 grip;
    if (!gun || !body || !gripPoint(ctx, e, *ws, grip) || gun->vertexCount() < kGunGripVertex) return 0;
    if (!anglesAgree(gripperAngle(ctx, e), GetClumpWorldAngle(*gun), angleWindow(ctx))) return 0;
    const gfx::Vec3 handle = gun->toWorld(gun->vertex(kGunGripVertex));
    if (gfx::distance(handle, grip) > distanceWindow(ctx)) return 0;
    gfx::Matrix placed = gun->localToWorld();
    // Removes the offset the tolerance let through, so that the handle sits exactly on the grip
    // point before the gun is tied to the gripper. Putting down depends on this, as it measures
    // the grip point in place of the handle.
    placed.combine(gfx::Matrix::translation(grip - handle), gfx::Combine::Postcat);
    gun->setJoint(placed);
    ReparentKeepingPlace(ctx, *gun, body);
    ws->gunHeld = true;
    UpdateWeldGunHose(ctx);
    return 1;
}

int PutDownWeldGun(SimContext& ctx, RobotTaskEntry& e)
{
    WeldingState* ws = WeldingOf(ctx);
    gfx::Clump* gun = ws ? clumpAt(ws->gun) : nullptr;
    gfx::Clump* stand = ws ? clumpAt(ws->stand) : nullptr;
    gfx::Vec3 grip;
    if (!gun || !stand || !gripPoint(ctx, e, *ws, grip) || ws->standGripVertex < 1) return 0;
    if (!anglesAgree(gripperAngle(ctx, e), GetClumpWorldAngle(*stand), angleWindow(ctx))) return 0;
    const gfx::Vec3 seat = stand->toWorld(stand->vertex(ws->standGripVertex));
    // Held a little above its seat, the gun drops into the stand.
    if (grip.y > seat.y && grip.y - seat.y < 0.08f) grip.y = seat.y;
    if (gfx::distance(grip, seat) > distanceWindow(ctx)) return 0;
    // The gun must leave the gripper first, because the stand's world matrix is a valid joint only
    // for a clump without a parent.
    ReparentKeepingPlace(ctx, *gun, nullptr);
    gun->setJoint(stand->localToWorld());
    UpdateWeldGunHose(ctx);
    ws->gunHeld = false;
    return 1;
}

int CloseGripperOnWeldGun(SimContext& ctx, int set, RobotTaskEntry& e, Gripper& g, gfx::Clump& part)
{
    const WyObjectData* r = NearestRecord(&part);
    if (!r || !r->isType("WELDGUN")) return -1;
    if (!PickUpWeldGun(ctx, e)) {
        if (IWindowSystem* w = globals().windows) w->beep();
        return 0;
    }
    // The gun's own handle is stored, not that of the part found, because opening compares it with
    // the gun in the welding state.
    g.held = clumpAt(WeldingOf(ctx)->gun)->handle();
    // The opening is kept in the slot after the last joint, in thousandths: 19000 here is the 19.0
    // reported to the host.
    CellStateOf(ctx)->axes.jointValues[std::size_t(set)][std::size_t(e.jointCount)] = 19000;
    SetGripperOpening(ctx, e, 19000);
    if (ctx.initSendStatus == 1) SendCellMessage(&ctx, format("SETGRIPPER 1 %f 0 ", 19.0));
    return 1;
}

int OpenGripperOnWeldGun(SimContext& ctx, int set, RobotTaskEntry& e, Gripper& g, int opening)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ws->gunHeld || g.held != ws->gun) return -1;
    if (!PutDownWeldGun(ctx, e)) {
        // Stored value and drawn fingers both go back to the given opening so that they agree; the
        // gun stays held.
        CellStateOf(ctx)->axes.jointValues[std::size_t(set)][std::size_t(e.jointCount)] = opening;
        SetGripperOpening(ctx, e, opening);
        SendWeldText(ctx, "ErrorCannotOpenGripper");
        return 0;
    }
    g.held = 0;
    return 1;
}

bool IsWeldedPart(const gfx::Clump& part)
{
    const WyObjectData* r = recordOf(&part);
    return r && r->reach != 0 && IsGrippableType(r->typeName);
}

gfx::Clump* PartToTake(SimContext& ctx, gfx::Clump& part)
{
    return IsWeldedPart(part) ? FindWeldAssemblyRoot(ctx, &part) : &part;
}

float WeldedAssemblyBottom(gfx::Clump& assembly, float own)
{
    // Starting from the caller's height means an assembly without recorded parts returns it
    // unchanged. With 0.80 given and parts reaching down to 0.75 and 0.90 the result is 0.75.
    float lowest = own;
    assembly.forEach([&lowest](gfx::Clump& c) {
        if (!recordOf(&c)) return;
        gfx::Vec3 lo, hi;
        ClumpWorldExtent(c, 0, &lo, &hi);
        lowest = std::min(lowest, lo.y);
    });
    return lowest;
}

void AfterRobotMotion(SimContext& ctx, RobotTaskEntry& e)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ws->gunHeld || &e != WeldingRobot(ctx)) return;
    // The hose follows every motion with the gun held, welding or not. A weld step that returns 0
    // ends the process.
    UpdateWeldGunHose(ctx);
    if (ws->active && !WeldStep(ctx)) EndWeldingProcess(ctx, 1);
}

}  // namespace sim3d
