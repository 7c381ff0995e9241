/*
 * Finds what lies along a line by picking the centre pixel of a temporary, very narrow camera.
 */
#include "sim3d/robots/ProbeCamera.h"

#include "sim3d/engine/SimContext.h"

#include "gfx/Camera.h"

namespace sim3d {

gfx::PickResult ProbeTowards(SimContext& ctx, gfx::Vec3 from, gfx::Vec3 toward, float back, float reach)
{
    if (!ctx.scene) return {};
    gfx::Camera probe(100, 100);
    probe.setPosition(from);
    probe.pointAt(toward);
    probe.move({0, 0, -back});
    // The near plane falls on `from`, while reach counts from the moved camera: back 0.05 and
    // reach 1 see 0.95 beyond `from`.
    probe.setNearClip(back > 0 ? back : 0.0001f);
    probe.setFarClip(reach);
    probe.setViewWindow(0.05f, 0.05f);
    return ctx.scene->pick(probe, 50, 50);
}

gfx::PickResult ProbeBelow(SimContext& ctx, gfx::Vec3 from, float reach)
{
    return ProbeTowards(ctx, from, {from.x, from.y - 1, from.z}, 0, reach);
}

}  // namespace sim3d
