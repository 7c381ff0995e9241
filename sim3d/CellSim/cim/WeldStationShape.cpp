#include "sim3d/CellSim/cim/WeldStationShape.h"

#include "sim3d/CellSim/cim/CimShapeKit.h"

namespace sim3d {

namespace {

using gfx::Modeller;
using gfx::Vec3;
using namespace cimshape;

constexpr Vec3 kTorchRest{-0.413f, 0.888f, 0.102f};
constexpr float kTableTop = 0.76f;

// The pedestal the robot stands on: four walls round a hollow core, open at the top.
void pedestal(gfx::Clump& root)
{
    hangPart(root, shapePart(0, [](Modeller& m) {
                 paintSurface(m, kCimDark);
                 const float w = 0.26f, t = 0.03f, h = 0.8f;
                 boxAt(m, {w, h, t}, {0, h / 2, (w - t) / 2});
                 boxAt(m, {w, h, t}, {0, h / 2, -(w - t) / 2});
                 boxAt(m, {t, h, w - 2 * t}, {(w - t) / 2, h / 2, 0});
                 boxAt(m, {t, h, w - 2 * t}, {-(w - t) / 2, h / 2, 0});
             }),
             {0, 0, 0});
}

// The welding table with the work (a pipe on its fixture) and the torch holder.
void weldingTable(gfx::Clump& root)
{
    hangPart(root, shapePart(0, [](Modeller& m) {
                 paintSurface(m, kGrey);
                 boxAt(m, {0.36f, 0.04f, 0.42f}, {-0.36f, kTableTop - 0.02f, 0});
                 paintSurface(m, kCimDark);
                 for (float x : {-0.52f, -0.2f})
                     for (float z : {-0.19f, 0.19f}) boxAt(m, {0.03f, kTableTop - 0.04f, 0.03f}, {x, (kTableTop - 0.04f) / 2, z});
                 // Fixture and pipe: the pipe's rim 0.925 up, 0.1 under the seam ring.
                 boxAt(m, {0.1f, 0.065f, 0.1f}, {-0.3f, kTableTop + 0.0325f, 0});
                 paintSurface(m, kLight);
                 cylinderAt(m, 0.1f, 0.03f, {-0.3f, 0.825f, 0}, 24);
                 // The holder: a post and a cup round the nozzle.
                 paintSurface(m, kCimDark);
                 boxAt(m, {0.02f, 0.1f, 0.02f}, {kTorchRest.x - 0.03f, kTableTop + 0.05f, kTorchRest.z});
                 boxAt(m, {0.05f, 0.01f, 0.05f}, {kTorchRest.x, kTableTop + 0.095f, kTorchRest.z});
             }),
             {0, 0, 0});
}

// The torch 1 with its arc 11, balancer wires 13 and 14 and hose socket 15.
void torch(gfx::Clump& root)
{
    gfx::Clump* t = hangPart(root, shapePart(1, [](Modeller& m) {
                                 paintSurface(m, kBlue);
                                 boxAt(m, {0.03f, 0.09f, 0.03f}, {0, 0.045f, 0});
                                 paintSurface(m, kLight);
                                 cylinderAt(m, 0.1f, 0.008f, {0, -0.1f, 0}, 12);
                             }),
                             kTorchRest);
    if (!t) return;
    hangPart(*t, shapePart(11, [](Modeller& m) {
                 // The arc's glare: bright, lit by itself.
                 paintSurface(m, {1, 0.95f, 0.6f}, 1, 1);
                 boxAt(m, {0.045f, 0.03f, 0.045f}, {0, 0.005f, 0});
             }),
             {0, -0.1f, 0});
    hangPart(*t, tagBlock(15, kCimDark, {0.02f, 0.015f, 0.02f}, {0, 0.0075f, 0}), {0, 0.09f, 0});
    for (auto [tag, x] : {std::pair{13, 0.008f}, std::pair{14, -0.008f}})
        hangPart(*t, shapePart(tag, [](Modeller& m) {
                     paintSurface(m, kCimDark);
                     boxAt(m, {0.003f, 1.04f, 0.003f}, {0, 0.52f, 0});
                 }),
                 {x, 0.09f, 0});
}

// The welder with the wire feeder on top (hose outlet 41), the hose 5, the balancer rail on its post.
void welderAndHose(gfx::Clump& root)
{
    hangPart(root, shapePart(0, [](Modeller& m) {
                 paintSurface(m, kOrange);
                 boxAt(m, {0.26f, 0.5f, 0.3f}, {-0.36f, 0.25f, -0.42f});
                 paintSurface(m, kCimDark);
                 boxAt(m, {0.18f, 0.14f, 0.2f}, {-0.36f, 0.57f, -0.42f});
                 // The balancer rail 2 m up over the table, on a post behind the welder.
                 paintSurface(m, kGrey);
                 boxAt(m, {0.04f, 2.02f, 0.04f}, {-0.6f, 1.01f, -0.42f});
                 boxAt(m, {0.04f, 0.04f, 0.56f}, {-0.6f, 2.02f, -0.16f});
                 boxAt(m, {0.46f, 0.03f, 0.04f}, {-0.39f, 2.015f, 0.1f});
             }),
             {0, 0, 0});
    hangPart(root, tagBlock(41, kCimDark, {0.03f, 0.03f, 0.03f}), {-0.36f, 0.6f, -0.3f});
    hangPart(root, shapePart(5, [](Modeller& m) {
                 paintSurface(m, {0.1f, 0.1f, 0.1f});
                 boxAt(m, {0.014f, 0.44f, 0.014f}, {0, 0.22f, 0});
             }),
             {-0.36f, 0.6f, -0.3f});
}

// Four see-through screens round the table.
void screens(gfx::Clump& root)
{
    const float h = 1.2f;
    const std::pair<int, Vec3> walls[] = {{32, {-0.58f, h / 2, 0}}, {33, {-0.14f, h / 2, 0}}, {34, {-0.36f, h / 2, 0.25f}},
                                          {35, {-0.36f, h / 2, -0.25f}}};
    for (const auto& wall : walls) {
        const int tag = wall.first;
        const Vec3 at = wall.second;
        const bool alongZ = tag == 32 || tag == 33;
        hangPart(root, shapePart(tag, [&](Modeller& m) {
                     paintSurface(m, kGlass);
                     m.setOpacity(0.4f);
                     boxAt(m, alongZ ? Vec3{0.01f, h, 0.5f} : Vec3{0.44f, h, 0.01f}, at);
                 }),
                 {0, 0, 0});
    }
}

}  // namespace

gfx::ClumpPtr WeldStationShape()
{
    // No vertex of its own: the builder's clump brings the origin vertex that becomes vertex 1.
    gfx::ClumpPtr root = gfx::Clump::create();
    pedestal(*root);
    weldingTable(*root);
    torch(*root);
    welderAndHose(*root);
    screens(*root);
    return root;
}

}  // namespace sim3d
