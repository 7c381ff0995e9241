// The cell's and the CIM cell's equipment: belts and the rotary table the robots' peripheral axes drive,
// storage, and the machines and stations of the CIM cycles, each with the parts its cycle moves, hides or
// labels.
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/Modeller.h"

#include <array>
#include <cmath>

namespace deviceshapes {

using gfx::Clump;
using gfx::ClumpPtr;
using gfx::Modeller;
using gfx::Vec3;
using namespace sim3d::cimshape;

namespace {

constexpr ShapeRgb kFrame{0.35f, 0.37f, 0.4f}, kSteel{0.75f, 0.75f, 0.78f}, kCream{0.92f, 0.9f, 0.82f},
    kBelt{0.12f, 0.12f, 0.13f}, kYellow{0.95f, 0.8f, 0.1f};
constexpr float kPi = 3.14159265f;

// A face carrying a picture (polygon tag 1), facing +z, centred on `at`.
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

// A rotary table: a drum whose turning plate (1) carries six places 0.12 from its axis, 60 degrees apart
// (place p at 60 p degrees from +z towards +x), on its top 0.2045 above the table's foot.
ClumpPtr rotaryTableShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.36f, 0.02f, 0.36f}, {0, 0.01f, 0});
        cylinderAt(m, 0.15f, 0.11f, {0, 0.02f, 0}, 32);
    });
    Clump* plate = hangPart(*root, shapePart(1, [](Modeller& m) {
                                paintSurface(m, kOrange);
                                cylinderAt(m, 0.0345f, 0.17f, {0, 0.17f, 0}, 36);
                                for (int p = 1; p <= 6; ++p) {
                                    const float a = 60.0f * float(p) * kPi / 180;
                                    paintSurface(m, p == 6 ? kCimDark : kLight);
                                    cylinderAt(m, 0.0005f, 0.03f, {0.12f * std::sin(a), 0.2045f, 0.12f * std::cos(a)}, 16);
                                }
                            }),
                            {0, 0, 0});
    return plate ? std::move(root) : nullptr;
}

// A belt conveyor along x: the belt's top 0.085 above its foot and 0.9 long, its places 1 to 3 at x 0.34, 0
// and -0.34. The belt is the object's own clump, so that a part let go on it lies on the belt itself.
ClumpPtr beltShape(ShapeRgb frame)
{
    return shapePart(0, [&](Modeller& m) {
        paintSurface(m, kBelt, 0.3f, 0.5f);
        boxAt(m, {0.9f, 0.01f, 0.16f}, {0, 0.08f, 0});
        paintSurface(m, frame);
        for (float z : {-0.09f, 0.09f}) boxAt(m, {0.94f, 0.05f, 0.02f}, {0, 0.07f, z});
        for (float x : {-0.4f, 0.4f})
            for (float z : {-0.09f, 0.09f}) boxAt(m, {0.03f, 0.045f, 0.02f}, {x, 0.0225f, z});
        paintSurface(m, kSteel);
        m.rotate({1, 0, 0}, 90);
        for (float x : {-0.45f, 0.45f}) cylinderAt(m, 0.18f, 0.02f, {x, -0.09f, -0.065f}, 12);
        m.rotate({1, 0, 0}, -90);
        // The drive at the far end.
        paintSurface(m, kCimDark);
        boxAt(m, {0.08f, 0.06f, 0.06f}, {0.42f, 0.06f, 0.13f});
    });
}

// A storage of two columns of places, each level 0.13 higher and 0.065 further back: place p at x 0.1 (odd) or
// -0.1 (even), 0.036 + 0.13 k up and -0.095 - 0.065 k deep with k = (p - 1) / 2.
ClumpPtr stepStorageShape(int places)
{
    const int levels = (places + 1) / 2;
    return shapePart(0, [=](Modeller& m) {
        paintSurface(m, kFrame);
        const float top = 0.036f + 0.13f * float(levels - 1);
        for (float x : {-0.2f, 0.2f}) boxAt(m, {0.02f, top + 0.04f, 0.06f + 0.065f * float(levels)},
                                            {x, (top + 0.04f) / 2, -0.095f - 0.0325f * float(levels - 1)});
        paintSurface(m, kSteel);
        for (int k = 0; k < levels; ++k)
            boxAt(m, {0.38f, 0.01f, 0.09f}, {0, 0.031f + 0.13f * float(k), -0.095f - 0.065f * float(k)});
    });
}

