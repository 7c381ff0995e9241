// The controllers, computers and cabinet of a cell, the user objects and the parts: scenery and workpieces
// with no moving parts. The controllers' front and top faces (polygon tags 1 and 2) wear their kind's label.
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/Modeller.h"

#include <array>
#include <cmath>

namespace deviceshapes {

using gfx::ClumpPtr;
using gfx::Modeller;
using gfx::Vec3;
using namespace sim3d::cimshape;

namespace {

constexpr ShapeRgb kFrame{0.35f, 0.37f, 0.4f}, kCase{0.85f, 0.85f, 0.8f}, kScreen{0.1f, 0.2f, 0.35f},
    kSteel{0.75f, 0.75f, 0.78f};

// A quad carrying a picture, with its corners in order round the face seen from outside.
void labelFace(Modeller& m, int tag, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    paintSurface(m, {1, 1, 1}, 0.9f, 0.1f);
    m.setPolygonTag(tag);
    const std::array<int, 4> face{m.vertex(a), m.vertex(b), m.vertex(c), m.vertex(d)};
    const std::array<gfx::Uv, 4> uv{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    m.polygon(face, uv);
    m.setPolygonTag(0);
}

// A drive controller box, 0.24 wide: its label on the front (tag 1) and on the top (tag 2).
ClumpPtr driverShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.24f, 0.14f, 0.18f}, {0, 0.07f, 0});
        labelFace(m, 1, {-0.1f, 0.03f, 0.0905f}, {0.1f, 0.03f, 0.0905f}, {0.1f, 0.13f, 0.0905f}, {-0.1f, 0.13f, 0.0905f});
        labelFace(m, 2, {-0.1f, 0.1405f, 0.08f}, {0.1f, 0.1405f, 0.08f}, {0.1f, 0.1405f, -0.02f}, {-0.1f, 0.1405f, -0.02f});
        paintSurface(m, {0.2f, 0.8f, 0.3f}, 0.9f, 0.1f);
        boxAt(m, {0.015f, 0.015f, 0.004f}, {0.09f, 0.015f, 0.091f});
    });
}

// A monitor and keyboard on a desk top; `tower` adds the computer's case beside them.
ClumpPtr computerShape(ShapeRgb body, bool tower, float screen)
{
    return shapePart(0, [=](Modeller& m) {
        paintSurface(m, body);
        boxAt(m, {0.12f, 0.01f, 0.1f}, {0, 0.005f, -0.05f});
        boxAt(m, {0.03f, 0.1f, 0.03f}, {0, 0.06f, -0.06f});
        boxAt(m, {screen, screen * 0.65f, 0.03f}, {0, 0.1f + screen * 0.325f, -0.05f});
        paintSurface(m, kScreen, 0.7f, 0.3f);
        boxAt(m, {screen * 0.9f, screen * 0.55f, 0.002f}, {0, 0.1f + screen * 0.325f, -0.034f});
        paintSurface(m, body);
        boxAt(m, {0.4f, 0.015f, 0.14f}, {0, 0.0075f, 0.12f});
        if (tower) {
            paintSurface(m, kFrame);
            boxAt(m, {0.18f, 0.4f, 0.4f}, {0.42f, 0.2f, 0});
        }
    });
}

ClumpPtr plcCabinetShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, {0.85f, 0.5f, 0.15f});
        boxAt(m, {0.6f, 1.7f, 0.4f}, {0, 0.85f + 0.1f, 0});
        paintSurface(m, kFrame);
        boxAt(m, {0.6f, 0.1f, 0.4f}, {0, 0.05f, 0});
        boxAt(m, {0.02f, 0.2f, 0.03f}, {0.25f, 1.0f, 0.21f});
        paintSurface(m, {0.2f, 0.8f, 0.3f}, 0.9f, 0.1f);
        for (int k = 0; k < 3; ++k) boxAt(m, {0.03f, 0.03f, 0.01f}, {-0.15f + 0.06f * float(k), 1.6f, 0.2f});
    });
}

