#include "sim3d/robots/Gripper.h"

#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/ProbeCamera.h"
#include "sim3d/robots/RobotCellGlobals.h"

#include "sim3d/welding/WeldGun.h"
#include "sim3d/welding/WeldingParts.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim3d {

int MaxOpeningOfType(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 4: return 69999;
    case 3: return 59999;
    default: return 0;
    }
}

Gripper* GripperOf(SimContext& ctx, const RobotTaskEntry& entry)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell) return nullptr;
    const auto* first = cell->tasks.entries.data();
    const std::ptrdiff_t i = &entry - first;
    if (i < 0 || i >= kRobotTaskEntries) return nullptr;
    return &cell->grippers[std::size_t(i)];
}

namespace {

// A block of the size whose centre stands at `at` in the clump's own frame.
gfx::ClumpPtr block(gfx::Vec3 size, int tag, gfx::Vec3 at)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.setSurface(0.15f, 0.2f, 0.4f);
    m.setColor(1, 1, 1);
    m.translate(at);
    m.block(size);
    return m.endClump();
}

// The five gripping-line points of a finger (its own frame), added to it; the index of the first.
int addLinePoints(gfx::Clump& finger, float p, float q, float r, float v, float g)
{
    const int first = finger.addVertex({p, v, g});
    finger.addVertex({p, -v, g});
    finger.addVertex({q, 0, g});
    finger.addVertex({r, v, g});
    finger.addVertex({r, -v, g});
    return first;
}

// The catalogue pneumatic grippers 613 and 614: a body and two sliding fingers of the dimensions the
// layout gives ("Dim%d": seven numbers, millimetres and the body offset in tenths of millimetres).
bool buildCatalogueGripper(SimContext& ctx, const plat::Profile& layout, const std::string& section, RobotTaskEntry& e,
                           Gripper& g, const DeviceKind& kind)
{
    const int number = layout.GetInt(section, "GripperCatNum", 0);
    const std::string dims = number == 613 || number == 614 ? layout.GetString(section, format("Dim%d", number), "0") : "0";
    if (dims == "0") {
        ShowEngineMessage(kLevelInternalError, format("Cannot find dimetions for gripper type #%d.", number));
        return false;
    }
    float A, B, C, D, E, F, G;
    if (std::sscanf(dims.c_str(), "%f %f %f %f %f %f %f", &A, &B, &C, &D, &E, &F, &G) != 7) {
        ShowEngineMessage(kLevelInternalError, format("Wrong dimetions array for gripper type #%d.", number));
        return false;
    }
    A /= 1000, B /= 1000, C /= 1000, D /= 1000, E /= 1000, F /= 1000, G /= 10000;
    const int n = e.jointCount;
    gfx::Clump* wrist = e.joint(n - 1);
    gfx::Clump* old = e.joint(n);
    if (!wrist) return false;
    const gfx::Matrix joint = old ? old->joint() : gfx::Matrix();
    if (old) gfx::Clump::destroy(old);
    gfx::ClumpPtr body = block({A, B, C}, kind.partTags[6], {0, 0, 0});
    if (!body) return false;
    // Each finger's inner face lies 0.5 mm beyond its own z = 0, which the opening moves.
    const float half = A / 2 + D / 2;
    gfx::Clump* f2 = body->addChild(block({D, E, F}, kind.partTags[7], {-half, 0, F / 2 + 0.0005f}));
    gfx::Clump* f1 = body->addChild(block({D, E, F}, kind.partTags[8], {-half, 0, -(F / 2 + 0.0005f)}));
    const float p = -(half + 0.0175f), q = -(half + 0.0075f), r = 0.0025f - half, v = E / 2 - 0.001f;
    g.lineVertex = addLinePoints(*f1, p, q, r, v, 0);
    addLinePoints(*f2, p, q, r, v, 0);
    // Check points of the impact probes: along each finger's outer and inner edges.
    const float a = 0.125f - (A / 2 + D), b = -(A / 2 + D), w = E / 2;
    for (int n = 0; n < 2; ++n) {
        gfx::Clump& f = n == 0 ? *f1 : *f2;
        const float sign = n == 0 ? 1.0f : -1.0f;
        const int first = f.addVertex({a, w, 0});
        f.addVertex({b, w, 0});
        f.addVertex({a, -w, 0});
        f.addVertex({b, -w, 0});
        f.addVertex({a, w, sign * -F});
        f.addVertex({b, w, sign * -F});
        f.addVertex({a, -w, sign * -F});
        f.addVertex({b, -w, sign * -F});
        g.checkVertex = first;
    }
    body->setJoint(gfx::Matrix::translation({G, 0, 0}) * joint);
    gfx::Clump* added = wrist->addChild(std::move(body));
    e.joints[std::size_t(n - 1)] = added->handle();
    e.rest[std::size_t(n - 1)] = added->joint();
    g.body = added->handle();
    g.finger1 = f1->handle();
    g.finger2 = f2->handle();
    (void)ctx;
    return true;
}

