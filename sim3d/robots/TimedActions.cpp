#include "sim3d/robots/TimedActions.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/welding/WeldBead.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"
#include "gfx/Scene.h"
#include "gfx/ShapeFile.h"
#include "gfx/Texture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sim3d {

void ActionQueue::add(const TimedAction& action)
{
    auto at = std::find_if(nodes_.begin(), nodes_.end(), [&](const TimedAction& n) { return n.due >= action.due; });
    nodes_.insert(at, action);
}

bool ActionQueue::takeDue(std::int64_t now, TimedAction& out)
{
    if (nodes_.empty() || nodes_.front().due >= now) return false;
    out = nodes_.front();
    nodes_.pop_front();
    return true;
}

void ActionQueue::removeFallsOf(std::uint32_t part)
{
    nodes_.remove_if([part](const TimedAction& n) { return n.kind == std::int16_t(ActionKind::Fall) && n.object == part; });
}

std::int64_t DueTimeFromTick32(std::int32_t due, std::int64_t now)
{
    const std::int32_t delta = std::int32_t(std::uint32_t(due) - std::uint32_t(now));
    return now + delta;
}

int AddTimedAction(SimContext& ctx, const TimedAction& action)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || cell->tasks.count == 0) {
        SendLineMsg(&ctx, "No robot list to add fall task to it.");
        return 0;
    }
    const bool first = cell->actions.empty();
    cell->actions.add(action);
    if (first) SetSimulationActive(kSimTimerId, true);
    return 1;
}

namespace {

// True when the clump is the part or lies inside it.
bool within(const gfx::Clump* clump, const gfx::Clump& part)
{
    for (const gfx::Clump* c = clump; c; c = c->parent())
        if (c == &part) return true;
    return false;
}

// The part's joint combined with the transform (the working matrix of the action).
void combineJoint(SimContext& ctx, gfx::Clump& part, const gfx::Matrix& m, gfx::Combine mode)
{
    ctx.workMatrix = m;
    part.transformJoint(ctx.workMatrix, mode);
}

// A part lying on another face: its record's type and sizes as the face code turns them.
void turnedRecord(WyObjectData& r, int code)
{
    if (code == 2) {
        if (r.isType("CYLINDER"))
            r.setType("HCYLINDER");
        else if (r.isType("HCYLINDER"))
            r.setType("CYLINDER");
        else
            std::swap(r.size2, r.size3);
    } else if (code == 3) {
        std::swap(r.size1, r.size2);
    }
}

// Rebuilds the falling part lying on the face of the code, at the landing point; the new part, or
// null when it cannot be built (the old part then stays as it was).
gfx::Clump* rebuildOnFace(SimContext& ctx, gfx::Clump& part, const WyObjectData& record, int code, gfx::Vec3 at)
{
    WyObjectData turned = record;
    turnedRecord(turned, code);
    ctx.pending = turned;
    gfx::ClumpPtr built;
    if (turned.isType("BOX") || turned.isType("WELDBOX") || turned.isType("WPLATE1"))
        built = BuildBoxShape(ctx, at, 0);
    else if (turned.isType("CYLINDER") || turned.isType("HCYLINDER"))
        built = BuildCylinderShape(ctx, at, 0);
    if (!built) return nullptr;
    attachRecord(*built, turned);
    // The children it carried keep their world places and fall on their own once the part under them
    // is gone: a part stacked on a tipping part must not stay hanging in the air.
    std::vector<std::uint32_t> carried;
    while (part.childCount() > 0) {
        gfx::Clump* child = part.child(part.childCount() - 1);
        child->setJoint(child->localToWorld());
        gfx::ClumpPtr loose = child->detach();
        if (!loose) break;
        carried.push_back(ctx.scene->add(std::move(loose))->handle());
    }
    gfx::Clump* added = ctx.scene->add(std::move(built));
    DestroyObjectClump(&part, ctx);
    for (std::uint32_t handle : carried)
        if (gfx::Clump* child = gfx::Clump::fromHandle(handle)) DropPart(ctx, *child);
    return added;
}

int fall(SimContext& ctx, TimedAction& a)
{
    gfx::Clump* part = gfx::Clump::fromHandle(a.object);
    const WyObjectData* record = recordOf(part);
    if (!record) return 0;
    // A part let go falls as a free part: taken up since (gripped again before it landed), it falls no more.
    if (part->parent()) return 0;
    if (a.vector.x == 0 && a.vector.z == 0) {
        combineJoint(ctx, *part, gfx::Matrix::translation(a.vector), gfx::Combine::Postcat);
        return 1;
    }
    if (a.code == 2 || a.code == 3) {
        gfx::Clump* rebuilt = rebuildOnFace(ctx, *part, *record, a.code, a.vector);
        if (!rebuilt) return 0;
        part = rebuilt;
        a.object = rebuilt->handle();
        record = recordOf(part);
    }
    if (record->reach == 0) {
        ctx.workMatrix = gfx::Matrix::translation(a.vector);
        ctx.workMatrix.combine(gfx::Matrix::rotation({0, 1, 0}, a.angle), gfx::Combine::Precat);
        part->setJoint(ctx.workMatrix);
    }
    if (gfx::Clump* support = gfx::Clump::fromHandle(a.part); support && !within(support, *part)) {
        if (auto inverse = support->localToWorld().inverse()) part->transformJoint(*inverse, gfx::Combine::Postcat);
        gfx::ClumpPtr loose = part->detach();
        if (loose) support->addChild(std::move(loose));
    }
    return 1;
}

void statusPicture(SimContext& ctx, const TimedAction& a)
{
    const WyObjectData* station = recordOf(gfx::Clump::fromHandle(a.object));
    gfx::Clump* part = gfx::Clump::fromHandle(a.part);
    std::string file;
    if (station && station->isType("BXFM")) file = "BXF_M" + std::to_string(a.code) + ".BMP";
    if (station && station->isType("BXFL")) file = "BXF_L" + std::to_string(a.code) + ".BMP";
    const int polygon = part ? part->polygonTagged(1) : 0;
    if (!polygon) return;
    std::shared_ptr<gfx::Texture> picture = file.empty() ? nullptr : gfx::Texture::load(file);
    if (!picture) {
        SendLineMsg(&ctx, "SetMachineStatus Error");
        return;
    }
    part->editPolygon(polygon).texture = picture;
}

int finishPart(SimContext& ctx, const TimedAction& a)
{
    gfx::Clump* machine = gfx::Clump::fromHandle(a.object);
    const WyObjectData* machineRecord = recordOf(machine);
    if (!machineRecord) return 0;
    gfx::Clump* part = FindObjectByIntId(ctx, machineRecord->link);
    if (!part || part->root() != machine) return 0;
    WyObjectData* record = recordOf(part);
    bool valid = record != nullptr;
    if (valid && part->childCount() > 0) {
        gfx::ClumpPtr own = gfx::readShape(std::string(record->typeText()) + ".RWX");
        valid = own && own->childCount() == part->childCount();
    }
    if (!valid) {
        SendLineMsg(&ctx, AppText("InvalidPart"));
        return 0;
    }
    std::string finished(record->typeText());
    if (finished.empty()) return 0;
    finished.back() = '1';
    gfx::ClumpPtr shape = gfx::readShape(finished + ".RWX");
    if (!shape) {
        part->forEachPolygon([](gfx::Polygon& p) { p.surface.ambient = 0.6f; });
        return 1;
    }
    if (record->link == 1) return 0;
    record->link = 1;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(shape));
    gfx::ClumpPtr made = m.endClump();
    gfx::Clump* holder = gfx::Clump::fromHandle(a.part);
    // The holder must outlive the raw part it replaces.
    if (!made || !holder || within(holder, *part)) return 0;
    attachRecord(*made, *record);
    made->setJoint(part->localToWorld());
    if (auto inverse = holder->localToWorld().inverse()) made->transformJoint(*inverse, gfx::Combine::Postcat);
    part->setData(nullptr);
    gfx::Clump::destroy(part);
    holder->addChild(std::move(made));
    return 1;
}

