#include "sim3d/robots/PartLoadPass.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/welding/WeldingParts.h"

#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sim3d {

namespace {

// A part parked on a feeder waits this high, out of sight, until the feeder puts out a copy of it.
constexpr float kParkedHeight = 100;

// Where the next part of a gravity feeder sits: the middle of its slot plate.
gfx::Vec3 slotPlace(gfx::Clump& slot)
{
    const gfx::Box b = slot.worldBounds();
    return b.empty() ? slot.worldOrigin() : (b.min + b.max) * 0.5f;
}

bool near(gfx::Vec3 a, gfx::Vec3 b, float within)
{
    return std::fabs(a.x - b.x) <= within && std::fabs(a.z - b.z) <= within;
}

// A part already sits in the slot (a part under the feeder standing at the slot's place).
bool slotHoldsPart(gfx::Clump& feeder, gfx::Vec3 place)
{
    for (int i = 0; i < feeder.childCount(); ++i) {
        gfx::Clump* c = feeder.child(i);
        const WyObjectData* r = recordOf(c);
        if (r && IsGrippableType(r->typeName) && near(c->worldOrigin(), place, 0.015f)) return true;
    }
    return false;
}

LoadLanding seatInGravityFeeder(SimContext& ctx, gfx::Clump& part, gfx::Clump& feeder, gfx::Vec3& landing)
{
    gfx::Clump* slot = feeder.findTagged(10);
    if (!slot || slot == &feeder) return LoadLanding::Refused;
    const gfx::Vec3 place = slotPlace(*slot);
    if (!near(landing, place, 0.015f)) {
        landing.y = 0.8f;
        return LoadLanding::Fall;
    }
    if (slotHoldsPart(feeder, place)) return LoadLanding::Refused;
    // The slot's turn, at the slot's place.
    gfx::Matrix seated = slot->localToWorld();
    seated.combine(gfx::Matrix::translation(place - seated.origin()), gfx::Combine::Postcat);
    gfx::Clump* loose = ReparentKeepingPlace(ctx, part, nullptr);
    if (!loose) return LoadLanding::Refused;
    loose->setJoint(seated);
    ReparentKeepingPlace(ctx, *loose, &feeder);
    // The next part stacks behind it.
    slot->transformJoint(gfx::Matrix::translation({-0.04f, 0, 0}), gfx::Combine::Precat);
    return LoadLanding::Taken;
}

// A gravity feeder's slot plate is see-through, so that neither the eye nor a gripper's probes meet it; the
// load's probes must, to find the parts standing over it. Shown to them for the length of the load.
class SlotsInSight {
public:
    explicit SlotsInSight(gfx::Scene& scene)
    {
        for (int i = 0; i < scene.clumpCount(); ++i) {
            gfx::Clump* feeder = scene.clump(i);
            const WyObjectData* r = recordOf(feeder);
            gfx::Clump* slot = r && r->isType("GRVFDR") ? feeder->findTagged(10) : nullptr;
            if (!slot || slot == feeder) continue;
            for (int k = 1; k <= slot->polygonCount(); ++k) {
                kept_.push_back({slot->handle(), k, slot->polygon(k).opacity});
                slot->editPolygon(k).opacity = 1;
            }
        }
    }
    ~SlotsInSight()
    {
        for (const Kept& k : kept_)
            if (gfx::Clump* slot = gfx::Clump::fromHandle(k.slot)) slot->editPolygon(k.polygon).opacity = k.opacity;
    }
    SlotsInSight(const SlotsInSight&) = delete;
    SlotsInSight& operator=(const SlotsInSight&) = delete;

private:
    struct Kept {
        std::uint32_t slot;
        int polygon;
        float opacity;
    };
    std::vector<Kept> kept_;
};

}  // namespace

LoadLanding LandAtLoad(SimContext& ctx, gfx::Clump& part, gfx::Clump& hit, gfx::Clump& support, gfx::Vec3& landing)
{
    WyObjectData* r = recordOf(&support);
    if (!recordOf(&hit) && hit.tag() == 1) {
        const WyObjectData* root = recordOf(hit.root());
        if (root && root->typeText().starts_with("LSB")) {
            ReparentKeepingPlace(ctx, part, &hit);
            return LoadLanding::Taken;
        }
    }
    if (r && r->isType("FEEDER")) {
        const WyObjectData* own = recordOf(&part);
        if (near(landing, support.worldOrigin(), 0.025f) && own) {
            landing.y = kParkedHeight;
            r->color = own->intId;
        } else {
            r->color = 0;
        }
    } else if (r && r->isType("GRVFDR")) {
        return seatInGravityFeeder(ctx, part, support, landing);
    }
    return LoadLanding::Fall;
}

void DropPartsAtLoad(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !ctx.scene) return;
    // Dropping takes parts into feeders and slides: the list is taken first, by handle.
    std::vector<std::uint32_t> parts;
    for (int i = 0; i < ctx.scene->clumpCount(); ++i)
        if (recordOf(ctx.scene->clump(i))) parts.push_back(ctx.scene->clump(i)->handle());
    cell->jigPass = true;
    cell->heightCameraReported = false;
    {
        SlotsInSight slots(*ctx.scene);
        for (std::uint32_t h : parts)
            if (gfx::Clump* part = gfx::Clump::fromHandle(h); part && !part->parent()) DropPart(ctx, *part);
    }
    cell->jigPass = false;
}

}  // namespace sim3d
