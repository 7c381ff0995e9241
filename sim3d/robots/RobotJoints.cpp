/*
 * Carries out joint commands and shows where the robot's tool point went. A command's values are
 * noted in the cell, peripherals move by their change, the arm's joints are set outright, and the
 * impact test then decides whether the values become the set's accepted ones. Display and sensor
 * tests run after accepted and refused motions alike. Path points and the position text follow the
 * robot of set 1 only, whichever set was commanded.
 */
#include "sim3d/robots/RobotJoints.h"

#include "sim3d/robots/PeripheralAxes.h"
#include "sim3d/robots/RobotCellGlobals.h"
#include "sim3d/robots/RobotImpact.h"

#include "sim3d/welding/WeldGun.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/ImpactReply.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SensorCameras.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"
#include "gfx/Scene.h"

#include <cmath>
#include <vector>

namespace sim3d {

namespace {

// Codes 1, 2 and 3 give the X, Y and Z axis; any other code gives a zero vector.
gfx::Vec3 jointAxis(int code)
{
    return {code == 1 ? 1.0f : 0.0f, code == 2 ? 1.0f : 0.0f, code == 3 ? 1.0f : 0.0f};
}

const DeviceKind* kindOf(const RobotTaskEntry& e)
{
    return e.kindRow >= 0 && e.kindRow < kDeviceKindRows ? &globals().deviceKinds[std::size_t(e.kindRow)] : nullptr;
}

// The rotation is combined with the joint's rest matrix, not its present one, so repeating a
// command does not add up. A value of 45000 turns the joint to 45 from rest.
void turnJoint(RobotTaskEntry& e, const DeviceKind& kind, int n, std::int32_t value)
{
    if (gfx::Clump* part = e.joint(n))
        part->setJoint(gfx::Matrix::rotation(jointAxis(kind.axisCodes[std::size_t(n - 1)]), float(double(value) / 1000)) *
                       e.rest[std::size_t(n - 1)]);
}

}  // namespace

void SetJointsByKind(RobotTaskEntry& e, const JointCommandValues& v)
{
    const DeviceKind* kind = kindOf(e);
    if (!kind) return;
    switch (kind->kindCode) {
    case 9: {
        // Joint 5 (the wrist roll) turns the other way round on every five-joint arm but the WY5P.
        const WyObjectData* r = recordOf(e.objectClump());
        const bool keeps = r && r->isType("WY5P");
        for (int n = 1; n <= 5; ++n) turnJoint(e, *kind, n, n == 5 && !keeps ? -v[4] : v[std::size_t(n - 1)]);
        break;
    }
    case 10:
        for (int n = 1; n <= 6; ++n) turnJoint(e, *kind, n, n == 6 ? -v[5] : v[std::size_t(n - 1)]);
        break;
    case 14:
        // This kind ignores the rest matrices: each joint is replaced by its rotation alone.
        if (gfx::Clump* p = e.joint(1)) p->setJoint(gfx::Matrix::rotation({0, 1, 0}, float(double(v[0]) / 1000)));
        if (gfx::Clump* p = e.joint(2)) p->setJoint(gfx::Matrix::rotation({0, 1, 0}, float(double(v[1]) / 1000)));
        if (gfx::Clump* p = e.joint(3)) {
            // Joint part 3 takes two values: the third sets its height, 150000 being 0.15, and the
            // fourth turns it. The height must be set first, because setJoint discards the
            // previous command's turn.
            p->setJoint(gfx::Matrix::translation({0, float(double(v[2]) / 1e6), 0}));
            p->transformJoint(gfx::Matrix::rotation({0, 1, 0}, float(double(v[3]) / 1000)), gfx::Combine::Precat);
        }
        break;
    default: break;
    }
}

int SetRobotJoints(SimContext& ctx, int set, const JointCommandValues& values)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return 0;
    // Noted before the test below, which compares these values with the accepted ones to see
    // whether the robot moved.
    cell->commandValues = values;
    RobotTaskEntry* entry = TaskEntryOfSet(ctx, set, AppText("CannotFindRobot"));
    if (!entry) return 0;
    AxisBindingRow& axes = cell->peripherals[std::size_t(set)];
    // Axis 13 is driven too: the layout binds it and lists it among the peripherals, so a belt or table
    // put there must move; only values 1 to 12 are kept as the accepted motion.
    for (int a = entry->jointCount + 1; a < kPeripheralAxes; ++a) {
        AxisBinding& b = axes[std::size_t(a)];
        const std::int32_t value = values[std::size_t(a - 1)];
        // With last at 100000 and a new value of 150000 the target moves by 50000. The subtraction
        // is unsigned because a signed one could overflow, which is undefined.
        if (b.mover != AxisMover::None)
            MovePeripheralAxis(ctx, b, std::int32_t(std::uint32_t(value) - std::uint32_t(b.last)));
        // Kept before the impact test, so the next change is counted from this value even when the
        // motion is refused.
        b.last = value;
    }
    SetJointsByKind(*entry, values);
    AfterRobotMotion(ctx, *entry);
    // An installed hook replaces the impact test entirely.
    const bool refused = robotCellHooks().impactRefuses ? robotCellHooks().impactRefuses(ctx, set, *entry)
                                                        : CheckRobotImpact(ctx, *entry, set, true, kReplyImpactSetJoint) != 0;
    if (refused) {
        UpdateRobotDisplay(ctx);
        RunSensorTests(ctx);
        return 1;
    }
    // Accepted only now: stored before the test, the values would equal the command's and the
    // probes would see no motion to refuse. The display update comes after because it reads this
    // row.
    JointValueRow& stored = cell->axes.jointValues[std::size_t(set)];
    for (std::size_t i = 0; i < 12; ++i) stored[i] = values[i];
    UpdateRobotDisplay(ctx);
    RunSensorTests(ctx);
    return 1;
}

