/*
 * Keeps GL buffers in step with a clump and draws them. update() compares the clump's topology,
 * material and geometry versions with those of its last run, then either patches surfaces in place
 * or has layOut() assign each visible face a form again; uploads and the rebuilding of batches
 * follow from that choice. The draw calls rely on the state update() left, and drawIndexed()
 * triangulates the grid on demand, with separate buffers for each camera. Polygon and vertex
 * numbers of the clump start at 1, while the arrays and GL data here start at 0, hence the many "-
 * 1".
 */
#include "gfx/gl/GlMesh.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace gfx {

namespace {

// Expanded corner: position, normal, texture coordinates, colour with opacity, surface.
constexpr int kStride = 16;

std::uint8_t byte(Real v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Newell's normal of a polygon, not brought to unit length (its length is twice the area).
Vec3 newell(const std::vector<Vec3>& vx, const Polygon& poly)
{
    // Sums one term per edge, the modulo closing the loop from the last corner to the first. The
    // unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to (0, 0, 2): twice its area, pointing
    // to the side from which the corners run counter-clockwise.
    Vec3 n;
    const std::size_t k = poly.vertices.size();
    for (std::size_t i = 0; i < k; ++i) {
        Vec3 a = vx[std::size_t(poly.vertices[i] - 1)], b = vx[std::size_t(poly.vertices[(i + 1) % k] - 1)];
        n += Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return n;
}

// Normals at the vertices: the faces around each vertex, weighted by their area.
std::vector<Vec3> vertexNormals(const Clump& clump)
{
    const auto& vx = clump.vertices();
    // At least one element, so that a buffer filled from the result is not empty even for a clump
    // without vertices.
    std::vector<Vec3> normals(std::max<std::size_t>(vx.size(), 1));
    for (int p = 1; p <= clump.polygonCount(); ++p) {
        const Polygon& poly = clump.polygon(p);
        Vec3 n = newell(vx, poly);
        // The sum is left unnormalised on purpose: the length of n carries the area, so a face
        // twice as large pulls the vertex normal twice as hard.
        for (int v : poly.vertices) normals[std::size_t(v - 1)] += n;
    }
    // A vertex that no face uses keeps a zero normal, which normalized() passes through.
    for (Vec3& n : normals) n = normalized(n);
    return normals;
}


}  // namespace

// Buffers or textures that were never made still have the name 0, which the glDelete calls ignore,
// so this also works for a mesh that was never updated or never needed shared buffers.
GlMesh::~GlMesh()
{
    releaseBatches();
    release(plain_);
    for (auto& [cam, g] : gridDraws_) {
        (void)cam;
        release(g.draw);
    }
    unsigned bufs[] = {posVbo_, normalVbo_, matBuf_};
    gl_.glDeleteBuffers(3, bufs);
    unsigned textures[] = {matTex_, posTex_, normalTex_};
    gl_.glDeleteTextures(3, textures);
}

// Works on whichever texture unit is active and leaves that unit with no buffer texture bound. The
// buffer needs its data store before this is called.
void GlMesh::attachTexture(unsigned texture, unsigned buffer, unsigned format)
{
    gl_.glBindTexture(GL_TEXTURE_BUFFER, texture);
    gl_.glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
    gl_.glBindTexture(GL_TEXTURE_BUFFER, 0);
}

void GlMesh::release(Indexed& d)
{
    // The vertex array's name doubles as the sign that the other names exist. Resetting the struct
    // afterwards makes a second release harmless, sets the triangle counts to zero so drawLayer()
    // skips it, and lets fillIndexed() make new names.
    if (!d.vao) return;
    gl_.glDeleteVertexArrays(1, &d.vao);
    unsigned bufs[] = {d.ebo, d.cornerBuf};
    gl_.glDeleteBuffers(2, bufs);
    gl_.glDeleteTextures(1, &d.cornerTex);
    d = {};
}

void GlMesh::releaseBatches()
{
    for (auto& b : batches_) {
        gl_.glDeleteVertexArrays(1, &b.vao);
        gl_.glDeleteBuffers(1, &b.vbo);
        gl_.glDeleteBuffers(1, &b.ebo);
    }
    batches_.clear();
}

void GlMesh::update(const Clump& clump)
{
    // The stored versions start at ~0, a value the clump's counters are not expected to hold, so
    // the first call finds everything changed. New topology implies both other changes, since
    // polygon and vertex numbers may then mean something else.
    const bool topo = topo_ != clump.topologyVersion();
    const bool mat = topo || mat_ != clump.materialVersion();
    const bool geom = topo || geom_ != clump.geometryVersion();
    if (!mat && !geom) return;

    if (topo) {
        auto layout = findGrid(clump);
        grid_ = layout ? std::make_unique<GridDetail>(clump, *layout) : nullptr;
        // Erasing an entry frees no GL objects, because Indexed has no destructor, so each draw is
        // released before the map is cleared.
        for (auto& [cam, g] : gridDraws_) {
            (void)cam;
            release(g.draw);
        }
        gridDraws_.clear();
        // Taken on a topology change only; vertices that move later do not update the box.
        bounds_ = clump.bounds();
    }
    // Surfaces that only changed colour, or grid faces that changed layer, are taken over in place;
    // any other change lays the faces out again.
    bool expandedEdited = false;
    // Tried only while the topology stands, because the edits are compared with the per-polygon
    // arrays of the last layout.
    const bool inPlace = mat && !topo && takeMaterialEdits(clump, expandedEdited);
    if (!topo && grid_) {
        // On the in-place path the grid has already received its edits inside takeMaterialEdits().
        if (mat && !inPlace) grid_->updateMaterials(clump);
        if (geom) grid_->updateGeometry(clump, geom_);
    }

    bool rebuildExpanded = (mat && !inPlace) || expandedEdited;
    if (mat && !inPlace) {
        layOut(clump);
    } else {
        // Expanded faces follow the vertices they use.
        const auto& blocks = clump.vertexBlockVersions();
        for (std::size_t b = 0; b < blocks.size() && b < expandedBlocks_.size() && !rebuildExpanded; ++b)
            rebuildExpanded = expandedBlocks_[b] && blocks[b] > geom_;
        if (rebuildExpanded && !expandedSmooth_) rebuildExpanded = expandedVerticesMoved(clump);
    }
    if (indexedNeeded_) {
        if (mat && !inPlace) uploadMaterials(clump);
        if (topo || !positionsLoaded_) uploadPositions(clump, 0);
        else if (geom) uploadPositions(clump, geom_);
        positionsLoaded_ = true;
        // Normals depend on positions, and a material change may have just turned smooth shading
        // on, so either change refreshes them.
        if (smooth_ && (geom || mat)) uploadNormals(clump);
    }
    if (rebuildExpanded) buildExpanded(clump);
    // Stored last: the steps above compare block versions with the old values to find what was
    // written since the previous update.
    topo_ = clump.topologyVersion();
    mat_ = clump.materialVersion();
    geom_ = clump.geometryVersion();
}

bool GlMesh::takeMaterialEdits(const Clump& clump, bool& expandedEdited)
{
    const auto& blocks = clump.polygonBlockVersions();
    const int np = clump.polygonCount();
    // Without the shared buffers, or with arrays of another size, there is nothing to patch, and
    // the caller lays the faces out instead.
    if (std::size_t(np) != polygonLayer_.size() || !posVbo_) return false;
    // Visits the polygons of each block written after mat_ and stops as soon as a visit returns
    // false. Blocks count from 0 and polygons from 1: with a shift of 3, block 1 would hold
    // polygons 9 to 16. The upper end is cut to np because the last block may be partly filled.
    auto edited = [&](auto&& visit) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (blocks[b] <= mat_) continue;
            const int p1 = std::min(np, int((b + 1) << Clump::kPolygonBlockShift));
            for (int p = int(b << Clump::kPolygonBlockShift) + 1; p <= p1; ++p)
                if (!visit(p)) return false;
        }
        return true;
    };
    // These limits must match those in layOut(), or unchanged faces would seem to have switched
    // layer. Opacity 0.9995 counts as opaque, 0.5 as see-through and 0 gives -1.
    auto layerOfSurface = [](const Polygon& poly) {
        return std::int8_t(poly.opacity <= 0 ? -1 : poly.opacity < 0.999f ? kSeeThrough : kOpaque);
    };
    // The form of every edited face must stay: its texture, smooth shading the mesh lacks, and the
    // layer of a face outside the grid (the grid's blocks follow their faces' layers).
    const bool fits = edited([&](int p) {
        const Polygon& poly = clump.polygon(p);
        if (poly.drawsTexture() != bool(textured_[std::size_t(p - 1)])) return false;
        // Without a smooth face at the last layout, the normal buffer has not been filled for
        // smooth shading.
        if (poly.lightSampling == kSamplingVertex && !smooth_) return false;
        const bool inGrid = grid_ && grid_->layout().ownsPolygon(p);
        return inGrid || layerOfSurface(poly) == polygonLayer_[std::size_t(p - 1)];
    });
    if (!fits) return false;
    // The second pass starts only once every edit has passed the check, as it overwrites the
    // layers that the first pass compares with.
    edited([&](int p) {
        const Polygon& poly = clump.polygon(p);
        const std::int8_t layer = layerOfSurface(poly);
        polygonLayer_[std::size_t(p - 1)] = layer;
        // Flags are only switched on here. A layer whose last face has left stays reported until
        // the next layOut(), and drawing it then simply yields no triangles.
        if (layer >= 0) {
            layers_[layer] = true;
            highlights_ |= poly.surface.specular > 0;
        }
        expandedEdited |= bool(expanded_[std::size_t(p - 1)]);
        return true;
    });
    if (grid_) grid_->updateMaterials(clump, mat_);
    // With no indexed or grid faces the surface buffer is not drawn from. A later layout that
    // needs it uploads it whole.
    if (!indexedNeeded_) return true;
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, matBuf_);
    // A run of edited blocks at a time.
    std::vector<std::uint8_t> bytes;
    for (std::size_t b = 0; b < blocks.size();) {
        if (blocks[b] <= mat_) {
            ++b;
            continue;
        }
        // Neighbouring edited blocks are merged so that they cost one upload instead of one each.
        std::size_t e = b + 1;
        while (e < blocks.size() && blocks[e] > mat_) ++e;
        const int p0 = int(b << Clump::kPolygonBlockShift) + 1, p1 = std::min(np, int(e << Clump::kPolygonBlockShift));
        bytes.resize(std::size_t(p1 - p0 + 1) * 8);
        for (int p = p0; p <= p1; ++p) materialBytes(clump.polygon(p), bytes.data() + std::size_t(p - p0) * 8);
        // Eight bytes a polygon, so a run that starts at polygon 9 is written from byte 64.
        gl_.glBufferSubData(GL_TEXTURE_BUFFER, GLintptr(std::size_t(p0 - 1) * 8), GLsizeiptr(bytes.size()), bytes.data());
        b = e;
    }
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
    return true;
}

