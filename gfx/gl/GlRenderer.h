#pragma once
// Draws a scene through a camera into the bound framebuffer with OpenGL 3.3 core: flat and smooth
// shading under the scene's directional lights, textures, transparency (opacity below 1 blended
// after the opaque faces, opacity 0 not drawn), the camera's background colour and backdrop, and
// sprites. Also draws clump identities for picking comparisons.
//
// Clumps are mirrored in GL buffers (GlMesh) refreshed from their change counters, so a height
// field that changes every frame stays cheap; its grid is drawn in blocks of cells chosen for
// each camera (GridDetail): blocks outside the view are left out and cells that fall below a pixel
// are drawn as larger blocks. Clumps wholly outside the view are left out. Opaque clumps are drawn
// nearest first, so that the depth test spares the shading of what lies behind. Picking never
// depends on any of this: it works on the clumps.
// Every call needs the GL context current in which initialize() ran.
#include "gfx/Scene.h"
#include "gfx/gl/GlMesh.h"
#include "gfx/gl/GlShaders.h"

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

    // The largest size on the image, in pixels, of a block of grid cells drawn as one; 0 draws
    // every cell. With the default of one and a half pixels an edge of the surface moves by at
    // most that much on the image.
    void setMaxBlockPixels(Real pixels) { maxBlockPixels_ = pixels; }
    Real maxBlockPixels() const { return maxBlockPixels_; }
    // Opaque and identity triangles of the last frame (see-through faces not counted).
    long long trianglesDrawn() const { return trianglesDrawn_; }

private:
    struct TextureObject;
    static constexpr std::uint64_t kGridDrawFrames = 64;  // frames a camera's grid blocks are kept unused
    static constexpr int kMaxLights = kMaxGlLights;
    // The cells light their scenes with two lights: their lit programs are built with the others
    // at start, the lit programs for other counts when a scene first needs them.
    static constexpr int kUsualLights = 2;
    static constexpr int kLargeBatch = 1000;  // plain triangles of one mesh, handed over on their own
    struct Item;
    // A linked program and where its uniforms are (-1 for those it does not use).
    struct Program {
        unsigned id = 0;
        int viewProj = -1, eye = -1, ambient = -1, model = -1, normalMatrix = -1, idColor = -1;
        int lightDir[kMaxLights] = {}, lightColor[kMaxLights] = {};
    };
    // How the faces of one draw are laid out, each with its programs (one a shading).
    enum Form { kFaces, kIndexedFlat, kIndexed, kTextured, kForms };
    // The lit programs built for one number of lights, by form and shading (GlShading::Lit or
    // WithoutHighlights).
    struct ProgramSet {
        int lights = 0;
        Program lit[kForms][2];
    };

    GlMesh& meshFor(Clump& clump);
    unsigned textureFor(const TexturePtr& texture);
    unsigned rasterTexture(const std::shared_ptr<Raster>& raster);
    std::vector<Item> collect(Scene& scene, const Camera& camera, std::vector<Clump*>* ids);
    void drawItems(std::vector<Item>& items, const Camera& camera, int layer, bool ids);
    void drawBackdrop(const Camera& camera);
    void drawSprites(Scene& scene, const Camera& camera);
    bool makeProgram(Program& program, GlProgram which, GlShading shading, int lights = 0);
    // The lit programs for `lights` lights, built on first use; null (and the error kept) when
    // they cannot be built.
    ProgramSet* programsFor(int lights);
    // Makes the lit programs for the scene's lights those of the frame; false when there are none.
    bool choosePrograms(const Scene& scene);
    void deletePrograms(ProgramSet& set);
    // The uniforms that stay for a frame, in the programs of identities or in the others.
    void setFrameUniforms(Scene& scene, const Camera& camera, bool ids);
    void setViewport(const Camera& camera, int targetHeight);

    QString error_;
    bool ready_ = false;
    bool packedVertices_ = false;  // texture buffers of RGB32F texels can be had
    std::unique_ptr<ProgramSet> programSets_[kMaxLights + 1];  // by number of lights
    ProgramSet* programs_ = nullptr;                            // those of the frame being drawn
    Program ids_[kForms];  // identities take no light
    Program sprites_, backdrop_;
    unsigned quadVao_ = 0, quadVbo_ = 0, spriteVao_ = 0, spriteVbo_ = 0;
    std::unordered_map<std::uint32_t, std::unique_ptr<GlMesh>> meshes_;
    std::unordered_map<const Texture*, std::unique_ptr<TextureObject>> textures_;
    std::unordered_map<const Raster*, unsigned> rasterTextures_;
    std::uint64_t frame_ = 0;
    int glViewport_[2] = {0, 0};  // lower-left corner of the camera's viewport in the target
    Real maxBlockPixels_ = 1.5f;
    long long trianglesDrawn_ = 0;
};

}  // namespace gfx
