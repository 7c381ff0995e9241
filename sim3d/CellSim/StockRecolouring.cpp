/*
 * Keeps the colours of a milled stock up to date by comparing its vertices with a copy from the
 * last pass. recolour decides between a whole pass and a partial one; takeStock builds the lookup
 * tables for a new stock, and recolourAround uses them to find the faces that meet at a moved
 * vertex. The versions, top height and vertex copy stored at the end of a pass are what the next
 * one is judged against.
 */
#include "sim3d/CellSim/StockRecolouring.h"

#include "sim3d/CellSim/MillingCut.h"

namespace sim3d {

// The geometry version may have grown since the last pass, as cuts raise it, but a lower one means
// another stock.
bool StockRecolouring::sameStock(const gfx::Clump& stock) const
{
    return clump_ == &stock && handle_ == stock.handle() && topology_ == stock.topologyVersion() &&
           vertices_ == stock.vertexCount() && polygons_ == stock.polygonCount() && geometry_ <= stock.geometryVersion();
}

void StockRecolouring::takeStock(const gfx::Clump& stock)
{
    clump_ = &stock;
    handle_ = stock.handle();
    topology_ = stock.topologyVersion();
    vertices_ = stock.vertexCount();
    polygons_ = stock.polygonCount();
    grid_ = gfx::findGrid(stock);
    otherStart_.assign(std::size_t(vertices_) + 1, 0);
    otherFaces_.clear();
    if (!grid_) return;
    auto others = [&](auto&& visit) {
        for (int p = 1; p <= polygons_; ++p)
            if (!grid_->ownsPolygon(p))
                for (int v : stock.polygon(p).vertices) visit(v - 1, p);
    };
    // Counts go one slot too far on purpose, so that the running sum turns them into start
    // positions. With 2, 0 and 3 faces at vertices 0 to 2, the array is 0, 2, 0, 3 and then 0, 2,
    // 2, 5: vertex 2 owns entries 2 to 4.
    others([&](int v, int) { ++otherStart_[std::size_t(v) + 1]; });
    for (std::size_t v = 1; v < otherStart_.size(); ++v) otherStart_[v] += otherStart_[v - 1];
    otherFaces_.resize(std::size_t(otherStart_.back()));
    std::vector<int> fill(otherStart_.begin(), otherStart_.end() - 1);
    others([&](int v, int p) { otherFaces_[std::size_t(fill[std::size_t(v)]++)] = p; });
}

void StockRecolouring::recolourAround(gfx::Clump& stock, int vertex, float limit)
{
    for (int k = otherStart_[std::size_t(vertex)]; k < otherStart_[std::size_t(vertex) + 1]; ++k)
        RecolourCutPolygon(stock, otherFaces_[std::size_t(k)], limit);
    const gfx::GridLayout& g = *grid_;
    const int offset = vertex - g.firstVertex;
    if (offset < 0) return;
    const int i = offset / g.rowStride, j = offset % g.rowStride;
    // A grid has one more vertex than cells each way, so i == rows and j == columns are still
    // valid. Vertex (2, 3) touches cells (1, 2), (1, 3), (2, 2) and (2, 3); at the border the loop
    // skips those outside.
    if (i > g.rows || j > g.columns) return;
    for (int ci = i - 1; ci <= i; ++ci)
        for (int cj = j - 1; cj <= j; ++cj) {
            if (ci < 0 || cj < 0 || ci >= g.rows || cj >= g.columns) continue;
            const int first = g.cellPolygon(ci, cj);
            for (int p = first; p < first + g.polygonsPerCell; ++p) RecolourCutPolygon(stock, p, limit);
        }
}

void StockRecolouring::recolour(gfx::Clump& stock)
{
    const gfx::Box own = stock.bounds();
    if (own.empty()) return;
    const float limit = own.max.y;
    const std::vector<gfx::Vec3>& vx = stock.vertices();
    const bool same = sameStock(stock);
    lastWhole_ = !same || !grid_ || limit != limit_ || stock.materialVersion() != material_;
    if (lastWhole_) {
        // The tables are rebuilt only for another stock; a changed top or material keeps them.
        if (!same) takeStock(stock);
        RecolourStock(stock);
        seen_ = vx;
    } else {
        const auto& blocks = stock.vertexBlockVersions();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // A block not written since the last pass is skipped whole. In a written one the
            // coordinates are compared, as many of its vertices may not have moved.
            if (blocks[b] <= geometry_) continue;
            const std::size_t first = b << gfx::Clump::kVertexBlockShift;
            const std::size_t last = std::min(vx.size(), (b + 1) << gfx::Clump::kVertexBlockShift);
            for (std::size_t v = first; v < last; ++v) {
                const gfx::Vec3 now = vx[v], before = seen_[v];
                if (now.x == before.x && now.y == before.y && now.z == before.z) continue;
                seen_[v] = now;
                recolourAround(stock, int(v), limit);
            }
        }
    }
    // Taken after the colouring, so that this pass's own surface changes do not count as someone
    // else's next time.
    geometry_ = stock.geometryVersion();
    material_ = stock.materialVersion();
    limit_ = limit;
}

}  // namespace sim3d
