#pragma once
// The stand-in machine cell for drawing tests and benchmarks: the mill of resources/shapes, a
// pneumatic vise on its table and a height-field stock in the vise where the control program puts
// it, lit by two lights. The mill's enclosure (guards 11, door 18, frame 40) starts hidden, as the
// cell hides it for its own picks, so that the vise and the stock are seen from the front.
#include "gfx/Modeller.h"
#include "gfx/Scene.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gfxtest {

struct StandInCell {
    gfx::Scene scene;
    gfx::Clump* mill = nullptr;
    gfx::Clump* vise = nullptr;   // tag 200
    gfx::Clump* stock = nullptr;  // tag 400
    static constexpr gfx::Color kStockColor{0.9f, 0.15f, 0.1f};
    static constexpr gfx::Color kViseColor{0.15f, 0.3f, 0.7f};
    // Heights in the stock's frame: the top grid, and the floor a cut stops at, just above the
    // block that forms the stock's sides and bottom.
    static constexpr float kStockTop = 0.03f, kStockFloor = 0.0291f;
    static constexpr float kStockLength = 0.06f, kStockWidth = 0.04f;  // along x and z
    int cells = 0;

    // `cells` x `cells` grid over a 0.06 x 0.04 m stock 0.03 m high.
    explicit StandInCell(int gridCells) : cells(gridCells)
    {
        using namespace gfx;
        shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", ShapePath::Mode::Replace);
        mill = scene.add(readShape("ZORMILL.RWX"));
        if (!mill) return;
        for (int tag : {11, 18, 40}) mill->findTagged(tag)->setStateAll(kClumpOff);
        Clump* table = mill->findTagged(2);
        Modeller m;
        m.beginClump();
        m.vertex({0, 0, 0});
        m.embed(readShape("PneuVise.rwx"));
        ClumpPtr v = m.endClump();
        v->setTag(200);
        v->setJoint(Matrix::translation({-0.277086f + 0.139f, 0.124264f, -0.0238776f}));
        vise = table->addChild(std::move(v));
        const float l = kStockLength, w = kStockWidth, h = kStockTop;
        Modeller s;
        s.beginClump();
        s.setClumpTag(400);
        s.setSurface(0.6f, 0.2f, 0.1f);
        s.setColor(kStockColor.r, kStockColor.g, kStockColor.b);
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j) s.vertex({-l / 2 + l * j / cells, h, -w / 2 + w * i / cells});
        auto idx = [n = cells](int i, int j) { return i * (n + 1) + j + 1; };
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                int a = idx(i, j), b = idx(i, j + 1), c = idx(i + 1, j), d = idx(i + 1, j + 1);
                s.triangle(d, b, c);
                s.triangle(b, a, c);
            }
        // Sides and bottom as one block under the top grid.
        s.translate({0, h / 2 - 0.0005f, 0});
        s.block({l, h - 0.001f, w});
        ClumpPtr st = s.endClump();
        st->setJoint(Matrix::translation({l / 2 - 0.077f, 0.012f, 0.043f - w / 2}));
        stock = vise->addChild(std::move(st));
        scene.setAmbient(0.4f);
        scene.addLight({normalized(Vec3{-0.3f, -1, -0.5f}), {1, 1, 1}, 0.8f});
        scene.addLight({normalized(Vec3{0.5f, -0.4f, 0.8f}), {1, 1, 1}, 0.3f});
    }

    // The cut of the cell simulation: vertices of the stock's top within the tool's radius of its
    // axis are lowered to the tool's lower surface (flat or ball end), not below the floor. Only
    // the part of the grid under the tool is looked at.
    void cutStock(gfx::Vec3 tip, float radius, bool ball)
    {
        auto index = [&](float at, float size) { return std::clamp(int((at + size / 2) / size * float(cells)), 0, cells); };
        const int j0 = index(tip.x - radius, kStockLength), j1 = std::min(index(tip.x + radius, kStockLength) + 1, cells);
        const int i0 = index(tip.z - radius, kStockWidth), i1 = std::min(index(tip.z + radius, kStockWidth) + 1, cells);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                const int v = i * (cells + 1) + j + 1;
                gfx::Vec3 p = stock->vertex(v);
                float d = std::hypot(p.x - tip.x, p.z - tip.z);
                if (d > radius) continue;
                float h = ball ? tip.y + radius - std::sqrt(radius * radius - d * d) : tip.y;
                h = std::max(h, kStockFloor);
                if (h < p.y) stock->setVertex(v, {p.x, h, p.z});
            }
    }

    // Engraved lines 2.4 mm wide and 0.6 mm deep every 6 mm, a 6 mm groove curving across, a
    // 10 mm pocket 0.3 mm deep and a 4 mm hole down to the floor.
    void engraveStock()
    {
        for (float at = -0.027f; at <= 0.027f; at += 0.006f)
            for (float along = -0.03f; along <= 0.03f; along += 0.0003f) {
                cutStock({along, 0.0294f, at * 0.7f}, 0.0012f, true);
                cutStock({at, 0.0294f, along * 0.7f}, 0.0012f, true);
            }
        for (float x = -0.025f; x <= 0.025f; x += 0.0005f) cutStock({x, 0.0294f, -0.008f + 10 * x * x}, 0.003f, true);
        for (float x = -0.012f; x <= 0.0f; x += 0.0005f)
            for (float z = 0.006f; z <= 0.012f; z += 0.0005f) cutStock({x, 0.0297f, z}, 0.005f, false);
        cutStock({0.018f, 0.0f, 0.01f}, 0.002f, false);
    }

    // The colouring after a cut: steep faces dark red, cut floors red-brown, faces cut down to the
    // floor not drawn; faces that were not cut keep their colour.
    void recolourStock()
    {
        for (int p = 1; p <= stock->polygonCount(); ++p) {
            gfx::Vec3 n = stock->polygonNormal(p), c = stock->polygonCentre(p);
            if ((n.y == 0 && (n.x == 0 || n.z == 0)) || c.y >= kStockTop) continue;
            gfx::Polygon& poly = stock->editPolygon(p);
            if (std::fabs(n.y) < 0.95f) poly.color = {0.6f, 0, 0};
            else if (c.y < kStockFloor + 0.0001f) poly.opacity = 0;
            else poly.color = {0.6f, 0.1f, 0.1f};
        }
    }

    // Paints every face of the vise hierarchy in the vise colour, so that a pixel on any vise
    // part has a known colour.
    void paintVise()
    {
        vise->forEach([](gfx::Clump& c) {
            if (c.tag() == 400) return;
            c.forEachPolygon([](gfx::Polygon& p) { p.color = kViseColor; });
        });
    }
};

}  // namespace gfxtest
