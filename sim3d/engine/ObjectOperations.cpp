/*
 * Reads and changes single objects of the scene on behalf of a host, a script or the mouse. Most
 * operations look the clump up by its internal identifier, take its record, change the joint
 * matrix or the record, and then redraw the views. The context holds one envelope clump and the
 * number of the object it belongs to, and moves rebuild it by switching it off and on again. A
 * welding wire between two end objects is refitted after its tools move. Host coordinates have x
 * negated, while the scene's own coordinates do not.
 */
#include "sim3d/engine/ObjectOperations.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sim3d {

namespace {

// Radians per degree: angles are kept in degrees and multiplied by this before sin and cos, so 90
// becomes about 1.5708.
constexpr double kRad = 0.017453289;

// For lookups where an unknown identifier deserves a message; operations that call
// FindObjectByIntId directly fail quietly with 0.
gfx::Clump* findOrReport(SimContext& ctx, int intId)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    if (!c) ShowEngineMessage(kLevelInternalError, format("Cant find Object by Internal ID %d", intId));
    return c;
}

bool isWeldingTool(const WyObjectData* r)
{
    return r && (r->isType("WELDING") || r->isType("WELDGUN"));
}

// Called after a move or a turn. It does nothing for types other than the two welding ones, or
// while no wire exists.
void refitWireFor(SimContext& ctx, const WyObjectData* r)
{
    if (isWeldingTool(r) && gfx::Clump::fromHandle(ctx.weldWire)) RefitWeldWire(ctx);
}

// Clears both the handle and the object number, since GetEnv needs the two together. The owner is
// looked up by number rather than kept as a pointer, so an object deleted in the meantime is
// simply not found.
void removeEnvelope(SimContext& ctx)
{
    if (gfx::Clump* env = gfx::Clump::fromHandle(ctx.envelopeClump)) gfx::Clump::destroy(env);
    ctx.envelopeClump = 0;
    // The object that showed it no longer does.
    if (ctx.envelopeObject)
        if (WyObjectData* r = recordOf(FindObjectByIntId(ctx, ctx.envelopeObject))) r->envelope = 0;
    ctx.envelopeObject = 0;
}

// A rotation that turns +y onto the direction.
gfx::Matrix turnYOnto(gfx::Vec3 dir)
{
    gfx::Vec3 y = gfx::normalized(dir);
    // The helper must not be nearly parallel to the direction, or the cross product shrinks to
    // nothing. A steep direction therefore uses the x axis: for (0, 2, 0), y is (0, 1, 0), x
    // becomes (0, 0, -1) and z becomes (1, 0, 0).
    gfx::Vec3 helper = std::fabs(y.y) < 0.9f ? gfx::Vec3{0, 1, 0} : gfx::Vec3{1, 0, 0};
    gfx::Vec3 x = gfx::normalized(gfx::cross(y, helper));
    gfx::Vec3 z = gfx::cross(x, y);
    return gfx::Matrix::fromAxes(x, y, z, {});
}

// Leaves the remaining fields of the target as they were. The block copy relies on the members
// from intId up to, but not including, linkedObject lying next to each other, so moving a field
// across either end changes what callers receive.
void copyRecordWords(const WyObjectData& from, WyObjectData& to)
{
    std::memcpy(to.name, from.name, sizeof to.name);
    std::memcpy(to.typeName, from.typeName, sizeof to.typeName);
    // Internal identifier through the part state: fourteen words.
    std::memcpy(&to.intId, &from.intId, offsetof(WyObjectData, linkedObject) - offsetof(WyObjectData, intId));
    to.color = from.color;
}

// The click point stood in by a coordinate from a script or a host: one beyond what an int holds
// (or not a number) is clamped, not converted with an undefined result.
int clickCoordinate(float v)
{
    // Infinities become 0 here as well; finite values are held to plus or minus 1e9, which fits an
    // int.
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(v, -1.0e9f, 1.0e9f));
}

}  // namespace

