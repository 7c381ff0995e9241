#include "sim3d/CellSim/cim/CimStandInShapes.h"

#include "sim3d/CellSim/cim/CimShapeKit.h"
#include "sim3d/CellSim/cim/WeldStationShape.h"

#include "gfx/BmpWriter.h"
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace sim3d {

namespace {

using gfx::Clump;
using gfx::ClumpPtr;
using gfx::Modeller;
using gfx::Vec3;
using namespace cimshape;

// The five-axis arm of CIM cells, at zero joint angles every link pointing along -x: base 2, turret 1
// (about y), shoulder 5, elbow 4 and wrist 3 (about z), gripper 8 (about x) with fingers 6 and 7
// (closing along +z and -z). The links match the arm's kinematics in a CIM cell: shoulder 0.291
// above the base's origin, 0.07 forward and 0.042 aside, upper arm 0.28, forearm 0.23, wrist to
// gripper 0.12 and the tool point 0.091 beyond.
ClumpPtr armShape()
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* base = hangPart(*root, shapePart(2, [](Modeller& m) {
                           paintSurface(m, kCimDark);
                           cylinderAt(m, 0.1f, 0.09f, {0, 0, 0}, 20);
                       }),
                       {0, 0, 0});
    Clump* turret = hangPart(*base, shapePart(1, [](Modeller& m) {
                             paintSurface(m, kOrange);
                             cylinderAt(m, 0.05f, 0.075f, {0, 0.1f, 0}, 20);
                             boxAt(m, {0.12f, 0.16f, 0.1f}, {-0.04f, 0.22f, -0.0f});
                         }),
                         {0, 0, 0});
    Clump* shoulder = hangPart(*turret, shapePart(5, [](Modeller& m) {
                               paintSurface(m, kOrange);
                               boxAt(m, {0.32f, 0.06f, 0.05f}, {-0.14f, 0, -0.01f});
                               paintSurface(m, kCimDark);
                               cylinderAt(m, 0.07f, 0.04f, {0, 0, -0.035f}, 16);
                           }),
                           {-0.07f, 0.291f, -0.042f});
    // The hinge discs stand along z: a cylinder turned onto z.
    Clump* elbow = hangPart(*shoulder, shapePart(4, [](Modeller& m) {
                            paintSurface(m, kOrange);
                            boxAt(m, {0.26f, 0.05f, 0.045f}, {-0.11f, 0, 0.03f});
                        }),
                        {-0.28f, 0, 0});
    Clump* wrist = hangPart(*elbow, shapePart(3, [](Modeller& m) {
                            paintSurface(m, kCimDark);
                            boxAt(m, {0.12f, 0.04f, 0.04f}, {-0.06f, 0, 0});
                        }),
                        {-0.23f, 0, 0});
    Clump* gripper = hangPart(*wrist, shapePart(8, [](Modeller& m) {
                              paintSurface(m, kGrey);
                              boxAt(m, {0.03f, 0.05f, 0.09f}, {-0.015f, 0, 0});
                          }),
                          {-0.12f, 0, 0});
    hangPart(*gripper, shapePart(6, [](Modeller& m) {
             paintSurface(m, kLight);
             boxAt(m, {0.07f, 0.02f, 0.008f}, {-0.06f, 0, -0.028f});
         }),
         {0, 0, 0});
    hangPart(*gripper, shapePart(7, [](Modeller& m) {
             paintSurface(m, kLight);
             boxAt(m, {0.07f, 0.02f, 0.008f}, {-0.06f, 0, 0.028f});
         }),
         {0, 0, 0});
    return root;
}

// A storage rack of nine places, 0.06 apart, seats 0.02 above its origin.
ClumpPtr rackShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {0.2f, 0.016f, 0.2f}, {0, 0.008f, 0});
        paintSurface(m, kCimDark);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) boxAt(m, {0.05f, 0.005f, 0.05f}, {0.06f * float(i) - 0.06f, 0.018f, 0.06f * float(k) - 0.06f});
        paintSurface(m, kBlue);
        boxAt(m, {0.012f, 0.12f, 0.012f}, {-0.094f, 0.06f, -0.094f});
        boxAt(m, {0.012f, 0.12f, 0.012f}, {0.094f, 0.06f, -0.094f});
    });
}

