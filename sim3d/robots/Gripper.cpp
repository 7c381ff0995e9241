#include "sim3d/robots/Gripper.h"

#include "sim3d/robots/CatalogueGripper.h"
#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/GripperParts.h"
#include "sim3d/robots/HingedGripper.h"
#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/ProbeCamera.h"
#include "sim3d/robots/RobotCellGlobals.h"
#include "sim3d/robots/RobotImpact.h"

#include "sim3d/welding/WeldGun.h"
#include "sim3d/welding/WeldingParts.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/ImpactReply.h"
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

#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The robot's own fingers (gripper type 4), by the robot's type.
bool takeOwnFingers(const WyObjectData& robot, RobotTaskEntry& e, Gripper& g, std::optional<float>& toolY)
{
    int t1 = 8, t2 = 9;
    if (robot.isType("TQ3")) t1 = 3, t2 = 12;
    if (robot.isType("WY14")) t1 = 1, t2 = 2, toolY = -0.34f;
    if (robot.isType("HYDRAST")) t1 = 106, t2 = 107;
    gfx::Clump* root = e.objectClump();
    gfx::Clump* f1 = root ? root->findTagged(t1) : nullptr;
    gfx::Clump* f2 = root ? root->findTagged(t2) : nullptr;
    if (!f1 || !f2) return false;
    g.finger1 = f1->handle();
    g.finger2 = f2->handle();
    g.body = f1->parent() ? f1->parent()->handle() : 0;
    // Own fingers whose shapes carry the points a built finger gets (vertices 9 to 21) grip and are probed by them.
    if (f1->vertexCount() >= 21 && f2->vertexCount() >= 21) g.lineVertex = 9, g.checkVertex = 14;
    return true;
}

void sendGripperReply(SimContext& ctx, std::int32_t opening, int impact)
{
    if (ctx.initSendStatus != 1) return;
    SendCellMessage(&ctx, format("SETGRIPPER 1 %f %d ", double(opening) / 1000, impact));
}

std::int32_t& gripperValue(CellState& cell, int set, const RobotTaskEntry& e)
{
    return cell.axes.jointValues[std::size_t(set)][std::size_t(std::clamp<int>(e.jointCount, 0, 11))];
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
    const std::string shape = RobotShapeFile(*robot);
    std::optional<float> toolX, toolY;
    bool built = false;
    if (type == 2)
        built = BuildCatalogueGripper(ctx, layout, section, e, *g, toolX);
    else if (type == 4)
        built = takeOwnFingers(*robot, e, *g, toolY);
    else
        built = BuildHingedGripper(ctx, e, *g, type, type == 1 && shape == "WY4CELL.RWX");
    if (!built) {
        *g = Gripper();
        return;
    }
    g->type = std::int16_t(type);
    g->maxOpening = MaxOpeningOfType(type);
    if (gfx::Clump* wrist = e.joint(e.jointCount - 1)) {
        const float t = toolX ? *toolX : -globals().deviceKinds[std::size_t(e.kindRow)].links[2] / 1e6f;
        robotCellGlobals().toolPointVertex = float(wrist->addVertex(toolY ? gfx::Vec3{0, *toolY, 0} : gfx::Vec3{t, 0, 0}));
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
    } else if (g->type == 1 || g->type == 3) {
        DrawHingedOpening(e, *g, o);
    }
    g->opening = o;
    RedrawAllViews(ctx);
}

void ReleaseHeldPart(SimContext& ctx, RobotTaskEntry& e)
{
    Gripper* g = GripperOf(ctx, e);
    if (!g) return;
    gfx::Clump* part = gfx::Clump::fromHandle(g->held);
    g->held = 0;
    if (!part) return;
    part->setJoint(part->localToWorld());
    gfx::ClumpPtr loose = part->detach();
    if (!loose) return;
    gfx::Clump* free = ctx.scene->add(std::move(loose));
    DropPart(ctx, *free);
}