// A round storage tower: a shelf ring 1.0 up whose place lies 0.6 in front of the axis.
ClumpPtr roundStorageShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        cylinderAt(m, 0.03f, 0.25f, {0, 0, 0}, 24);
        cylinderAt(m, 1.2f, 0.05f, {0, 0.03f, 0}, 16);
        paintSurface(m, kSteel);
        cylinderAt(m, 0.01f, 0.7f, {0, 0.9956f, 0}, 40);
        paintSurface(m, kLight);
        cylinderAt(m, 0.0002f, 0.05f, {0, 1.0056f, 0.6f}, 16);
    });
}

ClumpPtr trashShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, {0.3f, 0.45f, 0.3f});
        boxAt(m, {0.2f, 0.01f, 0.2f}, {0, 0.005f, 0});
        for (float x : {-0.095f, 0.095f}) boxAt(m, {0.01f, 0.18f, 0.2f}, {x, 0.09f, 0});
        for (float z : {-0.095f, 0.095f}) boxAt(m, {0.2f, 0.18f, 0.01f}, {0, 0.09f, z});
    });
}

// The laser engraver: a cabinet with the work table 1 (0.8 up) that the cycle draws 0.255 back under the laser
// head 2 (which crosses -0.34 along x), the lid 4 hinged at the back (open upwards at rest) and the status
// panel 11 whose face 1 shows the state's picture.
ClumpPtr engraverShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCream);
        boxAt(m, {0.9f, 0.75f, 0.7f}, {0, 0.375f, -0.05f});
        paintSurface(m, kFrame);
        boxAt(m, {0.9f, 0.2f, 0.1f}, {0, 0.85f, -0.35f});
    });
    hangPart(*root, shapePart(1, [](Modeller& m) {
                 paintSurface(m, kSteel);
                 boxAt(m, {0.5f, 0.02f, 0.4f}, {0, 0.79f, 0.15f});
             }),
             {0, 0, 0});
    hangPart(*root, shapePart(2, [](Modeller& m) {
                 paintSurface(m, kCimDark);
                 boxAt(m, {0.06f, 0.08f, 0.06f}, {0.17f, 0.92f, -0.1f});
                 paintSurface(m, kRed);
                 cylinderAt(m, 0.03f, 0.008f, {0.17f, 0.85f, -0.1f}, 8);
             }),
             {0, 0, 0});
    hangPart(*root, shapePart(4, [](Modeller& m) {
                 paintSurface(m, kGlass, 0.5f, 0.3f);
                 m.setOpacity(0.5f);
                 boxAt(m, {0.88f, 0.01f, 0.6f}, {0, 0, 0.3f});
             }),
             {0, 0.95f, -0.3f});
    hangPart(*root, shapePart(11, [](Modeller& m) {
                 paintSurface(m, kCimDark);
                 boxAt(m, {0.2f, 0.08f, 0.02f}, {0, 0, -0.011f});
                 paintSurface(m, {1, 1, 1}, 0.9f, 0.1f);
                 pictureFace(m, 0.18f, 0.06f, {0, 0, 0.0005f});
             }),
             {0.3f, 0.65f, 0.3f});
    return root;
}