// Takes two passes over the polygons, because the form of an untextured face depends on the
// triangle total of the whole mesh. The first records layer, texture use and the total; the second
// hands each visible face to the expanded list, the plain index list or the grid.
void GlMesh::layOut(const Clump& clump)
{
    const int np = clump.polygonCount();
    // Starts at -1, so faces skipped below for zero opacity stay out of both layers.
    polygonLayer_.assign(std::size_t(np), -1);
    textured_.assign(std::size_t(np), false);
    expanded_.assign(std::size_t(np), false);
    layers_[0] = layers_[1] = false;
    smooth_ = highlights_ = false;
    int plainTriangles = 0;
    for (int p = 1; p <= np; ++p) {
        const Polygon& poly = clump.polygon(p);
        textured_[std::size_t(p - 1)] = poly.drawsTexture();
        if (poly.opacity <= 0) continue;
        const int layer = poly.opacity < 0.999f ? kSeeThrough : kOpaque;
        polygonLayer_[std::size_t(p - 1)] = std::int8_t(layer);
        layers_[layer] = true;
        smooth_ |= poly.lightSampling == kSamplingVertex;
        highlights_ |= poly.surface.specular > 0;
        // A polygon of k corners makes k - 2 triangles. Textured faces and grid faces are not
        // counted because their form does not depend on the limit.
        if (!poly.drawsTexture() && !(grid_ && grid_->layout().ownsPolygon(p)))
            plainTriangles += int(poly.vertices.size()) - 2;
    }
    // The limit is inclusive: 25000 quads make 50000 triangles and are expanded, 25001 make 50002
    // and are indexed.
    const bool expandAll = plainTriangles <= kExpandedLimit;
    expandedPolygons_.clear();
    std::vector<std::uint32_t> indices;
    std::vector<std::int32_t> polygons;
    for (int p = 1; p <= np; ++p) {
        if (layerOf(p) < 0) continue;
        const Polygon& poly = clump.polygon(p);
        if (poly.drawsTexture() || (expandAll && !(grid_ && grid_->layout().ownsPolygon(p)))) {
            expandedPolygons_.push_back(p);
            expanded_[std::size_t(p - 1)] = true;
            continue;
        }
        // Left to drawIndexed(), which triangulates the grid for the camera at hand.
        if (grid_ && grid_->layout().ownsPolygon(p)) continue;
        const auto& v = poly.vertices;
        // A fan from the first corner: vertices 5, 6, 7, 8 give the 0-based triangles (4, 5, 6)
        // and (4, 6, 7). The polygon is noted once per triangle, still numbered from 1. Fewer than
        // three corners give nothing.
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            indices.insert(indices.end(), {std::uint32_t(v[0] - 1), std::uint32_t(v[i] - 1), std::uint32_t(v[i + 1] - 1)});
            polygons.push_back(p);
        }
    }
    indexedNeeded_ = grid_ || !indices.empty();
    // The names are made once and kept until the destructor, even through layouts that have no
    // indexed faces.
    if (indexedNeeded_ && !posVbo_) {
        unsigned b[3];
        gl_.glGenBuffers(3, b);
        posVbo_ = b[0], normalVbo_ = b[1], matBuf_ = b[2];
        unsigned t[3];
        gl_.glGenTextures(3, t);
        matTex_ = t[0], posTex_ = t[1], normalTex_ = t[2];
        positionsLoaded_ = false;
    }
    // When no plain indexed face is left, the old triangles must go, or drawIndexed() would go on
    // drawing them.
    if (!indices.empty()) fillIndexed(plain_, indices, polygons);
    else release(plain_);

    // Two records of what the expanded faces use: a flag per vertex block for a quick test, and
    // the exact vertices for a precise one.
    expandedBlocks_.assign(clump.vertexBlockVersions().size(), false);
    expandedVertices_.clear();
    expandedSmooth_ = false;
    for (int p : expandedPolygons_) {
        const Polygon& poly = clump.polygon(p);
        expandedSmooth_ |= poly.lightSampling == kSamplingVertex;
        for (int v : poly.vertices) {
            expandedBlocks_[std::size_t(v - 1) >> Clump::kVertexBlockShift] = true;
            expandedVertices_.push_back(std::size_t(v - 1));
        }
    }
    std::sort(expandedVertices_.begin(), expandedVertices_.end());
    // Each vertex is kept once, so that expandedPositions_ can run parallel to this list.
    expandedVertices_.erase(std::unique(expandedVertices_.begin(), expandedVertices_.end()), expandedVertices_.end());
    // The old positions belong to the previous vertex list and must not be compared with the new
    // one; buildExpanded() fills them again.
    expandedPositions_.clear();
}

