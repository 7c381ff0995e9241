/*
 * Turns a click on a workpiece into axis moves that bring the machine's tool to the clicked point.
 * The click must land on the workpiece of the machine in the given axes set; the tool's present
 * world point is then found by a rule that depends on the model. The gap between tool and target
 * is split over the joints in the order that model uses. The joints move in the view at once, and
 * their resulting positions, not the travels, go out through SendSetJoint.
 */
#include "sim3d/robots/MachineToolTarget.h"

#include "sim3d/robots/SetJointReply.h"

#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/ViewRecord.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include "platform/Profile.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace sim3d {

namespace {

constexpr int kWorkpieceTag = 400;
constexpr int kSpindleTag = 100;
constexpr int kToolMountTag = 111;

// The tool under a mill's or router's spindle: the spindle's first child when that is the mount
// itself, else the first child of the mount that belongs to the spindle's holder (holder tag + 10).
gfx::Clump* spindleTool(gfx::Clump& machine)
{
    gfx::Clump* spindle = machine.findTagged(kSpindleTag);
    gfx::Clump* first = spindle ? spindle->firstChild() : nullptr;
    if (!first) return nullptr;
    if (first->tag() == kToolMountTag) return first;
    // A first child tagged 101, for example, leads to the part tagged 111, whose first child is
    // the tool.
    gfx::Clump* mount = machine.findTagged(first->tag() + 10);
    return mount ? mount->firstChild() : nullptr;
}

// Centre in x and z, lowest y of the tool's own shape in the world; none for a tool without vertices.
std::optional<gfx::Vec3> millToolPoint(const gfx::Clump& tool)
{
    const gfx::Box b = tool.worldBounds();
    if (b.empty()) return std::nullopt;
    return gfx::Vec3{(b.min.x + b.max.x) / 2, b.min.y, (b.min.z + b.max.z) / 2};
}

// The turning tool's lowest vertex in the world; points at 100 or above are never the tip.
std::optional<gfx::Vec3> latheToolPoint(const gfx::Clump& tool)
{
    const gfx::Matrix ltm = tool.localToWorld();
    std::optional<gfx::Vec3> best;
    for (const gfx::Vec3& local : tool.vertices()) {
        const gfx::Vec3 w = ltm.transformPoint(local);
        if (w.y >= 100) continue;
        if (!best || w.y < best->y) best = w;
    }
    return best;
}

gfx::Clump* recordToolModel(const WyObjectData& record)
{
    // The tool model is kept as a clump handle in the record's first reserved word, so callers
    // test the result for null.
    return gfx::Clump::fromHandle(std::uint32_t(record.reserved[0]));
}

// The top corner of the workpiece's world box nearest the point.
gfx::Vec3 nearestTopCorner(const gfx::Clump& workpiece, gfx::Vec3 near)
{
    const gfx::Box b = workpiece.worldBounds();
    gfx::Vec3 best{};
    double bestDistance = std::numeric_limits<double>::max();
    for (float x : {b.min.x, b.max.x})
        for (float z : {b.min.z, b.max.z}) {
            const gfx::Vec3 corner{x, b.max.y, z};
            const double dx = corner.x - near.x, dy = corner.y - near.y, dz = corner.z - near.z;
            // Squared distance is enough for comparing; on a tie the corner tried first stays,
            // lower x before lower z.
            const double d = dx * dx + dy * dy + dz * dz;
            if (d < bestDistance) {
                bestDistance = d;
                best = corner;
            }
        }
    return best;
}

double component(gfx::Vec3 v, int code)
{
    // Codes 1, 2 and 3 pick x, y and z; with another code the value reads 0, and along() gives no
    // travel either.
    return code == 1 ? v.x : code == 2 ? v.y : code == 3 ? v.z : 0.0;
}

gfx::Vec3 along(int code, float d)
{
    return {code == 1 ? d : 0.0f, code == 2 ? d : 0.0f, code == 3 ? d : 0.0f};
}

bool threeAxisLayout(const SimContext& ctx)
{
    // A missing key reads as 0 and so counts as not three-axis.
    return plat::Profile(ctx.layoutPath).GetInt("Axes1", "NumAxes", 0) == 3;
}

}  // namespace

