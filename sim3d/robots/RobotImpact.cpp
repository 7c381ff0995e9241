#include "sim3d/robots/RobotImpact.h"

#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/ProbeBlind.h"

#include "sim3d/welding/WeldGunImpact.h"

#include "sim3d/CellSim/ImpactReply.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim3d {

namespace {

// The axes set the entry's robot is bound to; set 1 for a robot bound to none.
int setOfEntry(CellState& cell, const RobotTaskEntry& e)
{
    for (int s = 1; s < kAxesSets; ++s)
        if (cell.axes.objects[std::size_t(s)] == e.object) return s;
    return 1;
}

// True when the command being executed moved the robot's joints away from its set's accepted values.
bool robotMoved(SimContext& ctx, const RobotTaskEntry& e)
{
    CellState* cell = CellStateOf(ctx);
    const JointValueRow& kept = cell->axes.jointValues[std::size_t(setOfEntry(*cell, e))];
    for (int j = 0; j < e.jointCount && j < 12; ++j)
        if (cell->commandValues[std::size_t(j)] != kept[std::size_t(j)]) return true;
    if (e.slideAxis > 0 && e.slideAxis <= 12 &&
        cell->commandValues[std::size_t(e.slideAxis - 1)] != kept[std::size_t(e.slideAxis - 1)])
        return true;
    return false;
}

// While a gravity feeder's next part waits, what the gripper meets of it (a copy of the part it holds,
// or anything while it stands wide open over the feeder) only tells that it is still there.
bool refillSeen(SimContext& ctx, const RobotTaskEntry& e, const WyObjectData& hit)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !cell->refill.part || !gfx::Clump::fromHandle(cell->refill.part)) return false;
    const Gripper* g = GripperOf(ctx, e);
    const WyObjectData* held = g ? recordOf(gfx::Clump::fromHandle(g->held)) : nullptr;
    const int set = setOfEntry(*cell, e);
    const bool wideOpen = g && cell->axes.jointValues[std::size_t(set)][std::size_t(std::clamp<int>(e.jointCount, 0, 11))] == g->maxOpening;
    if ((held && held->nameText() == hit.nameText()) || wideOpen) {
        cell->refill.seen = true;
        return true;
    }
    return false;
}

}  // namespace

int ImpactProbe(SimContext& ctx, gfx::Vec3 from, gfx::Vec3 to, RobotTaskEntry& e)
{
    if (!ctx.scene) return 0;
    const gfx::Vec3 d = to - from;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance <= 0) return 0;
    gfx::Camera probe(100, 100);
    probe.setViewWindow(0.01f, 0.01f);
    probe.setPosition(from);
    probe.pointAt(to);
    probe.move({0, 0, -0.05f});
    probe.setNearClip(0.051f);
    probe.setFarClip(distance + 0.0485f);
    const gfx::PickResult hit = ctx.scene->pick(probe, 50, 50);
    if (!hit.hit()) return 0;
    const WyObjectData* own = recordOf(hit.clump);
    if (own && refillSeen(ctx, e, *own)) return 0;
    if (!robotMoved(ctx, e)) return 0;
    const WyObjectData* r = own ? own : recordOf(hit.clump->root());
    if (!r && !IsWeldGunStand(ctx, hit.clump)) return 0;
    if (r && r->nameText() == "ROBOT1" && r->isType("WY2")) return 0;
    SendLineMsg(&ctx, formatText(AppText("ImpactWith"), {r ? r->nameText() : std::string_view("GUNSTAND1")}));
    return 1;
}

namespace {

// The four diagonal probes of a box of the part's own frame, each way.
// What of a held part's bounding box (its own frame) is probed: the four diagonal probes (the two space
// diagonals each way), the other two diagonals too (templates), the vertical axis.
enum HeldProbes : unsigned { kDiagonals = 1, kOtherDiagonals = 2, kVertical = 4 };

// The box b of a held part's frame placed in the world by m.
int probeBoxAt(SimContext& ctx, const gfx::Box& b, const gfx::Matrix& m, RobotTaskEntry& e, unsigned probes)
{
    if (b.empty()) return 0;
    auto w = [&](float x, float y, float z) { return m.transformPoint({x, y, z}); };
    auto both = [&](gfx::Vec3 p, gfx::Vec3 q) { return ImpactProbe(ctx, p, q, e) || ImpactProbe(ctx, q, p, e); };
    if ((probes & kDiagonals) && (both(w(b.min.x, b.min.y, b.min.z), w(b.max.x, b.max.y, b.max.z)) ||
                                  both(w(b.min.x, b.max.y, b.min.z), w(b.max.x, b.min.y, b.max.z))))
        return 1;
    if ((probes & kOtherDiagonals) && (both(w(b.min.x, b.min.y, b.max.z), w(b.max.x, b.max.y, b.min.z)) ||
                                       both(w(b.min.x, b.max.y, b.max.z), w(b.max.x, b.min.y, b.min.z))))
        return 1;
    return (probes & kVertical) && ImpactProbe(ctx, w(0, b.max.y, 0), w(0, b.min.y, 0), e);
}

int probeHeldBox(SimContext& ctx, const gfx::Clump& part, RobotTaskEntry& e, unsigned probes)
{
    return probeBoxAt(ctx, part.bounds(), part.localToWorld(), e, probes);
}

// A held welded assembly: the held part's box placed on each of its parts (every clump of it with a record).
int assemblyImpact(SimContext& ctx, gfx::Clump& held, RobotTaskEntry& e)
{
    const gfx::Box b = held.bounds();
    int impact = 0;
    held.forEach([&](gfx::Clump& c) {
        if (!impact && recordOf(&c)) impact = probeBoxAt(ctx, b, c.localToWorld(), e, kDiagonals);
    });
    return impact;
}

// The user parts 1 to 3, as "UserPartsDefinition" says: 1 as one box, 2 part by part (tags 2001 on).
int userPartImpact(SimContext& ctx, gfx::Clump& held, const WyObjectData& r, RobotTaskEntry& e)
{
    const std::string_view type = r.typeText();
    int n = 0;
    for (int k = 1; k <= 3; ++k)
        if (type == format("PART%d_0", k)) n = k;
    if (n == 0) return 0;
    const int how = plat::Profile(ctx.layoutPath).GetInt("UserPartsDefinition", format("ImpactDetectionForUserPart%d", n), 0);
    if (how == 1) return probeHeldBox(ctx, held, e, kDiagonals);
    if (how != 2) return 0;
    for (int tag = 2001;; ++tag) {
        gfx::Clump* piece = held.findTagged(tag);
        if (!piece) return 0;
        if (probeHeldBox(ctx, *piece, e, kDiagonals)) return 1;
    }
}

}  // namespace