// The measuring machine: a granite plate (top 0.08 up) with the bridge 1 that the cycle moves -0.835 along x,
// the carriage 2 on it (-0.465 along z), the quill 3 (down 0.393) and the probe 4.
ClumpPtr cmmShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCimDark);
        boxAt(m, {1.2f, 0.08f, 0.7f}, {-0.05f, 0.04f, 0});
    });
    Clump* bridge = hangPart(*root, shapePart(1, [](Modeller& m) {
                                 paintSurface(m, kLight);
                                 for (float z : {-0.33f, 0.33f}) boxAt(m, {0.06f, 0.5f, 0.04f}, {0.45f, 0.33f, z});
                                 boxAt(m, {0.08f, 0.06f, 0.74f}, {0.45f, 0.6f, 0});
                             }),
                             {0, 0, 0});
    Clump* carriage = bridge ? hangPart(*bridge, shapePart(2, [](Modeller& m) {
                                            paintSurface(m, kBlue);
                                            boxAt(m, {0.12f, 0.1f, 0.1f}, {0.45f, 0.6f, 0.25f});
                                        }),
                                        {0, 0, 0})
                             : nullptr;
    Clump* quill = carriage ? hangPart(*carriage, shapePart(3, [](Modeller& m) {
                                           paintSurface(m, kSteel);
                                           boxAt(m, {0.04f, 0.4f, 0.04f}, {0.45f, 0.5f, 0.25f});
                                       }),
                                       {0, 0, 0})
                            : nullptr;
    if (!quill) return nullptr;
    hangPart(*quill, shapePart(4, [](Modeller& m) {
                 paintSurface(m, kRed);
                 cylinderAt(m, 0.05f, 0.004f, {0.45f, 0.25f, 0.25f}, 8);
             }),
             {0, 0, 0});
    return root;
}

// The calibration station: a base whose gauge jaws 10 and 12 and dial pointers 16 and 17 slide 0.064 along x
// while it measures; the part lies 0.035 up.
ClumpPtr calibrationStationShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.24f, 0.03f, 0.16f}, {0, 0.015f, 0});
        paintSurface(m, kLight);
        boxAt(m, {0.05f, 0.08f, 0.04f}, {0.09f, 0.07f, -0.05f});
    });
    hangPart(*root, tagBlock(10, kSteel, {0.02f, 0.03f, 0.06f}, {-0.06f, 0.045f, 0.01f}), {0, 0, 0});
    hangPart(*root, tagBlock(12, kSteel, {0.02f, 0.03f, 0.06f}, {-0.09f, 0.045f, 0.01f}), {0, 0, 0});
    hangPart(*root, tagBlock(16, kRed, {0.004f, 0.03f, 0.004f}, {0.08f, 0.09f, -0.028f}), {0, 0, 0});
    hangPart(*root, tagBlock(17, kRed, {0.004f, 0.03f, 0.004f}, {0.1f, 0.09f, -0.028f}), {0, 0, 0});
    return root;
}

// The laser scan micrometer: a frame round the measuring gap whose beam 1 shows while it measures.
ClumpPtr micrometerShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kLight);
        boxAt(m, {0.3f, 0.03f, 0.12f}, {-0.11f, 0.015f, 0});
        for (float x : {-0.23f, 0.01f}) boxAt(m, {0.04f, 0.18f, 0.12f}, {x, 0.12f, 0});
    });
    hangPart(*root, shapePart(1, [](Modeller& m) {
                 paintSurface(m, kRed, 0.9f, 0.1f);
                 m.setOpacity(0.5f);
                 boxAt(m, {0.2f, 0.002f, 0.06f}, {-0.11f, 0.11f, 0});
             }),
             {0, 0, 0});
    return root;
}