// Runs one due node: nonzero when the scene changed. A node whose part or object is gone does nothing.
int runAction(SimContext& ctx, TimedAction& a)
{
    gfx::Clump* part = gfx::Clump::fromHandle(a.part);
    switch (ActionKind(a.kind)) {
    case ActionKind::Fall: return fall(ctx, a);
    case ActionKind::Move:
        if (!part) return 0;
        combineJoint(ctx, *part, gfx::Matrix::translation(a.vector), gfx::Combine::Postcat);
        return 1;
    case ActionKind::StatusPicture: statusPicture(ctx, a); return 1;
    case ActionKind::DigitalInput:
        if (const WyObjectData* r = recordOf(gfx::Clump::fromHandle(a.object)))
            SetDigitalInput(ctx, 1, r->uniformScale, a.code == 1 ? 1 : 0);
        return 0;
    case ActionKind::TurnAboutX:
        if (part) combineJoint(ctx, *part, gfx::Matrix::rotation({1, 0, 0}, a.vector.x), gfx::Combine::Postcat);
        return 1;
    case ActionKind::FinishPart: finishPart(ctx, a); return 1;
    case ActionKind::WeldSpot:
        // A cooling spot always asks for a redraw, like every other change of colour.
        if (gfx::Clump* bead = gfx::Clump::fromHandle(a.object)) CoolWeldSpot(*bead, a.code);
        return 1;
    case ActionKind::TurnAboutAxis:
        if (part) combineJoint(ctx, *part, gfx::Matrix::rotation(a.vector, a.angle), gfx::Combine::Precat);
        return 1;
    default: return 0;
    }
}

}  // namespace

int RunTimedActions(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return 0;
    const std::int64_t now = tickCountMs();
    int changed = 0;
    TimedAction a;
    while (cell->actions.takeDue(now, a)) changed |= runAction(ctx, a) != 0;
    if (cell->actions.empty() && !globals().demo.isOpen() && !ctx.cell->weldingInProgress(ctx))
        SetSimulationActive(kSimTimerId, false);
    return changed;
}

}  // namespace sim3d
