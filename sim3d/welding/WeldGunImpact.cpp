/*
 * Tests whether a gripper with the welding gun in it touches anything, by probing along lines
 * between points of the fingers, the nozzle and the gun. It stops at the first impact, and changes
 * nothing lasting: the hose is hidden for some probes and then put back.
 */
#include "sim3d/welding/WeldGunImpact.h"

#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/RobotImpact.h"

#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/WyObjectData.h"

namespace sim3d {

bool GripperHoldsWeldGun(SimContext& ctx, const Gripper& g)
{
    const WeldingState* ws = WeldingOf(ctx);
    // The test against 0 keeps an empty gripper from matching a gun handle that is also 0.
    return ws && ws->gunHeld && g.held != 0 && g.held == ws->gun;
}

bool IsWeldGunStand(SimContext& ctx, gfx::Clump* hit)
{
    const WeldingState* ws = WeldingOf(ctx);
    // Comparing the root makes a hit on any piece of the stand count.
    return ws && hit && ws->stand != 0 && hit->root() == clumpAt(ws->stand);
}

namespace {

gfx::Vec3 checkPoint(gfx::Clump& c, int vertex)
{
    // A vertex number outside the clump falls back to its origin, so a probe still has an end
    // point.
    return vertex >= 1 && vertex <= c.vertexCount() ? c.toWorld(c.vertex(vertex)) : c.worldOrigin();
}

}  // namespace

int WeldGunImpactTest(SimContext& ctx, RobotTaskEntry& e, Gripper& g)
{
    WeldingState* ws = WeldingOf(ctx);
    gfx::Clump* f1 = clumpAt(g.finger1);
    gfx::Clump* f2 = clumpAt(g.finger2);
    gfx::Clump* nozzle = ws ? clumpAt(ws->nozzle) : nullptr;
    gfx::Clump* gun = ws ? clumpAt(ws->gun) : nullptr;
    // Without a gun or nozzle there is nothing to measure from, and the result is no impact.
    if (!nozzle || !gun) return 0;
    const gfx::Vec3 tip = nozzle->worldOrigin();
    // Anything between the fingers and the nozzle.
    if (f1 && f2 && g.checkVertex > 0)
        for (gfx::Clump* f : {f1, f2})
            for (int k = 0; k < 8; k += 2)
                if (ImpactProbe(ctx, checkPoint(*f, g.checkVertex + k), tip, e)) return 1;
    // Along the gun, with its own hose out of the way.
    gfx::Clump* hose = clumpAt(ws->hose);
    // The hose starts at the socket where the next probe ends and would be met by it. Its state is
    // put back before the result is looked at, so an impact cannot leave it hidden.
    const int hoseState = hose ? hose->state() : 0;
    if (hose) hose->setStateAll(gfx::kClumpOff);
    gfx::Clump* socket = clumpAt(ws->hosePoint);
    int impact = ImpactProbe(ctx, tip, socket ? socket->worldOrigin() : gun->worldOrigin(), e);
    if (!impact && ws->gunCheck18 > 0 && ws->gunCheck19 > 0) {
        const gfx::Vec3 a = checkPoint(*gun, ws->gunCheck18), b = checkPoint(*gun, ws->gunCheck19);
        // The same line is probed from both ends, the second time only if the first met nothing.
        impact = ImpactProbe(ctx, a, b, e) || ImpactProbe(ctx, b, a, e);
    }
    if (hose) hose->setStateAll(hoseState);
    if (impact) return 1;
    // Last, one line on each finger: with check vertex 10 it runs from vertex 11 to 17.
    if (f1 && f2 && g.checkVertex > 0)
        if (ImpactProbe(ctx, checkPoint(*f1, g.checkVertex + 1), checkPoint(*f1, g.checkVertex + 7), e) ||
            ImpactProbe(ctx, checkPoint(*f2, g.checkVertex + 1), checkPoint(*f2, g.checkVertex + 7), e))
            return 1;
    return 0;
}

}  // namespace sim3d
