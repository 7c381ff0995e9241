/*
 * Turns a target point for a CIM robot into timed movement nodes, and applies such nodes to the
 * robot's parts. Planning chooses its method by the device's kind code, updates the joint values
 * and slide in the robot's entry at once, and queues the increments; the visible parts move when
 * ApplyJointNode is given the nodes. So the entry runs ahead of the picture, the next plan starts
 * where the last one ends, and nodes must be applied once each and in order. The gripper functions
 * at the end bypass the nodes and move the finger parts directly.
 */
#include "sim3d/CellSim/cim/CimPlanners.h"

#include "sim3d/CellSim/cim/CimRobots.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/Kinematics.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim3d {

namespace {

constexpr double kPlanDegToRad = std::numbers::pi / 180.0;
constexpr double kIkRadiansPerDegree = 0.017453289;
// Smallest change per step that counts as movement, for degrees and lengths alike.
constexpr float kTiny = 0.0005f;

gfx::Clump* jointPart(const CimRobotEntry& e, int k)
{
    return gfx::Clump::fromHandle(e.joints[std::size_t(k)]);
}

std::string robotName(const CimRobotEntry& e)
{
    const WyObjectData* r = recordOf(gfx::Clump::fromHandle(e.robot));
    return r ? std::string(r->nameText()) : std::string();
}

// Spreads the R steps over a third of the entry's step time: 600 with R = 2 gives 100 between
// nodes. R must not be 0, which RenderStepCount ensures.
std::int64_t stepInterval(const CimRobotEntry& e, int R)
{
    return std::int64_t(e.stepTime / R / 3);
}

gfx::Vec3 jointAxisOfCode(int code)
{
    return code == 1 ? gfx::Vec3{1, 0, 0} : code == 2 ? gfx::Vec3{0, 1, 0} : gfx::Vec3{0, 0, 1};
}

// Multiplies onto the part's present joint matrix, so repeated calls add up. A part that was not
// found is left out.
void turnPart(gfx::Clump* p, gfx::Vec3 axis, float degrees)
{
    if (p && degrees != 0) p->transformJoint(gfx::Matrix::rotation(axis, degrees), gfx::Combine::Precat);
}

void movePart(gfx::Clump* p, gfx::Vec3 t)
{
    if (p && (t.x != 0 || t.y != 0 || t.z != 0)) p->transformJoint(gfx::Matrix::translation(t), gfx::Combine::Precat);
}

// Increments split into R equal joint steps appended from `start`, d apart; false when all are tiny.
bool appendEqualSteps(CimRobotEntry& e, const std::array<float, 5>& total, int R, std::int64_t start)
{
    bool any = false;
    // The limit is tested on one step, not on the total: 0.0008 over 2 steps is 0.0004 each and
    // plans nothing.
    for (float t : total) any |= std::fabs(t / float(R)) >= kTiny;
    if (!any) return false;
    std::array<float, 5> inc{};
    for (std::size_t k = 0; k < 5; ++k) inc[k] = total[k] / float(R);
    const std::int64_t d = stepInterval(e, R);
    for (int i = 0; i < R; ++i) {
        for (std::size_t k = 0; k < 5; ++k) e.j[k] += inc[k];
        AddMovementNode(e, inc, 0, start + i * d);
    }
    return true;
}

struct SlidePlan {
    bool ok = false;
    float change = 0;          // total slide change
    double joints[5] = {};     // degrees
};

// A robot on a slide of length L: the slide position nearest the target in the horizontal plane.
SlidePlan planSlideBase(const CimRobotEntry& e, const gfx::Clump& robot, float L, gfx::Vec3 T, float approach)
{
    SlidePlan plan;
    // At least one step: a slide shorter than 1/6 m would otherwise divide by zero.
    const int n = std::max(1, int(std::min(6.0f * L, 40.0f)));
    const double a = JointYAngle(robot) * kPlanDegToRad;
    const gfx::Vec3 O = robot.worldOrigin();
    double best = 1000;
    float bestQ = 0;
    gfx::Vec3 bestP;
    for (int i = 0; i <= n; ++i) {
        // Positions run from -L to 0, about six per metre but at most 40 intervals: L = 10 gives
        // intervals of 0.25. On equal distances the first one found, nearer -L, is kept.
        const float q = float(i) * L / float(n) - L;
        const gfx::Vec3 p{O.x + q * float(std::sin(a)), O.y + 0.05f, O.z + q * float(std::cos(a))};
        const double dist = std::hypot(double(T.x - p.x), double(T.z - p.z));
        if (dist < best) {
            best = dist;
            bestQ = q;
            bestP = p;
        }
    }
    double out[5] = {};
    bool err = false;
    RobotInverseKinematics(-(T.x - bestP.x), T.z - bestP.z, -(T.y - bestP.y), approach, 0, out, &err);
    if (err) return plan;
    plan.ok = true;
    // Slide positions are absolute and the plan carries the difference: best -0.5 with the slide
    // at -0.2 gives -0.3.
    plan.change = bestQ - e.slide;
    for (int k = 0; k < 5; ++k) plan.joints[k] = out[k] / kIkRadiansPerDegree;
    return plan;
}

}  // namespace

