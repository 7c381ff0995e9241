#include "sim3d/robots/FallProbes.h"

#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/ProbeBlind.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimConstants.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include <string_view>

namespace sim3d {

gfx::Clump* ProbeHeightBelow(SimContext& ctx, gfx::Vec3 point, float& height, gfx::Clump* self)
{
    height = 0;
    if (!ctx.scene) return nullptr;
    std::unique_ptr<gfx::Camera> camera = gfx::Camera::create(100, 100);
    if (!camera) {
        // A load drops every part: one box for the whole pass is enough.
        CellState* cell = CellStateOf(ctx);
        if (!cell || !cell->jigPass || !cell->heightCameraReported) ShowEngineMessage(kLevelFatal, "Can't Create Height Camera");
        if (cell) cell->heightCameraReported = true;
        return nullptr;
    }
    camera->setViewport(0, 0, 100, 100);
    camera->setViewWindow(0.01f, 0.01f);
    camera->setPosition(point);
    camera->pointAt({point.x, point.y - 1, point.z});
    camera->setNearClip(0.0001f);
    camera->setFarClip(1000);
    gfx::PickResult hit;
    {
        ProbeBlind blind;
        blind.hidePathPoints(ctx);
        blind.hideArmOfSet1(ctx);
        blind.hideWeldBeads(ctx);
        // What falls never lands on itself (nor on what it carries). The floor and the land are scenery:
        // a part with no object under it comes down to height 0.
        blind.hide(self);
        for (std::uint32_t g : ctx.ground) blind.hide(gfx::Clump::fromHandle(g));
        hit = ctx.scene->pick(*camera, 50, 50);
    }
    if (!hit.hit()) return nullptr;
    height = hit.point.y;
    return hit.clump;
}

int ProbeFaceBelow(SimContext& ctx, gfx::Vec3 point, gfx::Clump& part)
{
    if (!ctx.scene) return 0;
    std::unique_ptr<gfx::Camera> camera = gfx::Camera::create(100, 100);
    if (!camera) return 0;
    camera->setPosition(point);
    camera->pointAt({point.x, point.y + 1, point.z});
    camera->setNearClip(0.0001f);
    camera->setFarClip(1000);
    gfx::PickResult hit;
    {
        // Only the part's underside is looked for. Picking meets polygons from either side, so a table top
        // between the camera and the part would hide it: everything else is out of sight for this probe.
        ProbeBlind blind;
        blind.hidePathPoints(ctx);
        const gfx::Clump* own = part.root();
        for (int i = 0; i < ctx.scene->clumpCount(); ++i)
            if (ctx.scene->clump(i) != own) blind.hide(ctx.scene->clump(i));
        hit = ctx.scene->pick(*camera, 50, 50);
    }
    return hit.hit() && hit.clump == &part ? hit.polygon : 0;
}

float PartRestingYaw(const gfx::Clump& part, int from, int to)
{
    if (from < 1 || to < 1 || from > part.vertexCount() || to > part.vertexCount()) return 0;
    gfx::Vec3 a = part.toWorld(part.vertex(from)), b = part.toWorld(part.vertex(to));
    // The direction a camera at the first vertex takes to look at the second, level.
    a.y = b.y = 0;
    gfx::Camera look(1, 1);
    look.setPosition(a);
    look.pointAt(b);
    return MatrixYAngle(look.matrix());
}

bool IsPartSupport(SimContext& ctx, gfx::Vec3 point, gfx::Clump*& hit)
{
    if (!hit) return false;
    gfx::Clump* owner = recordOf(hit) ? hit : hit->root();
    const WyObjectData* r = recordOf(owner);
    if (!r) return false;
    const std::string_view t = r->typeText();
    for (const char* s : {"BELTCVO", "BELTCVG", "RTABLE", "WYXY", "WY_X", "BXFM", "FEEDER"})
        if (t == s) return true;
    if (t.starts_with("LSB") || IsGrippableType(r->typeName)) return true;
    if (t == "EXTABLE") {
        SwitchExtablePlace(ctx, *owner, point, 1);
        return true;
    }
    if (t == "GRVFDR") {
        SetDigitalInput(ctx, 1, r->uniformScale, 1);
        hit = owner;
        return true;
    }
    return false;
}

}  // namespace sim3d
