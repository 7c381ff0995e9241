/*
 * Seats weld plates in the slots of two kinds of jig, either from the plate numbers in a jig's
 * record or by finding the slot under a plate that was let go. For a released plate, a probe
 * downwards first finds the jig, then probes at the plate's centre and corners settle the slot.
 * The number of children under the slot's holder tells whether there is room and how far the plate
 * is shifted. Clumps that would block a probe are switched off through a guard object that
 * restores them when its scope ends.
 */
#include "sim3d/welding/WeldJigs.h"

#include "sim3d/welding/WeldingParts.h"

#include "sim3d/robots/ProbeCamera.h"

#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Scene.h"

#include <utility>
#include <vector>

namespace sim3d {

namespace {

gfx::Clump* jigPart(gfx::Clump& jig, int tag)
{
    // A search by tag can return the jig itself when its own tag matches; that is no part of it.
    gfx::Clump* p = jig.findTagged(tag);
    return p && p != &jig ? p : nullptr;
}

bool isJig(const gfx::Clump* c)
{
    const WyObjectData* r = c ? recordOf(c) : nullptr;
    return r && (r->isType("WELDJIG1") || r->isType("WELDJIGA"));
}

// The plate stood at the world point, turned about y, then taken under the holder where it stands.
void seatPlate(SimContext& ctx, gfx::Clump& plate, gfx::Vec3 at, float degrees, gfx::Clump& holder)
{
    gfx::Matrix m = gfx::Matrix::rotation({0, 1, 0}, degrees);
    m.combine(gfx::Matrix::translation(at), gfx::Combine::Postcat);
    // The plate is detached first so that the world placement can be written as its joint, and
    // only then hung under the holder, which keeps that placement. The clump returned by the first
    // step is the one to go on with.
    gfx::Clump* placed = ReparentKeepingPlace(ctx, plate, nullptr);
    if (!placed) return;
    placed->setJoint(m);
    ReparentKeepingPlace(ctx, *placed, &holder);
}

gfx::Vec3 jigVertex(gfx::Clump& jig, int index)
{
    return index <= jig.vertexCount() ? jig.toWorld(jig.vertex(index)) : jig.worldOrigin();
}

// Switches clumps off (with all below them) for the length of a probe and back as they were. A slot is shown
// alone: the plates it already holds hang under it and must stay as they are.
class Hidden {
public:
    void add(gfx::Clump* c, int state = gfx::kClumpOff) { keep(c, state, true); }
    void showAlone(gfx::Clump* c) { keep(c, gfx::kClumpOn, false); }
    ~Hidden()
    {
        // Undone last to first, because a clump may be kept twice: an outer state of on, then off,
        // is restored as off, then on. The other order would leave it hidden.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->all)
                it->clump->setStateAll(it->state);
            else
                it->clump->setState(it->state);
        }
    }

private:
    struct Kept {
        gfx::Clump* clump;
        int state;
        bool all;
    };
    void keep(gfx::Clump* c, int state, bool all)
    {
        // Null is accepted, so a jig part that was not found can be passed straight in.
        if (!c) return;
        kept_.push_back({c, c->state(), all});
        if (all)
            c->setStateAll(state);
        else
            c->setState(state);
    }
    std::vector<Kept> kept_;
};

// What a probe from above must not see: the robot arm of set 1, the path points and the plate itself.
void hideForProbe(SimContext& ctx, Hidden& hidden, gfx::Clump& plate)
{
    hidden.add(&plate);
    if (RobotTaskEntry* e = WeldingRobot(ctx)) hidden.add(e->objectClump());
    if (!ctx.scene) return;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (c.tag() >= 1001 && c.tag() <= 1501) hidden.add(&c);
    });
}

// The slot under the point: the tag of the jig part a probe from 0.05 above meets, 0 for anything else.
int probeJigSlot(SimContext& ctx, gfx::Vec3 point)
{
    const gfx::PickResult hit = ProbeBelow(ctx, {point.x, point.y + 0.05f, point.z}, 1);
    // The jig's record sits on its root, while the tag that names the slot is that of the piece
    // actually met.
    if (!hit.hit() || !isJig(hit.clump->root())) return 0;
    return hit.clump->tag();
}

gfx::Vec3 plateVertex(gfx::Clump& plate, int index)
{
    return index <= plate.vertexCount() ? plate.toWorld(plate.vertex(index)) : plate.worldOrigin();
}

// The slot (one of the two given) under the plate's centre that two opposite corners agree on, else 0.
int slotUnderPlate(SimContext& ctx, gfx::Clump& jig, gfx::Clump& plate, int slotA, int slotB)
{
    // Lives until the function returns, so every probe below sees the same switched scene and the
    // plate is visible again before it is seated.
    Hidden hidden;
    hideForProbe(ctx, hidden, plate);
    hidden.showAlone(jigPart(jig, slotA));
    hidden.showAlone(jigPart(jig, slotB));
    if (jig.root() && recordOf(&jig) && recordOf(&jig)->isType("WELDJIGA")) {
        hidden.add(jigPart(jig, 2));
        hidden.add(jigPart(jig, 4));
    }
    const int slot = probeJigSlot(ctx, plateVertex(plate, kPlateCentreVertex));
    if (slot != slotA && slot != slotB) return 0;
    // Either pair of corners is enough. If the centre meets 12, the first pair 12 and 0, and the
    // second pair 12 and 12, the slot is 12.
    for (int first : {kPlateFirstCorner, kPlateFirstCorner + 2}) {
        if (probeJigSlot(ctx, plateVertex(plate, first)) == slot && probeJigSlot(ctx, plateVertex(plate, first + 1)) == slot)
            return slot;
    }
    return 0;
}

}  // namespace