// Tries the arm from where its base stands, then from a better place on its slide, and last takes
// a fallback pose. `found` is false only when the base part is missing, so an unreachable target
// still yields joints to move to.
ArmSolution SolveArmTarget(SimContext& ctx, CimRobotEntry& e, gfx::Clump& robot, gfx::Vec3 T, float approach)
{
    ArmSolution sol;
    if (!gfx::Clump::fromHandle(e.base)) {
        SendLineMsg(&ctx, "Base not found.");
        return sol;
    }
    sol.found = true;
    const gfx::Vec3 B = e.basePos;
    // Must come before the inverse kinematics here and in planSlideBase, as neither call is told
    // which robot row it solves for.
    SelectRobotKinematics(e.row);
    double out[5] = {};
    bool err = false;
    RobotInverseKinematics(-(T.x - B.x), T.z - B.z, -(T.y - B.y), approach, 0, out, &err);
    if (!err) {
        for (int k = 0; k < 5; ++k) sol.joints[k] = out[k] / kIkRadiansPerDegree;
        return sol;
    }
    const WyObjectData* r = recordOf(&robot);
    SlidePlan slide;
    if (r && r->reach != 0) slide = planSlideBase(e, robot, r->reach, T, approach);
    if (slide.ok) {
        for (int k = 0; k < 5; ++k) sol.joints[k] = slide.joints[k];
        sol.slideChange = slide.change;
    } else {
        // Out of reach, the first joint faces the target, the fourth takes the approach angle and
        // the others go to 0; planArm plans this pose like any other.
        sol.joints[0] = std::atan2(T.z - B.z, -(T.x - B.x)) / kPlanDegToRad;
        sol.joints[1] = sol.joints[2] = sol.joints[4] = 0;
        sol.joints[3] = approach;
        SendLineMsg(&ctx, format("Out of range for %s.", robotName(e).c_str()));
    }
    return sol;
}

double FirstJointChange(const CimRobotEntry& e, const gfx::Clump& robot, double target)
{
    // The first joint counts from the robot's own direction, and turns the short way round.
    double A = JointYAngle(robot);
    if (A < 0) A += 360;
    // Target 10 with the joint at 0 and the robot facing 200 gives -190, which the next line turns
    // into 170.
    double D = target - e.j[0] - A;
    if (D < 0 && std::fabs(D) > 180) D += 360;
    return D;
}