// A storage system of 72 places along its rail (x): six columns 0.3 apart and six shelves 0.17 apart,
// places 101 to 136 in front (z 0.305), 137 to 172 behind (z -0.255). The base 1 carries the carriage 2
// (along x, its mast 0.385 along the rail), the lift 3 (up, at the top when at 0), the fork 4 (out to
// the sides, along z), the turntable 5 (about y, its pivot 0.145 along the rail and 0.025 out from the
// fork) and the holder 6, whose tines reach 0.2 from the pivot: where a storage system's pick puts a
// template (0.055 below the holder's origin, 0.055 back and 0.025 out), so that a template is taken
// from its place and handed over straight ahead (z 0.025) where it stands.
ClumpPtr sqrasShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {2.2f, 0.02f, 0.9f}, {-0.25f, 0.01f, 0.02f});
        paintSurface(m, kBlue);
        for (float x : {-1.3f, 0.8f})
            for (float z : {-0.4f, 0.45f}) boxAt(m, {0.03f, 1.7f, 0.03f}, {x, 0.85f, z});
    });
    for (int p = 1; p <= 72; ++p) {
        const int i = (p - 1) % 36, c = i % 6, r = i / 6;
        const float z = p <= 36 ? 0.305f : -0.255f;
        hangPart(*root, shapePart(100 + p, [](Modeller& m) {
                     paintSurface(m, kLight);
                     boxAt(m, {0.14f, 0.01f, 0.12f}, {0, -0.005f, 0});
                 }),
                 {-1.0f + 0.3f * float(c), 0.65f + 0.17f * float(r), z});
    }
    Clump* base = hangPart(*root, tagBlock(1, kCimDark, {2.1f, 0.03f, 0.06f}, {-0.25f, 0.015f, 0}), {0, 0, 0});
    Clump* carriage = hangPart(*base, tagBlock(2, kOrange, {0.1f, 1.7f, 0.08f}, {0, 0.85f, -0.06f}), {0.385f, 0, 0});
    Clump* lift = hangPart(*carriage, tagBlock(3, kGrey, {0.36f, 0.03f, 0.08f}, {0.07f, 0.03f, -0.06f}), {0, 1.595f, 0});
    Clump* fork = hangPart(*lift, tagBlock(4, kLight, {0.06f, 0.02f, 0.1f}, {0.145f, 0.005f, 0}), {0, 0, 0});
    Clump* turn = hangPart(*fork, tagBlock(5, kOrange, {0.08f, 0.01f, 0.08f}, {0, -0.01f, 0}), {0.145f, 0, 0.025f});
    hangPart(*turn, shapePart(6, [](Modeller& m) {
                 paintSurface(m, kCimDark);
                 // A post down from the pivot, a bar out along the tines, the plate the template sits on.
                 boxAt(m, {0.02f, 0.056f, 0.02f}, {0.145f, -0.038f, 0.025f});
                 boxAt(m, {0.2f, 0.006f, 0.03f}, {0.045f, -0.066f, 0.025f});
                 boxAt(m, {0.12f, 0.008f, 0.1f}, {-0.055f, -0.059f, 0.025f});
             }),
             {-0.145f, 0, -0.025f});
    return root;
}

