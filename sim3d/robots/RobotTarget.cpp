/*
 * Turns a click on a scene object into joint values for a robot and sends them to the host. The
 * hit point is moved into the robot's frame, shifted for what the gripper holds and for the
 * approach distance, then solved by inverse kinematics. If the solve fails or leaves the first
 * joint's range and the robot has a slide, the slide is placed first and the solve repeated.
 * Points are in metres, slide travel in micrometres and joint values in thousandths of a degree,
 * so each hand-over converts.
 */
#include "sim3d/robots/RobotTarget.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/SetJointReply.h"

#include "sim3d/welding/WeldGunImpact.h"
#include "sim3d/welding/WeldTargets.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/Kinematics.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/ViewRecord.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace sim3d {

namespace {

constexpr double kTargetRadiansPerDegree = 0.017453289;

// Rotates clockwise for a positive angle: at 90 degrees (1, 0) becomes (0, -1). A call with -alpha
// is undone by one with alpha, which is how the slide code enters and leaves the slide's frame.
void turn(double& x, double& y, double angle)
{
    const double nx = x * std::cos(angle) + y * std::sin(angle);
    const double ny = y * std::cos(angle) - x * std::sin(angle);
    x = nx;
    y = ny;
}

void outOfReach(SimContext& ctx)
{
    if (globals().windows) globals().windows->beep();
    SendLineMsg(&ctx, AppText("TargetIsOutOfRobotsReach"));
}

}  // namespace

void AdjustSlideTravel(double x, double y, double& travel, double length)
{
    // A robot standing at either end of its slide keeps its place. The travel alone changes here,
    // so the caller has to shift y by the opposite amount to keep the target where it is.
    if (!(std::fabs(x) < 200000) || travel == 0 || travel == -length) return;
    if ((y > 0 && std::fabs(travel) < length + 200000) || (y <= 0 && std::fabs(travel) < 200000))
        travel -= 200000;
    else
        travel += 200000;
}

int ComputeSlidePosition(SimContext&, int kindRow, double v, double alphaDegrees, double& X, double& Y, double& travel)
{
    if (kindRow < 0 || kindRow >= kDeviceKindRows) return 0;
    const DeviceKind& kind = globals().deviceKinds[std::size_t(kindRow)];
    const double L1 = kind.baseAngleMin, U1 = kind.baseAngleMax;
    const double alpha = alphaDegrees * kTargetRadiansPerDegree;
    const bool turned = std::fabs(alpha) >= 0.0005;
    double x = X * 1e6, y = Y * 1e6;
    if (turned) turn(x, y, -alpha);
    // In the slide's frame y runs along the slide, and y plus travel is the target's fixed place
    // on it. With y -500000 and travel -1000000 the sum is -1500000; on a slide of 3000000 the
    // travel becomes -1500000 and y 0, the robot square to the target.
    const double a = y + travel;
    travel = std::fmin(std::fmax(a, -v), 0.0);
    AdjustSlideTravel(x, a, travel, v);
    X = x / 1e6;
    Y = (a - travel) / 1e6;
    if (turned) turn(X, Y, alpha);
    const double phi = std::atan2(Y, X);
    // The first joint counts opposite to the kind's base angles, so limits of -150 and 170 allow
    // -170 to 150 here.
    if (-U1 <= phi / kTargetRadiansPerDegree && phi / kTargetRadiansPerDegree <= -L1) return 1;
    x = X * 1e6, y = Y * 1e6;
    if (turned) turn(x, y, -alpha);
    // The joint's two limits as directions in the slide's frame. Putting the target on one of
    // these rays makes y equal tan(N) * x, and the travel takes up the difference.
    const double A = alpha - L1 * kTargetRadiansPerDegree, B = alpha - U1 * kTargetRadiansPerDegree;
    const double N = std::fabs(phi - B) < std::fabs(phi + A) ? B : A;
    travel = travel + y - std::tan(N) * x;
    y = std::tan(N) * x;
    // This limit would need a place off the slide, so the other limit's ray is used and the travel
    // held between -v and 0.
    if (travel < -v || travel > 0) {
        const double N2 = A != N ? A : B;
        travel = travel - (std::tan(N2) * x - y);
        y = std::tan(N2) * x;
        travel = std::fmin(std::fmax(travel, -v), 0.0);
    }
    if (turned) turn(x, y, alpha);
    if (std::fabs(x) < 200000 && travel != 0 && travel != -v) {
        if (turned) turn(x, y, -alpha);
        const double before = travel;
        AdjustSlideTravel(x, y, travel, v);
        // Keeps y plus travel constant over the step, so the target does not shift in the world.
        y += before - travel;
        if (turned) turn(x, y, alpha);
    }
    X = x / 1e6;
    Y = y / 1e6;
    return 1;
}