namespace {

// An arm's move in "RenderSteps" joint steps; nodes of the given type, carrying `second`.
int planArm(SimContext& ctx, CimState& cim, CimRobotEntry& e, gfx::Clump& robot, gfx::Vec3 T, float approach,
            std::int64_t start, int nodeType = kNodeJoint, std::uint32_t second = 0)
{
    const DeviceKind* kind = EntryKind(e);
    const int code = kind ? kind->kindCode : 0;
    const ArmSolution sol = SolveArmTarget(ctx, e, robot, T, approach);
    if (!sol.found) return 0;
    const double* target = sol.joints;
    float slideChange = sol.slideChange;
    // Other kinds get no nodes here but still count as planned.
    if (code != 9 && code != 10 && code != 14) return 1;
    const int R = RenderStepCount(cim);
    const std::int64_t d = stepInterval(e, R);
    std::array<float, 5> inc{};
    double A = JointYAngle(robot);
    if (A < 0) A += 360;
    inc[0] = float(FirstJointChange(e, robot, target[0])) / float(R);
    if (code == 14) {
        // A vertical lift for the third joint; the other joints and the slide stay.
        inc[1] = float(target[1] - e.j[1]) / float(R);
        inc[2] = float((kind->toolOffset + T.y) - e.j[2]) / float(R);
        slideChange = 0;
    } else {
        for (int k = 1; k < 5; ++k) inc[std::size_t(k)] = float(target[k] - e.j[std::size_t(k)]) / float(R);
    }
    const float slideInc = slideChange / float(R);
    bool any = std::fabs(slideInc) >= kTiny;
    for (float v : inc) any |= std::fabs(v) >= kTiny;
    if (!any) return 1;
    const double sa = std::sin(-A * kPlanDegToRad), ca = std::cos(-A * kPlanDegToRad);
    for (int i = 0; i < R; ++i) {
        for (std::size_t k = 0; k < 5; ++k) e.j[k] += inc[k];
        e.slide += slideInc;
        e.basePos.x += float(sa * slideInc);
        e.basePos.z += float(ca * slideInc);
        AddMovementNode(e, inc, slideInc, start + i * d, nodeType, second);
    }
    return 1;
}

// Clamps the target instead of refusing it, moves travel and height together, then works the fork.
// When travel and height are both tiny it returns before the fork is touched.
int planSqras(CimState& cim, CimRobotEntry& e, const RobotFramePoint& f, std::int64_t start)
{
    const double u = std::clamp(f.u, -1.25, 0.6), h = std::clamp(f.h, 0.65, 1.62);
    const float side = std::fabs(f.w) >= 0.18 ? 0.53f : 0.33f;
    const int R = RenderStepCount(cim);
    std::vector<int> weights;
    int q = 1;
    float fork = 0.08f;
    int forkSteps = 1;
    if (R >= 9) {
        const int n = R;
        // Smaller weights at both ends make the travel start and stop gently. Nine steps give 1 2
        // 3 3 3 3 3 2 1, adding up to 21 = 3 * 9 - 6, so the weighted steps cover the whole way.
        // Eight steps would round down to a sum of 16, not 18, so the limit of 9 matters.
        const double p = std::log(2.0) / std::log(double(n));
        for (int i = 0; i < n; ++i) weights.push_back(int(std::pow(double(n - 1 - i), p) + std::pow(double(i), p)));
        q = 3 * n - 6;
        fork = 0.04f;
        forkSteps = 2;
    } else {
        weights.push_back(1);
    }
    const float dx = float(-((e.j[0] + side) - u) / q);
    const float dh = float(-((e.j[1] + 1.58) - h) / q);
    if (std::fabs(dx) < kTiny && std::fabs(dh) < kTiny) return 1;
    const std::int64_t d = e.stepTime / (3 * q + 8);
    std::int64_t t = start;
    float lastX = 0, lastH = 0;
    for (int m : weights) {
        const std::array<float, 5> inc{dx * float(m), dh * float(m), 0, 0, 0};
        e.j[0] += inc[0];
        e.j[1] += inc[1];
        lastX = inc[0];
        lastH = inc[1];
        AddMovementNode(e, inc, 0, t);
        t += d;
    }
    // Each call queues one joint change and moves the time on, so the fork motions follow the
    // travel one by one.
    auto step = [&](int joint, float v) {
        std::array<float, 5> inc{};
        inc[std::size_t(joint)] = v;
        e.j[std::size_t(joint)] += v;
        AddMovementNode(e, inc, 0, t);
        t += d;
    };
    if (std::fabs(f.w) < 0.18) {
        // Only a purely upward move lifts further, by 0.08 in total: one step of 0.08 or two of
        // 0.04.
        if (std::fabs(lastX) < kTiny && lastH > 0)
            for (int i = 0; i < forkSteps; ++i) step(1, fork);
    } else {
        const float sgn = f.w > 0 ? 1.0f : -1.0f;
        // With the fork in, turn it 90 degrees to the target's side, then push it out by 0.08.
        if (std::fabs(e.j[2]) < kTiny) {
            step(3, 45 * sgn);
            step(3, 45 * sgn);
            for (int i = 0; i < forkSteps; ++i) step(2, fork * sgn);
        } else if (lastH > 0) {
            // With the fork out and the move upward, pull it in before turning it back to 0. If
            // the move is not upward, the fork stays out.
            const float back = -e.j[2] / float(forkSteps);
            for (int i = 0; i < forkSteps; ++i) step(2, back);
            const float turn = -e.j[3] / 2;
            step(3, turn);
            step(3, turn);
        }
    }
    return 1;
}

int planAsrs(SimContext& ctx, CimState& cim, CimRobotEntry& e, const RobotFramePoint& f, std::int64_t start)
{
    const double u = f.u, w = f.w, h = f.h;
    // Such a target queues nothing, yet the result is 1, as for a finished plan.
    if (h < 0.55 || h > 1.6 || w < -0.655) {
        SendLineMsg(&ctx, "Out of range for ASRS.");
        return 1;
    }
    const bool ahead = w >= 0.655;
    double c, ext;
    if (ahead) {
        // In this branch w cancels out of the carriage move, which ends at 0.545, and the arm
        // covers the rest: w = 0.8 with the arm at 0 gives ext = 0.03.
        c = w + 0.11 - 0.655;
        ext = (w - 0.655) + 0.11 - 0.055 - 0.17 - e.j[3];
        if (ext > 0.17) {
            SendLineMsg(&ctx, "Out of range for ASRS.");
            ext = 0.12;
        }
    } else {
        // The carriage stops 0.055 to one side of w, chosen by the sign of u: u = 0.4 and w = 0.2
        // send it to 0.255.
        c = u >= 0 ? -0.055 : 0.055;
        ext = 0.095;
    }
    const int R = RenderStepCount(cim);
    const std::int64_t d = stepInterval(e, R);
    std::int64_t t = start;
    auto node = [&](std::array<float, 5> inc) {
        for (std::size_t k = 0; k < 5; ++k) e.j[k] += inc[k];
        AddMovementNode(e, inc, 0, t);
        t += d;
    };
    const float dHeight = float(-((e.j[2] + 1.042) - h) / R);
    const float dCarriage = float(-((c + e.j[0]) - w) / R);
    if (std::fabs(dCarriage * R) >= kTiny) {
        // Before the carriage travels, the arm is drawn in and then turned back to 0, in that
        // order.
        if (std::fabs(e.j[3]) >= kTiny) {
            const float back = -e.j[3] / 4;
            for (int i = 0; i < 4; ++i) node({0, 0, 0, back, 0});
        }
        if (std::fabs(e.j[1]) >= kTiny) {
            const float back = -e.j[1] / 4;
            for (int i = 0; i < 4; ++i) node({0, back, 0, 0, 0});
        }
    }
    for (int i = 0; i < R; ++i) node({dCarriage, 0, dHeight, 0, 0});
    const float e4 = float(ext / 4);
    if (ahead) {
        for (int i = 0; i < 4; ++i) node({0, 0, 0, e4, 0});
    } else {
        const float r = u <= 0 ? -22.5f : 22.5f;
        if (std::fabs(e.j[1]) < kTiny) {
            for (int i = 0; i < 4; ++i) node({0, r, 0, 0, 0});
            for (int i = 0; i < 4; ++i) node({0, 0, 0, e4, 0});
        } else {
            // The arm can still be turned here only if the carriage had no travel, so a second
            // plan at the same place draws it in and turns it back.
            for (int i = 0; i < 4; ++i) node({0, 0, 0, -e4, 0});
            const float back = -e.j[1] / 4;
            for (int i = 0; i < 4; ++i) node({0, back, 0, 0, 0});
        }
    }
    return 1;
}

}  // namespace

