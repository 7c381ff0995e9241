/*
 * Lays out the corners of an indexed draw so that triangles share them while each last corner
 * still carries its triangle's polygon. build makes the layout, and relabel later changes only the
 * polygon numbers in it, relying on the provoking list build left behind.
 */
#include "gfx/SharedCorners.h"

#include <algorithm>
#include <unordered_map>

namespace gfx {

void SharedCorners::build(std::span<const std::uint32_t> indices, std::span<const std::int32_t> polygons)
{
    const std::size_t triangles = std::min(indices.size() / 3, polygons.size());
    elements.clear();
    corners.clear();
    provoking.clear();
    elements.reserve(triangles * 3);
    provoking.reserve(triangles);
    constexpr std::uint32_t kNone = ~0u;
    std::uint32_t vertices = 0;
    for (std::size_t k = 0; k < triangles * 3; ++k) vertices = std::max(vertices, indices[k] + 1);
    std::vector<std::uint32_t> latest(vertices, kNone);  // the last corner made for each vertex
    std::unordered_map<std::uint64_t, std::uint32_t> carrying;  // vertex and polygon -> corner
    carrying.reserve(triangles);
    auto make = [&](std::uint32_t v, std::int32_t p) {
        const auto c = std::uint32_t(corners.size() / 2);
        corners.push_back(std::int32_t(v));
        corners.push_back(p);
        latest[v] = c;
        return c;
    };
    // Triangles (0,1,2) of polygon 0 and (2,1,3) of polygon 1 give elements 0 1 2, 2 1 3: four
    // corners, with 2 and 3 provoking.
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::int32_t p = polygons[t];
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t v = indices[3 * t + std::size_t(k)];
            elements.push_back(latest[v] != kNone ? latest[v] : make(v, p));
        }
        const std::uint32_t v = indices[3 * t + 2];
        // The cast to 32 bits keeps a negative polygon from spreading its sign over the vertex
        // half of the key.
        auto [it, fresh] = carrying.try_emplace(std::uint64_t(v) << 32 | std::uint32_t(p), 0u);
        if (fresh) it->second = make(v, p);
        elements.push_back(it->second);
        provoking.push_back(it->second);
    }
}

bool SharedCorners::relabel(std::span<const std::int32_t> polygons)
{
    if (polygons.size() != provoking.size()) return false;
    constexpr std::int64_t kUnset = -1 - std::int64_t(0x7fffffff);
    std::vector<std::int64_t> given(corners.size() / 2, kUnset);
    for (std::size_t t = 0; t < provoking.size(); ++t) {
        std::int64_t& g = given[provoking[t]];
        if (g == kUnset) g = polygons[t];
        else if (g != polygons[t]) return false;
    }
    // Writing waits until every triangle has agreed. Corners that end no triangle keep their old
    // polygon.
    for (std::size_t c = 0; c < given.size(); ++c)
        if (given[c] != kUnset) corners[2 * c + 1] = std::int32_t(given[c]);
    return true;
}

}  // namespace gfx