void sendGripperReply(SimContext& ctx, std::int32_t opening, int impact)
{
    if (ctx.initSendStatus != 1) return;
    SendCellMessage(&ctx, format("SETGRIPPER 1 %f %d ", double(opening) / 1000, impact));
}

}  // namespace

void ReadGripperDefinition(SimContext& ctx, int set, RobotTaskEntry& e)
{
    Gripper* g = GripperOf(ctx, e);
    const WyObjectData* robot = recordOf(e.objectClump());
    if (!g || !robot || e.kindRow < 0) return;
    *g = Gripper();
    const plat::Profile layout(ctx.layoutPath);
    const std::string section = std::string(robot->nameText()) + "_Gripper";
    // A device the layout gives no gripper (a machine tool in an axes set, say) has none; only a type the layout
    // names and that is none of the four is worth a message.
    if (layout.GetString(section, "Type", "").empty()) return;
    const int type = layout.GetInt(section, "Type", 0);
    if (type < 1 || type > 4) {
        SendLineMsg(&ctx, format("Not a valid gripper type at section %s.", section.c_str()));
        return;
    }
    const DeviceKind& kind = globals().deviceKinds[std::size_t(e.kindRow)];
    bool built = false;
    if (type == 2) {
        built = buildCatalogueGripper(ctx, layout, section, e, *g, kind);
    } else if (type == 4) {
        // The robot's own fingers by its type.
        int t1 = 8, t2 = 9;
        if (robot->isType("TQ3")) t1 = 3, t2 = 12;
        if (robot->isType("WY14")) t1 = 1, t2 = 2;
        if (robot->isType("HYDRAST")) t1 = 106, t2 = 107;
        gfx::Clump* root = e.objectClump();
        gfx::Clump* f1 = root ? root->findTagged(t1) : nullptr;
        gfx::Clump* f2 = root ? root->findTagged(t2) : nullptr;
        if (f1 && f2) {
            g->finger1 = f1->handle();
            g->finger2 = f2->handle();
            g->body = f1->parent() ? f1->parent()->handle() : 0;
            built = true;
        }
    } else {
        // The hinged grippers are built from their shapes in the RESOURCE folder.
        SendLineMsg(&ctx, "IDS_CannotFindGripperAtRESOURCEDir");
    }
    if (!built) return;
    g->type = std::int16_t(type);
    g->maxOpening = MaxOpeningOfType(type);
    if (gfx::Clump* wrist = e.joint(e.jointCount - 1)) {
        const float t = -kind.links[2] / 1e6f;
        robotCellGlobals().toolPointVertex = float(wrist->addVertex({t, 0, 0}));
    }
    const std::string check = layout.GetString(section, "Check", "00100").substr(0, 255);
    if (check.size() == 5) {
        std::copy(check.begin(), check.end(), g->check.begin());
    } else {
        SendLineMsg(&ctx, "IDS_CheckStrLengthIsSetDefault");
    }
    (void)set;
    SetGripperOpening(ctx, e, 0);
}