// Gives whole steps from 1 to 1000; a setting that is not finite or is below 1 gives 1. Callers
// divide by the result.
int RenderStepCount(const CimState& cim)
{
    const float r = cim.settings.renderSteps;
    return std::isfinite(r) && r >= 1 ? int(std::min(r, 1000.0f)) : 1;
}

int GripperStepCount(const CimState& cim)
{
    const float g = cim.settings.gripperSteps;
    return std::isfinite(g) && g >= 1 ? int(std::min(g, 1000.0f)) : 1;
}

// Expresses the target in the robot's own axes: u and w are horizontal, h is the height above its
// origin. With the robot at 90 degrees, a target one unit further along x has u = 0 and w = 1.
RobotFramePoint ToRobotFrame(const gfx::Clump& robot, gfx::Vec3 T)
{
    const gfx::Vec3 O = robot.worldOrigin();
    const double a = -JointYAngle(robot) * kPlanDegToRad;
    RobotFramePoint f;
    f.u = std::cos(a) * (T.x - O.x) + std::sin(a) * (T.z - O.z);
    f.w = std::cos(a) * (T.z - O.z) - std::sin(a) * (T.x - O.x);
    f.h = T.y - O.y;
    return f;
}

// Returns 0 when the robot, its kind or, for kinds left to planArm, the base is missing; a target
// out of reach still gives 1.
int PlanCimRobotMove(SimContext& ctx, CimState& cim, CimRobotEntry& e, gfx::Vec3 T, float approach, std::int64_t start)
{
    gfx::Clump* robot = gfx::Clump::fromHandle(e.robot);
    const DeviceKind* kind = EntryKind(e);
    if (!robot || !kind) return 0;
    const int code = kind->kindCode;
    const int R = RenderStepCount(cim);
    if (code >= 101) return 1;
    const RobotFramePoint f = ToRobotFrame(*robot, T);
    const WyObjectData* rec = recordOf(robot);
    switch (code) {
    case 1:
        return planSqras(cim, e, f, start);
    case 30:
        return planAsrs(ctx, cim, e, f, start);
    case 41: {
        const std::array<float, 5> total{float(-(e.j[0] - f.u)), float(-(e.j[1] - f.w)),
                                         float(-(e.j[2] - (kind->toolOffset + f.h))), 0, 0};
        appendEqualSteps(e, total, R, start);
        return 1;
    }
    case 2: {
        const std::string_view type = rec ? rec->typeText() : std::string_view();
        double u = f.u, w = f.w;
        if (type.starts_with("LSB")) {
            const double half = rec ? rec->reach / 2 : 0;
            u = std::clamp(u, -half, half);
        } else {
            const double lu = kind->links[0], lw = kind->links[1];
            u = std::clamp(u, -lu, lu);
            w = type == "WY_X" ? 0 : std::clamp(w, -lw, lw);
        }
        // Joint 0 takes w and joint 1 takes u, matching ApplyJointNode, which moves part 0 along z
        // and part 1 along x.
        appendEqualSteps(e, {float(-(e.j[0] - w)), float(-(e.j[1] - u)), 0, 0, 0}, R, start);
        return 1;
    }
    case 20: {
        const double half = rec ? rec->size1 / 2 : 0, top = rec ? rec->size2 : 0;
        // fabs and max keep the bounds in the order std::clamp requires. Without a record both
        // ranges shrink to 0.
        const double u = std::clamp(f.u, -std::fabs(half), std::fabs(half));
        const double h = std::clamp(f.h, 0.0, std::max(0.0, top));
        appendEqualSteps(e, {float(-(e.j[0] - u)), float(-(e.j[1] - h)), 0, 0, 0}, R, start);
        return 1;
    }
    default:
        return planArm(ctx, cim, e, *robot, T, approach, start);
    }
}