// Expects three indices and one 1-based polygon number per triangle. It may be called again for
// the same draw: the GL names are reused and the contents replaced.
void GlMesh::fillIndexed(Indexed& d, const std::vector<std::uint32_t>& indices, const std::vector<std::int32_t>& polygons,
                         std::vector<std::uint32_t>* order)
{
    if (!d.vao) {
        // The program reads the corners' vertices from texture buffers: the draw's vertex arrays
        // hold only the index array.
        gl_.glGenVertexArrays(1, &d.vao);
        unsigned b[2];
        gl_.glGenBuffers(2, b);
        d.ebo = b[0], d.cornerBuf = b[1];
        gl_.glGenTextures(1, &d.cornerTex);
    }
    // Opaque triangles first, then see-through ones; faces of opacity 0 are left out.
    std::vector<std::uint32_t> sorted;
    std::vector<std::int32_t> triPoly;
    sorted.reserve(indices.size());
    triPoly.reserve(polygons.size());
    if (order) order->clear();
    // Sorting by layer lets one draw call cover a layer as a single range. Four triangles that are
    // see-through, opaque, see-through, opaque are stored in the order 1, 3, 0, 2, with first =
    // {0, 2} and count = {2, 2}.
    for (int layer : {kOpaque, kSeeThrough}) {
        d.first[layer] = int(triPoly.size());
        for (std::size_t t = 0; t < polygons.size(); ++t) {
            if (layerOf(polygons[t]) != layer) continue;
            sorted.insert(sorted.end(), indices.begin() + std::ptrdiff_t(3 * t), indices.begin() + std::ptrdiff_t(3 * t + 3));
            // From here on polygons count from 0, matching their place in the surface buffer,
            // where polygon p sits at entry p - 1.
            triPoly.push_back(polygons[t] - 1);
            if (order) order->push_back(std::uint32_t(t));
        }
        d.count[layer] = int(triPoly.size()) - d.first[layer];
    }
    d.shared.build(sorted, triPoly);
    // The element buffer binding is part of the vertex array's state, so the array has to be bound
    // before the buffer is.
    gl_.glBindVertexArray(d.vao);
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ebo);
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(d.shared.elements.size(), 1) * 4),
                     d.shared.elements.data(), GL_STATIC_DRAW);
    // The vertex array is unbound first; clearing the element buffer while it was still bound
    // would detach the indices from it.
    gl_.glBindVertexArray(0);
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    uploadCorners(d, false);
}

