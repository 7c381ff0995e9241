#include "sim3d/CellSim/LatheTurning.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/DigitalIoTable.h"
#include "sim3d/CellSim/ImpactReply.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sim3d {

namespace {

constexpr int kMaxProfile = 100;
constexpr float kTailstockClear = 0.0714f;   // the carriage closer than this to the tailstock base hits it
constexpr float kTailstockBack = 0.0716f;    // where the reply puts it back
constexpr float kAxisReach = 0.0005f;        // an edge this close to the axis parts the ring
constexpr float kChuckStep = 15;             // degrees per command while the spindle runs

// The outline of the previous command, per lathe model.
struct StoredProfile {
    std::vector<gfx::Vec3> points;
};
std::array<StoredProfile, 7>& storedProfiles()
{
    static std::array<StoredProfile, 7> profiles;
    return profiles;
}

gfx::Vec3 latheAxisOf(int code)
{
    switch (code) {
    case 1: return {1, 0, 0};
    case 2: return {0, 1, 0};
    case 3: return {0, 0, 1};
    default: return {0, 0, 0};
    }
}

std::int32_t latheNegated(std::int32_t v)
{
    return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -v;
}

// The Kavlathe's way covers follow the carriage: unit depth scaled to their length in millimetres.
void poseKavlatheCovers(gfx::Clump& machine, std::int32_t value0)
{
    gfx::Clump* c66 = machine.findTagged(66);
    gfx::Clump* c67 = machine.findTagged(67);
    if (!c66 || !c67) return;
    const float l66 = 41.25f - float(double(value0) / 1e4);
    const float l67 = 310 - l66 + 41.25f;
    c66->setJoint(gfx::Matrix::scaling({1, 1, l66}) * gfx::Matrix::translation({0, 0, -l66 / 2000}));
    c67->setJoint(gfx::Matrix::scaling({1, 1, l67}) * gfx::Matrix::translation({0, 0, l67 / 2000}));
}

gfx::Clump* chuckPart(RobotTaskEntry& e)
{
    if (gfx::Clump* chuck = e.joint(3)) return chuck;
    gfx::Clump* machine = e.objectClump();
    gfx::Clump* chuck = machine ? machine->findTagged(4) : nullptr;
    if (chuck) e.joints[2] = chuck->handle();
    return chuck;
}

float ringScale(const gfx::Clump& ring)
{
    // The ring's joint holds its scale (1, 10 D, 10 D): the length of its y row, whatever turned the stock.
    const gfx::Vec3 y = ring.joint().transformVector({0, 1, 0});
    return std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
}

void setRingDiameter(gfx::Clump& ring, float d)
{
    ring.setJoint(gfx::Matrix::scaling({1, 10 * d, 10 * d}));
}

// How high above the axis the ring's surface stands where a point of the edge passes it: the point lies off the
// plane of the axis and the cross slide by its z, and there the ring's circle is lower than its radius. A point
// beside the ring altogether never reaches it.
float ringTopAt(const gfx::Vec3& centre, float radius, const gfx::Vec3& p)
{
    const float dz = p.z - centre.z;
    const float h2 = radius * radius - dz * dz;
    return h2 > 0 ? centre.y + std::sqrt(h2) : -std::numeric_limits<float>::infinity();
}

// Turns the rings of the stock under the edge; true when the stopped spindle met the stock.
bool turnRings(gfx::Clump& stock, const TurningEdge& edge, bool spindleTurns)
{
    const gfx::Vec3 c0 = stock.worldOrigin();
    EdgePair pair{edge.leftmost, edge.rightmost};
    const int rings = stock.childCount();
    for (int k = 0; k < rings; ++k) {
        gfx::Clump* ring = stock.findTagged(401 + k);
        if (!ring) continue;
        const gfx::Box box = ring->worldBounds();
        if (box.empty()) continue;
        const float cx = (box.min.x + box.max.x) / 2;
        if (cx < edge.leftmost.x || cx > edge.rightmost.x) continue;
        const gfx::Vec3 at = EdgePointAt(edge, cx, pair);
        const gfx::Vec3 centre{cx, c0.y, c0.z};
        const float radius = ringScale(*ring) / 20;
        if (!spindleTurns && pair.left.y < ringTopAt(centre, radius, pair.left)) return true;
        if (!(at.y < ringTopAt(centre, radius, at))) continue;
        if (!spindleTurns) return true;
        const float dy = at.y - centre.y, dz = at.z - centre.z;
        float d = at.y < centre.y + kAxisReach ? 0 : 2 * std::sqrt(dy * dy + dz * dz);
        // A ring is only ever made smaller.
        d = std::min(d, 2 * radius);
        setRingDiameter(*ring, d);
    }
    return false;
}

// The plain workpiece is not cut; the stopped tool's last outline point inside it is a collision.
bool touchesPlainWorkpiece(gfx::Clump& machine, std::span<const gfx::Vec3> current, bool spindleTurns)
{
    gfx::Clump* work = machine.findTagged(400);
    if (!work || work->state() != gfx::kClumpOn || current.empty() || spindleTurns) return false;
    const gfx::Vec3 q = current.back();
    const gfx::Vec3 w = work->worldOrigin();
    const float r = std::sqrt((q.y - w.y) * (q.y - w.y) + (q.z - w.z) * (q.z - w.z));
    const gfx::Box own = work->bounds();
    const gfx::Box world = work->worldBounds();
    if (own.empty() || world.empty()) return false;
    return r < (own.max.y - own.min.y) / 2 - 0.00004f && q.x >= world.min.x && q.x <= world.max.x;
}

void storeLatheValues(CellState& cell, int set, const AxisValues& v)
{
    JointValueRow& row = cell.axes.jointValues[std::size_t(set)];
    for (int i = 0; i < kReplyValueWords; ++i) row[std::size_t(i)] = v[std::size_t(i)] / 10;
    cell.axes.accepted[std::size_t(set)] = true;
}

struct StageMarks {
    bool collision = false;
    bool tailstock = false;
};

void replyStage(SimContext& ctx, CellState& cell, CncModel model, int set, AxisValues v, bool spindleTurned,
                const StageMarks& marks)
{
    MillLatches& latches = cellGlobals().latches[std::size_t(model)];
    JointValueRow& row = cell.axes.jointValues[std::size_t(set)];
    v[0] = latheNegated(v[0]);
    if (marks.collision && !latches.collision) {
        if (v[1] / 10 > row[1] && v[0] / 10 == row[0]) {
            // Backing straight out along the cross axis is let through.
            storeLatheValues(cell, set, v);
            latches.collision = latches.clamp = false;
            return;
        }
        RedrawAllViews(ctx);
        SendMachineImpactReply(ctx, set, kReplyImpactSetJoint);
        latches.collision = true;
        return;
    }
    if (cellGlobals().clampType == 1 && spindleTurned &&
        OutputState(ctx, set, cellGlobals().clampOutput + 1) == kChannelOn && !latches.clamp) {
        RedrawAllViews(ctx);
        SendMachineImpactReply(ctx, set, kReplyImpact);
        latches.clamp = true;
        return;
    }
    if (marks.tailstock) {
        RedrawAllViews(ctx);
        SendMachineImpactReply(ctx, set, kReplyImpact3);
        return;
    }
    storeLatheValues(cell, set, v);
    latches.collision = latches.clamp = false;
}

int turningStage(SimContext& ctx, RobotTaskEntry& e, CncModel model, int set, const AxisValues& v, bool spindleTurned)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* machine = e.objectClump();
    const WyObjectData* record = recordOf(machine);
    if (!cell || !record || !isAxesSet(set)) return 1;
    gfx::Clump* stock = record->linkedObject ? gfx::Clump::fromHandle(std::uint32_t(record->linkedObject)) : nullptr;
    const bool replies = ctx.initSendStatus == 1;
    if (!replies && !stock) return 1;

