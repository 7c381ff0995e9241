/*
 * Finds a regular grid of cells in a clump's polygons and draws it with fewer triangles where the
 * view allows. Vertices feed a box and a cell size per tile; materials feed a pyramid of layers
 * and representative polygons, each level computed from the one below. For a view, chooseLevels
 * turns the tile boxes into a level per tile, and triangulate descends the pyramid under those
 * levels. After edits the update methods must run before these two, since tiles and pyramid are
 * derived copies of the clump's state.
 */
#include "gfx/GridDetail.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gfx {

namespace {

// The corners of a cell as found in its polygons; 0-based vertex indices.
struct CellShape {
    int a = 0;       // smallest corner: row i, column j
    int stride = 0;  // the corner below a
    int polygons = 0;
    bool antiDiagonal = true;
};

// The polygons at p (one quad or two triangles) as one grid cell, when they are.
std::optional<CellShape> cellAt(const Clump& clump, int p)
{
    const int np = clump.polygonCount();
    if (p > np) return std::nullopt;
    auto corners = [&](int q) {
        std::vector<int> v;
        for (int x : clump.polygon(q).vertices) v.push_back(x - 1);
        return v;
    };
    auto fromSet = [](std::vector<int> v, int polygons) -> std::optional<CellShape> {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        // Sorted, the corners must form two neighbouring pairs: 0, 1, 11, 12 gives a = 0 and
        // stride 11, while 0, 1, 11, 13 is no cell. A stride of at least 2 also keeps the column
        // count that findGrid derives from it above zero, which its divisions need.
        if (v.size() != 4 || v[1] != v[0] + 1 || v[3] != v[2] + 1 || v[2] - v[0] < 2) return std::nullopt;
        return CellShape{v[0], v[2] - v[0], polygons, true};
    };
    std::vector<int> first = corners(p);
    if (first.size() == 4) {
        // The corners must run round the cell, not across it.
        auto cell = fromSet(first, 1);
        if (!cell) return std::nullopt;
        int a = cell->a, s = cell->stride;
        // Numbers the corners 0 to 3 round the cell, so corners joined by an edge differ by 1 or 3
        // modulo 4 and opposite ones by 2. The order a, a + 1, a + s, a + s + 1 becomes 0, 1, 3, 2
        // and fails at the step from 1 to 3.
        auto ring = [&](int x) { return x == a ? 0 : x == a + 1 ? 1 : x == a + s + 1 ? 2 : 3; };
        for (int k = 0; k < 4; ++k) {
            int d = (ring(first[std::size_t(k)]) - ring(first[std::size_t((k + 1) % 4)]) + 4) % 4;
            if (d != 1 && d != 3) return std::nullopt;
        }
        return cell;
    }
    if (first.size() != 3 || p + 1 > np) return std::nullopt;
    std::vector<int> second = corners(p + 1);
    if (second.size() != 3) return std::nullopt;
    std::vector<int> all = first;
    all.insert(all.end(), second.begin(), second.end());
    auto cell = fromSet(all, 2);
    if (!cell) return std::nullopt;
    // Each triangle has three different corners and the two share a diagonal.
    auto has = [](const std::vector<int>& t, int x) { return std::count(t.begin(), t.end(), x) == 1; };
    const int a = cell->a, b = a + 1, c = a + cell->stride, d = c + 1;
    for (const auto* t : {&first, &second})
        if (int(has(*t, a)) + has(*t, b) + has(*t, c) + has(*t, d) != 3) return std::nullopt;
    // The shared edge tells the diagonal. With a = 0 and stride 11, triangles 0, 1, 11 and 1, 12,
    // 11 share 1 and 11, the anti-diagonal; 0, 1, 12 and 0, 12, 11 share 0 and 12, the other one.
    if (has(first, b) && has(first, c) && has(second, b) && has(second, c) && !(has(first, a) && has(second, a)))
        cell->antiDiagonal = true;
    else if (has(first, a) && has(first, d) && has(second, a) && has(second, d) && !(has(first, b) && has(second, b)))
        cell->antiDiagonal = false;
    else
        return std::nullopt;
    return cell;
}

}  // namespace