void GlMesh::uploadCorners(Indexed& d, bool relabelled)
{
    const auto& corners = d.shared.corners;
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, d.cornerBuf);
    if (relabelled) {
        // The same corners with other polygons: written over in place.
        if (!corners.empty()) gl_.glBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(corners.size() * 4), corners.data());
        gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
        return;
    }
    // The size counts 32-bit values and an RG32I texel takes two of them, so the store never falls
    // below one texel.
    gl_.glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(std::max<std::size_t>(corners.size(), 2) * 4), corners.data(), GL_DYNAMIC_DRAW);
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
    // Attached after the data store exists: some drivers do not follow a later allocation.
    attachTexture(d.cornerTex, d.cornerBuf, GL_RG32I);
}

// Packs a polygon into eight bytes, read by the programs as one texel of two 32-bit words: colour
// and opacity in the first, surface factors and the smooth flag in the second. The whole upload
// and the patching of edited runs both use it, so they cannot differ in layout.
void GlMesh::materialBytes(const Polygon& poly, std::uint8_t* b)
{
    b[0] = byte(poly.color.r), b[1] = byte(poly.color.g), b[2] = byte(poly.color.b);
    b[3] = byte(poly.opacity);
    b[4] = byte(poly.surface.ambient), b[5] = byte(poly.surface.diffuse), b[6] = byte(poly.surface.specular);
    b[7] = poly.lightSampling == kSamplingVertex ? 255 : 0;
}