int GripperImpactTest(SimContext& ctx, RobotTaskEntry& e, bool heldPart)
{
    Gripper* g = GripperOf(ctx, e);
    if (!g) return 0;
    if (GripperHoldsWeldGun(ctx, *g)) return WeldGunImpactTest(ctx, e, *g);
    gfx::Clump* f1 = gfx::Clump::fromHandle(g->finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g->finger2);
    if (f1 && f2 && g->checkVertex > 0) {
        auto point = [&](gfx::Clump& f, int k) {
            const int v = g->checkVertex + k;
            return v <= f.vertexCount() ? f.toWorld(f.vertex(v)) : f.worldOrigin();
        };
        for (gfx::Clump* f : {f1, f2})
            for (int k = 0; k < 8; k += 2)
                if (ImpactProbe(ctx, point(*f, k), point(*f, k + 1), e)) return 1;
        if (ImpactProbe(ctx, point(*f1, 1), point(*f1, 7), e) || ImpactProbe(ctx, point(*f2, 1), point(*f2, 7), e)) return 1;
    }
    // The five-joint arms' wrist, along its axis both ways.
    const WyObjectData* robot = recordOf(e.objectClump());
    gfx::Clump* wrist = e.joint(4);
    if (robot && wrist && g->wristVertex > 0 && g->wristVertex + 1 <= wrist->vertexCount() &&
        (robot->isType("WY3") || robot->isType("WY4") || robot->isType("WY5") || robot->isType("WY5P"))) {
        const gfx::Vec3 a = wrist->toWorld(wrist->vertex(g->wristVertex)), b = wrist->toWorld(wrist->vertex(g->wristVertex + 1));
        if (ImpactProbe(ctx, a, b, e) || ImpactProbe(ctx, b, a, e)) return 1;
    }
    gfx::Clump* held = gfx::Clump::fromHandle(g->held);
    if (!heldPart || !held) return 0;
    const WyObjectData* r = recordOf(held);
    if (!r) return 1;
    if (r->reach != 0) return assemblyImpact(ctx, *held, e);
    if (r->isType("BOX") || r->isType("CYLINDER") || r->isType("HCYLINDER")) return probeHeldBox(ctx, *held, e, kDiagonals | kVertical);
    if (r->isType("DEMO_PART") || r->isType("WELDBOX") || r->isType("WPLATE1")) return probeHeldBox(ctx, *held, e, kDiagonals);
    if (r->isType("TEMPLATE")) return probeHeldBox(ctx, *held, e, kDiagonals | kOtherDiagonals);
    if (r->isType("BALL")) return probeHeldBox(ctx, *held, e, kVertical);
    return userPartImpact(ctx, *held, *r, e);
}

int CheckRobotImpact(SimContext& ctx, RobotTaskEntry& e, int set, bool heldPart, int replyKind)
{
    CellState* cell = CellStateOf(ctx);
    // The robot's own wrist, gripper and held part, and the path points, are not what it runs into.
    ProbeBlind blind;
    blind.hidePathPoints(ctx);
    blind.hide(e.joint(4));
    // A feeder's next part waits above until the motion is clear of everything else, then is tried in place.
    const bool refilling = cell && gfx::Clump::fromHandle(cell->refill.part);
    if (refilling) {
        if (GripperImpactTest(ctx, e, heldPart)) {
            blind.restore();
            return SendImpactReply(ctx, set, replyKind);
        }
        LiftRefillPart(ctx, -10);
        cell->refill.seen = false;
    }
    const int impact = GripperImpactTest(ctx, e, heldPart);
    blind.restore();
    if (refilling) {
        if (cell->refill.seen || cell->refill.robotSent) {
            cell->refill.robotSent = false;
            LiftRefillPart(ctx, 10);
        } else {
            cell->refill = {};
        }
    }
    if (!impact) return 0;
    RedrawAllViews(ctx);
    return SendImpactReply(ctx, set, replyKind);
}

}  // namespace sim3d