// A storage and retrieval system with 36 cells on its right (101 to 136) and, for 72, as many on its
// left (137 to 172), 0.325 to the side of its rail (z), 0.2 apart along it and 0.18 apart in height; in
// front of the rail's end (z 0.77 to 0.94, x 0.055) it hands templates over. The rack comes first: the
// cells are looked up in the device's first part. The base 1 carries the carriage 2 (along z), the
// turning head 3, the lift 4 (up), the fork 5 (along the head's z) and its holder 6. The moving parts
// have their origins on the floor, on the carriage's axis: the head turns about that axis, and a
// template held sits 1.002 above the holder's origin, 0.23 out along the fork and 0.055 aside (where a
// storage system's pick puts it), so with the lift at 0 the fork's top is 1.0 above the floor.
ClumpPtr asrsShape(int cells)
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* rack = hangPart(*root, shapePart(0, [cells](Modeller& m) {
                               paintSurface(m, kGrey);
                               boxAt(m, {0.9f, 0.02f, 1.2f}, {0, 0.01f, 0.05f});
                               paintSurface(m, kBlue);
                               for (float x : {0.395f, -0.395f}) {
                                   if (x < 0 && cells <= 36) continue;
                                   for (float z : {-0.55f, 0.65f}) boxAt(m, {0.03f, 1.55f, 0.03f}, {x, 0.775f, z});
                                   boxAt(m, {0.03f, 0.03f, 1.23f}, {x, 1.55f, 0.05f});
                               }
                           }),
                           {0, 0, 0});
    for (int p = 1; p <= cells; ++p) {
        const int i = (p - 1) % 36, c = i % 6, r = i / 6;
        const float x = p <= 36 ? 0.325f : -0.325f;
        hangPart(*rack, shapePart(100 + p, [](Modeller& m) {
                     paintSurface(m, kLight);
                     boxAt(m, {0.13f, 0.01f, 0.14f}, {0, -0.005f, 0});
                 }),
                 {x, 0.6f + 0.18f * float(r), -0.45f + 0.2f * float(c)});
    }
    Clump* base = hangPart(*root, tagBlock(1, kCimDark, {0.06f, 0.03f, 1.2f}, {0, 0.015f, 0.05f}), {0, 0, 0});
    Clump* carriage = hangPart(*base, tagBlock(2, kOrange, {0.1f, 1.6f, 0.1f}, {0, 0.83f, 0}), {0, 0, 0});
    Clump* head = hangPart(*carriage, tagBlock(3, kGrey, {0.14f, 0.03f, 0.14f}, {0, 0.045f, 0}), {0, 0, 0});
    Clump* lift = hangPart(*head, tagBlock(4, kLight, {0.16f, 0.02f, 0.16f}, {0, 0.975f, 0}), {0, 0, 0});
    Clump* fork = hangPart(*lift, tagBlock(5, kOrange, {0.06f, 0.008f, 0.28f}, {0.055f, 0.994f, 0.12f}), {0, 0, 0});
    hangPart(*fork, tagBlock(6, kCimDark, {0.05f, 0.004f, 0.05f}, {0.055f, 0.9995f, 0.23f}), {0, 0, 0});
    return root;
}
ClumpPtr asrs36Shape() { return asrsShape(36); }
ClumpPtr asrs72Shape() { return asrsShape(72); }

