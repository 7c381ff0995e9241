#include "gfx/GridDetail.h"
#include "gfx/Modeller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

using namespace gfx;

namespace {

enum class Cells { AntiDiagonal, MainDiagonal, Quads };

// A grid of cols x rows cells, 0.01 apart in x (columns) and z (rows), heights from `height`,
// optionally after a block (8 vertices and 6 faces) so that it does not start at vertex 1.
ClumpPtr gridClump(int cols, int rows, Cells cells, bool afterBlock = false,
                   const std::function<float(int, int)>& height = [](int, int) { return 0.0f; })
{
    Modeller m;
    m.beginClump();
    if (afterBlock) m.block({1, 1, 1});
    const int base = afterBlock ? 8 : 0;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) m.vertex({0.01f * j, height(i, j), 0.01f * i});
    auto idx = [&](int i, int j) { return base + i * (cols + 1) + j + 1; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            int a = idx(i, j), b = idx(i, j + 1), c = idx(i + 1, j), d = idx(i + 1, j + 1);
            switch (cells) {
            case Cells::AntiDiagonal: m.triangle(d, b, c), m.triangle(b, a, c); break;
            case Cells::MainDiagonal: m.triangle(a, d, b), m.triangle(a, c, d); break;
            case Cells::Quads: m.quad(a, c, d, b); break;
            }
        }
    return m.endClump();
}

// A camera at `eye` looking at `target` with a square image.
Camera looking(Vec3 eye, Vec3 target, int pixels = 400, float window = 0.5f)
{
    Camera cam(pixels, pixels);
    cam.setViewWindow(window, window);
    cam.setPosition(eye);
    cam.pointAt(target);
    return cam;
}

struct Triangles {
    std::vector<std::uint32_t> indices;
    std::vector<std::int32_t> polygons;
    std::size_t count() const { return polygons.size(); }
};

Triangles draw(const Clump& c, const GridDetail& g, const std::vector<std::uint8_t>& levels)
{
    Triangles t;
    g.triangulate(c, levels, t.indices, t.polygons);
    return t;
}

}  // namespace

TEST(GridDetail, FindsTheGridRunOfAClump)
{
    struct Case {
        const char* name;
        ClumpPtr clump;
        bool found;
        GridLayout expected;
    };
    // A cell in row 5 made of a repeated triangle ends the run after five rows.
    ClumpPtr broken = gridClump(12, 9, Cells::AntiDiagonal);
    {
        Modeller m;
        m.beginClump();
        for (int v = 1; v <= broken->vertexCount(); ++v) m.vertex(broken->vertex(v));
        for (int p = 1; p <= broken->polygonCount(); ++p) {
            const auto& v = broken->polygon(p).vertices;
            if (p == 2 * (5 * 12 + 3) + 2) m.triangle(v[0], v[1], v[2] == 1 ? 2 : 1);
            else m.polygon(v);
        }
        broken = m.endClump();
    }
    Case cases[] = {
        {"stock layout", gridClump(40, 24, Cells::AntiDiagonal), true, {0, 41, 40, 24, 1, 2, true}},
        {"main diagonal", gridClump(10, 10, Cells::MainDiagonal), true, {0, 11, 10, 10, 1, 2, false}},
        {"quads after a block", gridClump(16, 9, Cells::Quads, true), true, {8, 17, 16, 9, 7, 1, true}},
        {"broken in row 5", std::move(broken), false, {}},
        {"too few columns", gridClump(6, 30, Cells::AntiDiagonal), false, {}},
        {"a sphere", [] {
             Modeller m;
             m.beginClump();
             m.sphere(1, 24);
             return m.endClump();
         }(), false, {}},
    };
    for (auto& c : cases) {
        auto g = findGrid(*c.clump, 8);
        ASSERT_EQ(g.has_value(), c.found) << c.name;
        if (!g) continue;
        EXPECT_EQ(g->firstVertex, c.expected.firstVertex) << c.name;
        EXPECT_EQ(g->rowStride, c.expected.rowStride) << c.name;
        EXPECT_EQ(g->columns, c.expected.columns) << c.name;
        EXPECT_EQ(g->rows, c.expected.rows) << c.name;
        EXPECT_EQ(g->firstPolygon, c.expected.firstPolygon) << c.name;
        EXPECT_EQ(g->polygonsPerCell, c.expected.polygonsPerCell) << c.name;
        EXPECT_EQ(g->splitAntiDiagonal, c.expected.splitAntiDiagonal) << c.name;
    }
    // With a lower minimum the broken grid gives its first five rows.
    auto five = findGrid(*cases[3].clump, 5);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->rows, 5);
}

