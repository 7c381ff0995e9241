#pragma once
// Corners shared between triangles for an indexed draw whose triangles each take one polygon's
// surface.
//
// A renderer shades a corner once for every triangle of a draw that names it in the index array
// (within its cache), but a per-triangle value reaches the fragments only from one corner of the
// triangle (the provoking one, its last). Each corner here is a vertex of the mesh with a polygon:
// a triangle's last corner carries the triangle's polygon and is shared only by triangles of that
// vertex and polygon; its other corners take any corner of their vertex, the latest made. On a grid
// of cells every vertex thus gets about one corner instead of one for each of its six triangles,
// and every corner still shows the same position.
#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

struct SharedCorners {
    std::vector<std::uint32_t> elements;  // the index array: three corners a triangle
    std::vector<std::int32_t> corners;    // vertex and polygon of each corner, in pairs
    std::vector<std::uint32_t> provoking;  // for each triangle, the corner carrying its polygon

    // `indices`: three 0-based vertices a triangle, in drawing order; `polygons`: the value each
    // triangle hands on (a 0-based polygon).
    void build(std::span<const std::uint32_t> indices, std::span<const std::int32_t> polygons);
    // Gives the triangles new polygons without laying them out again; false, with nothing changed,
    // when two triangles sharing a last corner now differ (the caller builds anew).
    bool relabel(std::span<const std::int32_t> polygons);
    int triangleCount() const { return int(provoking.size()); }
};

}  // namespace gfx