// Replays the interactive path: the record is made pending first, then placed as if the view had
// been clicked. If it cannot be made pending, nothing is placed and 0 is returned.
int CreateObjectAtLocation(SimContext& ctx, const WyObjectData& record, float x, float y, float z, int render)
{
    if (!CreateOnNextClick(ctx, record)) return 0;
    const int result =
        PlacePendingObject(ctx, ctx.mainView, clickCoordinate(x), clickCoordinate(y), false, {x, y, z}, render);
    // Reset whether or not the placement worked, so the next real click does not place an object.
    ctx.mainView.nextClick = kClickNone;
    return result;
}

int GetObjectData(SimContext& ctx, int intId, WyObjectData& out)
{
    const WyObjectData* r = recordOf(FindObjectByIntId(ctx, intId));
    if (!r) return 0;
    copyRecordWords(*r, out);
    return 1;
}

int GetObjectDataName(SimContext& ctx, std::string_view name, WyObjectData& out)
{
    gfx::Clump* c = FindObjectByName(ctx, name);
    const WyObjectData* r = recordOf(c);
    if (!r) return 0;
    copyRecordWords(*r, out);
    out.reserved[3] = std::int32_t(c->handle());
    return 1;
}

int GetObjectShowText(SimContext& ctx, int intId)
{
    const WyObjectData* r = recordOf(FindObjectByIntId(ctx, intId));
    return r ? r->showText : 0;
}

int SetObjectShowText(SimContext& ctx, int intId, int show)
{
    WyObjectData* r = recordOf(FindObjectByIntId(ctx, intId));
    if (!r) return 0;
    r->showText = show;
    RedrawAllViews(ctx);
    return 1;
}

// An object number of 0 means no owner, so identifier 0 is refused even though it would equal the
// cleared field. The handle is resolved too, which catches an envelope clump that has since been
// destroyed.
int GetEnv(SimContext& ctx, int intId)
{
    return ctx.envelopeObject == intId && intId != 0 && gfx::Clump::fromHandle(ctx.envelopeClump) ? 1 : 0;
}

void BuildEnvelope(SimContext& ctx, float x, float z, float height, float reach, float angle, int kindRow)
{
    // An existing envelope blocks a new one, so a caller that wants a fresh outline has to remove
    // the old one first. The row check guards the table access below.
    if (gfx::Clump::fromHandle(ctx.envelopeClump) || kindRow < 0 || kindRow >= kDeviceKindRows) return;
    const DeviceKind& k = globals().deviceKinds[std::size_t(kindRow)];
    gfx::ClumpPtr env = gfx::Clump::create();
    // A sector suits a base that cannot turn fully and stands still, or any such base in the two
    // cell modes. Limits whose magnitudes add up to 360, such as -180 and 180, take the other
    // branch.
    const bool sector = (reach < 0.01f || ctx.windowMode == kModeCellSetup || ctx.windowMode == kModeCellSimulation) &&
                        std::fabs(k.baseAngleMin) + std::fabs(k.baseAngleMax) != 360.0f;
    if (sector) {
        env->addVertex({x, height, z});
        // The limits are subtracted from the heading, so the sweep runs backwards: with angle 0
        // and limits -150 and 150, b0 is 150, b1 is -150 and each step is -12 degrees. One centre
        // plus 25 outer and 25 inner points makes 51 vertices.
        const double b0 = angle - k.baseAngleMin, b1 = angle - k.baseAngleMax;
        for (float radius : {k.outerReach, k.innerReach})
            for (int i = 0; i < 25; ++i) {
                const double b = (b0 + i * (b1 - b0) / 25) * kRad;
                env->addVertex({float(x + radius * std::sin(b)), height, float(z + radius * std::cos(b))});
            }
    } else {
        // The second centre lies one reach away from the first, at right angles to the heading.
        // With angle 0 it is at x - reach and the same z, so the shape spans the travel of the
        // base.
        const double a90 = (angle + 90) * kRad;
        const double cx = x - reach * std::sin(a90), cz = z - reach * std::cos(a90);
        for (float radius : {k.outerReach, k.innerReach}) {
            for (int i = 0; i < 25; ++i) {
                // The step is 187.2 / 25 = 7.488 degrees, which brings i = 24 to about 179.7, a
                // half circle around the first centre. The loop below runs i downward from 25, so
                // its half circle continues the outline round the second centre.
                const double b = (angle + i * 187.2 / 25) * kRad;
                env->addVertex({float(x + radius * std::sin(b)), 0, float(z + radius * std::cos(b))});
            }
            for (int i = 25; i >= 1; --i) {
                const double b = (angle - i * 187.2 / 25) * kRad;
                env->addVertex({float(cx + radius * std::sin(b)), 0, float(cz + radius * std::cos(b))});
            }
        }
    }
    // The scene takes over the clump and the context keeps its handle. The owner's number is not
    // set here; SetRobotEnvelope does that.
    ctx.envelopeClump = ctx.scene->add(std::move(env))->handle();
}