TEST(GridDetail, LevelsFollowTheDistanceAndTilesOutsideTheViewAreLeftOut)
{
    ClumpPtr c = gridClump(128, 128, Cells::AntiDiagonal);  // 1.28 m square, 4 x 4 tiles
    auto layout = findGrid(*c);
    ASSERT_TRUE(layout);
    GridDetail g(*c, *layout);
    const Vec3 centre{0.64f, 0, 0.64f};
    struct Case {
        const char* name;
        Camera cam;
        Real maxPixels;
        int minLevel, maxLevel;  // over the tiles in view
        int culled;
    };
    const Case cases[] = {
        // 400 pixels over a view window of 0.5: a 1 cm cell is 4 / depth pixels.
        // From 200 m a cell is 0.02 pixels: the coarsest blocks.
        {"far", looking(centre + Vec3{0, 200, 1}, centre), 1, 5, 5, 0},
        // From 1 m a cell is 4 pixels: single cells.
        {"near", looking(centre + Vec3{0, 1, 0.01f}, centre), 1, 0, 0, 0},
        {"no coarsening", looking(centre + Vec3{0, 200, 1}, centre), 0, 0, 0, 0},
        // From 9 m a cell is 0.44 pixels: blocks of two, or of four with two pixels allowed.
        {"middle", looking(centre + Vec3{0, 9, 0.01f}, centre), 1, 1, 1, 0},
        {"middle, two pixels", looking(centre + Vec3{0, 9, 0.01f}, centre), 2, 2, 2, 0},
        {"looking away", looking(centre + Vec3{0, 1, 0}, centre + Vec3{0, 2, 0.1f}), 1, 0, 0, 16},
        // Down onto one corner tile from close by: the other tiles are outside the view.
        {"one tile", looking({0.16f, 0.3f, 0.16f}, {0.16f, 0, 0.1601f}), 1, 0, 0, 15},
    };
    for (const auto& k : cases) {
        auto levels = g.chooseLevels(Matrix(), k.cam, k.maxPixels);
        ASSERT_EQ(levels.size(), 16u);
        int culled = 0, lo = 99, hi = -1;
        for (auto l : levels) {
            if (l == GridDetail::kCulled) {
                ++culled;
                continue;
            }
            lo = std::min(lo, int(l)), hi = std::max(hi, int(l));
        }
        EXPECT_EQ(culled, k.culled) << k.name;
        if (culled == 16) continue;
        EXPECT_EQ(lo, k.minLevel) << k.name;
        EXPECT_EQ(hi, k.maxLevel) << k.name;
    }
    // A placement that scales the grid up ten times makes its cells ten times larger.
    auto far = looking(centre * 10 + Vec3{0, 200, 1}, centre * 10);
    auto levels = g.chooseLevels(Matrix::scaling({10, 10, 10}), far, 1);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 2);
}

TEST(GridDetail, SingleCellsAreTheClumpsOwnPolygonsAndBlocksFewer)
{
    ClumpPtr c = gridClump(64, 40, Cells::AntiDiagonal, true);
    auto layout = findGrid(*c);
    ASSERT_TRUE(layout);
    GridDetail g(*c, *layout);
    const std::vector<std::uint8_t> fine(std::size_t(g.tileRows() * g.tileColumns()), 0);
    Triangles t = draw(*c, g, fine);
    ASSERT_EQ(t.count(), std::size_t(layout->polygonCount()));
    std::set<int> seen(t.polygons.begin(), t.polygons.end());
    EXPECT_EQ(seen.size(), t.count());
    for (std::size_t k = 0; k < t.count(); ++k) {
        const auto& v = c->polygon(t.polygons[k]).vertices;
        for (int n = 0; n < 3; ++n) EXPECT_EQ(t.indices[3 * k + std::size_t(n)], std::uint32_t(v[std::size_t(n)] - 1));
    }
    // Blocks of 32 cells where they fit; the 8 rows left over at the foot take blocks of 8, so
    // each block of 32 above them is a fan through the three vertices they add to its foot.
    const std::vector<std::uint8_t> coarse(fine.size(), GridDetail::kTileLog);
    EXPECT_EQ(draw(*c, g, coarse).count(), 2u * 7 + 2u * 8);
    // A texture on one face leaves that face to the caller and its cell to single cells.
    c->editPolygon(layout->cellPolygon(3, 5)).texture = std::make_shared<Texture>("t", Raster(1, 1));
    c->editPolygon(layout->cellPolygon(3, 5)).uvs = {{0, 0}, {1, 0}, {1, 1}};
    g.updateMaterials(*c);
    Triangles withTexture = draw(*c, g, fine);
    EXPECT_EQ(withTexture.count(), t.count() - 1);
    EXPECT_EQ(std::count(withTexture.polygons.begin(), withTexture.polygons.end(), layout->cellPolygon(3, 5)), 0);
    EXPECT_GT(draw(*c, g, coarse).count(), 2u * 7 + 2u * 8);
}