// Takes each cell it finds as row 0, column 0 of a possible grid and counts how far the following
// polygons continue it. The width comes from that first cell alone: its stride is one row of
// vertices, so there are stride - 1 columns.
std::optional<GridLayout> findGrid(const Clump& clump, int minCells)
{
    const int np = clump.polygonCount();
    for (int p = 1; p <= np;) {
        auto first = cellAt(clump, p);
        if (!first) {
            ++p;
            continue;
        }
        GridLayout g;
        g.firstVertex = first->a;
        g.rowStride = first->stride;
        g.columns = first->stride - 1;
        g.firstPolygon = p;
        g.polygonsPerCell = first->polygons;
        g.splitAntiDiagonal = first->antiDiagonal;
        int cells = 0;
        // Stops at the first cell that is missing or out of place. With 10 columns, a run of 95
        // cells gives 9 full rows, and the 5 cells left over stay outside the grid.
        for (;; ++cells) {
            int q = p + cells * g.polygonsPerCell;
            auto cell = cellAt(clump, q);
            int i = cells / g.columns, j = cells % g.columns;
            if (!cell || cell->polygons != g.polygonsPerCell || cell->a != g.vertex(i, j) || cell->stride != g.rowStride)
                break;
        }
        g.rows = cells / g.columns;
        if (g.rows >= minCells && g.columns >= minCells) return g;
        p += std::max(cells, 1) * g.polygonsPerCell;
    }
    return std::nullopt;
}

GridDetail::GridDetail(const Clump& clump, const GridLayout& layout)
    : layout_(layout), tileRows_((layout.rows + kTile - 1) / kTile), tileColumns_((layout.columns + kTile - 1) / kTile)
{
    tiles_.resize(std::size_t(tileRows_) * tileColumns_);
    for (int ti = 0; ti < tileRows_; ++ti)
        for (int tj = 0; tj < tileColumns_; ++tj) refitTile(clump, ti, tj);
    updateMaterials(clump);
}

// The loops include i1 and j1 because the box needs the vertices on the tile's far edges, which
// the next tile shares.
void GridDetail::refitTile(const Clump& clump, int ti, int tj)
{
    const auto& vx = clump.vertices();
    const int i0 = ti * kTile, j0 = tj * kTile;
    const int i1 = std::min(i0 + kTile, layout_.rows), j1 = std::min(j0 + kTile, layout_.columns);
    auto at = [&](int i, int j) { return vx[std::size_t(layout_.vertex(i, j))]; };
    // The tile's plane, from its corners; cell edges are measured within it, so that the depth
    // of a cut does not count as size.
    Vec3 n = normalized(cross(at(i1, j0) - at(i0, j0), at(i0, j1) - at(i0, j0)));
    Tile& t = tiles_[std::size_t(ti) * tileColumns_ + tj];
    t.box = Box();
    Real widest2 = 0;
    // Squared length of an edge without its part along the normal: with n = (0, 0, 1), the edge
    // (1, 0, 5) gives 1. Squares suffice for comparing, which leaves one square root per tile.
    auto inPlane2 = [&](Vec3 e) {
        Vec3 f = e - n * dot(e, n);
        return dot(f, f);
    };
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            Vec3 v = at(i, j);
            t.box.add(v);
            if (j < j1) widest2 = std::max(widest2, inPlane2(at(i, j + 1) - v));
            if (i < i1) widest2 = std::max(widest2, inPlane2(at(i + 1, j) - v));
        }
    t.cellSize = std::sqrt(widest2);
}

