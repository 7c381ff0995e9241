#include "sim3d/CellSim/MillingCut.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/DigitalIoTable.h"
#include "sim3d/CellSim/ImpactReply.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace sim3d {

namespace {

constexpr double kRadiansPerDegree = 0.01745328888888889;
constexpr float kProbeLift = 0.000001f;  // the reference point sits this far above the tip
constexpr float kProbeHeight = 0.1f;     // the camera stands this far above the tool's top
constexpr float kProbeFarClip = 1000.0f;

void storeValues(JointValueRow& row, const AxisValues& v)
{
    for (int i = 0; i < kReplyValueWords; ++i) row[std::size_t(i)] = v[std::size_t(i)] / 10;
}

// A command that only raises the third axis from where the last accepted one stood.
bool onlyRaises(const JointValueRow& stored, const AxisValues& v)
{
    return v[2] / 10 >= stored[2] && v[0] / 10 == stored[0] && v[1] / 10 == stored[1];
}

void setState(gfx::Clump* c, int state)
{
    if (c) c->setState(state);
}

void setStateAll(gfx::Clump* c, int state)
{
    if (c) c->setStateAll(state);
}

}  // namespace

float ToolSurfaceHeight(const ToolShape& tool, float tip, float d)
{
    const float R = tool.radius, r = std::max(tool.cornerRadius, 0.0f);
    switch (tool.kind) {
    case 2:
        return tip + R - std::sqrt(std::max(R * R - d * d, 0.0f));
    case 3: {
        if (d <= R - r) return tip;
        const float e = r - (R - d);
        return tip + r - std::sqrt(std::max(r * r - e * e, 0.0f));
    }
    case 4:
        return tip + d;
    case 5: {
        if (d <= tool.cornerRadius) return tip;
        const float slope = std::tan(tool.taperAngle);
        // Without a slope the taper cuts only under its flat tip.
        if (!(slope > 0) || !std::isfinite(slope)) return std::numeric_limits<float>::infinity();
        return tip + (d - tool.cornerRadius) / slope;
    }
    default:
        return tip;
    }
}

bool CutStock(gfx::Clump& stock, int count, gfx::Vec3 tipOnAxis, const ToolShape& tool, float floor, bool& throughBottom)
{
    const int n = std::min(count, stock.vertexCount());
    const gfx::Matrix ltm = stock.localToWorld();
    const float R = tool.radius;
    bool cut = false;
    for (int k = 1; k <= n; ++k) {
        const gfx::Vec3 p = stock.vertex(k);
        const gfx::Vec3 w = ltm.transformPoint(p);
        const float dx = w.x - tipOnAxis.x, dz = w.z - tipOnAxis.z;
        if (std::fabs(dx) > R || std::fabs(dz) > R) continue;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > R) continue;
        float h = ToolSurfaceHeight(tool, tipOnAxis.y, d);
        if (h > w.y) continue;
        if (h < floor) {
            h = floor;
            throughBottom = true;
        }
        cut = true;
        if (h != w.y) stock.setVertex(k, {p.x, p.y - (w.y - h), p.z});
    }
    return cut;
}

void RecolourCutPolygon(gfx::Clump& stock, int polygon, float limit)
{
    // Whether the centre lies below the limit, from the corners' heights over the limit: exact for
    // the faces of the uncut top, which are most of them and whose centre lies on it.
    const std::vector<gfx::Vec3>& vx = stock.vertices();
    float rise = 0;
    for (int v : stock.polygon(polygon).vertices) rise += vx[std::size_t(v - 1)].y - limit;
    if (rise >= 0) return;
    const gfx::Vec3 c = stock.polygonCentre(polygon);
    const gfx::Vec3 n = stock.polygonNormal(polygon);
    if (n.y == 0 && (n.x == 0 || n.z == 0)) return;
    const gfx::Polygon& now = stock.polygon(polygon);
    if (n.y < 0.95f) {
        const gfx::Color steep{0.6f, 0, 0};
        if (now.color != steep) stock.editPolygon(polygon).color = steep;
    } else if (c.y < 0.0011f) {
        if (now.opacity != 0) stock.editPolygon(polygon).opacity = 0;
    } else {
        const gfx::Color floor{0.6f, 0.1f, 0.1f};
        if (now.color != floor) stock.editPolygon(polygon).color = floor;
    }
}

void RecolourStock(gfx::Clump& stock)
{
    const gfx::Box own = stock.bounds();
    if (own.empty()) return;
    for (int p = 1; p <= stock.polygonCount(); ++p) RecolourCutPolygon(stock, p, own.max.y);
}

int ProbeToolCollision(SimContext& ctx, gfx::Vec3 camera, gfx::Vec3 reference, bool stockCounts, bool& touched)
{
    gfx::Camera* probe = ctx.gripperCamera.get();
    if (!probe || !ctx.scene) return 0;
    ctx.workMatrix = gfx::Matrix::translation(camera);
    ctx.workMatrix.rotate({1, 0, 0}, 90, gfx::Combine::Precat);
    probe->setMatrix(ctx.workMatrix);
    // The camera is shared with the robots' impact probes, which shorten its far clipping.
    probe->setViewWindow(0.01f, 0.01f);
    probe->setNearClip(0.051f);
    probe->setFarClip(kProbeFarClip);
    const gfx::PickResult hit = ctx.scene->pick(*probe, 50, 50);
    if (!hit.hit() || !(reference.y < hit.point.y)) return 0;
    const int tag = hit.clump->tag();
    if (tag == 400 || tag == 401) {
        touched = true;
        return stockCounts ? 1 : 0;
    }
    // The tool changer's stations are never an obstacle, nor what they carry: the spindle seats itself in a
    // station's holder to put a tool back or take one, and the holder (with its tool) hangs under the station.
    for (const gfx::Clump* part = hit.clump; part; part = part->parent())
        if (part->tag() >= 301 && part->tag() <= 304) return 0;
    return 1;
}