// Moves the single envelope to this object or takes it away. Asking to show one that is already
// shown returns 1 without rebuilding it, which is why callers that moved the object switch it off
// before on.
int SetRobotEnvelope(SimContext& ctx, int intId, int show)
{
    if (show && GetEnv(ctx, intId)) return 1;
    gfx::Clump* object = findOrReport(ctx, intId);
    if (!object) return 0;
    WyObjectData* r = recordOf(object);
    if (!r) return 0;
    // Must come before BuildEnvelope, which does nothing while an envelope exists. It also removes
    // another object's envelope, and a show that fails further down leaves none displayed.
    removeEnvelope(ctx);
    if (show) {
        const int row = DeviceKindIndex(r->typeText());
        if (row < 0) return 0;  // a type without a kind has no envelope
        gfx::Clump* base = object->findTagged(globals().deviceKinds[std::size_t(row)].partTags[0]);
        if (!base) {
            ShowEngineMessage(kLevelError, format("Cant find origin for Object %d", intId));
            return 0;
        }
        r->envelope = 1;
        const gfx::Vec3 o = base->worldOrigin();
        // The arguments go x, z, then height, not x, y, z. The origin is the base part's world
        // position, without the sign change used toward the host.
        BuildEnvelope(ctx, o.x, o.z, o.y, r->reach, GetClumpWorldAngle(*base) - 90.0f, row);
        ctx.envelopeObject = intId;
    } else {
        r->envelope = 0;
    }
    RedrawAllViews(ctx);
    return 1;
}

// Each output pointer may be null and is then skipped. The angle is that of the object's own
// joint, whereas the position is in world coordinates.
int GetObjectPosition(SimContext& ctx, int intId, float* x, float* y, float* z, float* angle)
{
    gfx::Clump* c = findOrReport(ctx, intId);
    if (!c) return 0;
    const gfx::Vec3 o = c->worldOrigin();
    if (x) *x = -o.x;
    if (y) *y = o.y;
    if (z) *z = o.z;
    if (angle) *angle = GetClumpJointAngle(*c);
    return 1;
}

int SetObjectPosition(SimContext& ctx, int intId, float x, float y, float z, float angle)
{
    gfx::Clump* c = findOrReport(ctx, intId);
    if (!c) return 0;
    float cx = 0, cy = 0, cz = 0, ca = 0;
    GetObjectPosition(ctx, intId, &cx, &cy, &cz, &ca);
    // Shifts by the difference from the present position. Both x values are in host form, so the
    // difference is negated again: going from host x 1 to 3 moves the clump by -2 in the scene.
    // Appending the shift after the joint keeps it independent of the object's own turn.
    c->transformJoint(gfx::Matrix::translation({-(x - cx), y - cy, z - cz}), gfx::Combine::Postcat);
    // Also rebuilds a shown envelope at the new place. It refuses a "CNV", and its result is
    // ignored, so the shift above stands for that type.
    RotateObject(ctx, intId, angle);
    refitWireFor(ctx, recordOf(c));
    RedrawAllViews(ctx);
    return 1;
}

