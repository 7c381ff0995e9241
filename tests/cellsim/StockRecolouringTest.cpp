// The recolouring after cuts that looks again only round the vertices that moved: after every pass of a run of
// cuts (across the top, over the stock's edges, down to its floor, with a ball tool's slopes) each face has the
// colour and opacity a recolouring of every face gives; and it looks at every face when the stock's surfaces were
// changed by someone else, when its top came down or when the stock was built again.
#include "tests/cellsim/HostScene.h"

#include "sim3d/CellSim/MillingCut.h"
#include "sim3d/CellSim/StockRecolouring.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sim3d;

namespace {

// A stock of nx x nz cells as the control program builds it, on a parent of its own (its own box is its world).
struct Stock {
    Stock(int nx, int nz, float l = 0.03f, float h = 0.02f, float w = 0.02f)
    {
        gfx::Modeller m;
        m.beginClump();
        parent = m.endClump();
        record = WyObjectData::zeroed();
        clump = celltest::addStockMesh(*parent, record, l, h, w, nx, nz);
        clump->setJoint(gfx::Matrix());
    }
    void cut(gfx::Vec3 tip, const ToolShape& tool)
    {
        bool bottom = false;
        CutStock(*clump, clump->vertexCount(), tip, tool, clump->bounds().min.y, bottom);
    }
    gfx::ClumpPtr parent;
    WyObjectData record{};
    gfx::Clump* clump = nullptr;
};

// Faces whose colour or opacity differ between two stocks of the same making.
int differingFaces(const gfx::Clump& a, const gfx::Clump& b)
{
    int differ = 0;
    for (int p = 1; p <= a.polygonCount(); ++p)
        differ += a.polygon(p).color != b.polygon(p).color || a.polygon(p).opacity != b.polygon(p).opacity;
    return differ;
}

TEST(StockRecolouring, EveryPassColoursAsARecolouringOfEveryFace)
{
    Stock looked(60, 40), every(60, 40);
    StockRecolouring recolouring;
    const ToolShape endMill{1, 0.003f, 0, 0}, ball{2, 0.004f, 0, 0};
    struct Pass {
        const ToolShape* tool;
        float depth;     // below the top
        float z;         // across the stock, from its middle
    };
    // Across the top and out over both ends; deeper, to the floor (faces made see-through); a ball's slopes
    // along the far edge.
    const Pass passes[] = {{&endMill, 0.002f, 0}, {&endMill, 0.0195f, 0.005f}, {&ball, 0.004f, 0.0095f}};
    int looks = 0, whole = 0;
    for (const Pass& pass : passes)
        for (float x = -0.018f; x <= 0.018f; x += 0.0007f) {
            const gfx::Vec3 tip{x, 0.02f - pass.depth, pass.z};
            looked.cut(tip, *pass.tool);
            every.cut(tip, *pass.tool);
            recolouring.recolour(*looked.clump);
            RecolourStock(*every.clump);
            ++looks;
            whole += recolouring.lastWasWhole();
            ASSERT_EQ(differingFaces(*looked.clump, *every.clump), 0) << "x " << x << " depth " << pass.depth;
        }
    // Only the first pass needed every face.
    EXPECT_EQ(whole, 1) << "of " << looks;
    // The run made every kind of face.
    int steep = 0, floor = 0, cut = 0;
    for (int p = 1; p <= every.clump->polygonCount(); ++p) {
        const gfx::Polygon& poly = every.clump->polygon(p);
        steep += poly.color == gfx::Color{0.6f, 0, 0};
        cut += poly.color == gfx::Color{0.6f, 0.1f, 0.1f};
        floor += poly.opacity == 0;
    }
    EXPECT_GT(steep, 0);
    EXPECT_GT(cut, 0);
    EXPECT_GT(floor, 0);
}

TEST(StockRecolouring, LooksAtEveryFaceWhenTheStockChangedOtherwise)
{
    const ToolShape endMill{1, 0.003f, 0, 0};
    Stock looked(30, 20), every(30, 20);
    StockRecolouring recolouring;
    auto cutBoth = [&](gfx::Vec3 tip, const ToolShape& tool) {
        looked.cut(tip, tool);
        every.cut(tip, tool);
        recolouring.recolour(*looked.clump);
        RecolourStock(*every.clump);
    };
    cutBoth({0, 0.015f, 0}, endMill);
    cutBoth({0.002f, 0.015f, 0}, endMill);
    ASSERT_FALSE(recolouring.lastWasWhole());

    // Someone paints the cut faces over: the next recolouring finds them all again.
    for (Stock* s : {&looked, &every})
        for (int p = 1; p <= s->clump->polygonCount(); ++p) s->clump->editPolygon(p).color = {0, 0, 1};
    cutBoth({0.004f, 0.015f, 0}, endMill);
    EXPECT_TRUE(recolouring.lastWasWhole());
    EXPECT_EQ(differingFaces(*looked.clump, *every.clump), 0);

    // A tool wider than the stock takes its whole top down: the top the faces are measured against moved.
    cutBoth({0, 0.012f, 0}, ToolShape{1, 0.05f, 0, 0});
    EXPECT_TRUE(recolouring.lastWasWhole());
    EXPECT_EQ(differingFaces(*looked.clump, *every.clump), 0);

    // A stock built again (the same size, a new clump) is a new stock.
    Stock rebuilt(30, 20);
    rebuilt.cut({0, 0.015f, 0}, endMill);
    recolouring.recolour(*rebuilt.clump);
    EXPECT_TRUE(recolouring.lastWasWhole());
}

}  // namespace