void GridDetail::updateGeometry(const Clump& clump, std::uint64_t since)
{
    const auto& blocks = clump.vertexBlockVersions();
    const int first = layout_.firstVertex;
    const int last = layout_.vertex(layout_.rows, layout_.columns);
    // Tiles are marked first and refitted afterwards, so a tile with many written vertices is
    // refitted once.
    std::vector<bool> dirty(tiles_.size(), false);
    auto mark = [&](int ti, int tj) {
        if (ti >= 0 && tj >= 0 && ti < tileRows_ && tj < tileColumns_) dirty[std::size_t(ti) * tileColumns_ + tj] = true;
    };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b] <= since) continue;
        const int v0 = std::max(first, int(b << Clump::kVertexBlockShift));
        const int v1 = std::min(last, int(((b + 1) << Clump::kVertexBlockShift) - 1));
        for (int v = v0; v <= v1; ++v) {
            int i = (v - first) / layout_.rowStride, j = (v - first) % layout_.rowStride;
            if (j > layout_.columns) continue;
            // A vertex on a tile's edge belongs to the tiles on both sides.
            int ti = i / kTile, tj = j / kTile;
            // Vertex (32, 40) marks tile (1, 1) and, lying on its upper edge, tile (0, 1). On the
            // grid's last row or column this tile can lie past the end; mark then drops it, and
            // the lines below still reach the tile before it.
            mark(ti, tj);
            if (i % kTile == 0) mark(ti - 1, tj);
            if (j % kTile == 0) mark(ti, tj - 1);
            if (i % kTile == 0 && j % kTile == 0) mark(ti - 1, tj - 1);
        }
    }
    for (int ti = 0; ti < tileRows_; ++ti)
        for (int tj = 0; tj < tileColumns_; ++tj)
            if (dirty[std::size_t(ti) * tileColumns_ + tj]) refitTile(clump, ti, tj);
}

// Full rebuild in order of dependency: polygon materials and layers, then cells, then each block
// level from the one below. The layout version rises even when nothing differs, and surfaces are
// numbered afresh.
void GridDetail::updateMaterials(const Clump& clump)
{
    const int np = layout_.polygonCount();
    ++layoutVersion_;
    keys_.clear();
    material_.assign(std::size_t(np), 0);
    layer_.assign(std::size_t(np), 0);
    textured_.assign(std::size_t(np), false);
    for (int k = 0; k < np; ++k) takePolygon(clump, k);
    blockLayer_.assign(kTileLog + 1, {});
    blockPolygon_.assign(kTileLog + 1, {});
    for (int level = 0; level <= kTileLog; ++level) {
        // Rounds up, so blocks that stick out of the grid have entries too: 70 columns at level 5
        // give (70 + 31) >> 5 = 3.
        const std::size_t n = std::size_t((layout_.rows + (1 << level) - 1) >> level) *
                              std::size_t((layout_.columns + (1 << level) - 1) >> level);
        blockLayer_[std::size_t(level)].assign(n, -1);
        blockPolygon_[std::size_t(level)].assign(n, 0);
    }
    for (int i = 0; i < layout_.rows; ++i)
        for (int j = 0; j < layout_.columns; ++j) refreshCell(i, j);
    for (int level = 1; level <= kTileLog; ++level) {
        const int r = (layout_.rows + (1 << level) - 1) >> level, c = (layout_.columns + (1 << level) - 1) >> level;
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) refreshBlock(level, i, j);
    }
}