// Takes an absolute angle and applies what is missing: from 30 to 90 it turns by 60. Putting the
// turn before the joint spins the object about its own vertical axis and leaves its origin where
// it was.
int RotateObject(SimContext& ctx, int intId, float angle)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    const WyObjectData* r = recordOf(c);
    if (!c || (r && r->isType("CNV"))) return 0;
    const float current = GetClumpJointAngle(*c);
    c->transformJoint(gfx::Matrix::rotation({0, 1, 0}, angle - current), gfx::Combine::Precat);
    if (GetEnv(ctx, intId)) {
        SetRobotEnvelope(ctx, intId, 0);
        SetRobotEnvelope(ctx, intId, 1);
    }
    refitWireFor(ctx, r);
    RedrawAllViews(ctx);
    return 1;
}

int SetObjectCapacity(SimContext& ctx, int intId, int capacity)
{
    WyObjectData* r = recordOf(findOrReport(ctx, intId));
    if (!r) return 0;
    // The capacity lives in the record's link field, the same number that the layout line carries
    // as link.
    r->link = capacity;
    return 1;
}

int ScaleObject(SimContext& ctx, int intId, float fx, float fy, float fz)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    WyObjectData* r = recordOf(c);
    if (!r) return 0;
    // The second size pairs with fz and the third with fy: sizes 0.5, 0.3, 0.2 with factors (2, 1,
    // 3) become 1.0, 0.9 and 0.2.
    const float s1 = r->size1 * fx, s2 = r->size2 * fz, s3 = r->size3 * fy;
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    auto bad = [](float s) { return !(s >= 0.009f && s <= 20.001f); };
    // A refused scale leaves the record as it was, so the record still describes the model.
    if (bad(s1) || bad(s2) || bad(s3)) return 0;
    r->size1 = s1;
    r->size2 = s2;
    r->size3 = s3;
    c->transformJoint(gfx::Matrix::scaling({fx, fy, fz}), gfx::Combine::Precat);
    RedrawAllViews(ctx);
    return 1;
}

// Tag 0 selects the object itself. For a shift, value multiplies the axis, so axis (0, 0, 1) with
// 0.2 moves 0.2 along z; for a turn it is the angle. With replace the part's former joint is
// discarded, otherwise the movement is added in the part's own axes.
int MoveClump(SimContext& ctx, int intId, int tag, float ax, float ay, float az, float value, int rotate, int replace)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    const WyObjectData* r = recordOf(c);
    if (!r || !(r->isType("PCMILL") || r->isType("KAVMILL"))) return 0;
    gfx::Clump* part = tag ? c->findTagged(tag) : c;
    if (!part) return 0;
    const gfx::Matrix m = rotate ? gfx::Matrix::rotation({ax, ay, az}, value)
                                 : gfx::Matrix::translation({value * ax, value * ay, value * az});
    if (replace)
        part->setJoint(m);
    else
        part->transformJoint(m, gfx::Combine::Precat);
    RedrawAllViews(ctx);
    return 0;
}

namespace {

// A set of parts to switch together. Tags are searched below the part named by within because the
// same number recurs in different assemblies: 4 and 8 occur under both 105 and 106 of "PRESSURE".
struct Switch {
    int within;  // 0: the object itself
    std::vector<int> tags;
    bool hierarchy = false;
};

// Finds every part first, so a model that lacks one is left as it was.
bool switchParts(gfx::Clump& object, const std::vector<Switch>& off, const std::vector<Switch>& on)
{
    std::vector<std::pair<gfx::Clump*, bool>> offParts, onParts;
    auto collect = [&](const std::vector<Switch>& list, std::vector<std::pair<gfx::Clump*, bool>>& out) {
        for (const Switch& s : list) {
            gfx::Clump* in = s.within ? object.findTagged(s.within) : &object;
            if (!in) return false;
            for (int tag : s.tags) {
                gfx::Clump* p = in->findTagged(tag);
                if (!p) return false;
                out.emplace_back(p, s.hierarchy);
            }
        }
        return true;
    };
    if (!collect(off, offParts) || !collect(on, onParts)) return false;
    // The on list is applied last, so a part reached through both lists ends up on. The flag of
    // each entry chooses setStateAll over setState.
    for (auto [p, all] : offParts) all ? p->setStateAll(gfx::kClumpOff) : p->setState(gfx::kClumpOff);
    for (auto [p, all] : onParts) all ? p->setStateAll(gfx::kClumpOn) : p->setState(gfx::kClumpOn);
    return true;
}

}  // namespace