int PlanWeldSeamMove(SimContext& ctx, CimState& cim, CimRobotEntry& e, gfx::Clump& station, gfx::Vec3 target,
                     float approach, std::int64_t start)
{
    gfx::Clump* robot = gfx::Clump::fromHandle(e.robot);
    if (!robot || !EntryKind(e)) return 0;
    // The nodes carry the station's handle so that ApplyJointNode can refit its hose after each
    // joint step.
    return planArm(ctx, cim, e, *robot, target, approach, start, kNodeWeldJoint, station.handle());
}

// Adds one node's increments to the parts and leaves the entry's joint values alone, since
// planning has already advanced them.
void ApplyJointNode(SimContext& ctx, CimRobotEntry& e, const MovementNode& n)
{
    const DeviceKind* kind = EntryKind(e);
    if (!kind) return;
    const auto& i = n.inc;
    gfx::Clump* base = gfx::Clump::fromHandle(e.base);
    switch (kind->kindCode) {
    case 1:
        movePart(jointPart(e, 0), {i[0], 0, 0});
        movePart(jointPart(e, 1), {0, i[1], 0});
        movePart(jointPart(e, 2), {0, 0, i[2]});
        turnPart(jointPart(e, 3), {0, 1, 0}, i[3]);
        break;
    case 2:
        movePart(jointPart(e, 0), {0, 0, i[0]});
        movePart(jointPart(e, 1), {i[1], 0, 0});
        break;
    case 9:
    case 10:
        for (int k = 0; k < 5; ++k) turnPart(jointPart(e, k), jointAxisOfCode(kind->axisCodes[std::size_t(k)]), i[std::size_t(k)]);
        movePart(base, {0, 0, n.extra});
        // Comes after the joints and base have moved, so the hose is fitted to the new pose. The
        // station is looked up again by handle and skipped if it is not found.
        if (n.type == kNodeWeldJoint)
            if (gfx::Clump* welded = gfx::Clump::fromHandle(n.second)) FitWeldStationHose(ctx, *welded);
        break;
    case 14:
        turnPart(jointPart(e, 0), {0, 1, 0}, i[0]);
        turnPart(jointPart(e, 1), {0, 1, 0}, i[1]);
        movePart(jointPart(e, 2), {0, i[2], 0});
        movePart(base, {0, 0, n.extra});
        break;
    case 20:
        movePart(jointPart(e, 0), {i[0], i[1], 0});
        break;
    case 30:
        movePart(jointPart(e, 0), {0, 0, i[0]});
        turnPart(jointPart(e, 1), {0, 1, 0}, i[1]);
        movePart(jointPart(e, 2), {0, i[2], 0});
        movePart(jointPart(e, 3), {0, 0, i[3]});
        break;
    case 40: {
        // Here extra is no slide distance but selects the arm: 1 drives parts 0 and 1, other
        // values parts 2 and 3.
        const bool armA = n.extra == 1;
        gfx::Clump* first = jointPart(e, armA ? 0 : 2);
        movePart(first, {0, i[0], 0});
        turnPart(first, {0, 1, 0}, i[1]);
        movePart(jointPart(e, armA ? 1 : 3), {0, 0, i[2]});
        break;
    }
    case 41:
        movePart(jointPart(e, 0), {i[0], 0, 0});
        movePart(jointPart(e, 1), {0, 0, i[1]});
        movePart(jointPart(e, 2), {0, i[2], 0});
        break;
    default:
        turnPart(base, {0, 1, 0}, i[0]);
        break;
    }
}