// A machining centre cabinet standing on the floor: its table 12 (0.8885 up, its loading place at
// (-0.362, z 0.367)) goes 0.5 back under the head 20, which comes down 0.1; the coolant 17 shows while it works.
ClumpPtr pcMillShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kCream);
        boxAt(m, {1.0f, 0.85f, 1.0f}, {-0.3f, 0.425f, -0.1f});
        boxAt(m, {1.0f, 0.6f, 0.4f}, {-0.3f, 1.5f, -0.4f});
        for (float x : {-0.78f, 0.18f}) boxAt(m, {0.04f, 0.9f, 1.0f}, {x, 1.3f, -0.1f});
        paintSurface(m, kBlue);
        boxAt(m, {1.0f, 0.06f, 1.0f}, {-0.3f, 1.78f, -0.1f});
    });
    hangPart(*root, shapePart(12, [](Modeller& m) {
                 paintSurface(m, kSteel);
                 boxAt(m, {0.4f, 0.04f, 0.3f}, {-0.362f, 0.8685f, 0.367f});
             }),
             {0, 0, 0});
    Clump* head = hangPart(*root, shapePart(20, [](Modeller& m) {
                               paintSurface(m, kFrame);
                               boxAt(m, {0.16f, 0.3f, 0.16f}, {-0.362f, 1.3f, -0.133f});
                               paintSurface(m, kSteel);
                               cylinderAt(m, 0.1f, 0.012f, {-0.362f, 1.05f, -0.133f}, 12);
                           }),
                           {0, 0, 0});
    if (!head) return nullptr;
    hangPart(*head, shapePart(17, [](Modeller& m) {
                 paintSurface(m, kBlue, 0.8f, 0.2f);
                 m.setOpacity(0.5f);
                 cylinderAt(m, 0.14f, 0.03f, {-0.362f, 0.93f, -0.133f}, 8);
             }),
             {0, 0, 0});
    return root;
}

// A turning centre cabinet: the chuck's axis along x, 1.024 up at (-0.341, z 0.237), its jaws 20, 21 and 22
// (set 0.03 from the axis at rest), the turret 30 (drawn back 0.08 at rest, in 0.14 while it turns), the
// coolant 53, the door 10 (sliding -0.1 along x while it works) and the guard 29 (tilted at rest).
ClumpPtr pcTurnShape()
{
    const Vec3 chuck{-0.341f, 1.024f, 0.237f};
    ClumpPtr root = shapePart(0, [&](Modeller& m) {
        paintSurface(m, kCream);
        boxAt(m, {1.1f, 0.9f, 0.8f}, {-0.3f, 0.45f, 0.1f});
        boxAt(m, {1.1f, 0.5f, 0.3f}, {-0.3f, 1.15f, -0.15f});
        paintSurface(m, kFrame);
        m.rotate({0, 0, 1}, -90);
        cylinderAt(m, 0.12f, 0.08f, {-chuck.y, -0.5f, chuck.z}, 20);
        m.rotate({0, 0, 1}, 90);
    });
    Clump* jaws = hangPart(*root, shapePart(0, [](Modeller&) {}), chuck);
    if (!jaws) return nullptr;
    const Vec3 rest[3] = {{0, 0.02598f, 0.015f}, {0, -0.02598f, 0.015f}, {0, 0, -0.03f}};
    const int tags[3] = {20, 21, 22};
    for (int k = 0; k < 3; ++k)
        hangPart(*jaws, tagBlock(tags[k], kSteel, {0.03f, 0.012f, 0.012f}, {-0.015f, 0, 0}), rest[k]);
    hangPart(*root, shapePart(30, [&](Modeller& m) {
                 paintSurface(m, kFrame);
                 boxAt(m, {0.12f, 0.12f, 0.12f}, {chuck.x + 0.05f, chuck.y + 0.2f, chuck.z});
             }),
             {0.08f, 0, 0});
    hangPart(*root, shapePart(53, [&](Modeller& m) {
                 paintSurface(m, kBlue, 0.8f, 0.2f);
                 m.setOpacity(0.5f);
                 cylinderAt(m, 0.12f, 0.02f, {chuck.x + 0.05f, chuck.y + 0.02f, chuck.z}, 8);
             }),
             {0, 0, 0});
    hangPart(*root, shapePart(10, [](Modeller& m) {
                 paintSurface(m, kGlass, 0.5f, 0.3f);
                 m.setOpacity(0.5f);
                 boxAt(m, {0.5f, 0.45f, 0.01f}, {-0.1f, 1.15f, 0.51f});
             }),
             {0, 0, 0});
    hangPart(*root, shapePart(29, [](Modeller& m) {
                 paintSurface(m, kFrame);
                 boxAt(m, {0.3f, 0.01f, 0.2f}, {0, 0, 0.1f});
             }),
             {-0.55f, 1.35f, 0.3f});
    return root;
}

