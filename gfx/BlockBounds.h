#pragma once
// The box of a clump's vertices, kept by blocks of vertices (Clump::kVertexBlockShift) so that after a few
// vertex writes only the blocks written are looked at again: the milling stock (263 169 vertices) is asked for
// its box several times for every cutting command, which moves a few hundred of them.
#include "gfx/Vec3.h"

#include <cstdint>
#include <vector>

namespace gfx {

class BlockBounds {
public:
    // The box of `vertices`, given the geometry version of each block's last write (`blockVersions`), the
    // clump's geometry version and its topology version (vertices added).
    const Box& box(const std::vector<Vec3>& vertices, const std::vector<std::uint64_t>& blockVersions,
                   std::uint64_t geometry, std::uint64_t topology, int blockShift);

private:
    std::vector<Box> blocks_;
    Box box_;
    std::uint64_t geometry_ = 0, topology_ = 0;
    bool valid_ = false;
};

}  // namespace gfx