int MillCutStage(SimContext& ctx, RobotTaskEntry& entry, CncModel model, int set, const AxisValues& values,
                 bool spindleTurned)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* machine = entry.objectClump();
    const WyObjectData* record = recordOf(machine);
    gfx::Clump* spindle = SpindlePart(entry);
    if (!cell || !record || !spindle || !isAxesSet(set)) return 1;
    const CncModelInfo& info = cncModelInfo(model);
    MillLatches& latches = cellGlobals().latches[std::size_t(model)];

    // Tool and stock geometry: the tool's tip on the spindle's axis, its radius and length. The host
    // writes the record's tool fields: scale (72), corner radius (76), taper (80), kind (96), the
    // stock's vertex count (100), the stock (120) and the tool (124).
    gfx::Clump* stock = gfx::Clump::fromHandle(std::uint32_t(record->linkedObject));
    gfx::Clump* tool = gfx::Clump::fromHandle(std::uint32_t(record->reserved[0]));
    gfx::Vec3 axis = spindle->worldOrigin();
    const gfx::Box stockBox = stock ? stock->worldBounds() : gfx::Box();
    gfx::Box toolBox = (tool ? tool : spindle)->worldBounds();
    if (toolBox.empty()) toolBox.add(axis);
    const float tip = toolBox.min.y;
    axis.y = tip;
    ToolShape shape;
    shape.radius = info.defaultToolRadius;
    float length = 0;
    if (tool) {
        const gfx::Box own = tool->bounds();
        shape.radius = own.empty() ? 0 : (own.max.x - own.min.x) * 0.5f * record->size1;
        length = toolBox.max.y - toolBox.min.y;
    }
    shape.kind = record->uniformScale;
    shape.cornerRadius = record->size2;
    shape.taperAngle = record->size3;

    bool cut = false, throughBottom = false;
    if (spindleTurned && stock && tool && record->solidText > 1) {
        cut = CutStock(*stock, record->solidText, axis, shape, stockBox.min.y, throughBottom);
        if (cut && (latches.cutCounter++ & 1)) latches.recolouring.recolour(*stock);
    }
    if (ctx.initSendStatus != 1) return 1;

    bool touched = false, collision = false;
    if (!cut || throughBottom || (stock && stockBox.max.y > tip + length)) {
        gfx::Clump* head = info.hidesAxisPart3 ? entry.joint(3) : nullptr;
        gfx::Clump* spacer = throughBottom ? machine->findTagged(401) : nullptr;
        gfx::Clump* cutStock = throughBottom ? stock : nullptr;
        setStateAll(spindle, gfx::kClumpOff);
        setStateAll(head, gfx::kClumpOff);
        setState(spacer, gfx::kClumpOff);
        setState(cutStock, gfx::kClumpOff);
        for (int degrees : {-90, 0, 90, 180}) {
            const double a = degrees * kRadiansPerDegree;
            const float x = axis.x + shape.radius * float(std::sin(a));
            const float z = axis.z - shape.radius * float(std::cos(a));
            const gfx::Vec3 reference{x, tip + kProbeLift, z};
            const gfx::Vec3 camera{x, tip + kProbeLift + length + kProbeHeight, z};
            if (ProbeToolCollision(ctx, camera, reference, !spindleTurned, touched)) {
                collision = true;
                break;
            }
        }
        setStateAll(spindle, gfx::kClumpOn);
        setStateAll(head, gfx::kClumpOn);
        setState(spacer, gfx::kClumpOn);
        setState(cutStock, gfx::kClumpOn);
    }

    // A stopped tool that comes down onto the stock meets an obstacle like any other: the reply carries the
    // last values that drew none, and the next command is taken whatever its probes find (the latch).
    JointValueRow& stored = cell->axes.jointValues[std::size_t(set)];
    if (collision && !latches.collision) {
        // Only raising is measured from the last position taken: before any (the row still cleared) no command
        // is a mere raise, even one at the machine's zero.
        if (!cell->axes.accepted[std::size_t(set)] || !onlyRaises(stored, values)) {
            RedrawAllViews(ctx);
            SendMachineImpactReply(ctx, set, kReplyImpactSetJoint);
            latches.collision = true;
            return 1;
        }
    } else if ((cut || touched) && (cellGlobals().clampType == 2 || cellGlobals().clampType == 3) &&
               OutputState(ctx, set, cellGlobals().clampOutput + 1) != kChannelOn &&
               OutputState(ctx, set, 1) == kChannelOn && !latches.clamp) {
        RedrawAllViews(ctx);
        SendMachineImpactReply(ctx, set, kReplyImpact);
        latches.clamp = true;
        return 1;
    }
    storeValues(stored, values);
    cell->axes.accepted[std::size_t(set)] = true;
    latches.collision = latches.clamp = false;
    return 1;
}

}  // namespace sim3d