void GlMesh::uploadMaterials(const Clump& clump)
{
    const int np = clump.polygonCount();
    // Room for at least one polygon, so the texture always has a store to attach to.
    std::vector<std::uint8_t> bytes(std::size_t(std::max(np, 1)) * 8, 0);
    for (int p = 1; p <= np; ++p) materialBytes(clump.polygon(p), bytes.data() + std::size_t(p - 1) * 8);
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, matBuf_);
    gl_.glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
    gl_.glBindTexture(GL_TEXTURE_BUFFER, matTex_);
    // Attached again after each whole upload, because glBufferData has just allocated a new store.
    gl_.glTexBuffer(GL_TEXTURE_BUFFER, GL_RG32UI, matBuf_);
    gl_.glBindTexture(GL_TEXTURE_BUFFER, 0);
    gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

// A `since` of 0 uploads everything and allocates the store; other values overwrite only blocks
// with a later version and need that store to exist. Should geom_ itself be 0, the whole upload is
// merely more work.
void GlMesh::uploadPositions(const Clump& clump, std::uint64_t since)
{
    const auto& vx = clump.vertices();
    gl_.glBindBuffer(GL_ARRAY_BUFFER, posVbo_);
    if (since == 0) {
        gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(vx.size(), 1) * sizeof(Vec3)), vx.data(),
                         GL_DYNAMIC_DRAW);
        // When the mesh is smooth, update() calls uploadNormals() right after this and fills the
        // buffer with real normals.
        if (!smooth_) {
            // Flat faces take their normal from the image; the attribute still needs a buffer.
            std::vector<Vec3> none(std::max<std::size_t>(vx.size(), 1));
            gl_.glBindBuffer(GL_ARRAY_BUFFER, normalVbo_);
            gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(none.size() * sizeof(Vec3)), none.data(), GL_STATIC_DRAW);
            attachTexture(normalTex_, normalVbo_, vertexFormat_);
        }
        attachTexture(posTex_, posVbo_, vertexFormat_);
    } else {
        // Only the blocks of vertices written since, a run of blocks at a time.
        const auto& blocks = clump.vertexBlockVersions();
        const std::size_t n = blocks.size(), shift = Clump::kVertexBlockShift;
        for (std::size_t b = 0; b < n;) {
            if (blocks[b] <= since) {
                ++b;
                continue;
            }
            std::size_t e = b + 1;
            while (e < n && blocks[e] > since) ++e;
            // The range is half-open. With a shift of 4, a run of blocks 2 and 3 would cover
            // vertices 32 up to but not including 64; the end is cut to the vertex count for a
            // last block that is partly filled.
            const std::size_t first = b << shift, last = std::min(vx.size(), e << shift);
            gl_.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(Vec3)), GLsizeiptr((last - first) * sizeof(Vec3)),
                                vx.data() + first);
            b = e;
        }
    }
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlMesh::uploadNormals(const Clump& clump)
{
    // Recomputed for all vertices, not by block: moving one vertex tilts its faces and so changes
    // the normals of their other corners, which may lie in other blocks.
    std::vector<Vec3> normals = vertexNormals(clump);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, normalVbo_);
    gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(normals.size() * sizeof(Vec3)), normals.data(), GL_DYNAMIC_DRAW);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
    attachTexture(normalTex_, normalVbo_, vertexFormat_);
}

