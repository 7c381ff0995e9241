/*
 * Keeps one box per block of vertices and joins them into the whole box, recomputing just the
 * blocks written since the last call.
 */
#include "gfx/BlockBounds.h"

#include <algorithm>

namespace gfx {

const Box& BlockBounds::box(const std::vector<Vec3>& vertices, const std::vector<std::uint64_t>& blockVersions,
                            std::uint64_t geometry, std::uint64_t topology, int blockShift)
{
    if (valid_ && geometry == geometry_ && topology == topology_) return box_;
    // Added vertices or a changed block count make the kept boxes unusable, so every block is
    // redone.
    const bool whole = !valid_ || topology != topology_ || blocks_.size() != blockVersions.size();
    blocks_.resize(blockVersions.size());
    const std::size_t n = vertices.size();
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        if (!whole && blockVersions[b] <= geometry_) continue;
        Box block;
        // With a shift of 8, block 2 covers vertices 512 to 767, cut off at n.
        const std::size_t first = b << blockShift, last = std::min(n, (b + 1) << blockShift);
        for (std::size_t v = first; v < last; ++v) block.add(vertices[v]);
        blocks_[b] = block;
    }
    box_ = Box();
    for (const Box& block : blocks_) {
        if (block.empty()) continue;
        box_.add(block.min);
        box_.add(block.max);
    }
    geometry_ = geometry;
    topology_ = topology;
    valid_ = true;
    return box_;
}

}  // namespace gfx