namespace {

// Checks the row's range; both gripper functions rely on this before they index deviceKinds
// themselves.
bool animatesFingers(int row)
{
    if (row < 0 || row >= kDeviceKindRows) return false;
    const int code = globals().deviceKinds[std::size_t(row)].kindCode;
    return code == 9 || code == 10 || code == 14 || code == 20;
}

// Sets the finger parts to an absolute angle, four each way, so repeated calls do not add up.
void wy4Fingers(gfx::Clump& robot, double degrees)
{
    for (int tag : {21, 23, 26, 28})
        if (gfx::Clump* p = robot.findTagged(tag)) p->setJoint(gfx::Matrix::rotation({0, 1, 0}, float(-degrees)));
    for (int tag : {22, 24, 25, 27})
        if (gfx::Clump* p = robot.findTagged(tag)) p->setJoint(gfx::Matrix::rotation({0, 1, 0}, float(degrees)));
}

bool isWy4(const gfx::Clump& robot)
{
    const WyObjectData* r = recordOf(&robot);
    return r && r->isType("WY4");
}

}  // namespace

void AnimateGripperFingers(SimContext& ctx, gfx::Clump& robot, int row, float amount)
{
    if (!animatesFingers(row)) return;
    if (isWy4(robot)) {
        // Negative amounts count as 0, which gives about 44.6 degrees; 3.3 gives 0. The clamp
        // below keeps asin within its domain.
        const double m = amount > 0 ? amount : 0;
        wy4Fingers(robot, std::asin(std::clamp((3.3 - m) / 4.7, -1.0, 1.0)) / kPlanDegToRad);
        return;
    }
    const DeviceKind& k = globals().deviceKinds[std::size_t(row)];
    gfx::Clump* a = k.partTags[7] > 0 ? robot.findTagged(k.partTags[7]) : nullptr;
    gfx::Clump* b = k.partTags[8] > 0 ? robot.findTagged(k.partTags[8]) : nullptr;
    CimState* cim = CimStateOf(ctx);
    const int G = cim ? GripperStepCount(*cim) : 1;
    // The two fingers move in opposite directions, each by 0.01 per unit of amount in total, so a
    // call with the negated amount brings them back.
    for (int i = 0; i < G; ++i) {
        movePart(a, {0, 0, 0.01f * amount / float(G)});
        movePart(b, {0, 0, -0.01f * amount / float(G)});
    }
    RedrawAllViews(ctx);
}