// The calibration probe in its holder: the probe 100 (where a robot takes it, 0.15 up and 0.0675 in front)
// with its tip 101.
ClumpPtr probeStandShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.12f, 0.02f, 0.16f}, {0, 0.01f, 0.04f});
        boxAt(m, {0.04f, 0.14f, 0.02f}, {0, 0.08f, 0.04f});
    });
    Clump* probe = hangPart(*root, shapePart(100, [](Modeller& m) {
                                paintSurface(m, kBlue);
                                boxAt(m, {0.03f, 0.05f, 0.03f}, {0, 0, 0});
                            }),
                            {0, 0.15f, 0.0675f});
    if (!probe) return nullptr;
    hangPart(*probe, tagBlock(101, kSteel, {0.04f, 0.006f, 0.006f}, {0.02f, -0.03f, 0}), {0, 0, 0});
    return root;
}

// The vision station: a post with its camera over the inspection place (0.237 in front), whose light 10
// shows while it looks.
ClumpPtr visionShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.2f, 0.02f, 0.4f}, {0, 0.01f, -0.15f});
        boxAt(m, {0.04f, 0.45f, 0.04f}, {0, 0.225f, 0.03f});
        boxAt(m, {0.04f, 0.04f, 0.3f}, {0, 0.43f, -0.1f});
        paintSurface(m, kCimDark);
        boxAt(m, {0.06f, 0.08f, 0.06f}, {0, 0.38f, -0.237f});
    });
    hangPart(*root, shapePart(10, [](Modeller& m) {
                 paintSurface(m, kYellow, 0.9f, 0.1f);
                 m.setOpacity(0.35f);
                 m.translate({0, 0.02f, -0.237f});
                 m.cylinder(0.32f, 0.08f, 0.01f, 16);
                 m.translate({0, -0.02f, 0.237f});
             }),
             {0, 0, 0});
    return root;
}

// The screwing station: an arm over its work place (0.189 in front) with the driver 3 that goes 0.25 down.
ClumpPtr screwdriverShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.2f, 0.02f, 0.36f}, {0, 0.01f, -0.12f});
        boxAt(m, {0.05f, 0.55f, 0.05f}, {0, 0.275f, 0.03f});
        boxAt(m, {0.05f, 0.05f, 0.26f}, {0, 0.55f, -0.08f});
    });
    hangPart(*root, shapePart(3, [](Modeller& m) {
                 paintSurface(m, kBlue);
                 boxAt(m, {0.05f, 0.12f, 0.05f}, {0, 0.47f, -0.189f});
                 paintSurface(m, kSteel);
                 cylinderAt(m, 0.08f, 0.004f, {0, 0.33f, -0.189f}, 8);
             }),
             {0, 0, 0});
    return root;
}

// The ball feeder: a hopper whose outlet holds the next ball at (-0.075, 0.09).
ClumpPtr ballFeederShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.12f, 0.02f, 0.12f}, {0, 0.01f, 0});
        cylinderAt(m, 0.1f, 0.03f, {0, 0.02f, 0}, 12);
        paintSurface(m, kGlass, 0.5f, 0.3f);
        m.translate({0, 0.12f, 0});
        m.cylinder(0.12f, 0.03f, 0.08f, 16);
        m.translate({0, -0.12f, 0});
        paintSurface(m, kSteel);
        boxAt(m, {0.09f, 0.012f, 0.03f}, {-0.04f, 0.075f, 0});
    });
}

