#pragma once
// The GL copy of one clump's faces, brought up to date from the clump's change counters.
//
// Faces are split by opacity into two layers (opaque, see-through); faces of opacity 0 are left
// out, as they are from picking. They are kept in one of three forms:
//  - expanded: each polygon corner with its own normal and surface, for meshes of modest size and
//    for every textured face; rebuilt when a vertex they use moves;
//  - indexed: triangles over shared vertex buffers with their polygon's surface in a texture
//    buffer, for large meshes; a vertex write uploads only the block of positions it falls in;
//  - grid: a grid run (the milling stock) drawn indexed in blocks of cells chosen for each camera
//    (see GridDetail), rebuilt only when the blocks chosen or the materials change.
// Every call needs the GL context current in which the mesh was made.
#include "gfx/GridDetail.h"
#include "gfx/SharedCorners.h"

#include <QOpenGLExtraFunctions>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gfx {

class GlMesh {
public:
    enum Layer { kOpaque = 0, kSeeThrough = 1 };
    // Triangles outside grid runs up to this many are drawn expanded.
    static constexpr int kExpandedLimit = 50000;

    // `packedVertices`: the programs read positions and normals as RGB32F texels (else R32F).
    GlMesh(QOpenGLExtraFunctions& gl, bool packedVertices) : gl_(gl), vertexFormat_(packedVertices ? GL_RGB32F : GL_R32F) {}
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void update(const Clump& clump);
    bool hasLayer(Layer layer) const { return layers_[layer]; }
    // Some face is smooth: indexed faces need the program with vertex normals.
    bool smooth() const { return smooth_; }
    // Some drawn face may have a specular surface: the mesh needs the programs with highlights
    // (kept once a recolour gives a face one, until the faces are laid out again).
    bool highlights() const { return highlights_; }
    // Box of the vertices when the faces were last laid out (for drawing order only).
    const Box& bounds() const { return bounds_; }

    // Each draws the layer's triangles of one form with the program in use and returns how many.
    // Expanded: untextured or textured faces; `bindTexture` binds a batch's texture.
    int drawExpanded(Layer layer, bool textured, const std::function<void(const TexturePtr&)>& bindTexture);
    // The triangles drawExpanded would draw.
    int expandedTriangles(Layer layer, bool textured) const;
    // Indexed and grid faces. The grid's blocks are chosen for the camera and the clump's placement.
    int drawIndexed(Layer layer, const Clump& clump, const Matrix& localToWorld, const Camera& camera, Real maxBlockPixels,
                    std::uint64_t frame);

    // Forgets the grid blocks of cameras that have not drawn the mesh since `frame`.
    void dropGridDraws(std::uint64_t frame);

    std::uint64_t lastFrame = 0;

private:
    struct Batch {
        TexturePtr texture;
        Layer layer = kOpaque;
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indices = 0;  // three a triangle, into the batch's corners
    };
    // Triangles over the shared vertex buffers: the opaque ones first, then the see-through ones,
    // drawn through corners that each name a vertex and a polygon (see SharedCorners).
    struct Indexed {
        unsigned vao = 0, ebo = 0, cornerBuf = 0, cornerTex = 0;
        int first[2] = {0, 0}, count[2] = {0, 0};  // in triangles
        SharedCorners shared;
    };
    struct GridDraw {
        Indexed draw;
        std::vector<std::uint8_t> levels;
        std::uint64_t topo = ~0ull, mat = ~0ull, layout = ~0ull, lastFrame = 0;
        // The polygon of each triangle as triangulated, the triangles of blocks of cells, and for
        // each triangle as drawn (opaque ones first) the one it was: a change of colours alone
        // relabels the blocks and uploads the polygons again, not the triangles.
        std::vector<std::int32_t> polygons;
        std::vector<GridDetail::BlockTriangles> blocks;
        std::vector<std::uint32_t> drawOrder;
    };

    // Takes over the surfaces edited since the last update without laying the faces out again;
    // false (nothing taken) when an edit changes how a face is drawn. `expandedEdited` when an
    // expanded face was among them.
    bool takeMaterialEdits(const Clump& clump, bool& expandedEdited);
    void layOut(const Clump& clump);
    static void materialBytes(const Polygon& poly, std::uint8_t* bytes);
    void uploadMaterials(const Clump& clump);
    void uploadPositions(const Clump& clump, std::uint64_t since);
    void uploadNormals(const Clump& clump);
    // Points a texture buffer at a buffer's data store (again after the store was allocated anew).
    void attachTexture(unsigned texture, unsigned buffer, unsigned format);
    void buildExpanded(const Clump& clump);
    // Some vertex an expanded face uses moved since the faces were built (only vertex blocks
    // written since are looked at).
    bool expandedVerticesMoved(const Clump& clump) const;
    // `order`, when given, receives for each triangle as stored the number of the one it was.
    void fillIndexed(Indexed& d, const std::vector<std::uint32_t>& indices, const std::vector<std::int32_t>& polygons,
                     std::vector<std::uint32_t>* order = nullptr);
    // The corners to their texture buffer: anew, or over the same corners after a relabelling.
    void uploadCorners(Indexed& d, bool relabelled);
    int drawLayer(const Indexed& d, Layer layer);
    void release(Indexed& d);
    void releaseBatches();
    int layerOf(int polygon) const { return polygonLayer_[std::size_t(polygon - 1)]; }

    QOpenGLExtraFunctions& gl_;
    unsigned vertexFormat_;  // texel format of the position and normal texture buffers
    std::uint64_t topo_ = ~0ull, geom_ = ~0ull, mat_ = ~0ull;
    Box bounds_;
    bool layers_[2] = {false, false};
    std::vector<std::int8_t> polygonLayer_;  // kOpaque, kSeeThrough or -1 (opacity 0)
    std::vector<bool> textured_, expanded_;  // by polygon, as laid out

    // Expanded faces and the vertex blocks they use.
    std::vector<int> expandedPolygons_;
    std::vector<bool> expandedBlocks_;
    // The vertices the expanded faces use (0-based, ascending) and where they were when the faces
    // were built; smooth expanded faces also follow the faces around their vertices.
    std::vector<std::size_t> expandedVertices_;
    std::vector<Vec3> expandedPositions_;
    bool expandedSmooth_ = false;
    std::vector<Batch> batches_;

    // Shared vertex buffers, polygon surfaces, the plain indexed faces and the grid.
    bool indexedNeeded_ = false, smooth_ = false, highlights_ = false, positionsLoaded_ = false;
    unsigned posVbo_ = 0, normalVbo_ = 0, matBuf_ = 0, matTex_ = 0;
    unsigned posTex_ = 0, normalTex_ = 0;  // the vertex buffers as texture buffers of floats
    Indexed plain_;
    std::unique_ptr<GridDetail> grid_;
    std::unordered_map<const Camera*, GridDraw> gridDraws_;
};

}  // namespace gfx