// Nonzero show switches the parts listed in cut off and those in whole on; zero does the reverse.
// Types without lists return 0, as does a model that lacks a listed part, and nothing is switched
// then.
int ShowObjectCut(SimContext& ctx, int intId, int /*tag*/, int show)
{
    gfx::Clump* c = FindObjectByIntId(ctx, intId);
    const WyObjectData* r = recordOf(c);
    if (!r) return 0;
    std::vector<Switch> cut, whole;
    if (r->isType("KAVMILL")) {
        cut = {{0, {7, 8, 9}}};
        whole = {{0, {71, 81, 91}}};
    } else if (r->isType("PRESSURE")) {
        for (int part : {100, 105, 106, 109})
            if (!c->findTagged(part)) return 0;
        cut = {{100, {2, 5, 8, 19, 20, 22, 24}}, {105, {10, 11}}, {106, {10, 11, 33, 35, 37, 39, 41, 43}}, {109, {2, 13}}};
        whole = {{100, {3, 4, 7, 9, 18, 21, 23}},
                 {105, {4, 8}},
                 {106, {4, 8, 34, 36, 38, 40, 42, 44}},
                 {109, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}}};
    } else if (r->isType("LEVELFLOW")) {
        for (int part = 1; part <= 8; ++part)
            if (!c->findTagged(part)) return 0;
        cut = {{0, {1, 3, 5, 7}}, {0, {8}, true}};
        whole = {{0, {2, 4, 6}}};
    } else if (r->isType("TEMPER")) {
        for (int part : {1, 2, 3, 4, 5, 6, 7, 8, 200, 300, 400, 500})
            if (!c->findTagged(part)) return 0;
        cut = {{200, {201}}, {300, {302}}, {500, {502}}, {0, {400}, true}, {0, {1, 3, 5, 7, 8}}};
        whole = {{300, {301}}, {500, {501}}, {0, {2, 4, 6}}};
        // Looked up before any switching, so a model without this part is refused while still
        // unchanged.
        gfx::Clump* p303 = c->findTagged(300) ? c->findTagged(300)->findTagged(303) : nullptr;
        if (!p303) return 0;
        if (!(show ? switchParts(*c, cut, whole) : switchParts(*c, whole, cut))) return 0;
        if (show) {
            // Halves the part's depth and then shifts it, so a point at z 0.1 lands at 0.05 -
            // 0.0125 = 0.0375. The joint is set rather than combined, so repeated calls do not
            // shrink it further, and the identity restores it.
            gfx::Matrix m = gfx::Matrix::scaling({1, 1, 0.5f});
            m.translate({0, 0, -0.0125f}, gfx::Combine::Postcat);
            p303->setJoint(m);
        } else {
            p303->setJoint(gfx::Matrix());
        }
        RedrawAllViews(ctx);
        return 1;
    } else {
        return 0;
    }
    if (!(show ? switchParts(*c, cut, whole) : switchParts(*c, whole, cut))) return 0;
    RedrawAllViews(ctx);
    return 1;
}

// In the two cell modes the listed arms stay put when dragged; elsewhere they move like other
// objects.
void MoveHeldObject(SimContext& ctx, int dx, int dy)
{
    gfx::Clump* held = gfx::Clump::fromHandle(ctx.mainView.heldClump);
    WyObjectData* r = recordOf(held);
    if (!r) return;
    if (ctx.windowMode == kModeCellSetup || ctx.windowMode == kModeCellSimulation) {
        for (const char* arm : {"WY2", "WY4", "WY5", "WY5P", "WY7", "WY9", "WY14", "TQ2", "TQ3"})
            if (r->isType(arm)) return;
    }
    ctx.mainView.heldObject = r->intId;
    const double t = ctx.mainView.turnAngle * kRad;
    // The step grows with the view's distance so that dragging keeps pace with the picture: at 170
    // one mouse unit is 0.25 in the scene.
    const double h = ctx.mainView.distance / 170.0 * 0.25;
    // Turns the mouse step by the view's angle. At angle 0, dx moves along x and dy along z; at 90
    // degrees dy moves along x and dx along negative z. Height never changes.
    const gfx::Vec3 shift{float(std::sin(t) * h * dy + h * dx * std::cos(t)), 0,
                          float(h * dy * std::cos(t) - std::sin(t) * h * dx)};
    held->transformJoint(gfx::Matrix::translation(shift), gfx::Combine::Postcat);
    if (GetEnv(ctx, r->intId)) {
        SetRobotEnvelope(ctx, r->intId, 0);
        SetRobotEnvelope(ctx, r->intId, 1);
    }
    refitWireFor(ctx, r);
    RedrawAllViews(ctx);
}