// A horizontal bar of square section t from a to b (same height).
// The two-arm pneumatic station on its table 1, with the template's places 1 (a ramp in front, left)
// and the part's place 2 (the ramp's right half), and the rear seats 3 and 4. Each arm is a column
// (101 for arm A, the templates; 201 for arm B, the parts) that rises and turns about its own axis,
// with a bar (102, 202) out to its holder (103 with fingers 104 and 105; 203). The control's set-up
// raises both columns by 0.1 and turns arm B by 21 degrees about the station's vertical axis; from
// there, lowered by its lift (0.07 for a template, 0.1 for a part), each holder takes its object at
// place 1 or 2, and turned by the arm's turn (-180 and 90 degrees, taken back first) it stands over
// place 4. 36 is the stop that the set-up turns against arm B.
ClumpPtr pneuStationShape()
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* table = hangPart(*root, tagBlock(1, kGrey, {0.7f, 0.04f, 0.9f}, {0, 0.7f, 0}), {0, 0, 0});
    if (!table) return root;
    for (float x : {-0.32f, 0.32f})
        for (float z : {-0.42f, 0.42f}) hangPart(*table, tagBlock(0, kCimDark, {0.03f, 0.68f, 0.03f}, {0, 0.34f, 0}), {x, 0, z});
    // The ramp of places 1 and 2 (tilted 17 degrees down towards the front), the rear seats 3 and 4.
    hangPart(*table, shapePart(0, [](Modeller& m) {
                 paintSurface(m, kCimDark);
                 m.translate({-0.0825f, 0.8f, 0.412f});
                 m.rotate({1, 0, 0}, -17);
                 boxAt(m, {0.33f, 0.02f, 0.16f}, {0, 0.06f, 0});
                 m.resetTransform();
                 boxAt(m, {0.04f, 0.14f, 0.04f}, {-0.0825f, 0.79f, 0.412f});
                 paintSurface(m, kLight);
                 boxAt(m, {0.09f, 0.1385f, 0.09f}, {0.13f, 0.7893f, -0.145f});
                 boxAt(m, {0.09f, 0.085f, 0.09f}, {0.025f, 0.7625f, -0.145f});
             }),
             {0, 0, 0});
    struct Arm {
        int column, bar, holder;
        Vec3 at;      // the column's axis on the table top, before the set-up's pose
        Vec3 reach;   // the holder from the column's origin
    };
    const Arm arms[] = {{101, 102, 103, {-0.07375f, 0.72f, 0.1335f}, {0.00125f, 0.165f, 0.2785f}},
                        {201, 202, 203, {0.22419f, 0.72f, 0.23843f}, {-0.36484f, 0.235f, 0.14889f}}};
    for (const Arm& a : arms) {
        const Vec3 top{0, a.reach.y + 0.02f, 0}, tip{a.reach.x, a.reach.y + 0.02f, a.reach.z};
        Clump* column = hangPart(*table, shapePart(a.column, [&](Modeller& m) {
                                     paintSurface(m, kBlue);
                                     boxAt(m, {0.04f, a.reach.y + 0.04f, 0.04f}, {0, (a.reach.y + 0.04f) / 2, 0});
                                 }),
                                 a.at);
        if (!column) continue;
        Clump* bar = hangPart(*column, shapePart(a.bar, [&](Modeller& m) {
                                  paintSurface(m, kLight);
                                  barBetween(m, top, tip, 0.025f);
                              }),
                              {0, 0, 0});
        if (!bar) continue;
        Clump* holder = hangPart(*bar, tagBlock(a.holder, kCimDark, {0.04f, 0.03f, 0.04f}, {0, 0.005f, 0}), a.reach);
        if (holder && a.holder == 103) {
            // The template hangs 0.1 to the holder's -x side; the fingers close on it there.
            hangPart(*holder, tagBlock(104, kLight, {0.008f, 0.04f, 0.03f}, {0, -0.02f, 0}), {-0.19f, 0, 0});
            hangPart(*holder, tagBlock(105, kLight, {0.008f, 0.04f, 0.03f}, {0, -0.02f, 0}), {-0.01f, 0, 0});
            hangPart(*holder, tagBlock(0, kCimDark, {0.19f, 0.01f, 0.03f}, {-0.1f, 0.005f, 0}), {0, 0, 0});
        } else if (holder) {
            hangPart(*holder, tagBlock(0, kLight, {0.008f, 0.05f, 0.05f}, {0, -0.025f, 0}), {-0.03f, 0, 0});
            hangPart(*holder, tagBlock(0, kLight, {0.008f, 0.05f, 0.05f}, {0, -0.025f, 0}), {0.03f, 0, 0});
        }
    }
    hangPart(*table, tagBlock(36, kRed, {0.03f, 0.03f, 0.03f}), {0.25f, 0.74f, -0.145f});
    return root;
}