// Random heights, patches of other colours, see-through and not drawn, and a textured face, seen at
// a slant so that the blocks range from single cells to the coarsest: the triangles must cover
// every cell exactly once (faces of opacity 0 included, as the caller leaves them out), meet edge
// to edge (a crack shows as an edge used by one triangle only), and keep every cell's opacity.
TEST(GridDetail, MixedBlocksMeetWithoutCracksAndKeepEveryCellsOpacity)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> h(0, 0.002f);
    std::vector<float> heights(257 * 257);
    for (float& x : heights) x = h(rng);
    for (Cells kind : {Cells::AntiDiagonal, Cells::Quads}) {
        ClumpPtr c = gridClump(256, 200, kind, false, [&](int i, int j) { return heights[std::size_t(i) * 257 + j]; });
        auto layout = findGrid(*c);
        ASSERT_TRUE(layout);
        auto cellOf = [&](int i, int j) { return layout->cellPolygon(i, j); };
        auto paint = [&](int i0, int j0, int n, Color col, float opacity) {
            for (int i = i0; i < i0 + n; ++i)
                for (int j = j0; j < j0 + n; ++j)
                    for (int k = 0; k < layout->polygonsPerCell; ++k) {
                        Polygon& p = c->editPolygon(cellOf(i, j) + k);
                        p.color = col;
                        p.opacity = opacity;
                    }
        };
        paint(10, 10, 37, {0.6f, 0, 0}, 1);
        paint(100, 150, 9, {0.6f, 0.1f, 0.1f}, 1);
        paint(40, 200, 3, {1, 1, 1}, 0);
        paint(120, 60, 20, {0.5f, 0.5f, 1}, 0.5f);
        // One triangle of a cell in another colour: that cell has two materials.
        c->editPolygon(cellOf(150, 20)).color = {0, 1, 0};
        Polygon& tex = c->editPolygon(cellOf(70, 70));
        tex.texture = std::make_shared<Texture>("t", Raster(1, 1));
        tex.uvs.assign(tex.vertices.size(), Uv{});
        GridDetail g(*c, *layout);

        // Blocks of up to 20 pixels: from single cells near the camera to blocks of 16 far off.
        Camera cam = looking({-0.3f, 0.25f, -0.3f}, {1.2f, 0, 1.0f}, 800, 1.2f);
        auto levels = g.chooseLevels(Matrix(), cam, 20);
        std::set<int> distinct(levels.begin(), levels.end());
        ASSERT_EQ(distinct.count(GridDetail::kCulled), 0u);
        ASSERT_GE(distinct.size(), 3u);

        Triangles t = draw(*c, g, levels);
        EXPECT_LT(t.count(), std::size_t(layout->polygonCount() * (kind == Cells::Quads ? 2 : 1)) / 2);
        // The textured face is drawn by the caller from the clump's own corners.
        const auto& tv = c->polygon(cellOf(70, 70)).vertices;
        for (std::size_t k = 1; k + 1 < tv.size(); ++k) {
            t.indices.insert(t.indices.end(), {std::uint32_t(tv[0] - 1), std::uint32_t(tv[k] - 1), std::uint32_t(tv[k + 1] - 1)});
            t.polygons.push_back(cellOf(70, 70));
        }
        auto rowCol = [&](std::uint32_t v) { return std::pair{int(v) / layout->rowStride, int(v) % layout->rowStride}; };
        double area = 0;
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t k = 0; k < t.count(); ++k) {
            std::uint32_t v[3] = {t.indices[3 * k], t.indices[3 * k + 1], t.indices[3 * k + 2]};
            auto [i0, j0] = rowCol(v[0]);
            auto [i1, j1] = rowCol(v[1]);
            auto [i2, j2] = rowCol(v[2]);
            area += std::fabs(double(j1 - j0) * (i2 - i0) - double(j2 - j0) * (i1 - i0)) / 2;
            for (int e = 0; e < 3; ++e) ++edges[std::minmax(v[e], v[(e + 1) % 3])];
            // Faces of opacity 0 stay so, and see-through faces stay see-through.
            const double ci = (i0 + i1 + i2) / 3.0, cj = (j0 + j1 + j2) / 3.0;
            const Polygon& drawn = c->polygon(t.polygons[k]);
            const Polygon& under = c->polygon(cellOf(int(ci), int(cj)));
            EXPECT_EQ(under.opacity, drawn.opacity) << "triangle " << k << " over cell " << int(ci) << "," << int(cj);
        }
        EXPECT_DOUBLE_EQ(area, 256.0 * 200.0);
        int open = 0;
        for (const auto& [e, n] : edges) {
            auto [ia, ja] = rowCol(e.first);
            auto [ib, jb] = rowCol(e.second);
            const bool onBorder = (ia == ib && (ia == 0 || ia == 200)) || (ja == jb && (ja == 0 || ja == 256));
            EXPECT_TRUE(n == 2 || (n == 1 && onBorder)) << "edge " << ia << "," << ja << " - " << ib << "," << jb << " used " << n;
            open += n == 1 && !onBorder;
        }
        EXPECT_EQ(open, 0);
    }
}