int SetAxisToZero(SimContext& ctx, int set, int axis)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isAxesSet(set) || (axis != 7 && axis != 8)) return 0;
    // Only the reference changes and nothing moves: a following value of 20000 shifts the target
    // by the full 20000 from where it stands.
    cell->peripherals[std::size_t(set)][std::size_t(axis)].last = 0;
    return 1;
}

namespace {

// The robot of set 1 with its task entry, or null.
RobotTaskEntry* firstRobot(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return nullptr;
    gfx::Clump* object = gfx::Clump::fromHandle(cell->axes.objects[1]);
    return object ? FindRobotTask(cell->tasks, object) : nullptr;
}

}  // namespace

// Vertices count from 1 and the tool point's lies on the last joint part but one. `out` is written
// only on success.
bool GetRobotTipPosition(SimContext& ctx, gfx::Vec3& out)
{
    RobotTaskEntry* e = firstRobot(ctx);
    if (!e || e->jointCount < 2) return false;
    gfx::Clump* part = e->joint(e->jointCount - 1);
    const int vertex = int(robotCellGlobals().toolPointVertex);
    if (!part || vertex < 1 || vertex > part->vertexCount()) return false;
    out = part->toWorld(part->vertex(vertex));
    return true;
}

void ClearRobotPathPoints(SimContext& ctx)
{
    // Numbering restarts even when there is no scene to clear.
    robotCellGlobals().pathPointTag = kFirstPathPointTag;
    if (!ctx.scene) return;
    std::vector<gfx::Clump*> points;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (c.tag() >= kFirstPathPointTag && c.tag() <= kLastPathPointTag) points.push_back(&c);
    });
    // Destroyed after the walk, since removing clumps during it would change the tree being
    // walked.
    for (gfx::Clump* c : points) gfx::Clump::destroy(c);
    RedrawAllViews(ctx);
}

namespace {

void addPathPoint(SimContext& ctx, gfx::Vec3 at)
{
    // A reference, so that when clearing resets the counter the new point takes the first tag
    // again.
    int& tag = robotCellGlobals().pathPointTag;
    if (tag >= kLastPathPointTag) ClearRobotPathPoints(ctx);
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.block({0.01f, 0.01f, 0.01f});
    gfx::ClumpPtr point = m.endClump();
    if (!point) return;
    point->setJoint(gfx::Matrix::translation(at));
    ctx.scene->add(std::move(point));
    ++tag;
}

}  // namespace

void UpdateRobotDisplay(SimContext& ctx)
{
    if (!ctx.showRobotPath && !ctx.showRobotXyz) return;
    gfx::Vec3 tip;
    if (!GetRobotTipPosition(ctx, tip)) return;
    if (ctx.showRobotPath && ctx.scene) addPathPoint(ctx, tip);
    if (ctx.showRobotXyz) {
        RobotTaskEntry* e = firstRobot(ctx);
        // The entry needs no null check: finding the tip above already required it.
        const gfx::Vec3 d = tip - e->objectClump()->worldOrigin();
        const JointValueRow& v = CellStateOf(ctx)->axes.jointValues[1];
        // The second to fourth values are summed and negated: 30000, 20000 and -10000 give -40.
        // Integer division drops any fraction.
        const long pitch = -(long(v[1]) + long(v[2]) + long(v[3])) / 1000;
        const long roll = long(v[4]) / 1000;
        // The offset from the robot's origin is sent times 1000 as -x, z, y: (0.1, 0.5, 0.3) reads
        // -100 300 500.
        SendLineMsg(&ctx, format("%s %.0f %.0f %.0f %.0f %.0f ", ModuleString(222).c_str(), -double(d.x) * 1000,
                                 double(d.z) * 1000, double(d.y) * 1000, double(pitch), double(roll)));
    }
}

void SendReinitToHost(SimContext& ctx)
{
    SendCellMessage(&ctx, "REINIT 1 1 1");
    if (ctx.initSendStatus != 1) SendCellMessage(&ctx, "GETJOINT 1");
}

}  // namespace sim3d