// A glue station: a small stand whose glue gun 8 rests upright in its holder with the gun's grip at
// (0.087, 0.16, 0), where a robot takes it and puts it back.
ClumpPtr glueStationShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {0.22f, 0.02f, 0.14f}, {0.05f, 0.01f, 0});
        paintSurface(m, kCimDark);
        boxAt(m, {0.02f, 0.14f, 0.06f}, {0.087f, 0.08f, -0.04f});
    });
    hangPart(*root, shapePart(8, [](Modeller& m) {
                 paintSurface(m, kOrange);
                 boxAt(m, {0.03f, 0.07f, 0.03f}, {0, -0.035f, 0});
                 paintSurface(m, kLight);
                 cylinderAt(m, 0.04f, 0.005f, {0, -0.11f, 0}, 8);
             }),
             {0.087f, 0.16f, 0});
    return root;
}

// A small CNC machine cabinet of unit size (the builder scales it), open at the front (+z) and at the
// top so that a robot can reach its work table from above; its status lamp face tagged 1 on the front
// lintel, its maker's plate tagged 2 on the right side.
ClumpPtr cncCabinet()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kLight);
        boxAt(m, {1, 0.3f, 1}, {0, 0.15f, 0});    // bed up to the work table
        boxAt(m, {1, 1, 0.08f}, {0, 0.5f, -0.46f}); // back wall
        boxAt(m, {0.06f, 0.7f, 1}, {-0.47f, 0.65f, 0});
        boxAt(m, {0.06f, 0.7f, 1}, {0.47f, 0.65f, 0});
        boxAt(m, {1, 0.12f, 0.06f}, {0, 0.94f, 0.47f});
        paintSurface(m, kGrey);
        boxAt(m, {0.5f, 0.04f, 0.5f}, {0, 0.32f, 0.05f});
        // Status lamp face on the roof's front edge, pictures mapped across it.
        paintSurface(m, {1, 1, 1}, 0.8f, 0.2f);
        m.setPolygonTag(1);
        const int a = m.vertex({-0.3f, 0.88f, 0.501f}), b = m.vertex({0.3f, 0.88f, 0.501f});
        const int c = m.vertex({0.3f, 1.0f, 0.501f}), d = m.vertex({-0.3f, 1.0f, 0.501f});
        const std::array<int, 4> face{a, b, c, d};
        const std::array<gfx::Uv, 4> uv{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
        m.polygon(face, uv);
        m.setPolygonTag(2);
        const int e = m.vertex({0.501f, 0.5f, 0.3f}), f = m.vertex({0.501f, 0.5f, -0.3f});
        const int g = m.vertex({0.501f, 0.8f, -0.3f}), h = m.vertex({0.501f, 0.8f, 0.3f});
        const std::array<int, 4> side{e, f, g, h};
        m.polygon(side, uv);
        m.setPolygonTag(0);
    });
}

// ---- gauges ----

