/*
 * Creates a conveyor in two steps: the host's description is copied into a table slot and its
 * track built, then a later click on a table places that track in the scene. Between the steps the
 * cell state owns the track as pending, and the slot is reserved but not yet marked used. Both
 * steps find the slot through the last-used index, so creation must come before placing.
 */
#include "sim3d/CellSim/cim/ConveyorCreation.h"

#include "sim3d/CellSim/cim/ConveyorTrack.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/ViewRecord.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"

#include <cstring>
#include <string>

namespace sim3d {

namespace {

// Bounds on what a description may ask for: beyond them the copy is refused as a failed allocation.
constexpr std::int32_t kMaxSegments = 1000, kMaxPoints = 10000;

// The name may fill all 32 bytes with no terminator, so the length search is bounded by the field.
std::string descriptionText(const char (&field)[32])
{
    return std::string(field, strnlen(field, sizeof field));
}

// Undoes a reservation. It clears whichever slot is last, so it must run before another slot is
// taken.
void giveSlotBack(CimState& cim, SimContext& ctx)
{
    cim.conveyors.slots[std::size_t(cim.conveyors.lastUsed)] = ConveyorSlot();
    --cim.conveyors.lastUsed;
    ctx.mainView.nextClick = kClickNone;
}

}  // namespace

int CreateConveyorOnNextClick(SimContext& ctx, CimState& cim, const HostConveyorDescription& d)
{
    // With 10 slots the last index is 9, so a request arriving when it is already 9 is refused;
    // the first conveyor moves it from -1 to 0.
    if (cim.conveyors.lastUsed >= kConveyorSlots - 1) {
        ShowEngineMessage(kLevelError, "Too many conveyers.");
        ctx.mainView.nextClick = kClickNone;
        return 0;
    }
    // The slot is taken before the description is checked, so each failure below has to give it
    // back.
    const int s = ++cim.conveyors.lastUsed;
    ConveyorRecord& r = cim.conveyors.slots[std::size_t(s)].record;
    r = ConveyorRecord();
    r.name = descriptionText(d.name);
    r.typeName = descriptionText(d.typeName);
    r.intId = d.intId;
    r.extId = d.extId;
    r.noLegs = d.noLegs;
    r.direction = std::int16_t(d.direction);
    r.width = d.width;
    r.radius = d.radius;
    // This also stops zero and negative counts, which is why the next test checks only the upper
    // bound for segments.
    if (d.segmentCount < 4) {
        giveSlotBack(cim, ctx);
        return 0;
    }
    if (d.segmentCount > kMaxSegments || d.pointCount < 0 || d.pointCount > kMaxPoints || !d.segments ||
        (d.pointCount > 0 && !d.points)) {
        giveSlotBack(cim, ctx);
        return 0;
    }
    r.segments.assign(d.segments, d.segments + d.segmentCount);
    if (d.pointCount > 0) r.points.assign(d.points, d.points + d.pointCount);
    gfx::ClumpPtr track = BuildConveyorTrack(ctx, r, 0, 0);
    if (!track) {
        giveSlotBack(cim, ctx);
        return 0;
    }
    cim.pendingTrack = std::move(track);
    // The clicks that led here are not the click that places the conveyor: they are dropped.
    if (IWindowSystem* w = globals().windows) {
        w->setCursor("CreateObj");
        w->discardMouseInput(ctx.mainView.window, 200);
    }
    ctx.mainView.nextClick = kClickConveyor;
    return 1;
}

int BuildConveyor(SimContext& ctx, CimState& cim, ViewRecord& view, int x, int y)
{
    // Returning 0 leaves the pending track in place, so a later click can still use it.
    if (!view.camera || !ctx.scene) return 0;
    const gfx::PickResult hit = ctx.scene->pick(*view.camera, x, y);
    if (!hit.hit() || !hit.clump) return 0;
    // The root decides, so a hit on any part of a table counts. A root without a record is
    // accepted too.
    if (const WyObjectData* top = recordOf(hit.clump->root()); top && !top->isType("TABLE") && !top->isType("WTABLE"))
        return 0;
    const int s = cim.conveyors.lastUsed;
    if (!cim.pendingTrack || s < 0) {
        ShowEngineMessage(kLevelInternalError, "Conveyer ClumpToCreate is NULL !");
        return 1;
    }
    ConveyorSlot& slot = cim.conveyors.slots[std::size_t(s)];
    // Moving the track out empties the pending pointer, so a second call without a new creation
    // ends in the error above.
    gfx::ClumpPtr track = std::move(cim.pendingTrack);
    // Only x and z come from the click; the height is fixed, whatever the height of the point hit.
    track->setJoint(gfx::Matrix::translation({hit.point.x, kConveyorHeight + kConveyorTop, hit.point.z}));
    WyObjectData data = WyObjectData::zeroed();
    data.setName(slot.record.name);
    data.setType(slot.record.typeName);
    data.intId = slot.record.intId;
    data.extId = slot.record.extId;
    data.showText = 1;
    data.color = -1;
    attachRecord(*track, data);
    gfx::Clump* placed = ctx.scene->add(std::move(track));
    slot.used = true;
    slot.track = placed->handle();
    RedrawAllViews(ctx);
    PostToHost(ctx, kWmSimConveyorCreated, 0, slot.record.intId);
    return 1;
}

}  // namespace sim3d