bool GlMesh::expandedVerticesMoved(const Clump& clump) const
{
    // A block of vertices is written as a whole: the stock's sides share their blocks with the top
    // that the tool cuts, and would otherwise be laid out again on every cut.
    const auto& vx = clump.vertices();
    const auto& blocks = clump.vertexBlockVersions();
    for (std::size_t k = 0; k < expandedVertices_.size(); ++k) {
        const std::size_t v = expandedVertices_[k];
        // No recorded position, as after a new layout, counts as moved.
        if (v >= vx.size() || k >= expandedPositions_.size()) return true;
        // A block not written since the last update cannot hold a moved vertex, which spares the
        // comparison for most of an untouched mesh.
        if (blocks[v >> Clump::kVertexBlockShift] <= geom_) continue;
        const Vec3 a = vx[v], b = expandedPositions_[k];
        if (a.x != b.x || a.y != b.y || a.z != b.z) return true;
    }
    return false;
}

void GlMesh::buildExpanded(const Clump& clump)
{
    // Done before the early return, so that a mesh whose last expanded face has gone does not keep
    // its old batches.
    releaseBatches();
    if (expandedPolygons_.empty()) return;
    const auto& vx = clump.vertices();
    expandedPositions_.clear();
    // An entry is added even for a vertex number out of range, because position k must belong to
    // expandedVertices_[k].
    for (std::size_t v : expandedVertices_) expandedPositions_.push_back(v < vx.size() ? vx[v] : Vec3{});
    std::vector<Vec3> smoothNormals;
    // Covers the whole clump, since faces that are not expanded also contribute to the normals at
    // shared vertices; skipped when all expanded faces are flat.
    if (expandedSmooth_) smoothNormals = vertexNormals(clump);
    // One batch for each texture (none included) and layer, in a fixed order. A polygon's corners
    // are stored once and its triangles index them: every triangle of a face shades its corners
    // alike, and the software renderer shades a corner once for all the triangles that share it.
    struct Group {
        TexturePtr texture;
        std::vector<float> corners;
        std::vector<std::uint32_t> indices;
    };
    std::map<std::pair<const Texture*, int>, Group> groups;
    for (int p : expandedPolygons_) {
        const Polygon& poly = clump.polygon(p);
        if (poly.vertices.size() < 3) continue;
        const bool textured = poly.drawsTexture();
        const bool smooth = poly.lightSampling == kSamplingVertex;
        const Vec3 flat = normalized(newell(vx, poly));
        Group& group = groups[{textured ? poly.texture.get() : nullptr, layerOf(p)}];
        if (textured) group.texture = poly.texture;
        // Index of this polygon's first corner within its group. After one quad the group holds 4
        // * 16 = 64 floats, so the next polygon starts at 4 and, if a quad, is indexed (4, 5, 6),
        // (4, 6, 7).
        const auto first = std::uint32_t(group.corners.size() / kStride);
        for (std::size_t c = 0; c < poly.vertices.size(); ++c) {
            const int v = poly.vertices[c] - 1;
            const Vec3 pos = vx[std::size_t(v)];
            const Vec3 n = smooth ? smoothNormals[std::size_t(v)] : flat;
            const Uv uv = textured ? poly.uvs[c] : Uv{};
            // The order and number of these floats must agree with kStride and with the attribute
            // sizes below. The closing 0 only fills the fifth attribute up to four floats.
            group.corners.insert(group.corners.end(),
                                 {pos.x, pos.y, pos.z, n.x, n.y, n.z, uv.u, uv.v, poly.color.r, poly.color.g, poly.color.b,
                                  poly.opacity, poly.surface.ambient, poly.surface.diffuse, poly.surface.specular, 0.0f});
        }
        for (std::uint32_t i = 1; i + 1 < poly.vertices.size(); ++i)
            group.indices.insert(group.indices.end(), {first, first + i, first + i + 1});
    }
    for (auto& [key, group] : groups) {
        Batch b;
        b.texture = group.texture;
        b.layer = Layer(key.second);
        b.indices = int(group.indices.size());
        gl_.glGenVertexArrays(1, &b.vao);
        gl_.glGenBuffers(1, &b.vbo);
        gl_.glGenBuffers(1, &b.ebo);
        gl_.glBindVertexArray(b.vao);
        gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(group.indices.size() * sizeof(std::uint32_t)),
                         group.indices.data(), GL_STATIC_DRAW);
        gl_.glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(group.corners.size() * sizeof(float)), group.corners.data(),
                         GL_STATIC_DRAW);
        // The sizes add up to kStride, 3 + 3 + 2 + 4 + 4 = 16, which puts the attributes at bytes
        // 0, 12, 24, 32 and 48 of a 64-byte corner. Attribute numbers 0 to 4 are what the expanded
        // programs must declare.
        const int sizes[] = {3, 3, 2, 4, 4};
        int offset = 0;
        for (int a = 0; a < 5; ++a) {
            gl_.glEnableVertexAttribArray(unsigned(a));
            gl_.glVertexAttribPointer(unsigned(a), sizes[a], GL_FLOAT, GL_FALSE, kStride * sizeof(float),
                                      reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
            offset += sizes[a];
        }
        // Unbound before the next batch is set up, so that later element buffer bindings do not
        // alter this vertex array.
        gl_.glBindVertexArray(0);
        batches_.push_back(std::move(b));
    }
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int GlMesh::expandedTriangles(Layer layer, bool textured) const
{
    int triangles = 0;
    // Uses the same test as drawExpanded(), so both give the same number. A batch holds a texture
    // only if its faces draw one.
    for (const Batch& b : batches_)
        if (b.layer == layer && bool(b.texture) == textured) triangles += b.indices / 3;
    return triangles;
}