namespace {

// The fingers are switched off while their probes look, so that the lines, which start inside them,
// see only what lies between.
struct FingersHidden {
    gfx::Clump *a, *b;
    int sa, sb;
    FingersHidden(gfx::Clump* f1, gfx::Clump* f2) : a(f1), b(f2), sa(f1->state()), sb(f2->state())
    {
        a->setStateAll(gfx::kClumpOff);
        b->setStateAll(gfx::kClumpOff);
    }
    ~FingersHidden() { a->setStateAll(sa), b->setStateAll(sb); }
};

// The two ends of gripping line k (0 to 4) in world coordinates, when both fingers have it.
bool lineEnds(const Gripper& g, gfx::Clump& f1, gfx::Clump& f2, int k, gfx::Vec3& from, gfx::Vec3& to)
{
    const int v = g.lineVertex + k;
    if (g.lineVertex == 0 || v > f1.vertexCount() || v > f2.vertexCount()) return false;
    from = f1.toWorld(f1.vertex(v));
    to = f2.toWorld(f2.vertex(v));
    return true;
}

// The part a gripping line meets between the fingers, or null.
gfx::Clump* partBetweenFingers(SimContext& ctx, const Gripper& g)
{
    gfx::Clump* f1 = gfx::Clump::fromHandle(g.finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g.finger2);
    if (!f1 || !f2) return nullptr;
    FingersHidden hidden(f1, f2);
    for (int k = 0; k < 5; ++k) {
        gfx::Vec3 a, b;
        if (g.check[std::size_t(k)] != '1' || !lineEnds(g, *f1, *f2, k, a, b)) continue;
        const gfx::PickResult hit = ProbeTowards(ctx, a, b, 0.049f, 0.15f);
        if (!hit.hit()) continue;
        // A part built of several clumps (a weld plate's block) is taken by its nearest record.
        gfx::Clump* owner = nullptr;
        const WyObjectData* r = NearestRecord(hit.clump, &owner);
        if (r && owner && (IsGrippableType(r->typeName) || r->isType("WELDGUN"))) return owner;
    }
    return nullptr;
}

struct Gap {
    float sum = 0;     // both fingers' distances to the part
    gfx::Vec3 centre;  // the shift that centres the part between them
};

// Measures the part from both fingers along every enabled gripping line: the nearest surface each way.
std::optional<Gap> measurePartBetweenFingers(SimContext& ctx, const Gripper& g)
{
    gfx::Clump* f1 = gfx::Clump::fromHandle(g.finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g.finger2);
    if (!f1 || !f2) return std::nullopt;
    FingersHidden hidden(f1, f2);
    std::optional<float> d1, d2;
    gfx::Vec3 towards1;
    for (int k = 0; k < 5; ++k) {
        gfx::Vec3 a, b;
        if (g.check[std::size_t(k)] != '1' || !lineEnds(g, *f1, *f2, k, a, b)) continue;
        const float span = gfx::length(b - a);
        if (span <= 0) continue;
        const gfx::PickResult from1 = ProbeTowards(ctx, a, b, 0.049f, 0.049f + span);
        const gfx::PickResult from2 = ProbeTowards(ctx, b, a, 0.049f, 0.049f + span);
        if (!from1.hit() || !from2.hit()) continue;
        const float e1 = gfx::length(from1.point - a), e2 = gfx::length(from2.point - b);
        if (!d1 || e1 < *d1) d1 = e1;
        if (!d2 || e2 < *d2) d2 = e2;
        towards1 = (a - b) * (1 / span);
    }
    if (!d1 || !d2) return std::nullopt;
    return Gap{*d1 + *d2, towards1 * ((*d1 - *d2) / 2)};
}

// Parts the gripper takes as they lie: user parts, templates, plates and what a gravity feeder or a
// flexible station holds.
bool keepsItsTurn(const WyObjectData& r, gfx::Clump& part)
{
    for (const char* t : {"TEMPLATE", "PART1_0", "PART2_0", "PART3_0", "PART4_0", "WPLATE1"})
        if (r.isType(t)) return true;
    const WyObjectData* holder = recordOf(part.root());
    return holder && (holder->isType("GRVFDR") || holder->isType("BXFL"));
}

// The part's turn about the vertical to meet the gripper square: its gripping direction (0 or 90 when
// turned, else the relative angle) and the turn.
struct Alignment {
    float direction, turn;
};

Alignment alignmentOf(float relative)
{
    const float h = relative;
    if ((h > 55 && h < 125) || (h > 235 && h < 305)) return {90, h - 90};
    if ((h > -35 && h < 35) || (h > 325 && h < 395)) return {0, h};
    return {h, 0};
}

// Hangs the part under the gripper body where it stands, turned about its own origin by `turn`.
gfx::Clump* takeIntoGripper(gfx::Clump& part, gfx::Clump& body, float turn)
{
    const gfx::Vec3 at = part.worldOrigin();
    gfx::Matrix placed = part.localToWorld();
    placed.combine(gfx::Matrix::translation({-at.x, -at.y, -at.z}), gfx::Combine::Postcat);
    placed.combine(gfx::Matrix::rotation({0, 1, 0}, turn), gfx::Combine::Postcat);
    placed.combine(gfx::Matrix::translation(at), gfx::Combine::Postcat);
    gfx::ClumpPtr loose = part.detach();
    if (!loose) return nullptr;
    if (auto inverse = body.localToWorld().inverse()) placed.combine(*inverse, gfx::Combine::Postcat);
    loose->setJoint(placed);
    return body.addChild(std::move(loose));
}

float normalized360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

// Step 2 of operating: opening to the maximum, letting go of the held part; 1 when handled.
int openGripper(SimContext& ctx, CellState& cell, int set, RobotTaskEntry& e, Gripper& g)
{
    std::int32_t& value = gripperValue(cell, set, e);
    const std::int32_t was = g.opening;
    value = g.maxOpening;
    SetGripperOpening(ctx, e, value);
    // The welding gun goes back onto its stand, or the gripper stays closed on it.
    if (const int gun = g.held ? OpenGripperOnWeldGun(ctx, set, e, g, was) : -1; gun >= 0) {
        if (gun == 1) sendGripperReply(ctx, value, 0);
        return 1;
    }
    if (CheckRobotImpact(ctx, e, set, false, kReplyImpact)) {
        SetGripperOpening(ctx, e, was);
        value = was;
        return 1;
    }
    if (g.held) ReleaseHeldPart(ctx, e);
    sendGripperReply(ctx, value, 0);
    SetGripperOpening(ctx, e, value);
    return 1;
}

}  // namespace