// Follows the same order for the edited polygon blocks alone; the layout version moves when a
// helper sees a layer or texture flag change. Surfaces that no polygon uses any more stay in keys_
// until the next full update.
void GridDetail::updateMaterials(const Clump& clump, std::uint64_t since)
{
    const auto& blocks = clump.polygonBlockVersions();
    const int first = layout_.firstPolygon, np = layout_.polygonCount();
    // The cells whose polygons were edited, then the blocks above them, level by level.
    std::vector<std::uint32_t> cells;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b] <= since) continue;
        // Polygon numbers start at 1, so block b holds (b << shift) + 1 to (b + 1) << shift, both
        // included.
        const int p0 = std::max(first, int(b << Clump::kPolygonBlockShift) + 1);
        const int p1 = std::min(first + np - 1, int((b + 1) << Clump::kPolygonBlockShift));
        for (int p = p0; p <= p1; ++p) {
            const int k = p - first;
            takePolygon(clump, k);
            const int cell = k / layout_.polygonsPerCell;
            // The row takes the upper 16 bits and the column the lower, so each must stay below
            // 65536.
            cells.push_back(std::uint32_t(cell / layout_.columns) << 16 | std::uint32_t(cell % layout_.columns));
        }
    }
    auto unique = [](std::vector<std::uint32_t>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(cells);
    for (std::uint32_t c : cells) refreshCell(int(c >> 16), int(c & 0xFFFF));
    for (int level = 1; level <= kTileLog; ++level) {
        // Halving row and column names the parent block: cell (5, 9) lies in (2, 4) at level 1 and
        // (1, 2) at level 2. Up to four children share a parent, so duplicates are removed again
        // before the refresh.
        for (std::uint32_t& c : cells) c = (c >> 16 >> 1) << 16 | ((c & 0xFFFF) >> 1);
        unique(cells);
        for (std::uint32_t c : cells) refreshBlock(level, int(c >> 16), int(c & 0xFFFF));
    }
}

void GridDetail::takePolygon(const Clump& clump, int k)
{
    const Polygon& poly = clump.polygon(layout_.firstPolygon + k);
    if (textured_[std::size_t(k)] != poly.drawsTexture()) ++layoutVersion_;
    textured_[std::size_t(k)] = poly.drawsTexture();
    layer_[std::size_t(k)] = std::int8_t(poly.opacity <= 0 ? 0 : poly.opacity < 0.999f ? 1 : 2);
    // A number for each distinct surface; neighbouring polygons mostly share theirs.
    const MaterialKey key{poly.color, poly.opacity, poly.surface, poly.lightSampling};
    // lastKey_ outlives the clearing of keys_ in a full update, so it is checked against the
    // table's size before use. A hit avoids the linear search below.
    if (lastKey_ >= 0 && std::size_t(lastKey_) < keys_.size() && keys_[std::size_t(lastKey_)] == key) {
        material_[std::size_t(k)] = lastKey_;
        return;
    }
    auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it == keys_.end()) it = keys_.insert(keys_.end(), key);
    lastKey_ = std::int32_t(it - keys_.begin());
    material_[std::size_t(k)] = lastKey_;
}

// A cell: its first polygon stands for it; it can join a block when none of its polygons has a
// texture and all lie in one layer.
void GridDetail::refreshCell(int i, int j)
{
    const int first = layout_.cellPolygon(i, j) - layout_.firstPolygon;
    std::int8_t l = layer_[std::size_t(first)];
    for (int k = 0; k < layout_.polygonsPerCell; ++k) {
        const std::size_t q = std::size_t(first + k);
        if (textured_[q] || layer_[q] != l) l = -1;
    }
    const std::size_t at = std::size_t(i) * layout_.columns + j;
    if (blockLayer_[0][at] != l) ++layoutVersion_;
    blockLayer_[0][at] = l;
    blockPolygon_[0][at] = layout_.firstPolygon + first;
}

