/*
 * Keeps the tree of clumps, their geometry and the records that tell caches what changed. A parent
 * owns its children, while a mutex-guarded table maps handles to live clumps without owning them.
 * Vertices must be added before the polygons that name them. Writes raise version counters and
 * stamp the block they touch; the bounds and outside caches compare these stamps, while the
 * picking index is told of moved vertices directly and dropped when vertices or polygons are
 * added.
 */
#include "gfx/Clump.h"

#include "gfx/ClumpIndex.h"
#include "gfx/Scene.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace gfx {

namespace {

// Live clumps by handle. Handles are handed out in increasing order, skipping 0 and any still
// in use after a wrap, so a stale handle never names a newer clump until 2^32 clumps later.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, Clump*> live;
    std::uint32_t next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

Clump::Clump()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    while (r.next == 0 || r.live.count(r.next)) ++r.next;
    handle_ = r.next++;
    r.live[handle_] = this;
}

Clump::~Clump()
{
    // Children and data go before the lock is taken: each child's destructor locks the same
    // non-recursive mutex.
    children_.clear();
    setData(nullptr);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.live.erase(handle_);
}

ClumpPtr Clump::create()
{
    return ClumpPtr(new Clump());
}

Clump* Clump::fromHandle(std::uint32_t handle)
{
    if (handle == 0) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.live.find(handle);
    return it == r.live.end() ? nullptr : it->second;
}

void Clump::setStateAll(int state)
{
    forEach([state](Clump& c) { c.state_ = state; });
}

void Clump::setData(void* data, void (*deleter)(void*))
{
    // Setting the same pointer again frees nothing but still replaces the deleter, so setData(p)
    // after setData(p, f) takes ownership away from the clump.
    if (dataDeleter_ && data_ && data_ != data) dataDeleter_(data_);
    data_ = data;
    dataDeleter_ = deleter;
}

Clump* Clump::root()
{
    Clump* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

Clump* Clump::nextSibling() const
{
    if (!parent_) return nullptr;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i + 1 < sib.size(); ++i)
        if (sib[i].get() == this) return sib[i + 1].get();
    return nullptr;
}

Clump* Clump::addChild(ClumpPtr child)
{
    if (!child) return nullptr;
    // A clump cannot hang below itself or below one of its own children.
    for (Clump* p = this; p; p = p->parent_)
        if (p == child.get()) return nullptr;
    child->parent_ = this;
    // Only a root's scene pointer counts, as scene() walks up to the root before reading it.
    child->scene_ = nullptr;
    children_.push_back(std::move(child));
    return children_.back().get();
}

ClumpPtr Clump::detach()
{
    if (parent_) {
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it) {
            if (it->get() == this) {
                // Ownership is moved out before the erase, which would otherwise delete this
                // clump.
                ClumpPtr self = std::move(*it);
                sib.erase(it);
                parent_ = nullptr;
                return self;
            }
        }
    }
    if (scene_) return scene_->remove(this);
    return nullptr;
}

void Clump::destroy(Clump* clump)
{
    if (!clump) return;
    ClumpPtr owned = clump->detach();
    // An attached clump dies with `owned` at the end of the scope; deleting it here as well would
    // free it twice.
    if (!owned) delete clump;
}

Scene* Clump::scene() const
{
    const Clump* c = this;
    while (c->parent_) c = c->parent_;
    return c->scene_;
}

void Clump::forEach(const std::function<void(Clump&)>& visit)
{
    visit(*this);
    // Index loop: the visitor may add children but must not remove them.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->forEach(visit);
}

Clump* Clump::findTagged(int tag)
{
    if (tag_ == tag) return this;
    for (auto& c : children_)
        if (Clump* hit = c->findTagged(tag)) return hit;
    return nullptr;
}

bool Clump::setVertex(int index, Vec3 v)
{
    if (index < 1 || index > vertexCount()) return false;
    vertices_[std::size_t(index - 1)] = v;
    // Vertex 256 falls in block 0 (255 >> 8) and vertex 257 in block 1.
    blockVersions_[std::size_t(index - 1) >> kVertexBlockShift] = ++geometryVersion_;
    // Must follow the write above, because the index reads the new position back from the clump.
    if (index_) index_->vertexMoved(index);
    return true;
}

