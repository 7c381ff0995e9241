// Corners shared between triangles must draw the same vertices and hand every triangle its own
// polygon, however the triangles share their vertices.
#include "gfx/SharedCorners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gfx;

namespace {

// A grid of cells, two triangles a cell, both ending on the cell's far corner; polygon = cell.
struct Grid {
    int n;
    std::vector<std::uint32_t> indices;
    std::vector<std::int32_t> polygons;
    explicit Grid(int cells) : n(cells)
    {
        auto v = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                indices.insert(indices.end(), {v(i, j), v(i, j + 1), v(i + 1, j + 1)});
                indices.insert(indices.end(), {v(i + 1, j), v(i, j), v(i + 1, j + 1)});
                polygons.insert(polygons.end(), 2, i * n + j);
            }
    }
};

// Every triangle draws its own vertices in its own order and its last corner carries its polygon.
void expectDrawsAsGiven(const SharedCorners& s, const std::vector<std::uint32_t>& indices,
                        const std::vector<std::int32_t>& polygons)
{
    ASSERT_EQ(s.elements.size(), indices.size());
    ASSERT_EQ(std::size_t(s.triangleCount()), polygons.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        ASSERT_EQ(std::uint32_t(s.corners[2 * s.elements[k]]), indices[k]) << "corner " << k;
    for (std::size_t t = 0; t < polygons.size(); ++t) {
        EXPECT_EQ(s.elements[3 * t + 2], s.provoking[t]);
        EXPECT_EQ(s.corners[2 * s.provoking[t] + 1], polygons[t]) << "triangle " << t;
    }
}

}  // namespace

TEST(SharedCorners, AGridSharesItsVerticesAndEachTriangleKeepsItsPolygon)
{
    Grid g(16);
    SharedCorners s;
    s.build(g.indices, g.polygons);
    expectDrawsAsGiven(s, g.indices, g.polygons);
    // About one corner a vertex, not one for each of a vertex's six triangles.
    const std::size_t vertices = std::size_t(17 * 17);
    EXPECT_LE(s.corners.size() / 2, vertices + std::size_t(16 * 16));
}

TEST(SharedCorners, TrianglesMeetingAtAVertexWithOtherPolygonsGetCornersOfTheirOwn)
{
    // A fan around vertex 0, every triangle ending there, in three polygons, one of them twice.
    const std::vector<std::uint32_t> indices{1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0};
    const std::vector<std::int32_t> polygons{7, 8, 7, 9};
    SharedCorners s;
    s.build(indices, polygons);
    expectDrawsAsGiven(s, indices, polygons);
    EXPECT_EQ(s.provoking[0], s.provoking[2]);
    EXPECT_NE(s.provoking[0], s.provoking[1]);
    EXPECT_NE(s.provoking[1], s.provoking[3]);
}

TEST(SharedCorners, RelabellingKeepsTheLayoutUnlessSharersWouldDiffer)
{
    Grid g(4);
    SharedCorners s;
    s.build(g.indices, g.polygons);

    // A new polygon for every cell: taken in place.
    std::vector<std::int32_t> recoloured(g.polygons);
    for (auto& p : recoloured) p = 100 - p;
    const auto elements = s.elements;
    ASSERT_TRUE(s.relabel(recoloured));
    EXPECT_EQ(s.elements, elements);
    expectDrawsAsGiven(s, g.indices, recoloured);

    // The two triangles of a cell share their last corner: they cannot part in place.
    std::vector<std::int32_t> split(recoloured);
    split[1] = 555;
    const auto corners = s.corners;
    EXPECT_FALSE(s.relabel(split));
    EXPECT_EQ(s.corners, corners);
    EXPECT_FALSE(s.relabel(std::vector<std::int32_t>(3, 0)));  // not one polygon a triangle

    s.build(g.indices, split);
    expectDrawsAsGiven(s, g.indices, split);
}