    StageMarks marks;
    if (replies && model == CncModel::Zorlathe) {
        gfx::Clump* carriage = e.joint(1);
        gfx::Clump* base = machine->findTagged(61);
        if (carriage && base) {
            const float d = std::fabs(base->worldOrigin().x - carriage->worldOrigin().x);
            if (d < kTailstockClear) {
                JointValueRow& row = cell->axes.jointValues[std::size_t(set)];
                row[0] = -(v[0] / 10) + std::int32_t(std::trunc((kTailstockBack - d) * 1e6));
                marks.tailstock = true;
                replyStage(ctx, *cell, model, set, v, spindleTurned, marks);
                return 1;
            }
        }
    }

    gfx::Clump* turret = machine->findTagged(100);
    gfx::Clump* tool = record->reserved[0] ? gfx::Clump::fromHandle(std::uint32_t(record->reserved[0])) : nullptr;
    // Only a tool on an odd station of an eight-station turret (or tool post) cuts. With no tool that cuts nothing
    // can collide either: the position is accepted all the same, so that a later reply (the tailstock's) echoes
    // where the machine stands, not where it stood when a cutting tool was last in use.
    if (!turret || turret->childCount() != 8 || !tool || ((tool->tag() % 110) % 2) == 0) {
        if (replies) {
            AxisValues accepted = v;
            accepted[0] = latheNegated(accepted[0]);
            storeLatheValues(*cell, set, accepted);
            MillLatches& latches = cellGlobals().latches[std::size_t(model)];
            latches.collision = latches.clamp = false;
        }
        return 1;
    }

