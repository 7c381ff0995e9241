/*
 * Simulates the cell's part sensors with small cameras. Adding a sensor stores a node with its
 * camera and the colour and part state it looks for; binding then gives the node its input slot.
 * Each test run aims the camera from one marker part to another, picks what it sees, and writes
 * the result to the digital input and the sensor's lamp. Nodes with a negative slot are skipped,
 * so binding has to come before a useful test.
 */
#include "sim3d/CellSim/SensorCameras.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <cmath>

namespace sim3d {

namespace {

// The middle of a marker part: the sensor's eye and aim are small blocks centred where they look from and to.
bool markerCentre(gfx::Clump& sensor, int tag, gfx::Vec3& out)
{
    gfx::Clump* part = sensor.findTagged(tag);
    if (!part) return false;
    const gfx::Box b = part->worldBounds();
    // A marker with an empty box has no middle, so its origin stands in.
    out = b.empty() ? part->worldOrigin() : (b.min + b.max) * 0.5f;
    return true;
}

const WyObjectData* recordSeen(gfx::Clump* hit)
{
    // The record of the clump that was hit goes first; the root's serves when the hit is a mere
    // piece of a larger object.
    const WyObjectData* r = recordOf(hit);
    if (!r && hit) r = recordOf(hit->root());
    return r;
}

bool userPart(const WyObjectData& r)
{
    return r.isType("PART1_0") || r.isType("PART2_0") || r.isType("PART3_0") || r.isType("PART4_0");
}

// The user part's own colour against the selection colour, each component within 0.1.
bool colourClose(gfx::Clump& part, std::int32_t colour)
{
    // Only the first polygon is compared; the flag skips the rest. With 0.5 wanted, a component of
    // 0.58 passes and 0.65 fails. A part without polygons does not match.
    const gfx::Color want = ColorRefToRgb(colour);
    bool close = false, first = true;
    part.forEachPolygon([&](gfx::Polygon& p) {
        if (!first) return;
        first = false;
        close = std::fabs(p.color.r - want.r) <= 0.1f && std::fabs(p.color.g - want.g) <= 0.1f &&
                std::fabs(p.color.b - want.b) <= 0.1f;
    });
    return close;
}

bool detects(const SensorNode& n, gfx::Clump& hit, WyObjectData& part)
{
    bool colourMatch = false;
    if (userPart(part)) {
        colourMatch = n.colour != -1 && colourClose(hit, n.colour);
        // Writes into the part's own record. A user part thus fails any sensor that asks for a
        // state, since -1 in the sensor means no state is asked.
        part.partState = -1;
    }
    // With both criteria set, the record's colour must match exactly; the near match on polygon
    // colour counts only when colour is the sole criterion.
    if (n.colour != -1 && n.partState != -1) return part.color == n.colour && part.partState == n.partState;
    if (n.colour != -1) return part.color == n.colour || colourMatch;
    return n.partState == -1 || part.partState == n.partState;
}

// The result tells whether the test could run, not whether a part was detected.
bool runSensorTest(SimContext& ctx, SensorNode& n)
{
    gfx::Clump* sensor = gfx::Clump::fromHandle(n.sensor);
    if (!sensor || !n.camera || n.slot < 0 || !ctx.scene) return false;
    gfx::Vec3 eye, aim;
    if (!markerCentre(*sensor, 4, eye) || !markerCentre(*sensor, 5, aim)) return false;
    n.camera->setPosition(eye);
    n.camera->pointAt(aim);
    const gfx::PickResult hit = ctx.scene->pick(*n.camera, 2, 2);
    // The const is cast away because detects changes the record's part state.
    WyObjectData* seen = hit.hit() ? const_cast<WyObjectData*>(recordSeen(hit.clump)) : nullptr;
    // Repeats the choice made in recordSeen, so that the clump whose colour is checked is the one
    // that owns the record.
    gfx::Clump* part = seen ? (recordOf(hit.clump) ? hit.clump : hit.clump->root()) : nullptr;
    const bool detected = seen && IsGrippableType(seen->typeName) && detects(n, *part, *seen);
    // Written on a miss too, so the input drops once the part has gone.
    SetDigitalInput(ctx, 1, n.slot, detected ? 1 : 0);
    if (gfx::Clump* lamp = sensor->findTagged(6))
        lamp->forEachPolygon([detected](gfx::Polygon& p) { p.surface.ambient = detected ? 0.7f : 0.2f; });
    return true;
}

}  // namespace

void AddSensorCamera(SimContext& ctx, gfx::Clump& sensor)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return;
    std::shared_ptr<gfx::Camera> camera(gfx::Camera::create(4, 4));
    if (!camera) {
        ShowEngineMessage(kLevelFatal, "Can't Create Camera");
        return;
    }
    camera->setViewWindow(0.25f, 0.25f);
    camera->setNearClip(0.0251f);
    // The clip planes limit the sensing depth: a part farther than 0.124 from the eye goes unseen.
    camera->setFarClip(0.124f);
    SensorNode n;
    n.sensor = sensor.handle();
    n.camera = std::move(camera);
    // While its builder runs, the sensor's record is still the pending one.
    const WyObjectData* r = recordOf(&sensor);
    if (!r) r = &ctx.pending;
    // Copied once, so later changes to the sensor's record do not reach the node.
    n.colour = r->color;
    n.partState = r->partState;
    cell->sensors.push_back(std::move(n));
}

void FreeSensorCameras(SimContext& ctx)
{
    // Drops the slot bindings along with the cameras; sensors added afterwards need binding again.
    if (CellState* cell = CellStateOf(ctx)) cell->sensors.clear();
}

void BindSensorSlot(SimContext& ctx, const gfx::Clump& sensor, int slot)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return;
    for (SensorNode& n : cell->sensors)
        if (n.sensor == sensor.handle()) n.slot = slot;
}

bool RunSensorTests(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return false;
    bool ran = false;
    // The |= does not short-circuit, so every sensor is tested even after one has run.
    for (SensorNode& n : cell->sensors) ran |= runSensorTest(ctx, n);
    return ran;
}

}  // namespace sim3d