int GlMesh::drawExpanded(Layer layer, bool textured, const std::function<void(const TexturePtr&)>& bindTexture)
{
    int triangles = 0;
    for (const Batch& b : batches_) {
        if (b.layer != layer || bool(b.texture) != textured) continue;
        // Not called for untextured batches, so the callback may be empty when `textured` is
        // false.
        if (textured) bindTexture(b.texture);
        gl_.glBindVertexArray(b.vao);
        gl_.glDrawElements(GL_TRIANGLES, b.indices, GL_UNSIGNED_INT, nullptr);
        triangles += b.indices / 3;
    }
    return triangles;
}

int GlMesh::drawLayer(const Indexed& d, Layer layer)
{
    // Covers both a draw that was never filled or has been released and a layer without triangles.
    if (!d.vao || d.count[layer] == 0) return 0;
    // The unit numbers are an agreement with the indexed programs, whose samplers must be set to
    // the same units.
    const std::pair<GLenum, unsigned> units[] = {
        {GL_TEXTURE1, d.cornerTex}, {GL_TEXTURE2, matTex_}, {GL_TEXTURE4, posTex_}, {GL_TEXTURE5, normalTex_}};
    for (auto [unit, texture] : units) {
        gl_.glActiveTexture(unit);
        gl_.glBindTexture(GL_TEXTURE_BUFFER, texture);
    }
    // Unit 0 is made active again so that later texture bindings do not land on unit 5 and
    // displace the normals.
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindVertexArray(d.vao);
    // The offset is in bytes, three 4-byte indices a triangle: a layer that starts at triangle 100
    // starts at byte 1200.
    gl_.glDrawElements(GL_TRIANGLES, 3 * d.count[layer], GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(d.first[layer]) * 3 * sizeof(std::uint32_t)));
    return d.count[layer];
}

