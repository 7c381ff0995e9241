#pragma once
// A node of the scene: a tag, a state, a joint matrix placing it in its parent, vertices numbered
// from 1, polygons numbered from 1, children, and caller data. Each clump has a 32-bit handle that
// reads as null once the clump is destroyed, so records that keep handles in 32-bit fields never
// reach a dead clump.
#include "gfx/BlockBounds.h"
#include "gfx/Matrix.h"
#include "gfx/Polygon.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gfx {

class Clump;
class ClumpIndex;
class Scene;
using ClumpPtr = std::unique_ptr<Clump>;

enum : int {
    kClumpOff = 1,  // neither drawn nor picked
    kClumpOn = 2,
};

class Clump {
public:
    // A free clump: no parent, no scene; owned by the returned pointer until attached.
    static ClumpPtr create();
    ~Clump();
    Clump(const Clump&) = delete;
    Clump& operator=(const Clump&) = delete;

    // Handles: never 0 for a live clump; fromHandle gives null after the clump is destroyed.
    std::uint32_t handle() const { return handle_; }
    static Clump* fromHandle(std::uint32_t handle);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    void setStateAll(int state);  // the clump and every clump below it

    // Caller data; with a deleter the clump owns it and frees it when destroyed or replaced.
    void* data() const { return data_; }
    void setData(void* data, void (*deleter)(void*) = nullptr);

    // Hierarchy. Attaching and detaching keep the joint matrix: a caller that wants to keep the
    // world placement composes it itself.
    Clump* parent() const { return parent_; }
    Clump* root();
    Clump* firstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    Clump* nextSibling() const;
    int childCount() const { return int(children_.size()); }
    Clump* child(int i) const { return children_[std::size_t(i)].get(); }
    Clump* addChild(ClumpPtr child);
    // Takes the clump out of its parent or its scene; a free clump gives an empty pointer.
    ClumpPtr detach();
    // Detaches (when attached) and deletes the clump with its children. For an attached clump;
    // a free clump is destroyed by dropping the pointer that owns it.
    static void destroy(Clump* clump);
    Scene* scene() const;
    // Depth first, the clump itself first.
    void forEach(const std::function<void(Clump&)>& visit);
    // The clump itself or the first clump below it with the tag, depth first; null when none.
    Clump* findTagged(int tag);

    // Vertices, in the clump's own frame, numbered from 1; out-of-range indices are refused.
    int vertexCount() const { return int(vertices_.size()); }
    Vec3 vertex(int index) const { return vertices_[std::size_t(index - 1)]; }
    bool setVertex(int index, Vec3 v);
    int addVertex(Vec3 v);
    const std::vector<Vec3>& vertices() const { return vertices_; }

    // Polygons numbered from 1. addPolygon refuses corners that name no vertex (gives 0).
    int polygonCount() const { return int(polygons_.size()); }
    const Polygon& polygon(int index) const { return polygons_[std::size_t(index - 1)]; }
    Polygon& editPolygon(int index);  // material changes only; corners are fixed once added
    int addPolygon(Polygon p);
    // The first own polygon with the tag (children are not searched); 0 when none.
    int polygonTagged(int tag) const;
    void forEachPolygon(const std::function<void(Polygon&)>& visit);
    // Unit normal of a polygon in the clump's frame (Newell's method).
    Vec3 polygonNormal(int index) const;
    // The mean of a polygon's corners, in the clump's frame.
    Vec3 polygonCentre(int index) const;

    // Placement.
    const Matrix& joint() const { return joint_; }
    void setJoint(const Matrix& m) { joint_ = m; }
    void transformJoint(const Matrix& m, Combine mode) { joint_.combine(m, mode); }
    Matrix localToWorld() const;
    Vec3 toWorld(Vec3 local) const { return localToWorld().transformPoint(local); }
    Vec3 worldOrigin() const { return localToWorld().origin(); }
    // Box of the own vertices in the own frame; empty without vertices.
    Box bounds() const;
    // Box of the own vertices placed in the world (tight, whatever the rotation); empty without
    // vertices.
    Box worldBounds() const;

    // Change counters for caches that mirror the clump (drawing buffers).
    std::uint64_t geometryVersion() const { return geometryVersion_; }
    std::uint64_t materialVersion() const { return materialVersion_; }
    std::uint64_t topologyVersion() const { return topologyVersion_; }
    // Vertices in blocks of 2^kVertexBlockShift: for each block, the geometry version of the
    // last write to one of its vertices, so that a cache refreshes only the blocks that changed.
    static constexpr int kVertexBlockShift = 8;
    const std::vector<std::uint64_t>& vertexBlockVersions() const { return blockVersions_; }
    // Polygons in blocks of 2^kPolygonBlockShift: for each block, the material version of the last
    // edit of one of its polygons, so that a cache takes over only the surfaces that changed. The
    // blocks are small because a cut recolours a few cells on each of many rows of a stock.
    static constexpr int kPolygonBlockShift = 5;
    const std::vector<std::uint64_t>& polygonBlockVersions() const { return polygonBlockVersions_; }

    // The picking index over the polygons, built on first use and kept up to date by vertex
    // writes.
    ClumpIndex& index() const;

private:
    friend class Scene;
    Clump();

    std::uint32_t handle_ = 0;
    int tag_ = 0;
    int state_ = kClumpOn;
    Clump* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots that belong to a scene
    std::vector<ClumpPtr> children_;
    Matrix joint_;
    std::vector<Vec3> vertices_;
    std::vector<Polygon> polygons_;
    void* data_ = nullptr;
    void (*dataDeleter_)(void*) = nullptr;
    std::uint64_t geometryVersion_ = 0, materialVersion_ = 0, topologyVersion_ = 0;
    std::vector<std::uint64_t> blockVersions_;
    std::vector<std::uint64_t> polygonBlockVersions_;
    mutable std::unique_ptr<ClumpIndex> index_;
    mutable BlockBounds bounds_;  // bounds(), refreshed from the blocks written since
};

// Distance between the world origins of two clumps.
Real clumpDistance(const Clump& a, const Clump& b);

}  // namespace gfx
