// The cuttable stock mesh: its grid, its faces, the cache that restores a cut stock, and its bounds.
#include "cellview/scene/StockMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kInch = 0.0254f;
// Inches as the scene takes them: converted in double precision, then held in 32 bits.
float Metres(double inches) { return float(inches * 0.0254); }

TEST(StockMesh, GridCellsAreAtLeastTheCellSizeAtMost512AndNeverNone)
{
    // 3 x 2 inches at 0.02 inch: the 32-bit metre values give quotients just below 150 and 100.
    EXPECT_EQ(StockMeshCells(Metres(3), Metres(0.02)), 149);
    EXPECT_EQ(StockMeshCells(Metres(2), Metres(0.02)), 99);
    EXPECT_EQ(StockMeshCells(3 * kInch, 0.0001f * kInch), 512);
    // A stock smaller than one cell, and a cell size of 0 from the settings, still make a mesh.
    EXPECT_EQ(StockMeshCells(0.01f * kInch, 0.1f * kInch), 1);
    EXPECT_EQ(StockMeshCells(3 * kInch, 0.0f), 512);
    EXPECT_EQ(StockMeshCells(0.0f, 0.0f), 512);
    EXPECT_EQ(StockMeshCells(0.0f, 0.02f * kInch), 1);

    ForgetStockMeshCache();
    StockMesh mesh = BuildStockMesh(Metres(3), Metres(1.5), Metres(2), Metres(0.02), 255, nullptr);
    ASSERT_TRUE(mesh.made);
    EXPECT_EQ(mesh.vertexCount, 150 * 100 + 4 + 4 * 250);
    EXPECT_EQ(mesh.clump->vertexCount(), 16004);
    StockMesh tiny = BuildStockMesh(0.01f * kInch, 0.5f * kInch, 0.01f * kInch, 0, 255, nullptr);
    ASSERT_TRUE(tiny.made);
    const gfx::Box box = tiny.clump->bounds();
    EXPECT_NEAR(box.max.x - box.min.x, 0.01f * kInch, 1e-7f);
    for (const gfx::Vec3& v : tiny.clump->vertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
}

TEST(StockMesh, EveryFaceLooksOutOfTheStock)
{
    ForgetStockMeshCache();
    const float l = 0.05f, h = 0.02f, w = 0.03f;
    StockMesh mesh = BuildStockMesh(l, h, w, 0.004f, 0x0000FF, nullptr);
    gfx::Clump& c = *mesh.clump;
    const gfx::Vec3 centre{0, h / 2, 0};
    int up = 0, down = 0;
    for (int i = 1; i <= c.polygonCount(); ++i) {
        const gfx::Vec3 n = c.polygonNormal(i), at = c.polygonCentre(i);
        const gfx::Vec3 out{at.x - centre.x, at.y - centre.y, at.z - centre.z};
        EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0) << "face " << i;
        up += n.y > 0.99f;
        down += n.y < -0.99f;
    }
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 2 * 12 * 7);  // nx = 12, nz = 7 cells, two triangles each
    EXPECT_EQ(c.polygon(1).color, (gfx::Color{1, 0, 0}));
}

TEST(StockMesh, SameLengthWidthAndCellReuseTheClumpAndRestoreItsSurface)
{
    ForgetStockMeshCache();
    gfx::ClumpPtr owner = std::move(BuildStockMesh(0.05f, 0.02f, 0.03f, 0.005f, 255, nullptr).made);
    gfx::Clump* first = owner.get();
    // A cut: a vertex lowered, a face darkened and see-through.
    first->setVertex(5, {first->vertex(5).x, 0.001f, first->vertex(5).z});
    first->editPolygon(3).color = {0.2f, 0, 0};
    first->editPolygon(3).opacity = 0;

    // Only the height differs: the same clump, every vertex at the new height, the surface as new.
    StockMesh again = BuildStockMesh(0.05f, 0.03f, 0.03f, 0.005f, 0x00FF00, first);
    EXPECT_FALSE(again.made);
    EXPECT_EQ(again.clump, first);
    EXPECT_FLOAT_EQ(first->vertex(5).y, 0.03f);
    EXPECT_EQ(first->polygon(3).color, (gfx::Color{0, 1, 0}));
    EXPECT_EQ(first->polygon(3).opacity, 1);

    // A new width: a new clump, the old one is gone.
    const std::uint32_t oldHandle = first->handle();
    gfx::ClumpPtr parent = gfx::Clump::create();
    parent->addChild(std::move(owner));
    StockMesh wider = BuildStockMesh(0.05f, 0.03f, 0.04f, 0.005f, 255, first);
    EXPECT_TRUE(wider.made);
    EXPECT_EQ(gfx::Clump::fromHandle(oldHandle), nullptr);
    EXPECT_EQ(parent->childCount(), 0);
}

TEST(StockMesh, TheRemovedVolumeIsWhatTheCutLoweredUnderTheTop)
{
    // 2 x 1 x 1 inches in cells of about 0.1 inch.
    ForgetStockMeshCache();
    StockMesh mesh = BuildStockMesh(2 * kInch, 1 * kInch, 1 * kInch, 0.1f * kInch, 255, nullptr);
    ASSERT_TRUE(mesh.made);
    gfx::Clump& stock = *mesh.clump;
    EXPECT_EQ(StockMeshRemovedVolume(stock), 0);
    // A pocket over 5 x 3 cells (grid points 5..10 along x, 3..6 along z) lowered 0.25 inch: its own cells lose
    // their whole depth, the 16 cells along its sides half of it (two corners of four), the 4 at its corners a
    // quarter.
    const int nx = StockMeshCells(2 * kInch, 0.1f * kInch), nz = StockMeshCells(1 * kInch, 0.1f * kInch);
    for (int i = 3; i <= 6; ++i)
        for (int j = 5; j <= 10; ++j) {
            const int index = i * (nx + 1) + j + 1;
            gfx::Vec3 v = stock.vertex(index);
            v.y -= 0.25f * kInch;
            stock.setVertex(index, v);
        }
    const double cell = (2.0 / nx) * (1.0 / nz), cubicInch = double(kInch) * kInch * kInch;
    EXPECT_NEAR(StockMeshRemovedVolume(stock) / cubicInch, (15 + 16 / 2.0 + 4 / 4.0) * cell * 0.25, 1e-5);
    // Another clump is not the mesh it measures.
    gfx::ClumpPtr other = gfx::Clump::create();
    EXPECT_EQ(StockMeshRemovedVolume(*other), 0);
}

}  // namespace
