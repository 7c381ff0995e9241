#include "sim3d/robots/PartDropping.h"

#include "sim3d/robots/FallProbes.h"
#include "sim3d/robots/PartLoadPass.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/CellSim/SimulatedCell.h"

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

// The face the part comes to rest on (0 for one that keeps lying as it is) and its yaw, from the polygon
// of the part a probe from below it picks.
void restingFaceAndYaw(SimContext& ctx, gfx::Clump& part, const WyObjectData& r, gfx::Vec3 below, int& face, float& yaw)
{
    const std::string_view t = r.typeText();
    const int picked = ProbeFaceBelow(ctx, below, part);
    const gfx::Polygon* poly = picked > 0 ? &part.polygon(picked) : nullptr;
    if (t == "CYLINDER" || t == "HCYLINDER") {
        const bool end = poly && poly->vertices.size() == 3;
        face = t == "CYLINDER" ? (end ? 1 : 2) : (end ? 2 : 1);
        yaw = t == "CYLINDER" && face == 1 ? 0 : PartRestingYaw(part, 2, 23);
    } else if (t == "BOX" || t == "WPLATE1" || t == "WELDBOX") {
        int c[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; poly && k < 4 && k < poly->vertices.size(); ++k) c[k] = poly->vertices[k];
        face = RestingFaceOfBox(c);
        yaw = face == 1 ? PartRestingYaw(part, 6, 2) : face == 2 ? PartRestingYaw(part, 8, 6) : PartRestingYaw(part, 7, 3);
    } else if (t == "PART1_0" || t == "PART2_0" || t == "PART3_0" || t == "PART4_0") {
        face = 1;
    } else {
        face = 0;
        yaw = 0;
    }
}

// A weld plate parked out of sight stays there; one over a weld jig is fitted into it (true: done).
bool plateStaysOrFits(SimContext& ctx, gfx::Clump& plate)
{
    if (kPlateCentreVertex <= plate.vertexCount() && plate.toWorld(plate.vertex(kPlateCentreVertex)).y > 100) return true;
    return FitWeldPlate(ctx, plate) >= 0;
}

}  // namespace

gfx::Clump* DropPart(SimContext& ctx, gfx::Clump& part)
{
    const WyObjectData* r = recordOf(&part);
    if (!r || !IsGrippableType(r->typeName)) return nullptr;
    if (r->isType("WPLATE1") && plateStaysOrFits(ctx, part)) return &part;
    gfx::Vec3 lo, hi;
    ClumpWorldExtent(part, 0, &lo, &hi);
    const bool welded = IsWeldedPart(part);
    if (welded) lo.y = WeldedAssemblyBottom(part, lo.y);
    const float s = lo.y;
    gfx::Vec3 landing{(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
    float h = 0;
    gfx::Clump* hit = ProbeHeightBelow(ctx, {landing.x, s + 0.0515f, landing.z}, h, &part);
    if (!std::isfinite(s) || !std::isfinite(h)) return &part;
    // A part sunk into what it stands on (the probe met a surface above its underside) stays at its height
    // rather than being lifted out.
    h = std::min(h, s);
    landing.y = h;
    const bool fell = s - h >= 0.0005f;
    int face = 0;
    float yaw = GetClumpWorldAngle(part);
    if (fell && !welded)  // an assembly lands as it lies
        restingFaceAndYaw(ctx, part, *r, {landing.x, s - 0.0515f, landing.z}, face, yaw);
    gfx::Clump* support = hit;
    if (!IsPartSupport(ctx, landing, support)) support = nullptr;
    CellState* cell = CellStateOf(ctx);
    if (support && cell && cell->jigPass) {
        const LoadLanding taken = LandAtLoad(ctx, part, *hit, *support, landing);
        if (taken == LoadLanding::Refused) return nullptr;
        if (taken == LoadLanding::Taken) return &part;
    }
    // One step per 5 cm, but never an endless queue for a part sent far up: the steps grow instead. A part
    // that lies where it is (less than half a millimetre to fall) takes no step.
    constexpr float kMostSteps = 4000;
    int count = int(std::min((s - h) / 0.05f, kMostSteps));
    const float step = count > 0 ? (s - h) / float(count) : s - h;
    if (count <= 0) count = 1;
    if (cell) cell->actions.removeFallsOf(part.handle());
    const std::int64_t now = tickCountMs();
    for (int i = 0; fell && i < count; ++i) {
        TimedAction a;
        a.kind = std::int16_t(ActionKind::Fall);
        a.object = part.handle();
        a.vector = {0, -step, 0};
        a.due = now + 100 * i;
        AddTimedAction(ctx, a);
    }
    if (support || face != 0) {
        TimedAction land;
        land.kind = std::int16_t(ActionKind::Fall);
        land.object = part.handle();
        land.part = support ? support->handle() : 0;
        land.vector = landing;
        land.angle = yaw;
        land.code = std::int16_t(face);
        land.due = now + 100 * count;
        AddTimedAction(ctx, land);
    }
    return &part;
}

}  // namespace sim3d