// A block of 2^level cells: one layer throughout, and the surface most of its four quarters have.
void GridDetail::refreshBlock(int level, int i, int j)
{
    const int rows = layout_.rows, cols = layout_.columns;
    const int bc = (cols + (1 << (level - 1)) - 1) >> (level - 1), br = (rows + (1 << (level - 1)) - 1) >> (level - 1);
    const int c = (cols + (1 << level) - 1) >> level;
    const std::size_t at = std::size_t(i) * c + j;
    auto& hereLayer = blockLayer_[std::size_t(level)];
    auto& herePolygon = blockPolygon_[std::size_t(level)];
    // The old layer is kept for the version check, and the entry is cleared first so that each
    // early return leaves it marked as no block.
    const std::int8_t was = hereLayer[at];
    hereLayer[at] = -1;
    herePolygon[at] = 0;
    auto noBlock = [&] {
        if (was != -1) ++layoutVersion_;
    };
    // With 70 columns, level 4 has 5 block columns, so block column 2 of level 5 lacks its right
    // half: 2 * 2 + 1 >= 5. A quarter that exists but sticks out is already -1 at its own level
    // and fails the layer test below.
    if (2 * i + 1 >= br || 2 * j + 1 >= bc) return noBlock();  // reaches past the grid
    const auto& belowLayer = blockLayer_[std::size_t(level - 1)];
    const auto& belowPolygon = blockPolygon_[std::size_t(level - 1)];
    const std::size_t q[4] = {std::size_t(2 * i) * bc + 2 * j, std::size_t(2 * i) * bc + 2 * j + 1,
                              std::size_t(2 * i + 1) * bc + 2 * j, std::size_t(2 * i + 1) * bc + 2 * j + 1};
    const std::int8_t l = belowLayer[q[0]];
    if (l < 0 || belowLayer[q[1]] != l || belowLayer[q[2]] != l || belowLayer[q[3]] != l) return noBlock();
    if (was != l) ++layoutVersion_;
    auto materialOf = [&](std::size_t below) { return material_[std::size_t(belowPolygon[below] - layout_.firstPolygon)]; };
    // Each quarter votes with its representative's surface, so this is a majority of quarters, not
    // a count of cells. Surfaces 5, 3, 3, 8 score 1, 2, 2, 1 and pick the second quarter; in a tie
    // the earlier one wins.
    int best = 0, bestVotes = 0;
    for (int a = 0; a < 4; ++a) {
        const std::int32_t m = materialOf(q[a]);
        int votes = 0;
        for (int b = 0; b < 4; ++b) votes += materialOf(q[b]) == m;
        if (votes > bestVotes) best = a, bestVotes = votes;
    }
    hereLayer[at] = l;
    herePolygon[at] = belowPolygon[q[best]];
}

// Row-major number of the block holding cell (i0, j0): with 70 columns, level 3 has 9 block
// columns, so cell (16, 24) is in block 2 * 9 + 3 = 21.
std::size_t GridDetail::blockIndex(int i0, int j0, int level) const
{
    const int c = (layout_.columns + (1 << level) - 1) >> level;
    return std::size_t(i0 >> level) * c + (j0 >> level);
}

std::vector<std::uint8_t> GridDetail::chooseLevels(const Matrix& localToWorld, const Camera& camera, Real maxBlockPixels) const
{
    std::vector<std::uint8_t> levels(tiles_.size(), 0);
    auto view = camera.matrix().inverse();
    if (!view) return levels;
    const Matrix toCamera = localToWorld * *view;
    Real scale = 0;
    for (int r = 0; r < 3; ++r) scale = std::max(scale, length(toCamera.row(r)));
    const Viewport& vp = camera.viewport();
    const Real vx = camera.viewWindowX(), vy = camera.viewWindowY();
    const Real nearZ = camera.nearClip(), farZ = camera.farClip();
    // At depth 1 the view reaches vx to each side, so 800 pixels with vx = 0.5 make 800 pixels per
    // unit. The axis with more pixels per unit decides.
    const Real pixelsAtUnitDepth = std::max(Real(vp.width) / (2 * vx), Real(vp.height) / (2 * vy));
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
        const Box& b = tiles_[t].box;
        // Outside when every corner lies beyond one and the same side of the view.
        unsigned outside = 0x3F;
        Real zMin = farZ;
        for (int k = 0; k < 8; ++k) {
            Vec3 p = toCamera.transformPoint({(k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z});
            unsigned o = 0;
            o |= p.z < nearZ ? 1u : 0u;
            o |= p.z > farZ ? 2u : 0u;
            o |= p.x > vx * p.z ? 4u : 0u;
            o |= p.x < -vx * p.z ? 8u : 0u;
            o |= p.y > vy * p.z ? 16u : 0u;
            o |= p.y < -vy * p.z ? 32u : 0u;
            // A bit survives when all eight corners share it. A tile beyond no single side is kept
            // even if it misses the view, so culling errs towards drawing.
            outside &= o;
            zMin = std::min(zMin, p.z);
        }
        if (outside) {
            levels[t] = kCulled;
            continue;
        }
        // A tile that reaches the near plane or behind it has no useful depth to divide by below.
        if (maxBlockPixels <= 0 || zMin <= nearZ) continue;  // single cells
        const Real cellPixels = tiles_[t].cellSize * scale * pixelsAtUnitDepth / zMin;
        // With 0.3 pixels a cell and a limit of 2, blocks of 2 and 4 cells span 0.6 and 1.2 and
        // are accepted, while 8 would span 2.4, so the level is 2.
        int level = 0;
        while (level < kTileLog && cellPixels * Real(2 << level) <= maxBlockPixels) ++level;
        levels[t] = std::uint8_t(level);
    }
    return levels;
}