// The user objects: small workpieces of assorted shapes.
ClumpPtr userObjectShape(int n)
{
    const ShapeRgb colours[4] = {{0.8f, 0.2f, 0.2f}, {0.2f, 0.5f, 0.85f}, {0.25f, 0.7f, 0.3f}, {0.9f, 0.75f, 0.15f}};
    return shapePart(0, [=](Modeller& m) {
        paintSurface(m, colours[n % 4]);
        switch (n % 6) {
        case 0: boxAt(m, {0.04f, 0.04f, 0.04f}, {0, 0.02f, 0}); break;
        case 1: cylinderAt(m, 0.05f, 0.02f, {0, 0, 0}, 20); break;
        case 2:
            boxAt(m, {0.06f, 0.015f, 0.04f}, {0, 0.0075f, 0});
            boxAt(m, {0.015f, 0.05f, 0.04f}, {-0.0225f, 0.04f, 0});
            break;
        case 3:
            cylinderAt(m, 0.02f, 0.03f, {0, 0, 0}, 6);
            cylinderAt(m, 0.03f, 0.012f, {0, 0.02f, 0}, 12);
            break;
        case 4: boxAt(m, {0.08f, 0.01f, 0.05f}, {0, 0.005f, 0}); break;
        default:
            m.cylinder(0.05f, 0.03f, 0.005f, 4);
            m.disc(0, -0.03f, 4);
            break;
        }
        if (n >= 6) {
            paintSurface(m, kSteel);
            boxAt(m, {0.01f, 0.01f, 0.01f}, {0, 0.055f, 0});
        }
    });
}

// The parts of a cell: a round blank, a block, a shaft with a collar and a flanged bush.
ClumpPtr cellPartShape(int n)
{
    return shapePart(0, [=](Modeller& m) {
        paintSurface(m, {0.7f, 0.72f, 0.75f}, 0.4f, 0.6f);
        switch (n) {
        case 1: cylinderAt(m, 0.03f, 0.02f, {0, 0, 0}, 20); break;
        case 2: boxAt(m, {0.05f, 0.025f, 0.035f}, {0, 0.0125f, 0}); break;
        case 3:
            cylinderAt(m, 0.05f, 0.01f, {0, 0, 0}, 16);
            cylinderAt(m, 0.008f, 0.016f, {0, 0.02f, 0}, 16);
            break;
        default:
            cylinderAt(m, 0.006f, 0.025f, {0, 0, 0}, 20);
            cylinderAt(m, 0.03f, 0.014f, {0, 0.006f, 0}, 16);
            break;
        }
    });
}

// The CIM cell's parts: blocks, discs and pins of ten sizes and colours, 25 to 50 mm across.
ClumpPtr cimPartShape(int n)
{
    const ShapeRgb colours[5] = {{0.85f, 0.2f, 0.2f}, {0.2f, 0.5f, 0.85f}, {0.25f, 0.7f, 0.3f}, {0.95f, 0.8f, 0.2f},
                                 {0.6f, 0.6f, 0.65f}};
    return shapePart(0, [=](Modeller& m) {
        paintSurface(m, colours[(n - 1) % 5]);
        const float w = 0.025f + 0.005f * float((n - 1) % 6);
        if (n % 3 == 1)
            boxAt(m, {w, 0.025f, w}, {0, 0.0125f, 0});
        else if (n % 3 == 2)
            cylinderAt(m, 0.02f, w / 2, {0, 0, 0}, 20);
        else
            cylinderAt(m, 0.04f, w / 4, {0, 0, 0}, 12);
    });
}

// A pedestal that raises a device standing on it to 0.6805, the height at which a rotary table's top meets a belt
// on a bench (a named shape, "RWXNAME" object PEDESTAL).
ClumpPtr pedestalShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kFrame);
        boxAt(m, {0.36f, 0.02f, 0.36f}, {0, 0.01f, 0});
        cylinderAt(m, 0.6405f, 0.07f, {0, 0.02f, 0}, 24);
        boxAt(m, {0.3f, 0.02f, 0.3f}, {0, 0.6705f, 0});
    });
}

}  // namespace

std::vector<NamedShape> SceneryShapes()
{
    std::vector<NamedShape> out;
    out.push_back({"DRIVER.RWX", driverShape()});
    out.push_back({"WS.RWX", computerShape(kCase, false, 0.3f)});
    out.push_back({"MANAGER.RWX", computerShape({0.3f, 0.3f, 0.32f}, true, 0.34f)});
    out.push_back({"COMPUTER.RWX", computerShape(kCase, true, 0.26f)});
    out.push_back({"PLCCABINET.RWX", plcCabinetShape()});
    out.push_back({"PEDESTAL.RWX", pedestalShape()});
    for (int n = 0; n <= 10; ++n) out.push_back({"USER" + std::to_string(n) + ".RWX", userObjectShape(n)});
    for (int n = 1; n <= 4; ++n) out.push_back({"PART" + std::to_string(n) + "_0.RWX", cellPartShape(n)});
    for (int n = 1; n <= 10; ++n) out.push_back({"CIMPART" + std::to_string(n) + ".RWX", cimPartShape(n)});
    return out;
}

}  // namespace deviceshapes