void SetGripperOpening(SimContext& ctx, RobotTaskEntry& e, std::int32_t o)
{
    Gripper* g = GripperOf(ctx, e);
    if (!g) return;
    o = std::clamp(o, 0, std::max(g->maxOpening, 0));
    gfx::Clump* f1 = gfx::Clump::fromHandle(g->finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g->finger2);
    if ((g->type == 2 || g->type == 4) && f1 && f2) {
        const float z = float(double(o) / 2e6);
        f1->setJoint(gfx::Matrix::translation({0, 0, -z}));
        f2->setJoint(gfx::Matrix::translation({0, 0, z}));
    }
    g->opening = o;
    RedrawAllViews(ctx);
}

namespace {

void releaseHeld(SimContext& ctx, Gripper& g)
{
    gfx::Clump* part = gfx::Clump::fromHandle(g.held);
    g.held = 0;
    if (!part) return;
    part->setJoint(part->localToWorld());
    gfx::ClumpPtr loose = part->detach();
    if (!loose) return;
    gfx::Clump* free = ctx.scene->add(std::move(loose));
    DropPart(ctx, *free);
}

bool heldKindGrippable(const gfx::Clump* c)
{
    const WyObjectData* r = NearestRecord(const_cast<gfx::Clump*>(c));
    return r && (IsGrippableType(r->typeName) || r->isType("WELDGUN"));
}

// The part a gripping line meets between the fingers, or null.
gfx::Clump* partBetweenFingers(SimContext& ctx, const Gripper& g)
{
    gfx::Clump* f1 = gfx::Clump::fromHandle(g.finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g.finger2);
    if (!f1 || !f2 || g.lineVertex == 0) return nullptr;
    // The lines start inside the fingers: the fingers themselves are not looked at.
    struct Hidden {
        gfx::Clump *a, *b;
        int sa, sb;
        ~Hidden() { a->setStateAll(sa), b->setStateAll(sb); }
    } hidden{f1, f2, f1->state(), f2->state()};
    f1->setStateAll(gfx::kClumpOff);
    f2->setStateAll(gfx::kClumpOff);
    for (int k = 0; k < 5; ++k) {
        if (g.check[std::size_t(k)] != '1') continue;
        const int v = g.lineVertex + k;
        if (v > f1->vertexCount() || v > f2->vertexCount()) continue;
        const gfx::PickResult hit = ProbeTowards(ctx, f1->toWorld(f1->vertex(v)), f2->toWorld(f2->vertex(v)), 0.049f, 0.15f);
        // A part built of several clumps (a weld plate's block) is taken by its own record.
        gfx::Clump* owner = nullptr;
        if (hit.hit() && hit.clump != f1 && hit.clump != f2 && heldKindGrippable(hit.clump) && NearestRecord(hit.clump, &owner))
            return owner;
    }
    return nullptr;
}

// Feeders know when their part is taken: a plain feeder's input goes off.
void notifyPartTaken(SimContext& ctx, gfx::Clump& part)
{
    gfx::Clump* holder = part.parent();
    const WyObjectData* r = holder ? recordOf(holder) : nullptr;
    if (!r && holder) r = recordOf(holder->root());
    if (r && r->isType("FEEDER")) SetDigitalInput(ctx, 1, r->uniformScale, 0);
}

float normalized360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

int closeGripper(SimContext& ctx, int set, RobotTaskEntry& e, Gripper& g, bool onNothing = false)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* part = onNothing ? nullptr : partBetweenFingers(ctx, g);
    gfx::Clump* body = gfx::Clump::fromHandle(g.body);
    std::int32_t opening = 0;
    if (part && body)
        if (const int gun = CloseGripperOnWeldGun(ctx, set, e, g, *part); gun >= 0) return gun ? 1 : closeGripper(ctx, set, e, g, true);
    if (part && body) {
        notifyPartTaken(ctx, *part);
        const bool welded = IsWeldedPart(*part);
        if (!(part = PartToTake(ctx, *part))) return 0;
        const WyObjectData* r = recordOf(part);
        const JointValueRow& v = cell->axes.jointValues[1];
        gfx::Clump* base = gfx::Clump::fromHandle(e.base);
        const float gripAngle =
            normalized360((base ? GetClumpWorldAngle(*base) : 0) + float(v[0] / 1000) + 90 - float(v[4] / 1000));
        const float h = normalized360(gripAngle - GetClumpWorldAngle(*part));
        float direction = h;
        float turn = 0;
        if ((h > 55 && h < 125) || (h > 235 && h < 305)) {
            turn = h - 90;
            direction = 90;
        } else if (h < 35 || h > 325) {
            turn = h;
            direction = 0;
        }
        if (welded || r->isType("WPLATE1")) turn = 0, direction = h;  // taken as they lie
        const gfx::Vec3 at = part->worldOrigin();
        gfx::Matrix placed = part->localToWorld();
        placed.combine(gfx::Matrix::translation({-at.x, -at.y, -at.z}), gfx::Combine::Postcat);
        placed.combine(gfx::Matrix::rotation({0, 1, 0}, turn), gfx::Combine::Postcat);
        placed.combine(gfx::Matrix::translation(at), gfx::Combine::Postcat);
        gfx::ClumpPtr loose = part->detach();
        if (loose) {
            if (auto inverse = body->localToWorld().inverse()) placed.combine(*inverse, gfx::Combine::Postcat);
            loose->setJoint(placed);
            part = body->addChild(std::move(loose));
            g.held = part->handle();
            // Centred between the fingers: no offset along the closing axis.
            gfx::Matrix j = part->joint();
            gfx::Vec3 o = j.origin();
            j.setElement(3, 2, 0);
            (void)o;
            part->setJoint(j);
            const gfx::Box own = part->bounds();
            const float width = own.empty() ? 0 : (direction > 45 && direction < 135 ? own.max.z - own.min.z : own.max.x - own.min.x);
            opening = std::min<std::int32_t>(std::int32_t(std::lround(double(width) * 1e6)), 80000);
            (void)r;
        }
    }
    opening = std::min(opening, g.maxOpening);
    cell->axes.jointValues[std::size_t(set)][std::size_t(e.jointCount)] = opening;
    sendGripperReply(ctx, opening, 0);
    SetGripperOpening(ctx, e, opening);
    return 1;
}

}  // namespace