// A face with a picture mapped across it (tag 1), facing +z.
void pictureFace(Modeller& m, float w, float h, Vec3 at)
{
    m.setPolygonTag(1);
    const int a = m.vertex({at.x - w / 2, at.y - h / 2, at.z}), b = m.vertex({at.x + w / 2, at.y - h / 2, at.z});
    const int c = m.vertex({at.x + w / 2, at.y + h / 2, at.z}), d = m.vertex({at.x - w / 2, at.y + h / 2, at.z});
    const std::array<int, 4> face{a, b, c, d};
    const std::array<gfx::Uv, 4> uv{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    m.polygon(face, uv);
    m.setPolygonTag(0);
}

// The tank of "LEVELFLOW" and "TEMPER": liquid 100 (a column 0.001 high scaled to the level), empty
// part 101, float 5 and 6, float arm 109 with 1, 110, outlet and inlet valves with handle 1 and
// stream 2, needle 102, colour lamps, alarm lamp 107.
void tankParts(Clump& g, int inletTag, int outletTag)
{
    hangPart(g, tagBlock(100, kBlue, {0.16f, 0.001f, 0.16f}), {0, 0, 0});
    hangPart(g, shapePart(101, [](Modeller& m) {
             paintSurface(m, kGlass, 0.6f, 0.4f);
             m.setOpacity(0.3f);  // the liquid column shows through
             boxAt(m, {0.162f, 0.319f, 0.162f}, {0, 0.1595f, 0});
         }),
         {0, 0, 0});
    hangPart(g, tagBlock(6, kLight, {0.04f, 0.02f, 0.04f}, {0.05f, 0.01f, 0}), {0, 0, 0});
    hangPart(g, tagBlock(5, kGrey, {0.01f, 0.03f, 0.01f}, {0.05f, 0.03f, 0}), {0, 0, 0});
    Clump* armShape = hangPart(g, tagBlock(109, kGrey, {0.1f, 0.008f, 0.008f}, {0.05f, 0, 0}), {0.11f, 0.25f, 0.09f});
    hangPart(*armShape, tagBlock(1, kCimDark, {0.02f, 0.02f, 0.02f}), {0.1f, 0, 0});
    hangPart(g, tagBlock(110, kCimDark, {0.03f, 0.03f, 0.01f}), {0.11f, 0.25f, 0.1f});
    // The valves sit on the tank's axis line at its foot; their bodies and handles are drawn at the
    // tank's top, and their streams (unit height 0.285 from the valve's origin up) are scaled down from
    // the top to the liquid's surface.
    for (auto [tag, x] : {std::pair{inletTag, -0.045f}, std::pair{outletTag, 0.045f}}) {
        Clump* valve = hangPart(g, tagBlock(tag, kGrey, {0.03f, 0.03f, 0.03f}, {0, 0.34f, 0}), {x, 0, 0});
        if (!valve) continue;
        ClumpPtr handle = tagBlock(1, kRed, {0.05f, 0.008f, 0.008f});
        hangPart(*valve, std::move(handle), {0, 0.36f, 0});
        hangPart(*valve, tagBlock(2, kBlue, {0.012f, 0.285f, 0.012f}, {0, 0.1425f, 0}), {0, 0, 0});
    }
    // Meter with needle 102 and the lamps.
    hangPart(g, tagBlock(102, kRed, {0.004f, 0.04f, 0.002f}, {0, 0.02f, 0}), {-0.14f, 0.2f, 0.09f});
    int n = 0;
    for (int tag : {103, 104, 105, 106}) hangPart(g, tagBlock(tag, kGrey, {0.025f, 0.025f, 0.01f}), {-0.2f + 0.035f * float(n++), 0.05f, 0.09f});
    hangPart(g, tagBlock(108, kCimDark, {0.04f, 0.01f, 0.01f}), {-0.14f, 0.1f, 0.09f});
    hangPart(g, tagBlock(107, kGrey, {0.03f, 0.03f, 0.01f}), {-0.14f, 0.3f, 0.09f});
}

ClumpPtr levelFlowGauge()
{
    ClumpPtr g = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCimDark);
        boxAt(m, {0.5f, 0.02f, 0.25f}, {0, -0.06f, 0});
        boxAt(m, {0.22f, 0.44f, 0.01f}, {-0.18f, 0.16f, 0.08f});
    });
    tankParts(*g, 111, 112);
    for (int k = 0; k < 4; ++k) {
        Clump* field = hangPart(*g, tagBlock(200 + 100 * k, kCimDark, {0.16f, 0.035f, 0.005f}), {-0.18f, 0.42f - 0.045f * float(k), 0.085f});
        for (int c = 0; c < 5; ++c)
            hangPart(*field, shapePart(201 + 100 * k + c, [](Modeller& m) {
                     paintSurface(m, {1, 1, 1}, 0.9f, 0.1f);
                     pictureFace(m, 0.024f, 0.03f, {0, 0, 0.004f});
                 }),
                 {-0.056f + 0.028f * float(c), 0, 0});
    }
    return g;
}