int SendRobotToPickedObject(SimContext& ctx, ViewRecord& view, int mode, int px, int py, int set)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !view.camera || !ctx.scene || !isAxesSet(set)) return 0;
    const gfx::PickResult hit = ctx.scene->pick(*view.camera, px, py);
    if (!hit.hit()) {
        SendLineMsg(&ctx, AppText("NoObjectFound"));
        return 0;
    }
    const std::array<int, 6>& opt = ctx.sendOptions;
    const JointValueRow& first = cell->axes.jointValues[1];
    const JointValueRow& own = cell->axes.jointValues[std::size_t(set)];
    // Summed wide: three joint values of the host may overflow 32 bits together.
    double pitch = opt[0] == 1 ? -double((std::int64_t(first[1]) + first[2] + first[3]) / 1000) : opt[2];
    double roll = opt[1] == 1 ? double(own[4] / 1000) : opt[3];
    const double approach = (ctx.mainView.nextClick == 8 ? opt[5] : opt[4]) / 1000.0;

    RobotTaskEntry* entry = TaskEntryOfSet(ctx, set, AppText("CannotFindRobot"));
    gfx::Clump* robot = entry ? entry->objectClump() : nullptr;
    const WyObjectData* record = recordOf(robot);
    if (!record) return 0;
    const int row = DeviceKindIndex(record->typeText());
    if (row < 0) return 0;

    // Mode 7 aims at the welding cell's targets (an object's origin elsewhere); the others at the picked point.
    gfx::Vec3 p = hit.point;
    WeldClickTarget weld;
    if (mode == 7) {
        weld = WeldingClickTarget(ctx, *hit.clump);
        p = weld.point;
    }
    // Z is the negated world y, so every subtraction from Z below raises the target along world y.
    double X = -p.x, Y = p.z, Z = -p.y;
    if (const Gripper* g = GripperOf(ctx, *entry)) {
        if (const WyObjectData* held = recordOf(gfx::Clump::fromHandle(g->held)); held && held->isType("TEMPLATE")) Z -= 0.026;
        if (mode != 7 && GripperHoldsWeldGun(ctx, *g)) Z -= 0.069;
    }
    // A welding target with its own pose brings its final pitch and its own height offset; the
    // approach distance and the sign change apply only to the others.
    if (weld.ownPose) {
        pitch = weld.pitch;
        roll = weld.roll;
        Z -= weld.lowerZ;
    } else {
        Z -= approach;
        pitch = -pitch;
    }
    if (gfx::Clump* base = gfx::Clump::fromHandle(entry->base)) {
        const gfx::Vec3 o = base->worldOrigin();
        X += o.x;
        Y -= o.z;
        // Height counts from the underside of the base, or from its origin when it has no bounds.
        Z += base->worldBounds().empty() ? o.y : base->worldBounds().min.y;
        const double theta = double(GetClumpWorldAngle(*base)) * kTargetRadiansPerDegree;
        if (std::fabs(theta) >= 0.0005) Rotate2D(&X, &Y, theta);
    }
    const DeviceKind& kind = globals().deviceKinds[std::size_t(row)];
    // The solver takes no kind argument, so the row must be selected before either solve.
    SelectRobotKinematics(row);
    double joints[5] = {};
    bool error = false;
    RobotInverseKinematics(X, Y, Z, pitch, roll, joints, &error);

    std::array<double, 13> values{};
    // Axes the solver does not compute keep their present values, so the host is not told to move
    // them.
    for (std::size_t i = 5; i < 12; ++i) values[i] = own[i];
    const bool slide = record->reach > 0.01f && entry->slideAxis > 0 && entry->slideAxis <= 12;
    const double j1 = joints[0] / kTargetRadiansPerDegree;
    if (slide && (error || j1 < -kind.baseAngleMax || j1 > -kind.baseAngleMin)) {
        double travel = own[std::size_t(entry->slideAxis - 1)];
        ComputeSlidePosition(ctx, row, double(record->reach) * 1e6, record->size1, X, Y, travel);
        values[std::size_t(entry->slideAxis - 1)] = travel;
        // The first solve may have set the flag; only the second one counts from here.
        error = false;
        RobotInverseKinematics(X, Y, Z, pitch, roll, joints, &error);
    }
    const double j1deg = joints[0] / kTargetRadiansPerDegree;
    // The slide may have put the target exactly on a joint limit, where rounding alone would
    // otherwise refuse it.
    if (error || j1deg < -kind.baseAngleMax - 0.001 || j1deg > -kind.baseAngleMin + 0.001) {
        outOfReach(ctx);
        return 0;
    }
    // Radians to thousandths of a degree: 1.5707963 becomes about 90000.
    for (std::size_t i = 0; i < 5; ++i) values[i] = joints[i] / 0.000017453289;
    // Here the fifth joint also makes up for the first joint's turn: roll 30 with joint 1 at 20
    // degrees gives 50000.
    if (weld.joint5 == 1) values[4] = (weld.roll * kTargetRadiansPerDegree + joints[0]) / 0.000017453289;
    if (weld.joint5 == 2) values[4] = weld.roll * kTargetRadiansPerDegree / 0.000017453289;
    SendLineMsg(&ctx, " ");
    // A feeder's next part stays parked until the robot's motion to the clicked object has been checked.
    if (CellState* cell = CellStateOf(ctx)) cell->refill.robotSent = true;
    SendSetJoint(ctx, std::span<const double>(values.data(), 8));
    return 1;
}

}  // namespace sim3d