int CloseGripper(SimContext& ctx, int set, RobotTaskEntry& e)
{
    CellState* cell = CellStateOf(ctx);
    Gripper* g = GripperOf(ctx, e);
    if (!cell || !g) return 0;
    std::int32_t& value = gripperValue(*cell, set, e);
    gfx::Clump* part = partBetweenFingers(ctx, *g);
    gfx::Clump* body = gfx::Clump::fromHandle(g->body);
    if (part && !body) part = nullptr;
    if (part) {
        // The welding gun is taken from its stand by its own rules; a gun it cannot take is not closed on.
        const int gun = CloseGripperOnWeldGun(ctx, set, e, *g, *part);
        if (gun == 1) return 1;
        if (gun == 0) part = nullptr;
    }
    std::int32_t opening = 0;
    if (part) {
        NotifyPartTaken(ctx, part->worldOrigin(), *part);
        // A welded assembly is taken whole, by its root, as it lies.
        const bool welded = IsWeldedPart(*part);
        if (!(part = PartToTake(ctx, *part))) return 0;
        const WyObjectData* r = recordOf(part);
        const bool asItLies = welded || (r && keepsItsTurn(*r, *part));
        // The gripper's heading about the vertical: the robot's base, its first joint and the wrist roll.
        const JointValueRow& v = cell->axes.jointValues[std::size_t(set)];
        gfx::Clump* base = gfx::Clump::fromHandle(e.base);
        const float grip = normalized360((base ? GetClumpWorldAngle(*base) : 0) + float(v[0] / 1000) + 90 - float(v[4] / 1000));
        const Alignment al = asItLies ? Alignment{0, 0} : alignmentOf(normalized360(grip - GetClumpWorldAngle(*part)));
        part = takeIntoGripper(*part, *body, al.turn);
        if (!part) return 0;
        g->held = part->handle();
        if (!asItLies) {
            // Centred between the fingers: no offset along the closing axis.
            gfx::Matrix j = part->joint();
            j.setElement(3, 2, 0);
            part->setJoint(j);
            const gfx::Box own = part->bounds();
            const bool across = al.direction > 45 && al.direction < 135;
            const float width = own.empty() ? 0 : (across ? own.max.z - own.min.z : own.max.x - own.min.x);
            opening = std::min<std::int32_t>(std::int32_t(std::lround(double(width) * 1e6)), 80000);
        } else if (r && r->isType("TEMPLATE")) {
            opening = 10000;
        } else {
            const std::optional<Gap> gap = measurePartBetweenFingers(ctx, *g);
            const double sum = gap ? double(gap->sum) * 1e6 : double(g->maxOpening) + 1;
            if (sum > g->maxOpening) {
                SetGripperOpening(ctx, e, 10000);
                return 1;
            }
            opening = g->maxOpening - std::int32_t(std::lround(sum));
            // Moved towards the farther finger by half the difference, so both fingers meet it at once.
            const gfx::Vec3 shift = body->localToWorld().inverse().value_or(gfx::Matrix()).transformVector(gap->centre);
            part->transformJoint(gfx::Matrix::translation(shift), gfx::Combine::Postcat);
        }
    } else {
        // Closing on nothing: a finger that would close into something stays where it was.
        const std::int32_t was = g->opening;
        SetGripperOpening(ctx, e, value);
        if (CheckRobotImpact(ctx, e, set, false, kReplyImpact))
            opening = value = was;
        else
            opening = g->opening;
    }
    opening = std::min(opening, g->maxOpening);
    if (part) value = opening;
    sendGripperReply(ctx, opening, 0);
    SetGripperOpening(ctx, e, opening);
    if (part && CheckRobotImpact(ctx, e, set, false, kReplyImpact)) {
        sendGripperReply(ctx, g->maxOpening, 1);
        value = g->maxOpening;
        openGripper(ctx, *cell, set, e, *g);
    }
    return 1;
}

int OperateRobotGripper(SimContext& ctx, int set, int value)
{
    CellState* cell = CellStateOf(ctx);
    RobotTaskEntry* e = cell ? TaskEntryOfSet(ctx, set, AppText("CannotFindRobot")) : nullptr;
    if (!e) return 0;
    Gripper* g = GripperOf(ctx, *e);
    if (!g || g->type == 0) return 1;
    if (value == 0) return openGripper(ctx, *cell, set, *e, *g);
    if (value == 1) {
        gripperValue(*cell, set, *e) = 0;
        if (0 < g->opening && !g->held) return CloseGripper(ctx, set, *e);
    }
    return 1;
}

}  // namespace sim3d