ClumpPtr temperGauge()
{
    ClumpPtr g = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCimDark);
        boxAt(m, {0.5f, 0.02f, 0.25f}, {0, -0.06f, 0});
    });
    tankParts(*g, 112, 111);
    hangPart(*g, tagBlock(9, kGrey, {0.03f, 0.03f, 0.01f}), {0.2f, 0.05f, 0.09f});
    hangPart(*g, tagBlock(113, kGrey, {0.03f, 0.03f, 0.01f}), {0.2f, 0.1f, 0.09f});
    Clump* bar = hangPart(*g, tagBlock(500, kCimDark, {0.03f, 0.07f, 0.01f}), {0.2f, 0.2f, 0.09f});
    hangPart(*bar, tagBlock(505, kLight, {0.034f, 0.004f, 0.004f}), {0, 0, 0.006f});
    hangPart(*bar, tagBlock(507, kRed, {0.02f, 0.06f, 0.004f}, {0, -0.03f, 0}), {0, 0, 0.008f});
    Clump* motor = hangPart(*g, tagBlock(300, kGrey, {0.06f, 0.04f, 0.06f}), {0, 0.35f, 0});
    hangPart(*motor, tagBlock(304, kRed, {0.05f, 0.005f, 0.005f}), {0, 0.025f, 0});
    Clump* pump = hangPart(*g, tagBlock(200, kGrey, {0.05f, 0.05f, 0.05f}), {0.2f, -0.02f, -0.05f});
    Clump* crank = hangPart(*pump, tagBlock(210, kCimDark, {0.01f, 0.02f, 0.02f}), {0.03f, 0, 0});
    for (int k = 0; k < 6; ++k) hangPart(*crank, tagBlock(211 + k, kLight, {0.006f, 0.006f, 0.006f}), {0, 0, 0});
    return g;
}

ClumpPtr pressureGauge()
{
    ClumpPtr g = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCimDark);
        boxAt(m, {0.5f, 0.02f, 0.25f}, {0, -0.06f, 0});
        paintSurface(m, kGrey);
        cylinderAt(m, 0.3f, 0.08f, {0, -0.05f, 0}, 20);
    });
    Clump* vessel = hangPart(*g, tagBlock(100, kGlass, {0.02f, 0.02f, 0.02f}), {0, 0.27f, 0.0f});
    hangPart(*vessel, tagBlock(10, kBlue, {0.03f, 0.01f, 0.03f}), {0, 0, 0});
    Clump* piston = hangPart(*g, tagBlock(109, kGrey, {0.04f, 0.02f, 0.04f}), {0.14f, 0.2f, 0});
    hangPart(*piston, tagBlock(10, kLight, {0.03f, 0.01f, 0.03f}), {0, 0.02f, 0});
    hangPart(*piston, tagBlock(5, kCimDark, {0.01f, 0.04f, 0.01f}), {0, 0.03f, 0});
    int n = 0;
    for (int tag : {101, 102, 103, 105, 106}) {
        Clump* meter = hangPart(*g, tagBlock(tag, kLight, {0.05f, 0.05f, 0.005f}), {-0.2f + 0.07f * float(n++), 0.3f, 0.1f});
        hangPart(*meter, tagBlock(1, kRed, {0.003f, 0.022f, 0.002f}, {0, 0.011f, 0}), {0, 0, 0.004f});
        if (tag == 105 || tag == 106) hangPart(*meter, tagBlock(5, kCimDark, {0.01f, 0.01f, 0.004f}), {0.02f, -0.02f, 0.004f});
    }
    Clump* valve = hangPart(*g, tagBlock(104, kGrey, {0.04f, 0.04f, 0.04f}), {-0.14f, 0.05f, 0.06f});
    hangPart(*valve, tagBlock(5, kGreen, {0.01f, 0.02f, 0.01f}), {0, 0.02f, 0});
    n = 0;
    for (int tag : {113, 114, 117}) hangPart(*g, tagBlock(tag, kGrey, {0.025f, 0.025f, 0.01f}), {0.05f + 0.035f * float(n++), 0.05f, 0.1f});
    hangPart(*g, tagBlock(166, kCimDark, {0.04f, 0.01f, 0.01f}), {0.2f, 0.1f, 0.1f});
    return g;
}

ClumpPtr processLine()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {0.6f, 0.02f, 0.02f}, {0, 0.02f, 0});
        boxAt(m, {0.02f, 0.2f, 0.02f}, {0.3f, 0.1f, 0});
    });
}