void PlacePlatesNamedByJigs(SimContext& ctx)
{
    if (!ctx.scene) return;
    // The jigs are collected before any plate moves, since seating changes the clump tree that the
    // walk goes through.
    std::vector<gfx::Clump*> jigs;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (const WyObjectData* r = recordOf(&c); r && r->isType("WELDJIG1")) jigs.push_back(&c);
    });
    for (gfx::Clump* jig : jigs) {
        const WyObjectData r = *recordOf(jig);
        const float angle = GetClumpWorldAngle(*jig);
        // On this jig the record's three sizes hold the plates' object numbers; 0 or less means no
        // plate.
        const float ids[3] = {r.size1, r.size2, r.size3};
        for (int i = 1; i <= 3; ++i) {
            const int id = int(ids[i - 1]);
            gfx::Clump* plate = id > 0 ? FindObjectByIntId(ctx, id) : nullptr;
            const WyObjectData* pr = plate ? recordOf(plate) : nullptr;
            if (!pr || !pr->isType("WPLATE1") || !jigPart(*jig, 100 + i)) continue;
            // The first plate goes to holder 3 at vertex 13, turned by -45 degrees, the others to
            // holder 2 at vertex 12, turned by 45. The third lies 0.0284 further in x and y, clear
            // of the second.
            gfx::Clump* holder = jigPart(*jig, i == 1 ? 3 : 2);
            if (!holder) continue;
            gfx::Vec3 at = jigVertex(*jig, i == 1 ? 13 : 12);
            if (i == 3) at = at + gfx::Vec3{0.0284f, 0.0284f, 0};
            seatPlate(ctx, *plate, at, angle + (i == 1 ? -45.0f : 45.0f), *holder);
        }
    }
}

int FitPlateOnWeldJig1(SimContext& ctx, gfx::Clump& jig, gfx::Clump& plate)
{
    const int slot = slotUnderPlate(ctx, jig, plate, 12, 13);
    if (slot == 0) return 0;
    gfx::Clump* holder = jigPart(jig, slot - 10);
    // Slot tags 12 and 13 lead to holders 2 and 3. Holder 2 takes plates until it has three
    // children, holder 3 until it has two; a child count of 2 at slot 12 puts the plate at the
    // shifted place.
    if (!holder || holder->childCount() >= (slot == 12 ? 3 : 2)) return 0;
    gfx::Vec3 at = jigVertex(jig, slot);
    if (slot == 12 && holder->childCount() == 2) at = at + gfx::Vec3{0.0284f, 0.0284f, 0};
    seatPlate(ctx, plate, at, GetClumpWorldAngle(jig) + (slot == 12 ? 45.0f : -45.0f), *holder);
    return 1;
}

int FitPlateOnWeldJigA(SimContext& ctx, gfx::Clump& jig, gfx::Clump& plate)
{
    const int slot = slotUnderPlate(ctx, jig, plate, 11, 12);
    if (slot == 0) return 0;
    gfx::Clump* holder = jigPart(jig, slot);
    gfx::Clump* other = jigPart(jig, 12);
    gfx::Clump* first = jigPart(jig, 11);
    if (!holder || holder->childCount() > 1) return 0;
    // Slot 11 is refused once slot 12 has exactly one child, so where both are used 11 has to be
    // filled first.
    if (slot == 11 && other && other->childCount() == 1) return 0;
    gfx::Vec3 at = holder->vertexCount() >= 5 ? holder->toWorld(holder->vertex(5)) : holder->worldOrigin();
    if (slot == 12) {
        // The shift is halved when slot 11 has exactly one child.
        const float shift = first && first->childCount() == 1 ? 0.00075f : 0.0015f;
        at = at + gfx::Vec3{shift, -shift, 0};
    }
    seatPlate(ctx, plate, at, GetClumpWorldAngle(jig) + (slot == 11 ? 45.0f : -45.0f), *holder);
    return 1;
}

// Gives -1 when the plate is not over a jig and nothing was changed, 1 when it was seated, and 0
// when it was over a jig but no slot took it.
int FitWeldPlate(SimContext& ctx, gfx::Clump& plate)
{
    const gfx::Vec3 centre = plateVertex(plate, kPlateCentreVertex);
    if (centre.y > 100) return -1;  // parked out of sight
    gfx::PickResult hit;
    {
        // The block switches the hidden clumps back on before the fitting starts its own probes;
        // only the hit is kept.
        Hidden hidden;
        hideForProbe(ctx, hidden, plate);
        hit = ProbeBelow(ctx, {centre.x, centre.y + 0.049f, centre.z});
    }
    gfx::Clump* jig = hit.hit() ? hit.clump->root() : nullptr;
    if (!isJig(jig)) return -1;
    const bool fitted = recordOf(jig)->isType("WELDJIG1") ? FitPlateOnWeldJig1(ctx, *jig, plate) != 0
                                                           : FitPlateOnWeldJigA(ctx, *jig, plate) != 0;
    if (fitted) return 1;
    // A refused plate is freed from its parent and set at height 0.8 above the same spot, losing
    // its turn, since the new joint is a plain translation.
    if (gfx::Clump* loose = ReparentKeepingPlace(ctx, plate, nullptr)) {
        const gfx::Vec3 o = loose->worldOrigin();
        loose->setJoint(gfx::Matrix::translation({o.x, 0.8f, o.z}));
    }
    SendWeldText(ctx, "ErrorPutPartOnJig");
    return 0;
}

}  // namespace sim3d
