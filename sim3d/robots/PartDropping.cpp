#include "sim3d/robots/PartDropping.h"

#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/ProbeCamera.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sim3d/welding/WeldGun.h"
#include "sim3d/welding/WeldJigs.h"

namespace sim3d {

bool IsGrippableType(const char* typeName)
{
    const std::string_view t(typeName);
    for (const char* g : {"PART", "CYLINDER", "HCYLINDER", "BOX", "TEMPLATE", "PART1_0", "PART2_0", "PART3_0", "PART4_0",
                          "BALL", "DEMO_PART", "WELDBOX", "WPLATE1"})
        if (t == g) return true;
    return t.rfind("CIMPART", 0) == 0 || t.rfind("USER", 0) == 0;
}

int RestingFaceOfBox(const int (&c)[4])
{
    auto is = [&](int a, int b, int d, int e) { return c[0] == a && c[1] == b && c[2] == d && c[3] == e; };
    if (is(3, 2, 4, 5) || is(6, 7, 9, 8)) return 2;
    if (is(2, 6, 8, 4) || is(7, 3, 5, 9)) return 3;
    return 1;
}

namespace {

bool isSupport(const gfx::Clump* hit)
{
    if (!hit) return false;
    const WyObjectData* r = recordOf(hit);
    if (!r) r = recordOf(const_cast<gfx::Clump*>(hit)->root());
    if (!r) return false;
    const std::string_view t = r->typeText();
    for (const char* s : {"BELTCVO", "BELTCVG", "RTABLE", "WYXY", "WY_X", "BXFM", "EXTABLE", "FEEDER", "GRVFDR"})
        if (t == s) return true;
    return t.rfind("LSB", 0) == 0 || IsGrippableType(r->typeName);
}

// The yaw of the line between two of the part's vertices, degrees about the vertical axis.
float yawBetween(const gfx::Clump& part, int a, int b)
{
    if (a > part.vertexCount() || b > part.vertexCount()) return 0;
    const gfx::Vec3 p = part.toWorld(part.vertex(a)), q = part.toWorld(part.vertex(b));
    return float(std::atan2(-(q.z - p.z), q.x - p.x) * 180.0 / 3.14159265358979);
}

}  // namespace

gfx::Clump* DropPart(SimContext& ctx, gfx::Clump& part)
{
    const WyObjectData* r = recordOf(&part);
    if (!r || !IsGrippableType(r->typeName)) return nullptr;
    if (r->isType("WPLATE1") && FitWeldPlate(ctx, part) >= 0) return &part;
    gfx::Vec3 lo, hi;
    ClumpWorldExtent(part, 0, &lo, &hi);
    const bool welded = IsWeldedPart(part);
    if (welded) lo.y = WeldedAssemblyBottom(part, lo.y);
    const gfx::Vec3 centre{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
    // The probe starts just above the part's underside and must not see the part itself.
    const int state = part.state();
    part.setStateAll(gfx::kClumpOff);
    const gfx::PickResult below = ProbeBelow(ctx, {centre.x, lo.y + 0.0515f, centre.z});
    part.setStateAll(state);
    const float h = below.hit() ? below.point.y : 0.0f;
    const float s = lo.y;
    if (!std::isfinite(s) || !std::isfinite(h)) return &part;
    // One step per 5 cm, but never an endless queue for a part sent far up: the steps grow instead.
    constexpr float kMostSteps = 4000;
    int count = int(std::min((s - h) / 0.05f, kMostSteps));
    float step = count > 0 ? (s - h) / float(count) : s - h;
    if (count <= 0) count = 1;
    const std::int64_t now = tickCountMs();
    for (int i = 0; i < count; ++i) {
        TimedAction a;
        a.kind = std::int16_t(ActionKind::Fall);
        a.object = part.handle();
        a.vector = {0, -step, 0};
        a.due = now + 100 * i;
        AddTimedAction(ctx, a);
    }
    int face = 0;
    float yaw = GetClumpWorldAngle(part);
    if (std::fabs(s - h) >= 0.0005f && !welded) {  // an assembly lands as it lies
        // What it lands on is seen from below: the face under it decides how it lies.
        const gfx::PickResult under = ProbeTowards(ctx, {centre.x, lo.y - 0.0515f, centre.z}, {centre.x, lo.y + 1, centre.z}, 0, 0.2f);
        const bool onPart = under.hit() && under.clump == &part && under.polygon > 0;
        const gfx::Polygon* poly = onPart ? &part.polygon(under.polygon) : nullptr;
        if (r->isType("CYLINDER") || r->isType("HCYLINDER")) {
            const bool end = poly && poly->vertices.size() == 3;
            face = r->isType("CYLINDER") ? (end ? 1 : 2) : (end ? 2 : 1);
            yaw = face == 1 && r->isType("CYLINDER") ? 0 : yawBetween(part, 2, 23);
        } else if (r->isType("BOX") || r->isType("WPLATE1") || r->isType("WELDBOX")) {
            int c[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; poly && k < 4 && k < poly->vertices.size(); ++k) c[k] = poly->vertices[k];
            face = RestingFaceOfBox(c);
            yaw = face == 1 ? yawBetween(part, 6, 2) : face == 2 ? yawBetween(part, 8, 6) : yawBetween(part, 7, 3);
        } else if (r->typeText().rfind("PART", 0) == 0 && r->typeText().size() == 7) {
            face = 1;
        } else {
            face = 0;
            yaw = 0;
        }
    }
    gfx::Clump* support = isSupport(below.clump) ? below.clump : nullptr;
    if (support) NoteSupportBelow(ctx, *support, {centre.x, h, centre.z});
    if (support || face != 0) {
        TimedAction land;
        land.kind = std::int16_t(ActionKind::Fall);
        land.object = part.handle();
        land.part = support ? support->handle() : 0;
        land.vector = {centre.x, h, centre.z};
        land.angle = yaw;
        land.code = std::int16_t(face);
        land.due = now + 100 * count;
        AddTimedAction(ctx, land);
    }
    return &part;
}

}  // namespace sim3d
