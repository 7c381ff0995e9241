/*
 * Turns the stock's size into one ordered vertex list, then either writes it over the old clump,
 * when the grid is unchanged, or feeds it to a modeller that makes a new one. Faces refer to
 * vertices by position, so the list's order, the face loops and the volume sum must change
 * together. The cached size of the last mesh decides on reuse and gives the volume sum its grid
 * and uncut height.
 */
#include "cellview/scene/StockMesh.h"

#include "cellview/scene/SceneColor.h"

#include "gfx/Modeller.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMaxCells = 512;
constexpr float kBottom = 0.0001f;

struct Cache {
    float length = 0, height = 0, width = 0, cell = 0;
};
Cache g_cache;  // the scene is built on the user-interface thread only


// The top's edge points are repeated in the side strips, so nx = nz = 1 gives 4 top, 4 bottom and
// 16 strip vertices, 24 in all.
std::vector<gfx::Vec3> MeshVertices(float l, float h, float w, int nx, int nz)
{
    std::vector<gfx::Vec3> v;
    v.reserve(std::size_t((nx + 1) * (nz + 1) + 4 + 4 * (nx + nz + 2)) * 2);
    auto top = [&](int i, int j) {
        return gfx::Vec3{-l / 2 + float(j) * l / float(nx), h, -w / 2 + float(i) * w / float(nz)};
    };
    for (int i = 0; i <= nz; ++i)
        for (int j = 0; j <= nx; ++j) v.push_back(top(i, j));
    v.push_back({-l / 2, kBottom, -w / 2});
    v.push_back({-l / 2, kBottom, w / 2});
    v.push_back({l / 2, kBottom, w / 2});
    v.push_back({l / 2, kBottom, -w / 2});
    auto pair = [&](gfx::Vec3 t) {
        v.push_back({t.x, kBottom, t.z});
        v.push_back(t);
    };
    for (int i = 0; i <= nz; ++i) pair(top(i, 0));
    for (int j = 0; j <= nx; ++j) pair(top(nz, j));
    for (int i = nz; i >= 0; --i) pair(top(i, nx));
    for (int j = nx; j >= 0; --j) pair(top(0, j));
    return v;
}

}  // namespace

int StockMeshCells(float size, float cellSize)
{
    const double quotient = double(size) / double(cellSize);
    if (!(quotient < kMaxCells)) return kMaxCells;  // also a cell size of 0 (or none at all)
    // The grid is later stretched to fill the side: 0.1 over 0.03 gives 3 cells, each about 0.0333
    // long.
    return std::max(1, int(std::trunc(quotient)));
}

void ForgetStockMeshCache() { g_cache.cell = 0; }

StockMesh BuildStockMesh(float length, float height, float width, float cellSize, int color, gfx::Clump* old)
{
    const int nx = StockMeshCells(length, cellSize);
    const int nz = StockMeshCells(width, cellSize);
    const std::vector<gfx::Vec3> vertices = MeshVertices(length, height, width, nx, nz);
    StockMesh mesh;
    mesh.vertexCount = int(vertices.size());
    const gfx::Color rgb = SceneColor(color);

    // Height is left out of the test because each vertex is rewritten anyway, and the faces stay
    // valid because they depend on nx and nz alone. The vertex count turns away an old clump of
    // another shape.
    if (old && length == g_cache.length && width == g_cache.width && cellSize == g_cache.cell &&
        old->vertexCount() == mesh.vertexCount) {
        for (int i = 1; i <= mesh.vertexCount; ++i) old->setVertex(i, vertices[std::size_t(i - 1)]);
        old->forEachPolygon([&](gfx::Polygon& p) {
            p.opacity = 1;
            p.surface = {0.6f, 0.2f, 0.1f};
            p.color = rgb;
        });
        g_cache.height = height;
        mesh.clump = old;
        return mesh;
    }
    if (old) gfx::Clump::destroy(old);
    g_cache = {length, height, width, cellSize};

    gfx::Modeller m;
    m.beginClump();
    m.setMode(6);
    m.setLightSampling(gfx::kSamplingFacet);
    m.setSurface(0.6f, 0.2f, 0.1f);
    m.setColor(rgb.r, rgb.g, rgb.b);
    m.setOpacity(1);
    for (const gfx::Vec3& p : vertices) m.vertex(p);
    // The modeller's vertex numbers start at 1: with nx = 2, row 1 begins at 4.
    auto top = [nx](int i, int j) { return i * (nx + 1) + j + 1; };
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nx; ++j) {
            const int a = top(i, j), b = top(i, j + 1), c = top(i + 1, j), d = top(i + 1, j + 1);
            m.triangle(d, b, c);
            m.triangle(b, a, c);
        }
    const int corner = (nx + 1) * (nz + 1) + 1;
    m.quad(corner + 3, corner + 2, corner + 1, corner);
    // Four strips of (bottom, top) pairs, each its own run of vertices.
    int first = corner + 4;
    // The counts follow the order in which MeshVertices pushed the strips; n pairs make n - 1
    // quads, and no quad joins two strips.
    for (int count : {nz + 1, nx + 1, nz + 1, nx + 1}) {
        for (int k = 0; k + 1 < count; ++k) {
            const int bk = first + 2 * k;
            m.quad(bk + 2, bk + 3, bk + 1, bk);
        }
        first += 2 * count;
    }
    mesh.made = m.endClump();
    mesh.clump = mesh.made.get();
    return mesh;
}

double StockMeshRemovedVolume(const gfx::Clump& mesh)
{
    if (g_cache.cell == 0) return 0;
    const int nx = StockMeshCells(g_cache.length, g_cache.cell);
    const int nz = StockMeshCells(g_cache.width, g_cache.cell);
    if (mesh.vertexCount() != (nx + 1) * (nz + 1) + 4 + 4 * (nx + nz + 2)) return 0;
    auto depth = [&](int i, int j) { return double(g_cache.height) - double(mesh.vertex(i * (nx + 1) + j + 1).y); };
    double sum = 0;
    // One corner lowered by 0.004 adds 0.001 here; the cell area, equal for all cells, is
    // multiplied in at the end.
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nx; ++j) sum += (depth(i, j) + depth(i, j + 1) + depth(i + 1, j) + depth(i + 1, j + 1)) / 4;
    return sum * (double(g_cache.length) / nx) * (double(g_cache.width) / nz);
}