// ---- pictures ----

struct LabelPicture {
    int width, height;
    std::vector<gfx::Color> pixels;
    LabelPicture(int w, int h, ShapeRgb fill) : width(w), height(h), pixels(std::size_t(w * h), gfx::Color{fill.r, fill.g, fill.b}) {}
    void rect(int x0, int y0, int x1, int y1, ShapeRgb c)
    {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) pixels[std::size_t(y * width + x)] = {c.r, c.g, c.b};
    }
    bool write(const std::string& path) const { return gfx::writeBmp24(path, width, height, pixels); }
};

const std::map<char, std::array<const char*, 7>>& labelFont()
{
    static const std::map<char, std::array<const char*, 7>> g{
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    };
    return g;
}

// Text centred in the picture with dots of `dot` pixels.
void drawText(LabelPicture& p, const std::string& t, int dot, ShapeRgb ink)
{
    const int w = int(t.size()) * 6 * dot - dot, h = 7 * dot;
    int x = (p.width - w) / 2;
    const int y = (p.height - h) / 2;
    for (char ch : t) {
        auto it = labelFont().find(ch);
        if (it != labelFont().end())
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (it->second[std::size_t(r)][c] == '#') p.rect(x + c * dot, y + r * dot, x + (c + 1) * dot, y + (r + 1) * dot, ink);
        x += 6 * dot;
    }
}

bool writeLabel(const std::string& path, int w, int h, ShapeRgb back, const std::string& t, int dot, ShapeRgb ink)
{
    LabelPicture p(w, h, back);
    drawText(p, t, dot, ink);
    return p.write(path);
}

}  // namespace

bool WriteCimStandInShapes(const std::string& folder)
{
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool ok = true;
    const std::pair<const char*, ClumpPtr (*)()> shapes[] = {
        {"WY9CIM.RWX", armShape},          {"RACK.RWX", rackShape},
        {"CNC.RWX", cncCabinet},      {"LEVELFLOWCTRL.RWX", levelFlowGauge},
        {"TEMPERCTRL.RWX", temperGauge}, {"PRESSURECTRL.RWX", pressureGauge},
        {"PROCESSLINE.RWX", processLine}, {"SQRAS.RWX", sqrasShape},
        {"ASRS36.RWX", asrs36Shape},      {"ASRS72.RWX", asrs72Shape},
        {"PNEUST.RWX", pneuStationShape}, {"GLUE.RWX", glueStationShape},
        {"WELDST.RWX", WeldStationShape},
    };
    for (const auto& [name, make] : shapes) {
        ClumpPtr c = make();
        ok = ok && c && gfx::writeShape(dir + name, *c);
    }
    const ShapeRgb ink{0.1f, 0.1f, 0.1f}, white{1, 1, 1};
    ok = ok && writeLabel(dir + "MILL_S0.BMP", 96, 24, {0.55f, 0.55f, 0.55f}, "IDLE", 2, white);
    ok = ok && writeLabel(dir + "MILL_S1.BMP", 96, 24, {0.15f, 0.65f, 0.2f}, "RUN", 2, white);
    ok = ok && writeLabel(dir + "cnc.bmp", 96, 48, {0.2f, 0.3f, 0.6f}, "CNC", 4, white);
    ok = ok && writeLabel(dir + "ERROR.BMP", 64, 64, {0.9f, 0.1f, 0.1f}, "!", 6, white);
    ok = ok && writeLabel(dir + "station.bmp", 64, 64, {0.95f, 0.8f, 0.1f}, "ST", 4, ink);
    ok = ok && writeLabel(dir + "SPACE.BMP", 16, 20, {0.05f, 0.1f, 0.05f}, "", 1, white);
    for (char c : std::string("0123456789.-"))
        ok = ok && writeLabel(dir + std::string(1, c) + ".BMP", 16, 20, {0.05f, 0.1f, 0.05f}, std::string(1, c), 2,
                              {0.3f, 1, 0.3f});
    return ok;
}

}  // namespace sim3d
