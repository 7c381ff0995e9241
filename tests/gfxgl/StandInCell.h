#pragma once
// The stand-in machine cell for drawing tests and benchmarks: the mill of resources/shapes, a
// pneumatic vise on its table and a height-field stock in the vise, lit by two lights.
#include "gfx/Modeller.h"
#include "gfx/Scene.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

#include <string>

namespace gfxtest {

struct StandInCell {
    gfx::Scene scene;
    gfx::Clump* mill = nullptr;
    gfx::Clump* vise = nullptr;   // tag 200
    gfx::Clump* stock = nullptr;  // tag 400
    static constexpr gfx::Color kStockColor{0.9f, 0.15f, 0.1f};
    static constexpr gfx::Color kViseColor{0.15f, 0.3f, 0.7f};

    // `cells` x `cells` grid over a 0.06 x 0.04 m stock 0.03 m high.
    explicit StandInCell(int cells)
    {
        using namespace gfx;
        shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", ShapePath::Mode::Replace);
        mill = scene.add(readShape("ZORMILL.RWX"));
        if (!mill) return;
        Clump* table = mill->findTagged(2);
        Modeller m;
        m.beginClump();
        m.vertex({0, 0, 0});
        m.embed(readShape("PneuVise.rwx"));
        ClumpPtr v = m.endClump();
        v->setTag(200);
        v->setJoint(Matrix::translation({-0.277086f + 0.139f, 0.124264f, -0.0238776f}));
        vise = table->addChild(std::move(v));
        const float l = 0.06f, w = 0.04f, h = 0.03f;
        Modeller s;
        s.beginClump();
        s.setClumpTag(400);
        s.setSurface(0.6f, 0.2f, 0.1f);
        s.setColor(kStockColor.r, kStockColor.g, kStockColor.b);
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j) s.vertex({-l / 2 + l * j / cells, h, -w / 2 + w * i / cells});
        auto idx = [cells](int i, int j) { return i * (cells + 1) + j + 1; };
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
        st->setJoint(Matrix::translation({0.06f, 0.0f, 0.05f}));
        stock = vise->addChild(std::move(st));
        scene.setAmbient(0.4f);
        scene.addLight({normalized(Vec3{-0.3f, -1, -0.5f}), {1, 1, 1}, 0.8f});
        scene.addLight({normalized(Vec3{0.5f, -0.4f, 0.8f}), {1, 1, 1}, 0.3f});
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