// Descends from a whole tile into quarters until a block is allowed: inside the grid, no coarser
// than maxLevel and of one layer. Single cells end the descent whatever their layer. Parts beyond
// the grid return at once, which trims the tiles at its edge.
void GridDetail::collect(int i0, int j0, int level, int maxLevel, std::vector<std::uint8_t>& leafLevel,
                         std::vector<std::uint32_t>& leaves) const
{
    const int rows = layout_.rows, cols = layout_.columns;
    if (i0 >= rows || j0 >= cols) return;
    const int s = 1 << level;
    const bool fits = i0 + s <= rows && j0 + s <= cols;
    if (level == 0 || (fits && level <= maxLevel && blockLayer_[std::size_t(level)][blockIndex(i0, j0, level)] >= 0)) {
        // Each cell of the block gets its level, so triangulate can ask about a neighbour from any
        // cell along a shared edge.
        for (int i = i0; i < i0 + s; ++i)
            std::fill_n(leafLevel.begin() + std::ptrdiff_t(i) * cols + j0, s, std::uint8_t(level));
        leaves.push_back(std::uint32_t(i0) << 16 | std::uint32_t(j0));
        return;
    }
    const int h = s / 2;
    collect(i0, j0, level - 1, maxLevel, leafLevel, leaves);
    collect(i0, j0 + h, level - 1, maxLevel, leafLevel, leaves);
    collect(i0 + h, j0, level - 1, maxLevel, leafLevel, leaves);
    collect(i0 + h, j0 + h, level - 1, maxLevel, leafLevel, leaves);
}

// Expects the polygons and blocks of one triangulate call, made at the current layout version,
// since first and count index into that array. Triangles of single cells need no change, as they
// carry their own polygon's number.
void GridDetail::relabel(std::span<const BlockTriangles> blocks, std::vector<std::int32_t>& polygons) const
{
    for (const BlockTriangles& b : blocks) {
        const std::int32_t p = blockPolygon_[b.level][b.block];
        std::fill_n(polygons.begin() + std::ptrdiff_t(b.first), b.count, p);
    }
}