TEST(GridDetail, VertexWritesRefitTheTilesThatHoldTheVertex)
{
    ClumpPtr c = gridClump(96, 96, Cells::AntiDiagonal);  // 3 x 3 tiles
    auto layout = findGrid(*c);
    ASSERT_TRUE(layout);
    GridDetail g(*c, *layout);
    // Looking down at a point 1 m above the grid's corner shared by the four tiles at (32, 32):
    // nothing of the flat grid is in view.
    Camera cam = looking({0.32f, 1.5f, 0.32f}, {0.32f, 0, 0.3201f}, 100, 0.01f);
    cam.setFarClip(0.6f);
    auto visible = [&] {
        auto l = g.chooseLevels(Matrix(), cam, 1);
        return int(std::count_if(l.begin(), l.end(), [](std::uint8_t x) { return x != GridDetail::kCulled; }));
    };
    EXPECT_EQ(visible(), 0);
    const std::uint64_t before = c->geometryVersion();
    c->setVertex(layout->vertex(32, 32) + 1, {0.32f, 1, 0.32f});
    c->setVertex(layout->vertex(90, 5) + 1, {0.05f, 0.001f, 0.9f});
    EXPECT_EQ(visible(), 0);  // not refitted yet
    g.updateGeometry(*c, before);
    EXPECT_EQ(visible(), 4);
    // Writes older than the version given are not looked at again.
    c->setVertex(layout->vertex(32, 32) + 1, {0.32f, 0, 0.32f});
    const std::uint64_t after = c->geometryVersion();
    g.updateGeometry(*c, after);
    EXPECT_EQ(visible(), 4);
    g.updateGeometry(*c, before);
    EXPECT_EQ(visible(), 0);
}

