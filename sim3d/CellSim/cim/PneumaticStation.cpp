/*
 * Plans a pick or put for the pneumatic station as one arm motion down, a gripper node and the
 * reverse motion up, all queued on the robot entry. Refused requests return 0 with no message sent
 * from here. The entry's gripperFree and approach are updated during planning, ahead of the motion
 * itself.
 */
#include "sim3d/CellSim/cim/PneumaticStation.h"

#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/DevicePlaces.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

namespace sim3d {

namespace {

// One arm motion: a pure lift in 16 steps, or a turn and a lift in 8 steps each (lowering turns
// first, raising lifts first), s / 32 apart.
void armMotion(CimRobotEntry& e, bool pureLift, bool lowering, float lift, float turn, float arm, std::int64_t start)
{
    // Sixteen nodes of stepTime / 32 fill half a step. With stepTime 3200 they are 100 apart, the
    // last at start + 1500, so the motion back can begin at start + 1600.
    const std::int64_t d = e.stepTime / 32;
    std::int64_t t = start;
    auto node = [&](float dy, float dTurn) {
        AddMovementNode(e, {dy, dTurn, 0, 0, 0}, arm, t);
        t += d;
    };
    if (pureLift) {
        for (int i = 0; i < 16; ++i) node(lift / 16, 0);
        return;
    }
    if (lowering) {
        for (int i = 0; i < 8; ++i) node(0, turn / 8);
        for (int i = 0; i < 8; ++i) node(lift / 8, 0);
    } else {
        for (int i = 0; i < 8; ++i) node(lift / 8, 0);
        for (int i = 0; i < 8; ++i) node(0, turn / 8);
    }
}

}  // namespace

int PneuStationPickOrPlace(SimContext& ctx, CimState& cim, CimRobotEntry& e, int robot, int object, int device,
                           int position, bool pick)
{
    if (position == 3 || object == device) return 0;
    gfx::Clump* obj = FindObjectByExtId(ctx, object);
    WyObjectData* orec = recordOf(obj);
    if (!obj || !orec) return 0;
    const bool isTemplate = orec->isType("TEMPLATE");
    if (!isTemplate && !orec->isType("PART")) return 0;
    const TargetPoint tp = DeviceTargetPoint(ctx, cim, device, position);
    if (!tp.holder) return 0;
    gfx::Clump* station = gfx::Clump::fromHandle(e.robot);
    if (!station) return 0;
    e.approach = 0;
    const bool ownPlace = device == robot;
    MovementNode grip;
    grip.object = obj->handle();
    if (pick) {
        if (!e.gripperFree) return 0;
        gfx::Clump* holder = station->findTagged(isTemplate ? 103 : 203);
        if (!holder) return 0;
        grip.type = kNodeGrab;
        grip.holder = holder->handle();
        grip.offset = isTemplate ? gfx::Vec3{-0.1f, -0.035f, 0} : gfx::Vec3{0, -0.075f, 0};
        e.gripperFree = 0;
        if (orec->link == 1 || orec->link == 2) obj->setJoint(gfx::Matrix::translation({-0.171875f, 0.845f, 0.3325f}));
    } else {
        if (e.gripperFree) return 0;
        grip.type = kNodeRelease;
        grip.holder = tp.holder->handle();
        grip.offset = tp.offset;
        e.gripperFree = 1;
        if (ownPlace) e.approach = 90;
    }
    grip.angle = e.approach;
    const float lift = isTemplate ? 0.07f : 0.1f;
    const float turn = isTemplate ? -180.0f : 90.0f;
    const float arm = isTemplate ? 1.0f : 2.0f;
    // Picking a part is a pure lift, and so is picking a template from the station's own place or
    // putting one on another device. The other cases turn the arm as well, including each put of a
    // part.
    const bool pureLift = (pick && (!isTemplate || ownPlace)) || (!pick && isTemplate && !ownPlace);
    const std::int64_t now = tickCountMs();
    // With link 3 the arm doesn't move: a put queues just its release, a pick queues nothing.
    if (orec->link == 3) {
        if (!pick) AddGripperNode(e, grip.type, grip.angle, grip.offset, grip.object, grip.holder, 0);
        return 0;
    }
    // Down and up use opposite signs of the same lift and turn, so the steps cancel and the arm
    // ends where it began.
    armMotion(e, pureLift, true, -lift, -turn, arm, now);
    AddGripperNode(e, grip.type, grip.angle, grip.offset, grip.object, grip.holder, 0);
    armMotion(e, pureLift, false, lift, turn, arm, now + e.stepTime / 2);
    return 0;
}

}  // namespace sim3d