void RefitWeldWire(SimContext& ctx)
{
    gfx::Clump* wire = gfx::Clump::fromHandle(ctx.weldWire);
    gfx::Clump* first = gfx::Clump::fromHandle(ctx.weldWireEnd1);
    gfx::Clump* second = gfx::Clump::fromHandle(ctx.weldWireEnd2);
    // A positive rest length is required because it divides the stretch below; without both ends
    // the wire keeps its last shape.
    if (!wire || !first || !second || ctx.weldWireRestLength <= 0) return;
    const gfx::Vec3 d = first->worldOrigin() - second->worldOrigin();
    const float len = gfx::length(d);
    if (len <= 0) return;
    // The order matters: stretch along y, turn y toward the first end, then move to the second
    // end. With a rest length of 0.5 and ends 1.5 apart the factor is 3. World points go straight
    // into the joint, so the wire's parent must add no transform of its own.
    gfx::Matrix m = gfx::Matrix::scaling({1, len / ctx.weldWireRestLength, 1});
    m.combine(turnYOnto(d), gfx::Combine::Postcat);
    m.translate(second->worldOrigin(), gfx::Combine::Postcat);
    wire->setJoint(m);
}

void FitWeldStationHose(SimContext&, gfx::Clump& station)
{
    const WyObjectData* r = recordOf(&station);
    // The builder links the station's torch by its clump handle (not by an internal id).
    if (!r || !r->isType("WELDST") || r->linkedObject == 0) return;
    gfx::Clump* linked = gfx::Clump::fromHandle(std::uint32_t(r->linkedObject));
    if (!linked) return;
    gfx::Clump* p15 = linked->findTagged(15);
    gfx::Clump* p13 = linked->findTagged(13);
    gfx::Clump* p14 = linked->findTagged(14);
    gfx::Clump* hose = station.findTagged(5);
    gfx::Clump* p41 = station.findTagged(41);
    if (!p15 || !p13 || !p14 || !hose || !p41) return;
    // A height of 0.96 for part 15 gives a factor of 1, and 1.48 gives 0.5.
    const float s = (2.0f - p15->worldOrigin().y) / 1.04f;
    for (gfx::Clump* piece : {p13, p14}) {
        gfx::Matrix m = gfx::Matrix::scaling({1, s, 1});
        // Keeps each piece's own offset while its joint is rebuilt, so repeated fits do not
        // multiply the stretch.
        m.translate(piece->joint().origin(), gfx::Combine::Postcat);
        piece->setJoint(m);
    }
    const gfx::Vec3 from = p41->worldOrigin(), to = p15->worldOrigin();
    const float dist = VectorDistance(from, to);
    if (dist <= 0) return;
    gfx::Matrix world = gfx::Matrix::scaling({1, dist / 0.44f, 1});
    world.combine(turnYOnto(to - from), gfx::Combine::Postcat);
    world.translate(from, gfx::Combine::Postcat);
    gfx::Matrix parent = hose->parent() ? hose->parent()->localToWorld() : gfx::Matrix();
    // The hose is placed in world terms first, then the parent's transform is divided out, because
    // a joint is relative to its parent. If the parent's matrix has no inverse the hose stays as
    // it was.
    if (auto inv = parent.inverse()) hose->setJoint(world * *inv);
}

}  // namespace sim3d