TEST(GridDetail, BlocksTakeTheSurfaceMostOfTheirCellsHave)
{
    ClumpPtr c = gridClump(32, 32, Cells::AntiDiagonal);
    auto layout = findGrid(*c);
    ASSERT_TRUE(layout);
    auto paint = [&](int i0, int j0, int n, Color col) {
        for (int i = i0; i < i0 + n; ++i)
            for (int j = j0; j < j0 + n; ++j)
                for (int k = 0; k < 2; ++k) c->editPolygon(layout->cellPolygon(i, j) + k).color = col;
    };
    const Color a{1, 0, 0}, b{0, 1, 0}, speck{0, 0, 1};
    paint(0, 0, 32, a);
    paint(16, 0, 16, b);   // one quarter
    paint(3, 20, 1, speck);
    GridDetail g(*c, *layout);
    const std::vector<std::uint8_t> one{GridDetail::kTileLog};
    Triangles t = draw(*c, g, one);
    ASSERT_EQ(t.count(), 2u);
    EXPECT_EQ(c->polygon(t.polygons[0]).color, a);
    // Opacity is kept exactly: a cell of opacity 0 breaks the blocks round it up into finer ones
    // and is itself left out.
    c->editPolygon(layout->cellPolygon(7, 9)).opacity = 0;
    c->editPolygon(layout->cellPolygon(7, 9) + 1).opacity = 0;
    g.updateMaterials(*c);
    t = draw(*c, g, one);
    EXPECT_GT(t.count(), 2u);
    for (std::size_t k = 0; k < t.count(); ++k) {
        const Polygon& drawn = c->polygon(t.polygons[k]);
        EXPECT_TRUE(drawn.color == a || drawn.color == b || drawn.color == speck);
    }
    EXPECT_EQ(std::count(t.polygons.begin(), t.polygons.end(), layout->cellPolygon(7, 9)), 1);
}

// A change of colours alone keeps the triangles: relabelling the blocks gives the polygons a fresh
// triangulation gives. A change of layer (see-through, not drawn) or texture must be told apart.
TEST(GridDetail, ColourEditsRelabelTheBlocksAsAFreshTriangulationDoes)
{
    ClumpPtr c = gridClump(64, 64, Cells::AntiDiagonal);
    auto layout = findGrid(*c);
    ASSERT_TRUE(layout);
    const Color red{1, 0, 0}, green{0, 1, 0};
    auto paintCell = [&](int i, int j, auto&& edit) {
        for (int k = 0; k < layout->polygonsPerCell; ++k) edit(c->editPolygon(layout->cellPolygon(i, j) + k));
    };
    GridDetail g(*c, *layout);
    // Blocks of all sizes side by side: the coarsest near one corner, single cells at the other.
    const std::vector<std::uint8_t> levels{5, 3, 1, 0};
    std::vector<std::uint32_t> indices;
    std::vector<std::int32_t> polygons;
    std::vector<GridDetail::BlockTriangles> blocks;
    g.triangulate(*c, levels, indices, polygons, &blocks);
    ASSERT_FALSE(blocks.empty());

    const struct {
        const char* what;
        std::function<void()> edit;
        bool sameLayout;
    } cases[] = {
        {"three quarters of a 2 x 2 block turn green",
         [&] {
             for (auto [i, j] : {std::pair{40, 8}, {40, 9}, {41, 8}}) paintCell(i, j, [&](Polygon& p) { p.color = green; });
         },
         true},
        {"most of a whole tile turns red again, a speck stays green",
         [&] {
             for (int i = 0; i < 32; ++i)
                 for (int j = 0; j < 32; ++j)
                     paintCell(i, j, [&](Polygon& p) { p.color = (i + j) % 7 ? red : green; });
         },
         true},
        {"a cell goes see-through", [&] { paintCell(5, 6, [](Polygon& p) { p.opacity = 0.5f; }); }, false},
        {"a cell is cut through (not drawn)", [&] { paintCell(40, 40, [](Polygon& p) { p.opacity = 0; }); }, false},
    };
    std::uint64_t seen = c->materialVersion();
    for (const auto& k : cases) {
        const std::uint64_t layoutBefore = g.layoutVersion();
        k.edit();
        g.updateMaterials(*c, seen);
        seen = c->materialVersion();
        EXPECT_EQ(g.layoutVersion() == layoutBefore, k.sameLayout) << k.what;
        std::vector<std::uint32_t> freshIndices;
        std::vector<std::int32_t> freshPolygons;
        std::vector<GridDetail::BlockTriangles> freshBlocks;
        g.triangulate(*c, levels, freshIndices, freshPolygons, &freshBlocks);
        if (!k.sameLayout) {
            indices = freshIndices, polygons = freshPolygons, blocks = freshBlocks;
            continue;
        }
        ASSERT_EQ(freshIndices, indices) << k.what;
        g.relabel(blocks, polygons);
        EXPECT_EQ(polygons, freshPolygons) << k.what;
    }
}