    const int n = std::min(tool->vertexCount() / 2, kMaxProfile);
    const gfx::Matrix ltm = tool->localToWorld();
    std::vector<gfx::Vec3> current;
    current.reserve(std::size_t(n));
    for (int k = 1; k <= n; ++k) current.push_back(ltm.transformPoint(tool->vertex(k)));
    StoredProfile& stored = storedProfiles()[std::size_t(model)];
    const TurningEdge edge = TurningEdgeOf(current, stored.points);
    stored.points = current;

    if (stock) {
        if (stock->state() == gfx::kClumpOn) marks.collision = turnRings(*stock, edge, spindleTurned);
    } else {
        marks.collision = touchesPlainWorkpiece(*machine, current, spindleTurned);
    }
    if (replies) replyStage(ctx, *cell, model, set, v, spindleTurned, marks);
    return 1;
}

}  // namespace

TurningEdge TurningEdgeOf(std::span<gfx::Vec3> current, std::span<const gfx::Vec3> stored)
{
    TurningEdge edge;
    if (current.empty()) return edge;
    std::vector<gfx::Vec3> all(current.begin(), current.end());
    all.insert(all.end(), stored.begin(), stored.end());
    std::size_t lowNow = 0, lowAll = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const gfx::Vec3& p = all[i];
        if (p.x < edge.leftmost.x || (p.x == edge.leftmost.x && p.y < edge.leftmost.y)) edge.leftmost = p;
        if (p.x > edge.rightmost.x || (p.x == edge.rightmost.x && p.y < edge.rightmost.y)) edge.rightmost = p;
        if (p.y < all[lowAll].y) lowAll = i;
        if (i < current.size() && p.y < all[lowNow].y) lowNow = i;
    }
    // The lowest point of this command is the left pivot, the lowest of both the right one.
    if (all[lowAll].x < all[lowNow].x) {
        std::swap(all[lowAll].x, all[lowNow].x);
        if (lowNow < current.size()) current[lowNow].x = all[lowNow].x;
        if (lowAll < current.size()) current[lowAll].x = all[lowAll].x;
    }
    const gfx::Vec3 leftPivot = all[lowNow], rightPivot = all[lowAll];
    for (const gfx::Vec3& p : all) {
        if (!stored.empty()) {
            if (p.x <= leftPivot.x && p.y <= edge.leftmost.y) edge.retained.push_back(p);
            if (p.x >= rightPivot.x && p.y <= edge.rightmost.y) edge.retained.push_back(p);
        } else if (p.y <= (p.x < leftPivot.x ? edge.leftmost.y : edge.rightmost.y)) {
            edge.retained.push_back(p);
        }
    }
    return edge;
}

gfx::Vec3 EdgePointAt(const TurningEdge& edge, float x, EdgePair& fallback)
{
    float toLeft = 100, toRight = 100;
    const gfx::Vec3* left = nullptr;
    const gfx::Vec3* right = nullptr;
    for (const gfx::Vec3& p : edge.retained) {
        if (p.x <= x && x - p.x < toLeft) {
            toLeft = x - p.x;
            left = &p;
        } else if (p.x > x && p.x - x < toRight) {
            toRight = p.x - x;
            right = &p;
        }
    }
    if (left && right) fallback = {*left, *right};
    const EdgePair& use = fallback;
    const float span = use.right.x - use.left.x;
    const float t = span != 0 ? (x - use.left.x) / span : 0;
    return {x, use.left.y + t * (use.right.y - use.left.y), use.left.z + t * (use.right.z - use.left.z)};
}

void ResetLatheTurning()
{
    for (StoredProfile& p : storedProfiles()) p.points.clear();
}

int AnimateLathe(SimContext& ctx, RobotTaskEntry& e, CncModel model, int set, AxisValues v)
{
    gfx::Clump* machine = e.objectClump();
    if (!recordOf(machine) || e.kindRow < 0) return 0;
    const DeviceKind& kind = globals().deviceKinds[std::size_t(e.kindRow)];
    if (model == CncModel::Kavlathe) poseKavlatheCovers(*machine, v[0]);
    for (int i = 0; i < 2; ++i)
        if (gfx::Clump* part = e.joint(i + 1))
            part->setJoint(gfx::Matrix::translation(latheAxisOf(kind.axisCodes[std::size_t(i)]) * float(double(v[std::size_t(i)]) / 1e7)));
    // The lathes' spindle is on controller 1's first output whatever axes set drives them.
    const bool turns = OutputState(ctx, 1, 1) == kChannelOn && v[2] != 0;
    if (turns)
        if (gfx::Clump* chuck = chuckPart(e))
            chuck->transformJoint(gfx::Matrix::rotation(latheAxisOf(kind.axisCodes[2]), kChuckStep), gfx::Combine::Postcat);
    return turningStage(ctx, e, model, set, v, turns);
}

}  // namespace sim3d