// Splits all tiles into leaves before laying any triangle, because a block's boundary depends on
// the levels of its neighbours, including those in later tiles. tileLevels needs one entry per
// tile, row by row.
void GridDetail::triangulate(const Clump& clump, std::span<const std::uint8_t> tileLevels, std::vector<std::uint32_t>& indices,
                             std::vector<std::int32_t>& polygons, std::vector<BlockTriangles>* blocks) const
{
    indices.clear();
    polygons.clear();
    if (blocks) blocks->clear();
    const int rows = layout_.rows, cols = layout_.columns;
    // The level of the block holding each cell; kCulled where nothing is drawn.
    std::vector<std::uint8_t> leafLevel(std::size_t(rows) * cols, kCulled);
    std::vector<std::uint32_t> leaves;
    for (int ti = 0; ti < tileRows_; ++ti)
        for (int tj = 0; tj < tileColumns_; ++tj) {
            std::uint8_t l = tileLevels[std::size_t(ti) * tileColumns_ + tj];
            if (l != kCulled) collect(ti * kTile, tj * kTile, kTileLog, l, leafLevel, leaves);
        }
    auto vertex = [&](int i, int j) { return std::uint32_t(layout_.vertex(i, j)); };
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, int polygon) {
        indices.insert(indices.end(), {a, b, c});
        polygons.push_back(polygon);
    };
    // Whether the vertex at (i, j) starts the block that holds the cell (ci, cj) beside it.
    auto starts = [&](int ci, int cj, int along) {
        if (ci < 0 || cj < 0 || ci >= rows || cj >= cols) return false;
        std::uint8_t l = leafLevel[std::size_t(ci) * cols + cj];
        // Blocks start at multiples of their size. Beside a block of 8, neighbours of 2 start at
        // offsets 2, 4 and 6, which become boundary vertices; a neighbour of 8 or 16 starts at
        // none of the inner offsets.
        return l != kCulled && along % (1 << l) == 0;
    };
    std::vector<std::uint32_t> ring;
    for (std::uint32_t leaf : leaves) {
        const int i0 = int(leaf >> 16), j0 = int(leaf & 0xFFFF);
        const int level = leafLevel[std::size_t(i0) * cols + j0];
        if (level == 0) {
            for (int k = 0; k < layout_.polygonsPerCell; ++k) {
                int p = layout_.cellPolygon(i0, j0) + k;
                if (textured_[std::size_t(p - layout_.firstPolygon)]) continue;
                const auto& v = clump.polygon(p).vertices;
                for (std::size_t c = 1; c + 1 < v.size(); ++c)
                    triangle(std::uint32_t(v[0] - 1), std::uint32_t(v[c] - 1), std::uint32_t(v[c + 1] - 1), p);
            }
            continue;
        }
        const int s = 1 << level;
        const std::size_t block = blockIndex(i0, j0, level);
        const int p = blockPolygon_[std::size_t(level)][block];
        const std::uint32_t firstTriangle = std::uint32_t(polygons.size());
        auto noteBlock = [&] {
            if (blocks)
                blocks->push_back({firstTriangle, std::uint32_t(polygons.size()) - firstTriangle, std::uint32_t(level),
                                   std::uint32_t(block)});
        };
        // The boundary, corner to corner round the block, with every vertex a finer block beside
        // it starts at.
        ring.clear();
        ring.push_back(vertex(i0, j0));
        for (int t = 1; t < s; ++t)
            if (starts(i0 - 1, j0 + t, j0 + t)) ring.push_back(vertex(i0, j0 + t));
        ring.push_back(vertex(i0, j0 + s));
        for (int t = 1; t < s; ++t)
            if (starts(i0 + t, j0 + s, i0 + t)) ring.push_back(vertex(i0 + t, j0 + s));
        ring.push_back(vertex(i0 + s, j0 + s));
        // This side and the next run backwards to keep the ring in one direction, so that
        // consecutive entries are neighbours on the boundary.
        for (int t = s - 1; t > 0; --t)
            if (starts(i0 + s, j0 + t, j0 + t)) ring.push_back(vertex(i0 + s, j0 + t));
        ring.push_back(vertex(i0 + s, j0));
        for (int t = s - 1; t > 0; --t)
            if (starts(i0 + t, j0 - 1, i0 + t)) ring.push_back(vertex(i0 + t, j0));
        // Four vertices mean no finer neighbour, so two triangles suffice, split along the
        // diagonal recorded for the grid.
        if (ring.size() == 4) {
            const std::uint32_t a = ring[0], b = ring[1], d = ring[2], c = ring[3];
            if (layout_.splitAntiDiagonal) {
                triangle(d, b, c, p);
                triangle(b, a, c, p);
            } else {
                triangle(a, b, d, p);
                triangle(a, d, c, p);
            }
            noteBlock();
            continue;
        }
        // Blocks here are at least 2 cells wide, so the centre is a grid vertex. One extra
        // boundary vertex makes 5 triangles; the modulo joins the last vertex to the first.
        const std::uint32_t m = vertex(i0 + s / 2, j0 + s / 2);
        for (std::size_t k = 0; k < ring.size(); ++k) triangle(m, ring[k], ring[(k + 1) % ring.size()], p);
        noteBlock();
    }
}

}  // namespace gfx
