/*
 * Decides whether a robot can serve a conveyor station or an object by measuring horizontal
 * distance to one target point. Both queries first get the robot's type reach, then place the
 * target in world coordinates and pass it to IsWithinReach. The type's reach is the radius, while
 * the reach in the robot's own record is the length of its slide.
 */
#include "sim3d/CellSim/cim/ReachTests.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim3d {

namespace {

constexpr double kReachDegToRad = std::numbers::pi / 180.0;

// The reach of the robot's type, 0 (after the message) when it has none.
float typeReach(gfx::Clump* robot)
{
    // Without a record the result is a silent 0; the message needs a record whose type has no row
    // or zero reach. Callers take 0 as a refusal.
    const WyObjectData* r = recordOf(robot);
    const ObjectType* row = r ? objectTypeRow(r->typeIndex) : nullptr;
    const float reach = row ? row->reach : 0;
    if (r && reach == 0) ShowEngineMessage(kLevelError, format("Object %s has no radius restriction.", std::string(r->nameText()).c_str()));
    return reach;
}

bool linearAxes(const WyObjectData* r)
{
    return r && (r->isType("WYXY") || r->isType("WY_X"));
}

}  // namespace

bool IsWithinReach(const gfx::Clump& robot, gfx::Vec3 p, float R)
{
    const gfx::Vec3 o = robot.worldOrigin();
    if (std::hypot(p.x - o.x, p.z - o.z) < R) return true;
    const WyObjectData* r = recordOf(&robot);
    const float L = r ? r->reach : 0;
    // The negated comparison also turns away a NaN length, which a plain "less than" would let
    // through.
    if (!(L >= 0.01f) || !std::isfinite(L)) return false;
    const double a = JointYAngle(robot) * kReachDegToRad;
    const gfx::Vec3 dir{float(std::sin(a)), 0, float(std::cos(a))};
    // Below the cap n exceeds 6 * L, so steps stay under 1/6: L = 1.5 gives n = 10 and centres
    // from 1.5 to 0.15 behind the origin, which was itself tested above.
    const int n = int(std::min(6.0f * L + 1, 10000.0f));
    for (int i = 0; i < n; ++i) {
        const gfx::Vec3 c = o - dir * L + dir * (L * float(i) / float(n));
        if (std::hypot(p.x - c.x, p.z - c.z) < R) return true;
    }
    return false;
}

int CanStationConnect(SimContext& ctx, int robotIntId, const ConnectionItem& item)
{
    gfx::Clump* robot = FindObjectByIntId(ctx, robotIntId);
    if (!robot) return 0;
    const float reach = typeReach(robot);
    if (reach == 0) return 0;
    gfx::Clump* object = FindObjectByIntId(ctx, item.intId);
    const WyObjectData* r = recordOf(object);
    gfx::Clump* station = nullptr;
    if (r && r->isType("CNV")) {
        for (int i = 0; i < object->childCount() && !station; ++i)
            if (object->child(i)->tag() == item.station) station = object->child(i);
    } else {
        station = object;
    }
    if (!station) {
        ShowEngineMessage(kLevelError, format("Cannot find station %d in conveyer %d.", int(item.station), int(item.intId)));
        return 0;
    }
    const gfx::Vec3 point = station->vertexCount() > 0 ? station->toWorld(station->vertex(1)) : station->worldOrigin();
    return IsWithinReach(*robot, point, reach) ? 1 : 0;
}

int CanObjectConnect(SimContext& ctx, int robotIntId, int objectIntId)
{
    gfx::Clump* robot = FindObjectByIntId(ctx, robotIntId);
    if (!robot) return 0;
    float reach = typeReach(robot);
    if (reach == 0) return 0;
    gfx::Clump* object = FindObjectByIntId(ctx, objectIntId);
    const WyObjectData* r = recordOf(object);
    if (!r) return 0;
    const ObjectType* row = objectTypeRow(r->typeIndex);
    // Skips the distance test only; the robot must still exist and have a reach.
    if (row && row->alwaysConnectable) return 1;
    const gfx::Vec3 a = row ? row->servicePoint : gfx::Vec3{};
    const double ang = JointYAngle(*object) * kReachDegToRad;
    const gfx::Vec3 o = object->worldOrigin();
    // Turns the service point with the object about the vertical axis: at 90 degrees an offset (1,
    // 0, 0) becomes (0, 0, -1).
    const gfx::Vec3 p{o.x + float(a.x * std::cos(ang) + a.z * std::sin(ang)), o.y + a.y + 0.001f,
                      o.z + float(a.z * std::cos(ang) - a.x * std::sin(ang))};
    // Added once, even when both have linear axes.
    if (linearAxes(r) || linearAxes(recordOf(robot))) reach += 0.14f;
    return IsWithinReach(*robot, p, reach) ? 1 : 0;
}

}  // namespace sim3d
