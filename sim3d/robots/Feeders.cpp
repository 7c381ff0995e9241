/*
 * Keeps the cell's inputs in step with the parts that leave or reach feeders and experiment
 * tables. NotifyPartTaken finds what the part lies on through its parent, so it has to run before
 * the part is detached. For a gravity feeder it counts down, has RefillFeeder hang a raised copy
 * in the feeder and notes the copy's handle in the cell, where LiftRefillPart picks it up.
 */
#include "sim3d/robots/Feeders.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"


#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <array>
#include <cmath>
#include <vector>

namespace sim3d {

namespace {

constexpr float kParkedAbove = 10;

gfx::Clump* withRecord(gfx::Clump* c)
{
    return recordOf(c) || !c ? c : c->root();
}

}  // namespace

int ExtablePlaceIndex(const gfx::Clump& table, gfx::Vec3 point)
{
    static constexpr std::array<gfx::Vec3, 5> kPlaces{{{0.121f, 0.084f, 0.039f},
                                                       {0.059f, 0.084f, -0.054f},
                                                       {-0.061f, 0.084f, -0.054f},
                                                       {-0.124f, 0.084f, 0.034f},
                                                       {-0.054f, 0.084f, 0.054f}}};
    const gfx::Matrix turn = gfx::Matrix::rotation({0, 1, 0}, GetClumpWorldAngle(table));
    const gfx::Vec3 origin = table.worldOrigin();
    // The places are more than 0.03 apart across, so no point fits two and their order does not
    // matter. With the table unturned at the origin, (0.13, 0.086, 0.03) is about 0.0127 from the
    // first place across and 0.002 in height, which gives 1.
    for (std::size_t k = 0; k < kPlaces.size(); ++k) {
        const gfx::Vec3 at = origin + turn.transformVector(kPlaces[k]);
        if (std::hypot(point.x - at.x, point.z - at.z) <= 0.015f && std::fabs(point.y - at.y) <= 0.005f) return int(k) + 1;
    }
    return 0;
}

void SwitchExtablePlace(SimContext& ctx, gfx::Clump& table, gfx::Vec3 point, int value)
{
    CellState* cell = CellStateOf(ctx);
    const int place = ExtablePlaceIndex(table, point);
    // Place 0 has to stop here, or channels of the table with action 0 would match.
    if (!cell || place == 0) return;
    for (int controller = 1; controller < kControllerRows; ++controller)
        for (int slot = 0; slot < kChannelSlots; ++slot) {
            const DigitalSlot& s = cell->io.inputs[std::size_t(controller)][std::size_t(slot)];
            if (s.object == table.handle() && s.action == place) SetDigitalInput(ctx, controller, slot, value);
        }
}

gfx::Clump* RefillFeeder(SimContext& ctx, gfx::Clump& feeder, gfx::Clump& taken)
{
    const WyObjectData* f = recordOf(&feeder);
    const WyObjectData* t = recordOf(&taken);
    if (!f || !t) return nullptr;
    SetDigitalInput(ctx, 1, f->uniformScale, 1);
    WyObjectData copy = *t;
    // The count is already lowered when NotifyPartTaken calls: external id 7 with 4 left goes to 3
    // and gives 703.
    copy.intId = f->extId * 100 + f->link;
    // The taken part keeps its external id; a second object with it could not be made.
    copy.extId = 0;
    const gfx::Matrix placed = taken.localToWorld();
    const gfx::Vec3 at = placed.origin();
    if (!CreateObjectAtLocation(ctx, copy, at.x, at.y, at.z, 0)) return nullptr;
    gfx::Clump* made = FindObjectByIntId(ctx, copy.intId);
    if (!made || made == &taken) return nullptr;
    gfx::ClumpPtr loose = made->parent() ? made->detach() : ctx.scene->remove(made);
    if (!loose) return nullptr;
    gfx::Matrix local = placed;
    // Turns the world pose into one relative to the feeder, so the copy stands where the taken
    // part is before it is raised.
    if (auto inverse = feeder.localToWorld().inverse()) local.combine(*inverse, gfx::Combine::Postcat);
    made = feeder.addChild(std::move(loose));
    made->setJoint(local);
    made->transformJoint(gfx::Matrix::translation({0, kParkedAbove, 0}), gfx::Combine::Postcat);
    return made;
}

void NotifyPartTaken(SimContext& ctx, gfx::Vec3 position, gfx::Clump& part)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* holder = withRecord(part.parent());
    WyObjectData* r = recordOf(holder);
    if (!cell || !r) return;
    if (r->isType("FEEDER")) {
        SetDigitalInput(ctx, 1, r->uniformScale, 0);
    } else if (r->isType("GRVFDR")) {
        if (r->link < 1) return;
        // From 3, the first two takings leave 2 and 1 and ask for a refill; the third leaves 0,
        // switches the input off and asks for none.
        if (--r->link == 0) {
            SetDigitalInput(ctx, 1, r->uniformScale, 0);
            return;
        }
        if (gfx::Clump* next = RefillFeeder(ctx, *holder, part)) cell->refill = RefillPart{next->handle(), false, false};
    } else if (r->isType("EXTABLE")) {
        SwitchExtablePlace(ctx, *holder, position, 0);
    }
}

void LiftRefillPart(SimContext& ctx, float dy)
{
    CellState* cell = CellStateOf(ctx);
    gfx::Clump* part = cell ? gfx::Clump::fromHandle(cell->refill.part) : nullptr;
    // The height reached is not recorded, so each lowering needs a lift by the same amount; from
    // the parked position a dy of -10 reaches the place.
    if (part) part->transformJoint(gfx::Matrix::translation({0, dy, 0}), gfx::Combine::Postcat);
}

}  // namespace sim3d