// The reader: a scanner on a stand looking at its place (0.32 up, 0.24 in front), its beam 10 shown while it
// reads.
ClumpPtr readerShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.12f, 0.02f, 0.12f}, {0, 0.01f, 0});
        boxAt(m, {0.03f, 0.34f, 0.03f}, {0, 0.17f, 0});
        paintSurface(m, kCimDark);
        boxAt(m, {0.08f, 0.05f, 0.1f}, {0, 0.36f, -0.05f});
    });
    hangPart(*root, shapePart(10, [](Modeller& m) {
                 paintSurface(m, kRed, 0.9f, 0.1f);
                 m.setOpacity(0.5f);
                 boxAt(m, {0.004f, 0.004f, 0.15f}, {0, 0.33f, -0.17f});
             }),
             {0, 0, 0});
    return root;
}

ClumpPtr puzzleCubeShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kBelt);
        boxAt(m, {0.057f, 0.057f, 0.057f}, {0, 0.0285f, 0});
        const ShapeRgb colours[6] = {kRed, {1, 0.55f, 0.1f}, kBlue, kGreen, kYellow, {1, 1, 1}};
        for (int f = 0; f < 6; ++f) {
            paintSurface(m, colours[f], 0.6f, 0.4f);
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) {
                    const float u = 0.019f * float(i), v = 0.019f * float(j), e = 0.0287f;
                    const Vec3 at = f == 0 ? Vec3{e, 0.0285f + u, v} : f == 1 ? Vec3{-e, 0.0285f + u, v}
                                  : f == 2 ? Vec3{u, 0.0285f + v, e} : f == 3 ? Vec3{u, 0.0285f + v, -e}
                                  : f == 4 ? Vec3{u, 0.0575f, v} : Vec3{u, 0.0f - 0.0002f, v};
                    const Vec3 size = f < 2 ? Vec3{0.001f, 0.016f, 0.016f} : f < 4 ? Vec3{0.016f, 0.016f, 0.001f}
                                                                                 : Vec3{0.016f, 0.001f, 0.016f};
                    boxAt(m, size, at);
                }
        }
    });
}

// A second welding jig: two holders on a base plate.
ClumpPtr weldJig2Shape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.24f, 0.015f, 0.16f}, {0, 0.0075f, 0});
    });
    hangPart(*root, tagBlock(2, kSteel, {0.08f, 0.04f, 0.12f}, {0, 0.02f, 0}), {-0.06f, 0.015f, 0});
    hangPart(*root, tagBlock(3, kSteel, {0.08f, 0.04f, 0.12f}, {0, 0.02f, 0}), {0.06f, 0.015f, 0});
    return root;
}

}  // namespace

std::vector<NamedShape> EquipmentShapes()
{
    std::vector<NamedShape> out;
    out.push_back({"RTABLE.RWX", rotaryTableShape()});
    out.push_back({"BELTCVO.RWX", beltShape(kOrange)});
    out.push_back({"BELTCVG.RWX", beltShape({0.45f, 0.55f, 0.45f})});
    out.push_back({"M4AS.RWX", stepStorageShape(4)});
    out.push_back({"M6AS.RWX", stepStorageShape(6)});
    out.push_back({"RNDAS.RWX", roundStorageShape()});
    out.push_back({"TRASH.RWX", trashShape()});
    out.push_back({"LENGRV.RWX", engraverShape()});
    out.push_back({"CMM.RWX", cmmShape()});
    out.push_back({"CALPST.RWX", calibrationStationShape()});
    out.push_back({"LSM.RWX", micrometerShape()});
    out.push_back({"EMCOPCMILL125.RWX", pcMillShape()});
    out.push_back({"EMCOPCTURN120.RWX", pcTurnShape()});
    out.push_back({"CALP.RWX", probeStandShape()});
    out.push_back({"VISION.RWX", visionShape()});
    out.push_back({"SCREWD.RWX", screwdriverShape()});
    out.push_back({"BALLFEEDER.RWX", ballFeederShape()});
    out.push_back({"READER.RWX", readerShape()});
    out.push_back({"RUBCUBE.RWX", puzzleCubeShape()});
    out.push_back({"WELDJIG2.RWX", weldJig2Shape()});
    return out;
}

}  // namespace deviceshapes
