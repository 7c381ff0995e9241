#pragma once
// Level of detail for meshes laid out as a regular grid, such as the milling stock's height field
// (up to 513 x 513 vertices): seen from afar most of its cells fall below a pixel, and drawing
// every one of them costs far more than the picture gains.
//
// findGrid recognises the layout in a clump: a run of polygons covering the cells of a block of
// vertices row by row, one quad or two triangles to a cell. GridDetail then splits the grid into
// tiles of kTile x kTile cells, keeps a box for each tile (refreshed from the clump's changed
// vertex blocks), chooses for a camera the coarsest block size at which a block still spans at
// most a given number of pixels, and triangulates:
//  - tiles outside the camera's view are left out;
//  - a block is drawn as two triangles on its corner vertices (real vertices of the grid, so the
//    surface is sampled, not averaged), in the colour and surface most of its cells have: like
//    its edges, a change of colour moves by at most a block. Only cells that are all opaque, all
//    see-through or all not drawn (opacity 0) form a block, so that a cut-through never grows or
//    shrinks, and cells with a texture are never part of one;
//  - where a block meets finer blocks, it is drawn as a fan from its centre vertex through every
//    vertex the finer side uses, so that the surface has no cracks;
//  - single cells are drawn with the clump's own polygons.
// Drawing only: picking always works on the clump's full polygons.
#include "gfx/Camera.h"
#include "gfx/Clump.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

struct GridLayout {
    int firstVertex = 0;      // 0-based index of the vertex at row 0, column 0
    int rowStride = 0;        // vertices from one row to the next (columns + 1)
    int columns = 0, rows = 0;  // cells
    int firstPolygon = 0;     // 1-based polygon of cell (0, 0)
    int polygonsPerCell = 0;  // 1 (a quad) or 2 (two triangles)
    // Two-triangle cells split along (i, j+1)-(i+1, j); otherwise along (i, j)-(i+1, j+1).
    bool splitAntiDiagonal = true;

    int vertex(int i, int j) const { return firstVertex + i * rowStride + j; }  // 0-based
    int cellPolygon(int i, int j) const { return firstPolygon + (i * columns + j) * polygonsPerCell; }
    int polygonCount() const { return rows * columns * polygonsPerCell; }
    bool ownsPolygon(int p) const { return p >= firstPolygon && p < firstPolygon + polygonCount(); }
};

// The first run of polygons of the clump that forms a grid of at least minCells x minCells cells;
// none when there is no such run.
std::optional<GridLayout> findGrid(const Clump& clump, int minCells = 8);

class GridDetail {
public:
    static constexpr int kTileLog = 5;
    static constexpr int kTile = 1 << kTileLog;  // cells on a tile's side: the coarsest block
    static constexpr std::uint8_t kCulled = 255;

    // Builds the tile boxes and cell materials from the clump.
    GridDetail(const Clump& clump, const GridLayout& layout);

    const GridLayout& layout() const { return layout_; }
    int tileRows() const { return tileRows_; }
    int tileColumns() const { return tileColumns_; }

    // After polygon materials changed: all of them, or those of the polygon blocks edited after
    // `since` (a material version of the clump).
    void updateMaterials(const Clump& clump);
    void updateMaterials(const Clump& clump, std::uint64_t since);
    // After vertex writes: refits the tiles that hold a vertex of a block written after `since`
    // (a geometry version of the clump).
    void updateGeometry(const Clump& clump, std::uint64_t since);

    // For each tile (row by row): kCulled when outside the camera's view, else the base-2
    // logarithm of the largest block size whose blocks span at most maxBlockPixels on the
    // camera's image. maxBlockPixels <= 0 asks for single cells everywhere.
    std::vector<std::uint8_t> chooseLevels(const Matrix& localToWorld, const Camera& camera, Real maxBlockPixels) const;

    // The triangles to draw for the levels chosen: three 0-based vertex indices each, and for each
    // triangle the 1-based polygon whose material it takes. Polygons with a texture are left to
    // the caller.
    // `blocks`, when given, receives the triangles drawn for blocks of more than one cell.
    struct BlockTriangles {
        std::uint32_t first = 0, count = 0;  // triangles, in the order triangulate gave them
        std::uint32_t level = 0;             // base-2 logarithm of the block's size
        std::uint32_t block = 0;             // the block's number at its level
    };
    void triangulate(const Clump& clump, std::span<const std::uint8_t> tileLevels, std::vector<std::uint32_t>& indices,
                     std::vector<std::int32_t>& polygons, std::vector<BlockTriangles>* blocks = nullptr) const;

    // Changes whenever a triangulation could come out otherwise for the same levels: a cell or
    // block changing its layer, or a polygon gaining or losing its texture. While it stays, a
    // change of materials only changes which polygon a block takes its surface from, and
    // `relabel` brings a triangulation's polygons up to date without laying the triangles out again.
    std::uint64_t layoutVersion() const { return layoutVersion_; }
    void relabel(std::span<const BlockTriangles> blocks, std::vector<std::int32_t>& polygons) const;

private:
    struct Tile {
        Box box;               // own frame
        Real cellSize = 0;     // largest cell edge within the tile's plane, own units
    };

    struct MaterialKey {
        Color color;
        Real opacity;
        Surface surface;
        int lightSampling;
        friend bool operator==(const MaterialKey&, const MaterialKey&) = default;
    };

    void refitTile(const Clump& clump, int ti, int tj);
    void takePolygon(const Clump& clump, int k);  // k from the grid's first polygon
    void refreshCell(int i, int j);
    void refreshBlock(int level, int i, int j);
    void collect(int i0, int j0, int level, int maxLevel, std::vector<std::uint8_t>& leafLevel,
                 std::vector<std::uint32_t>& leaves) const;
    std::size_t blockIndex(int i0, int j0, int level) const;

    GridLayout layout_;
    int tileRows_ = 0, tileColumns_ = 0;
    std::vector<Tile> tiles_;
    // For cells (L = 0) and blocks of 2^L cells: the layer all their polygons lie in (0 not
    // drawn, 1 see-through, 2 opaque) or -1 when they differ or one has a texture; and the
    // polygon whose surface the block takes.
    std::vector<std::vector<std::int8_t>> blockLayer_;
    std::vector<std::vector<std::int32_t>> blockPolygon_;
    std::vector<bool> textured_;  // grid polygons drawn by the caller, by polygon - firstPolygon
    // Each grid polygon's surface as a number into keys_, and its layer.
    std::vector<MaterialKey> keys_;
    std::int32_t lastKey_ = -1;
    std::vector<std::int32_t> material_;
    std::vector<std::int8_t> layer_;
    std::uint64_t layoutVersion_ = 0;
};

}  // namespace gfx
