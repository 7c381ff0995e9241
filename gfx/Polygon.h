#pragma once
// One face of a clump: its corners are 1-based indices into the clump's vertices, in
// counter-clockwise order seen from the side it faces.
#include "gfx/Texture.h"
#include "gfx/Vec3.h"

#include <vector>

namespace gfx {

// Lighting coefficients of a surface.
struct Surface {
    Real ambient = 0.5f, diffuse = 0.5f, specular = 0.0f;
    friend constexpr bool operator==(Surface, Surface) = default;
};

// Light sampling: how a face is shaded.
enum : int {
    kSamplingFacet = 1,   // one normal for the whole face (flat)
    kSamplingVertex = 2,  // normals averaged at the vertices (smooth)
};

struct Polygon {
    std::vector<int> vertices;  // 1-based
    std::vector<Uv> uvs;        // one per corner, or empty
    int tag = 0;
    Color color;
    Real opacity = 1;  // 0 hides the face from drawing and from picking
    Surface surface;
    TexturePtr texture;
    int textureMode = 0;
    int lightSampling = kSamplingFacet;
    int geometrySampling = 4;

    // Drawn with its texture: it has one with pixels, and texture coordinates.
    bool drawsTexture() const { return texture && !texture->raster().empty() && !uvs.empty(); }
};

}  // namespace gfx
