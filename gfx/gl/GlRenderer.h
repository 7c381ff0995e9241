#pragma once
// Draws a scene through a camera into the bound framebuffer with OpenGL 3.3 core: flat and smooth
// shading under the scene's directional lights, textures, transparency (opacity below 1 blended
// after the opaque faces, opacity 0 not drawn), the camera's background colour and backdrop, and
// sprites. Also draws clump identities for picking comparisons.
//
// Clumps are mirrored in GL buffers and refreshed from their change counters: vertex writes
// re-upload only positions, so a height field that changes every frame stays cheap.
// Every call needs the GL context current in which initialize() ran.
#include "gfx/Scene.h"

#include <QOpenGLExtraFunctions>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace gfx {

class GlRenderer : protected QOpenGLExtraFunctions {
public:
    GlRenderer();
    ~GlRenderer();

    bool initialize();
    const QString& error() const { return error_; }

    // Clears the camera's viewport to its background, draws the backdrop, the scene and sprites.
    // `targetHeight` is the bound framebuffer's height (0: just below the viewport), needed
    // because the viewport's y counts from the top.
    void render(Scene& scene, const Camera& camera, int targetHeight = 0);
    // Draws every shown clump in a flat colour that encodes its place in `clumps` (index + 1 as
    // 24-bit RGB); faces of opacity 0 are left out, as in picking.
    void renderIds(Scene& scene, const Camera& camera, std::vector<Clump*>& clumps, int targetHeight = 0);
    static int idFromColor(unsigned r, unsigned g, unsigned b) { return int((r << 16) | (g << 8) | b) - 1; }

    // Drops the GL copies of clumps that were not drawn in the last frame.
    void collectGarbage();

private:
    struct Mesh;
    struct TextureObject;

    Mesh& meshFor(Clump& clump);
    void updateMesh(Clump& clump, Mesh& mesh);
    unsigned textureFor(const TexturePtr& texture);
    void drawScene(Scene& scene, const Camera& camera, int pass, std::vector<Clump*>* ids);
    void drawBackdrop(const Camera& camera);
    void drawSprites(Scene& scene, const Camera& camera);
    void setFrameUniforms(Scene& scene, const Camera& camera);
    void setViewport(const Camera& camera, int targetHeight);

    QString error_;
    bool ready_ = false;
    unsigned program_ = 0, indexedProgram_ = 0, backdropProgram_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0;
    std::unordered_map<std::uint32_t, std::unique_ptr<Mesh>> meshes_;
    std::unordered_map<const Texture*, std::unique_ptr<TextureObject>> textures_;
    std::unordered_map<const Raster*, unsigned> rasterTextures_;
    std::uint64_t frame_ = 0;
    int glViewport_[2] = {0, 0};  // lower-left corner of the camera's viewport in the target
};

}  // namespace gfx