// Places the fingers by absolute joint settings, unlike the increments of AnimateGripperFingers,
// so repeating a call changes nothing more.
void AnimateGripperOnPart(SimContext& ctx, gfx::Clump& robot, int row, gfx::Clump* object, bool closing)
{
    if (!animatesFingers(row)) return;
    float w = 0.01f;
    if (object)
        if (gfx::Clump* p = object->findTagged(101); p && p->vertexCount() > 0) {
            const gfx::Vec3 v = p->vertex(1);
            // Half of what an opening of 0.065 leaves beside the part: 0.035 gives 0.015 per
            // finger. Without a part tagged 101, w stays 0.01.
            w = (0.065f - std::max(v.x, v.z)) / 2;
        }
    if (isWy4(robot)) {
        if (!closing) w = 0;
        // Scaling by 100 matches the amounts of AnimateGripperFingers: w = 0.015 becomes 1.5,
        // about 22.5 degrees.
        wy4Fingers(robot, std::asin(std::clamp((3.3 - 100.0 * w) / 4.7, -1.0, 1.0)) / kPlanDegToRad);
    } else {
        const DeviceKind& k = globals().deviceKinds[std::size_t(row)];
        gfx::Clump* a = k.partTags[7] > 0 ? robot.findTagged(k.partTags[7]) : nullptr;
        gfx::Clump* b = k.partTags[8] > 0 ? robot.findTagged(k.partTags[8]) : nullptr;
        if (a) a->setJoint(gfx::Matrix::translation({0, 0, closing ? w : 0}));
        if (b) b->setJoint(gfx::Matrix::translation({0, 0, closing ? -w : 0}));
    }
    RedrawAllViews(ctx);
}

}  // namespace sim3d
