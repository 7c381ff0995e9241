/*
 * Switches clumps off for a probe and remembers the state each had, so that restore can put it
 * back. The list holds plain pointers and owns nothing, so a hidden clump must outlive the blind
 * or its restore.
 */
#include "sim3d/robots/ProbeBlind.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/engine/SimContext.h"

#include "gfx/Clump.h"
#include "gfx/Scene.h"

namespace sim3d {

void ProbeBlind::hide(gfx::Clump* clump)
{
    if (!clump) return;
    kept_.emplace_back(clump, clump->state());
    clump->setStateAll(gfx::kClumpOff);
}

void ProbeBlind::hidePathPoints(SimContext& ctx)
{
    if (!ctx.scene) return;
    std::vector<gfx::Clump*> points;
    ctx.scene->forEachClump([&points](gfx::Clump& c) {
        if (c.tag() >= 1001 && c.tag() <= 1501) points.push_back(&c);
    });
    for (gfx::Clump* p : points) hide(p);
}

void ProbeBlind::hideArmOfSet1(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* robot = cell ? gfx::Clump::fromHandle(cell->axes.objects[1]) : nullptr;
    if (RobotTaskEntry* e = robot ? FindRobotTask(cell->tasks, robot) : nullptr) hide(e->joint(2));
}

void ProbeBlind::hideWeldBeads(SimContext& ctx)
{
    if (WeldingState* ws = WeldingOf(ctx))
        for (const WeldRecord& r : ws->beads) hide(gfx::Clump::fromHandle(r.bead));
}

void ProbeBlind::restore()
{
    // Backwards matters when a clump was hidden twice: its second entry recorded "off", its first
    // the real state, which must be set last.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) it->first->setStateAll(it->second);
    // Emptying the list makes the destructor's restore harmless after an explicit one.
    kept_.clear();
}

}  // namespace sim3d