int GlMesh::drawIndexed(Layer layer, const Clump& clump, const Matrix& localToWorld, const Camera& camera, Real maxBlockPixels,
                        std::uint64_t frame)
{
    int triangles = drawLayer(plain_, layer);
    if (!grid_) return triangles;
    // The first call for a camera creates an entry with no vertex array, which forces a layout
    // below. The camera's address serves only as the key.
    GridDraw& g = gridDraws_[&camera];
    g.lastFrame = frame;
    std::vector<std::uint8_t> levels = grid_->chooseLevels(localToWorld, camera, maxBlockPixels);
    // Geometry is not compared here: the triangles refer to vertices by number, and moved
    // positions reach them through the shared position buffer.
    bool layOutAgain = !g.draw.vao || levels != g.levels || g.topo != topo_ || g.layout != grid_->layoutVersion();
    if (!layOutAgain && g.mat != mat_) {
        // The same triangles in the same layers: only the surfaces the blocks take may change.
        grid_->relabel(g.blocks, g.polygons);
        std::vector<std::int32_t> triPoly(g.drawOrder.size());
        // Brings the new polygon numbers, which are in triangulation order, into drawing order.
        // With drawOrder {1, 3, 0, 2} and polygons {7, 8, 9, 10}, the first drawn triangle gets
        // polygon 8, stored as 7.
        for (std::size_t k = 0; k < triPoly.size(); ++k) triPoly[k] = g.polygons[g.drawOrder[k]] - 1;
        // If the shared corners cannot take the new polygons, the grid is triangulated again
        // below.
        layOutAgain = !g.draw.shared.relabel(triPoly);
        if (!layOutAgain) uploadCorners(g.draw, true);
        g.mat = mat_;
    }
    if (layOutAgain) {
        std::vector<std::uint32_t> indices;
        grid_->triangulate(clump, levels, indices, g.polygons, &g.blocks);
        // Polygons, blocks and drawing order are all replaced together here, since a later
        // relabelling combines the three.
        fillIndexed(g.draw, indices, g.polygons, &g.drawOrder);
        g.levels = std::move(levels);
        g.topo = topo_;
        g.mat = mat_;
        g.layout = grid_->layoutVersion();
    }
    return triangles + drawLayer(g.draw, layer);
}

void GlMesh::dropGridDraws(std::uint64_t frame)
{
    for (auto it = gridDraws_.begin(); it != gridDraws_.end();) {
        // Strictly older: with frame 10, an entry last drawn in frame 9 goes and one drawn in
        // frame 10 stays. Its GL objects are released before the entry is erased, and erase()
        // supplies the next position because the old iterator is no longer valid.
        if (it->second.lastFrame < frame) {
            release(it->second.draw);
            it = gridDraws_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace gfx
