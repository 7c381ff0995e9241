/*
 * Runs one welding step: picks along the wire with the weld camera, settles from the object met
 * which part is being welded, and lays a bead at the hit. WeldStep sends four offset probes and a
 * central one through WeldProbe to judge, which passes a part it meets to joinPart to update the
 * assembly links and the current part. The new bead is hung under that part, so the probes must
 * come first. Current part, last bead position and next bead tag carry over between steps in
 * WeldingState.
 */
#include "sim3d/welding/WeldStep.h"

#include "sim3d/welding/WeldBead.h"
#include "sim3d/welding/WeldBeadTable.h"
#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Scene.h"

#include <cmath>
#include <vector>

namespace sim3d {

namespace {

bool isBeadTag(int tag)
{
    return tag >= kFirstBeadTag && tag <= kLastBeadTag;
}

// The camera is drawn back 0.05 behind `from`, which suits its near clip of 0.051 and far clip of
// 0.1: the view starts 0.001 in front of `from` and ends 0.05 from it. Pixel 50,50 is the middle
// of the 100 by 100 viewport, so the pick follows the aim. No scene counts as a miss.
gfx::PickResult weldPick(SimContext& ctx, WeldingState& ws, gfx::Vec3 from, gfx::Vec3 to)
{
    gfx::Camera& cam = *ws.camera;
    cam.setPosition(from);
    cam.pointAt(to);
    cam.move({0, 0, -0.05f});
    return ctx.scene ? ctx.scene->pick(cam, 50, 50) : gfx::PickResult{};
}

// Every bead of the scene switched to the state.
void beadsState(SimContext& ctx, int state)
{
    if (!ctx.scene) return;
    std::vector<gfx::Clump*> beads;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (isBeadTag(c.tag())) beads.push_back(&c);
    });
    for (gfx::Clump* b : beads) b->setState(state);
}

int partId(gfx::Clump& part)
{
    const WyObjectData* r = recordOf(&part);
    return r ? r->intId : 0;
}

float& linkOf(gfx::Clump& part)
{
    return recordOf(&part)->reach;
}

bool inside(const gfx::Clump* c, const gfx::Clump& top)
{
    for (; c; c = c->parent())
        if (c == &top) return true;
    return false;
}

bool weldable(const WyObjectData& r)
{
    return r.isType("WELDBOX") || r.isType("WPLATE1") || r.partState == 1;
}

// The part met by a probe joins the assembly being welded, or starts one.
int joinPart(SimContext& ctx, WeldingState& ws, gfx::Clump& part, gfx::Vec3 hit)
{
    gfx::Clump* current = clumpAt(ws.currentPart);
    if (!current) {
        // The seam starts here, so the spacing measured in WeldStep does not run back to an
        // earlier seam.
        ws.lastBeadPosition = hit;
        if (linkOf(part) == 0) {
            linkOf(part) = -1;
            ws.currentPart = part.handle();
            return 1;
        }
        gfx::Clump* root = FindWeldAssemblyRoot(ctx, &part);
        ws.currentPart = root ? root->handle() : 0;
        return 1;
    }
    if (&part == current) return 1;
    if (linkOf(part) != 0) {
        gfx::Clump* root = FindWeldAssemblyRoot(ctx, &part);
        if (!root || root == current) return 1;
        // Linking the root brings its whole assembly along: with current identifier 7 and a part
        // linked to root 9, root 9 gets link 7 and the part's chain runs 9, then 7.
        linkOf(*root) = float(partId(*current));
        ReparentKeepingPlace(ctx, *root, current);
        return 1;
    }
    if (part.parent() == current) {
        // The part lay on the assembly: it becomes the root and carries the assembly from now on.
        linkOf(part) = -1;
        linkOf(*current) = float(partId(part));
        // The part must leave the current root before that root goes under it, or each would be
        // the other's ancestor.
        ReparentKeepingPlace(ctx, part, current->parent());
        ReparentKeepingPlace(ctx, *current, &part);
        ws.currentPart = part.handle();
        return 1;
    }
    // Hanging a part below its own descendant would make a loop, so the current part is forgotten
    // and no link is set; the next probe chooses afresh.
    if (inside(current, part)) ws.currentPart = 0;
    if (gfx::Clump* still = clumpAt(ws.currentPart)) {
        linkOf(part) = float(partId(*still));
        ReparentKeepingPlace(ctx, part, still);
    }
    return 1;
}

// Step 1 onwards of a probe's judgement; `again` is false for the second look past the newest beads.
int judge(SimContext& ctx, WeldingState& ws, gfx::Vec3 from, gfx::Vec3 toward, gfx::Vec3& to, bool again)
{
    gfx::PickResult hit = weldPick(ctx, ws, from, toward);
    const float reach = hit.hit() ? gfx::distance(hit.point, from) : 0;
    if (!hit.hit() || reach < ws.distanceMin || reach > ws.distanceMax) {
        // Said once: the end of the process that follows does not repeat it.
        SendWeldText(ctx, "ErrorWeldingDistance");
        ws.distanceErrorSent = true;
        return 0;
    }
    const int tag = hit.clump->tag();
    if (isBeadTag(tag)) {
        // The newest beads lie where the wire points next: look past them at the work below.
        if (again && tag >= ws.nextBeadTag - 10) {
            // All beads go dark for the second look, not just the ten newest, and come back on
            // before the result is returned.
            beadsState(ctx, gfx::kClumpOff);
            const int result = judge(ctx, ws, from, toward, to, false);
            beadsState(ctx, gfx::kClumpOn);
            return result;
        }
        to = hit.point;
        if (clumpAt(ws.currentPart)) return 1;
        gfx::Clump* root = FindWeldAssemblyRoot(ctx, hit.clump->parent());
        ws.currentPart = root ? root->handle() : 0;
        return root ? 1 : 0;
    }
    gfx::Clump* part = nullptr;
    const WyObjectData* r = NearestRecord(hit.clump, &part);
    if (!r || !weldable(*r)) {
        SendWeldText(ctx, "ErrorWeldingPart");
        return 0;
    }
    to = hit.point;
    return joinPart(ctx, ws, *part, hit.point);
}

}  // namespace

