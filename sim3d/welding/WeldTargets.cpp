/*
 * Turns a clicked object into a robot target: a point and, for guns, stands and weld jigs, a pose
 * of its own. WeldingClickTarget starts from the root's origin and then tries the gun or stand,
 * the two jig types and the template in turn. At the jigs' seams, distances from the welding robot
 * decide which way the torch leans.
 */
#include "sim3d/welding/WeldTargets.h"

#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/WyObjectData.h"

#include <cmath>

namespace sim3d {

namespace {

// Vertex numbers start at 1; 0 or a number past the last gives the placed origin instead.
gfx::Vec3 vertexOf(gfx::Clump& c, int index, const gfx::Matrix& placed)
{
    return index >= 1 && index <= c.vertexCount() ? placed.transformPoint(c.vertex(index)) : placed.origin();
}

// Horizontal distance from the robot of set 1.
float fromRobot(SimContext& ctx, gfx::Vec3 p)
{
    RobotTaskEntry* e = WeldingRobot(ctx);
    gfx::Clump* robot = e ? e->objectClump() : nullptr;
    // Without a robot the distance is taken from the world origin.
    const gfx::Vec3 o = robot ? robot->worldOrigin() : gfx::Vec3{};
    return std::hypot(p.x - o.x, p.z - o.z);
}

bool firstRobotIs(SimContext& ctx, const char* type)
{
    CellState* cell = CellStateOf(ctx);
    const WyObjectData* r = cell && cell->tasks.count > 0 ? recordOf(cell->tasks.entries[0].objectClump()) : nullptr;
    return r && r->isType(type);
}

}  // namespace

WeldClickTarget WeldingClickTarget(SimContext& ctx, gfx::Clump& picked)
{
    WeldClickTarget t;
    gfx::Clump* root = picked.root();
    t.point = root->worldOrigin();
    WeldingState* ws = WeldingOf(ctx);
    gfx::Clump* gun = ws ? clumpAt(ws->gun) : nullptr;
    const WyObjectData* r = recordOf(root);
    const bool stand = ws && root == clumpAt(ws->stand);
    if ((r && r->isType("WELDGUN")) || (stand && gun)) {
        // The gun's weld point, where the clicked gun or stand stands.
        gfx::Clump& g = r && r->isType("WELDGUN") ? *root : *gun;
        // The gun's vertex goes through the clicked root's matrix: a click on the stand gives the
        // point the gun would have hanging there, even while the gun is elsewhere.
        t.point = vertexOf(g, recordOf(&g) ? recordOf(&g)->link : 0, root->localToWorld());
        t.ownPose = true;
        t.pitch = 90;
        // A root turned 30 degrees gives a roll of 60.
        t.roll = 90 - double(GetClumpWorldAngle(*root));
        t.joint5 = 1;
        return t;
    }
    if (!r) return t;
    const gfx::Matrix jig = root->localToWorld();
    // A plate is clicked on its block, a part of its own below the plate that holds the record: the plate is
    // what lies in the jig.
    gfx::Clump* part = &picked;
    gfx::Clump* owner = nullptr;
    if (const WyObjectData* own = NearestRecord(&picked, &owner); own && owner != root && own->isType("WPLATE1")) part = owner;
    gfx::Clump* parent = part->parent();
    const int tag = part->tag(), parentTag = parent ? parent->tag() : 0;
    if (r->isType("WELDJIG1") && (tag == 2 || tag == 3 || parentTag == 2 || parentTag == 3)) {
        // For a jig, `link` and `uniformScale` serve as the vertex numbers of the seam's start and
        // end.
        const gfx::Vec3 start = vertexOf(*root, r->link, jig), end = vertexOf(*root, r->uniformScale, jig);
        const bool endFarther = fromRobot(ctx, end) > fromRobot(ctx, start);
        if (tag == 2 || parentTag == 2) {
            t.point = start;
            // The tilt is mirrored about 90: 25 degrees either way here, 45 at the seam's end.
            t.pitch = endFarther ? 65 : 115;
            // A third plate stacked on slot 12: its own origin, just below.
            if (parentTag == 2 && parent->childCount() >= 3 && parent->worldOrigin().y < part->worldOrigin().y) {
                t.point = part->worldOrigin();
                t.lowerZ = 0.002;
            }
        } else {
            t.point = end;
            t.pitch = endFarther ? 135 : 45;
        }
        t.ownPose = true;
        t.roll = 90;
        t.joint5 = 2;
        return t;
    }
    if (r->isType("WELDJIGA")) {
        if (tag == 3 || tag == 4) {
            t.point = vertexOf(*root, r->link, jig);
            if (firstRobotIs(ctx, "WY9")) t.point = t.point + gfx::Vec3{0.02f, 0.02f, 0};
            // A jig origin nearer to the robot than the target gives 135, otherwise 45.
            t.pitch = fromRobot(ctx, root->worldOrigin()) < fromRobot(ctx, t.point) ? 135 : 45;
        } else {
            t.point = vertexOf(*root, r->uniformScale, jig);
            t.pitch = 90;
        }
        t.ownPose = true;
        t.roll = 90;
        t.joint5 = 2;
        return t;
    }
    // The tagged part needs 33 vertices before vertex 33 is used; otherwise the root's origin
    // remains the target.
    if (r->isType("TEMPLATE"))
        if (gfx::Clump* p = root->findTagged(2); p && p != root && p->vertexCount() >= 33) t.point = p->toWorld(p->vertex(33));
    return t;
}

}  // namespace sim3d