int Clump::addVertex(Vec3 v)
{
    vertices_.push_back(v);
    ++geometryVersion_;
    blockVersions_.resize(((vertices_.size() - 1) >> kVertexBlockShift) + 1);
    blockVersions_.back() = geometryVersion_;
    ++topologyVersion_;
    // The index has tables sized to the old vertex count, so it is dropped and index() builds a
    // new one when next asked.
    index_.reset();
    return vertexCount();
}

Polygon& Clump::editPolygon(int index)
{
    // The stamp is made before the caller writes through the reference, so each later round of
    // edits needs its own call. The picking index stays, since it reads opacity from the polygon
    // at query time.
    polygonBlockVersions_[std::size_t(index - 1) >> kPolygonBlockShift] = ++materialVersion_;
    return polygons_[std::size_t(index - 1)];
}

int Clump::addPolygon(Polygon p)
{
    if (p.vertices.size() < 3) return 0;
    for (int v : p.vertices)
        if (v < 1 || v > vertexCount()) return 0;
    // Texture coordinates that do not match the corners one for one are dropped; the polygon
    // itself is still added.
    if (!p.uvs.empty() && p.uvs.size() != p.vertices.size()) p.uvs.clear();
    polygons_.push_back(std::move(p));
    ++topologyVersion_;
    ++materialVersion_;
    polygonBlockVersions_.resize(((polygons_.size() - 1) >> kPolygonBlockShift) + 1);
    polygonBlockVersions_.back() = materialVersion_;
    index_.reset();
    return polygonCount();
}

int Clump::polygonTagged(int tag) const
{
    for (std::size_t i = 0; i < polygons_.size(); ++i)
        if (polygons_[i].tag == tag) return int(i + 1);
    return 0;
}

void Clump::forEachPolygon(const std::function<void(Polygon&)>& visit)
{
    ++materialVersion_;
    std::fill(polygonBlockVersions_.begin(), polygonBlockVersions_.end(), materialVersion_);
    for (auto& p : polygons_) visit(p);
}

Vec3 Clump::polygonNormal(int index) const
{
    const Polygon& p = polygon(index);
    // Summing over all edges gives a vector of twice the polygon's area: the unit square (0,0),
    // (1,0), (1,1), (0,1) in the xy plane sums to z = 2, which normalizes to +z.
    Vec3 n;
    std::size_t k = p.vertices.size();
    for (std::size_t i = 0; i < k; ++i) {
        Vec3 a = vertex(p.vertices[i]), b = vertex(p.vertices[(i + 1) % k]);
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalized(n);
}

Vec3 Clump::polygonCentre(int index) const
{
    const Polygon& p = polygon(index);
    Vec3 c;
    for (int v : p.vertices) c += vertex(v);
    return c * (Real(1) / Real(p.vertices.size()));
}

Matrix Clump::localToWorld() const
{
    Matrix m = joint_;
    // Points are row vectors, so the own joint applies first and each ancestor's is multiplied on
    // the right.
    for (const Clump* p = parent_; p; p = p->parent_) m = m * p->joint_;
    return m;
}

Box Clump::bounds() const
{
    return bounds_.box(vertices_, blockVersions_, geometryVersion_, topologyVersion_, kVertexBlockShift);
}

Box Clump::worldBounds() const
{
    const Matrix ltm = localToWorld();
    Box b;
    bool axisAligned = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) axisAligned &= r == c || ltm.element(r, c) == 0;
    if (axisAligned) {
        // Scaling and translation only: the own box's corners are the world box's.
        Box own = bounds();
        if (own.empty()) return b;
        b.add(ltm.transformPoint(own.min));
        b.add(ltm.transformPoint(own.max));
        return b;
    }
    // With rotation or shear each vertex is transformed, as a box around the turned own box could
    // be too large.
    for (Vec3 v : vertices_) b.add(ltm.transformPoint(v));
    return b;
}

Real clumpDistance(const Clump& a, const Clump& b)
{
    return distance(a.worldOrigin(), b.worldOrigin());
}

ClumpIndex& Clump::index() const
{
    // The reference handed out lasts until the next addVertex or addPolygon, which discard the
    // index.
    if (!index_) index_ = std::make_unique<ClumpIndex>(*this);
    return *index_;
}

}  // namespace gfx