gfx::Clump* FindWeldAssemblyRoot(SimContext& ctx, gfx::Clump* part)
{
    WeldingState* ws = WeldingOf(ctx);
    // A chain longer than the scene's objects is a loop: a broken assembly like a missing part.
    for (int guard = 0; part && guard < 100000; ++guard) {
        const WyObjectData* r = recordOf(part);
        if (!r || !IsGrippableType(r->typeName)) break;
        if (r->reach == -1) return part;
        if (r->reach == 0) break;
        part = FindObjectByIntId(ctx, int(r->reach));
    }
    if (ws) ws->currentPart = 0;
    SendWeldText(ctx, "ErrorWeldingPart");
    return nullptr;
}

int WeldProbe(SimContext& ctx, gfx::Vec3 from, gfx::Vec3& to)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ws->camera) return 0;
    return judge(ctx, *ws, from, to, to, true);
}

int WeldStep(SimContext& ctx)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws) return 0;
    const float motion = ws->motion;
    // Written as a negation so that a NaN is refused too; 0.5 also fails, lying between standstill
    // and the first motion number.
    if (!(motion == 0 || (motion >= 1 && motion <= 27))) return 0;
    if (!ws->gunHeld) return 0;
    if (ws->nextBeadTag > kLastBeadTag) {
        SendWeldText(ctx, "ErrorWireLimit");
        return 0;
    }
    gfx::Clump* flames = clumpAt(ws->flames);
    gfx::Clump* stickOut = clumpAt(ws->stickOut);
    gfx::Clump* nozzle = clumpAt(ws->nozzle);
    // Dark before probing, so that the pick does not meet them; they stay dark if this step fails.
    if (flames) flames->setStateAll(gfx::kClumpOff);
    if (stickOut) stickOut->setStateAll(gfx::kClumpOff);
    if (!nozzle || nozzle->vertexCount() < 1) return 0;
    const gfx::Vec3 q = nozzle->worldOrigin(), r = nozzle->toWorld(nozzle->vertex(1));
    const float e = 0.003f;
    for (gfx::Vec3 off : {gfx::Vec3{0, 0, e}, gfx::Vec3{0, 0, -e}, gfx::Vec3{e, 0, 0}, gfx::Vec3{-e, 0, 0}}) {
        // Both ends shift by 0.003, so these probes run parallel to the wire; their hit points are
        // dropped.
        gfx::Vec3 to = r + off;
        if (!WeldProbe(ctx, q + off, to)) return 0;
    }
    gfx::Vec3 hit = r;
    if (!WeldProbe(ctx, q, hit)) return 0;
    const float reach = gfx::distance(hit, q);

    // The flames at the nozzle, and the wire out to the work.
    if (flames) flames->setJoint(gfx::Matrix::translation(q));
    ws->camera->setPosition(q);
    ws->camera->pointAt(r);
    if (stickOut) {
        const gfx::Vec3 axis = gfx::normalized(r - q);
        // The helper axis must not be parallel to the wire: for a wire straight down, y is -1 and
        // the X axis is taken, since a cross product with Y would be zero.
        gfx::Vec3 side = std::fabs(axis.y) < 0.9f ? gfx::Vec3{0, 1, 0} : gfx::Vec3{1, 0, 0};
        const gfx::Vec3 x = gfx::normalized(gfx::cross(side, axis)), z = gfx::cross(x, axis);
        // The wire was built 0.003 long along Y, so a reach of 0.015 stretches it 5 times.
        gfx::Matrix m = gfx::Matrix::scaling({1, reach / 0.003f, 1});
        m.combine(gfx::Matrix::fromAxes(x, axis, z, q), gfx::Combine::Postcat);
        stickOut->setJoint(m);
    }
    if (flames) flames->setStateAll(gfx::kClumpOn);
    if (stickOut) stickOut->setStateAll(gfx::kClumpOn);

    const float d = gfx::distance(ws->lastBeadPosition, hit);
    const int m = int(motion + 0.5f);
    // A moving gun within 0.002 of the last bead passes without a new one, and the step counter
    // runs on; at motion 0 a bead is tried whatever the distance.
    if (d < 0.002f && m != 0) return 1;
    std::optional<WeldBead> bead = LookUpWeldBead(ws->settings.voltageTap, ws->settings.wireSpeed, m);
    if (!bead) return 0;
    if (m != 0) {
        ws->stepCounter = 0;
    } else {
        bead->shape = 4;
        bead->diameter -= 1;
    }
    gfx::Clump* laid = CreateWeldBead(ctx, hit, ws->lastBeadPosition, d, *bead, m);
    gfx::Clump* current = clumpAt(ws->currentPart);
    if (!laid || !current) return 0;
    ReparentKeepingPlace(ctx, *laid, current);
    // With `joining` 0 the current part is dropped, so the next probe chooses one afresh instead
    // of adding to this assembly.
    if (bead->joining == 0) ws->currentPart = 0;
    ws->lastBeadSize = bead->diameter;
    ws->lastBeadPosition = hit;
    return 1;
}

}  // namespace sim3d