int SendToolToPickedPoint(SimContext& ctx, ViewRecord& view, int mode, int x, int y, int set)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !view.camera || !isAxesSet(set)) return 0;
    gfx::Clump* machine = gfx::Clump::fromHandle(cell->axes.objects[std::size_t(set)]);
    const WyObjectData* record = recordOf(machine);
    if (!record) return 0;

    // Pick parts are switched on for this one pick and off again before any return can leave them
    // on.
    SetCncPickParts(ctx, 1);
    const gfx::PickResult hit = ctx.scene->pick(*view.camera, x, y);
    SetCncPickParts(ctx, 0);
    if (!hit.hit()) return 0;
    const WyObjectData* hitRecord = recordOf(hit.clump->root());
    if (!hitRecord || hitRecord->typeText() != record->typeText()) return 0;
    gfx::Clump* workpiece = machine->findTagged(kWorkpieceTag);
    // Matching types could still mean a second machine of the same model; this ties the hit to
    // this machine's workpiece or a direct child of it.
    if (!workpiece || (hit.clump != workpiece && hit.clump->parent() != workpiece)) return 0;
    RobotTaskEntry* entry = FindRobotTask(cell->tasks, machine);
    // kindRow indexes the device kinds below, so a negative row has to stop here.
    if (!entry || entry->kindRow < 0) return 0;

    const std::optional<CncModel> model = CncModelOfType(record->typeText());
    if (!model) return 0;
    const bool lathe = cncModelInfo(*model).lathe;
    const bool router = *model == CncModel::Pelrouter;
    std::optional<gfx::Vec3> tool;
    if (lathe) {
        if (gfx::Clump* t = recordToolModel(*record)) tool = latheToolPoint(*t);
    } else if (*model == CncModel::Dovemill || *model == CncModel::Quillmill) {
        if (!threeAxisLayout(ctx)) return 0;
        gfx::Clump* holder = recordToolModel(*record);
        gfx::Clump* t = holder ? spindleTool(*holder) : nullptr;
        // Without a tool under the spindle, the whole tool model's box gives the point.
        if (!t) t = holder;
        if (t) tool = millToolPoint(*t);
    } else if (gfx::Clump* t = spindleTool(*machine)) {
        tool = millToolPoint(*t);
    }
    if (!tool) return 0;

    gfx::Vec3 target = hit.point;
    if (mode == kClickToolToCorner) {
        if (lathe) return 0;
        // Vertices count from 1, so a pick without a vertex falls back to the hit point.
        const gfx::Vec3 pickedVertex =
            hit.vertex > 0 && hit.vertex <= hit.clump->vertexCount() ? hit.clump->toWorld(hit.clump->vertex(hit.vertex)) : hit.point;
        target = nearestTopCorner(*workpiece, pickedVertex);
    }

    const gfx::Vec3 t = *tool;
    std::array<double, 3> d{};
    int axes = 3;
    if (lathe) {
        // The cross-slide stands at an angle: heights reach the tool through the slide's cosine.
        const gfx::Box own = workpiece->bounds();
        const double h = own.empty() ? 0.0 : (own.max.y - own.min.y) / 2;
        const double py = workpiece->worldOrigin().y + h;
        // Only the target's x is used; the height aims at the workpiece's middle, not the click.
        // With h 0.05 and the workpiece origin 0.05 above the tool tip, py - t.y is 0.1 and the
        // second travel is 0.05 - 0.0574 + 0.1149, about 0.107.
        d = {double(target.x) - t.x, h - h / 0.87035 + (py - t.y) / 0.87035, 0};
        axes = 2;
    } else if (router) {
        // The router's joints take z, x, y in that order, each as target minus tool.
        d = {double(target.z) - t.z, double(target.x) - t.x, double(target.y) - t.y};
    } else {
        // The first two travels are tool minus target, the reverse of the router's: a tool at x
        // 0.30 and a target at 0.25 give the first joint +0.05. Height stays target minus tool.
        d = {double(t.x) - target.x, double(t.z) - target.z, double(target.y) - t.y};
    }

    const DeviceKind& kind = globals().deviceKinds[std::size_t(entry->kindRow)];
    std::array<double, 8> values{};
    for (int j = 0; j < axes; ++j) {
        gfx::Clump* part = entry->joint(j + 1);
        if (!part) return 0;
        const int code = kind.axisCodes[std::size_t(j)];
        part->transformJoint(gfx::Matrix::translation(along(code, float(d[std::size_t(j)]))), gfx::Combine::Postcat);
        // Read after the move, so this is the joint's new position: 0.125 along its axis becomes
        // 125000. Entries past the machine's axes stay 0.
        values[std::size_t(j)] = component(part->joint().origin(), code) * 1e6;
    }
    // Only the lathe's first value changes sign for the host; the joint in the view keeps its own.
    if (lathe) values[0] = -values[0];
    SendLineMsg(&ctx, " ");
    SendSetJoint(ctx, values);
    return 1;
}

}  // namespace sim3d
