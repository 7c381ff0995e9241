// The welding cell's objects: the welding machine with its panel, the gun and its stand, the welding
// station with its ring of targets, the weld jigs, and the cable between machine and gun stand.
#include "sim3d/engine/Builders.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include "gfx/Texture.h"

#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <cmath>
#include <initializer_list>

namespace sim3d {

namespace {

// The search can return the clump itself when it carries the tag; that counts as not found, since
// a part below it is wanted.
gfx::Clump* required(gfx::Clump& c, int tag)
{
    gfx::Clump* p = c.findTagged(tag);
    return p && p != &c ? p : nullptr;
}

// Checks every tag before switching anything, so on failure no part has been changed.
bool allRequiredOff(gfx::Clump& c, std::initializer_list<int> tags)
{
    for (int tag : tags)
        if (!required(c, tag)) return false;
    for (int tag : tags) required(c, tag)->setState(gfx::kClumpOff);
    return true;
}

// Missing markers are no error, but the first gap ends the loop: without 102, the list 101, 102,
// 103 switches off only 101.
void markersOff(gfx::Clump& c, std::initializer_list<int> tags)
{
    for (int tag : tags) {
        gfx::Clump* p = required(c, tag);
        if (!p) return;
        p->setState(gfx::kClumpOff);
    }
}

}  // namespace

// Needs both sockets, so the machine and gun builders each call it when the other object already
// exists. It returns without a cable while either handle finds no clump.
void BuildWeldingCable(SimContext& ctx)
{
    gfx::Clump* machine = gfx::Clump::fromHandle(ctx.weldMachineSocket);
    gfx::Clump* stand = gfx::Clump::fromHandle(ctx.gunStandSocket);
    if (!machine || !stand) return;
    const gfx::Vec3 o1 = machine->worldOrigin(), o2 = stand->worldOrigin();
    const float length = gfx::clumpDistance(*machine, *stand);
    // Sockets in one place make no cable (and no direction to turn it to).
    if (!(length > 0)) return;
    ctx.weldCableLength = length;
    gfx::Modeller m;
    m.beginClump();
    // The quarter turn lays the cylinder along z, the direction from which the joint below
    // measures its angle.
    m.rotate({1, 0, 0}, 90);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(1, 0, 0);
    m.setGeometrySampling(4);
    m.setLightSampling(2);
    m.cylinder(length, 0.0047f, 0.0047f, 8);
    gfx::ClumpPtr cable = m.endClump();
    if (!cable) return;
    const gfx::Vec3 d = o2 - o1;
    // The cosine gives the size of the turn from z and d.x its side. For d = (3, 0, 4) the length
    // is 5 and the cosine 0.8. The translation is applied afterwards and brings the start to the
    // machine's socket.
    gfx::Matrix j = gfx::Matrix::rotationByCosine({0, 1, 0}, d.z / length, d.x);
    j.translate(o1, gfx::Combine::Postcat);
    cable->setJoint(j);
    ctx.weldCable = ctx.scene->add(std::move(cable))->handle();
}

gfx::ClumpPtr BuildWeldingMachine(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    if (globals().mode == kModeCellSetup) {
        gfx::Clump* socket = required(*c, 10);
        if (!socket) return nullptr;
        ctx.weldMachineSocket = socket->handle();
        // The cable is built only when the gun is there and the stored handle finds no cable,
        // which prevents a second one.
        if (FindObjectByName(ctx, "GUN1") && !gfx::Clump::fromHandle(ctx.weldCable)) BuildWeldingCable(ctx);
    }
    gfx::Clump* panel = required(*c, 11);
    if (!panel) return nullptr;
    panel->forEachPolygon([](gfx::Polygon& p) {
        // The four texture corners fit only four-sided faces; others keep their coordinates.
        if (p.vertices.size() == 4) p.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    });
    // Polygons count from 1. A face tagged 7 gets switch7.bmp; a bitmap that does not load leaves
    // the face as it is and the build goes on.
    for (int i = 1; i <= panel->polygonCount(); ++i) {
        const int tag = panel->polygon(i).tag;
        if (tag >= 1 && tag <= 32)
            if (gfx::TexturePtr tex = gfx::Texture::load(format("switch%d.bmp", tag))) panel->editPolygon(i).texture = tex;
    }
    return c;
}

gfx::ClumpPtr BuildWeldGun(SimContext& ctx, gfx::Vec3 position, float angle)
{
    const int mode = globals().mode;
    if (mode != kModeCellSetup && mode != kModeCellSimulation) return nullptr;
    // The record keeps its type name; its row is the stand's in the set-up and the gun's in the
    // simulation.
    ctx.pending.typeIndex = ObjectTypeIndex(mode == kModeCellSetup ? "GUNSTAND" : "GUN");
    // The type index must be set before this call, which reads its row through pendingRow.
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    if (mode == kModeCellSetup) {
        gfx::Clump* socket = required(*c, 10);
        if (!socket) return nullptr;
        ctx.gunStandSocket = socket->handle();
        if (FindObjectByName(ctx, "WELDING1") && !gfx::Clump::fromHandle(ctx.weldCable)) BuildWeldingCable(ctx);
    }
    plat::Profile layout(ctx.layoutPath);
    auto key = [&](const char* k) {
        // Only the first 64 characters are scanned, and text that is not a number gives 0.
        return float(plat::ScanDouble(layout.GetString("GripperFromWeldingPoint", k, "0.0").substr(0, 64)).value_or(0.0));
    };
    const float x = key("X"), y = key("Y"), z = key("Z");
    // The layout's Z becomes the height and its Y the depth: X 0.1, Y 0.2, Z 0.3 give the vertex
    // (0.1, 0.39545, 0.22955). pending.link carries the vertex index.
    ctx.pending.link = c->addVertex({x, z + 0.09545f, y + 0.02955f});
    if (mode == kModeCellSimulation) ctx.pending.uniformScale = c->addVertex({0, 0.1595f, 0.0016f});
    return c;
}

gfx::ClumpPtr BuildWeldStation(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    // Vertex 1 is the one BuildTypeShape placed at the origin.
    c->setVertex(1, {-0.3f, 0.825f, 0});
    c->addVertex({-0.413f, 0.888f, 0.102f});
    int first = 0;
    for (int k = 0; k < 64; ++k) {
        // 64 steps of 5.625 degrees close a full circle of radius 0.03 about (-0.3, 1.025, 0).
        // Step 0 lies at z = 0.03 and step 16, at 90 degrees, at x = -0.27.
        const double a = 5.625 * k * 0.017453292519943295;
        const int index = c->addVertex({float(-0.3 + 0.03 * std::sin(a)), 1.025f, float(0.03 * std::cos(a))});
        if (k == 0) first = index;
    }
    // Here solidText holds the index of the ring's first vertex and link the number of vertices,
    // so the ring must be added without other vertices in between.
    ctx.pending.solidText = first;
    ctx.pending.link = 64;
    if (!allRequiredOff(*c, {32, 33, 34, 35, 11})) return nullptr;
    gfx::Clump* p1 = required(*c, 1);
    if (!p1) return nullptr;
    ctx.pending.linkedObject = std::int32_t(p1->handle());
    return c;
}

// Every type other than WELDJIG1 takes the second branch. The parts in allRequiredOff must exist
// or the build fails, while the markers may be absent. link and uniformScale carry the indices of
// the two added vertices.
gfx::ClumpPtr BuildWeldJig(SimContext& ctx, gfx::Vec3 position, float angle)
{
    gfx::ClumpPtr c = BuildTypeShape(ctx, position, angle);
    if (!c) return nullptr;
    if (ctx.pending.isType("WELDJIG1")) {
        if (!allRequiredOff(*c, {12, 13})) return nullptr;
        markersOff(*c, {101, 102, 103});
        ctx.pending.link = c->addVertex({-0.005f, 0.06f, 0});
        ctx.pending.uniformScale = c->addVertex({-0.034f, 0.05f, 0});
    } else {
        if (!allRequiredOff(*c, {11, 12})) return nullptr;
        markersOff(*c, {101, 102});
        ctx.pending.link = c->addVertex({-0.037f, 0.052f, 0});
        ctx.pending.uniformScale = c->addVertex({-0.02f, 0.06f, 0});
    }
    return c;
}

}  // namespace sim3d