void ReleaseHeldPart(SimContext& ctx, RobotTaskEntry& entry)
{
    if (Gripper* g = GripperOf(ctx, entry)) releaseHeld(ctx, *g);
}

int OperateRobotGripper(SimContext& ctx, int set, int value)
{
    CellState* cell = CellStateOf(ctx);
    RobotTaskEntry* e = cell ? TaskEntryOfSet(ctx, set, AppText("CannotFindRobot")) : nullptr;
    if (!e) return 0;
    Gripper* g = GripperOf(ctx, *e);
    if (!g || g->type == 0) return 1;
    std::int32_t& value_ = cell->axes.jointValues[std::size_t(set)][std::size_t(e->jointCount)];
    if (value == 0) {
        const std::int32_t was = g->opening;
        value_ = g->maxOpening;
        SetGripperOpening(ctx, *e, value_);
        if (const int gun = g->held ? OpenGripperOnWeldGun(ctx, set, *e, *g, was) : -1; gun == 0) return 1;
        if (g->held) releaseHeld(ctx, *g);
        sendGripperReply(ctx, value_, 0);
        return 1;
    }
    if (value == 1) {
        value_ = 0;
        if (0 < g->opening && !g->held) return closeGripper(ctx, set, *e, *g);
        return 1;
    }
    return 1;
}

}  // namespace sim3d
