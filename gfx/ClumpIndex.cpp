/*
 * Finds the nearest polygon along a ray by walking a binary tree of boxes over a clump's
 * triangles. The constructor splits polygons into triangles, builds the tree and records which
 * leaves use each vertex. Positions are not copied: they are read from the clump, which must
 * outlive the index and report each moved vertex. Such a report only enlarges boxes, so they may
 * be loose but still hold their triangles; queries through the tree first tighten them once enough
 * writes have gathered.
 */
#include "gfx/ClumpIndex.h"

#include "gfx/Clump.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {
constexpr int kLeafSize = 4;
}

ClumpIndex::ClumpIndex(const Clump& clump) : clump_(clump)
{
    for (int p = 1; p <= clump.polygonCount(); ++p) {
        const auto& v = clump.polygon(p).vertices;
        // A quad v0 v1 v2 v3 gives the triangles v0 v1 v2 and v0 v2 v3, both carrying the
        // polygon's number; vertex numbers become 0-based here.
        for (std::size_t i = 1; i + 1 < v.size(); ++i) tris_.push_back({v[0] - 1, v[i] - 1, v[i + 1] - 1, p});
    }
    // Without triangles the tables stay empty, and vertexMoved, bounds and intersect each handle
    // that case.
    if (tris_.empty()) return;
    std::vector<Vec3> centroids(tris_.size());
    const auto& vx = clump.vertices();
    for (std::size_t i = 0; i < tris_.size(); ++i)
        centroids[i] = (vx[tris_[i].a] + vx[tris_[i].b] + vx[tris_[i].c]) * (1.0f / 3);
    nodes_.reserve(2 * tris_.size() / kLeafSize + 2);
    build(0, int(tris_.size()), -1, centroids);

    std::vector<int> triLeaf(tris_.size());  // node of each triangle
    for (std::size_t n = 0; n < nodes_.size(); ++n)
        if (nodes_[n].count > 0)
            for (int i = 0; i < nodes_[n].count; ++i) triLeaf[std::size_t(nodes_[n].first + i)] = int(n);
    // Distinct leaves of each vertex, so that a vertex write touches each of its leaves once.
    std::size_t nv = vx.size();
    std::vector<std::vector<int>> leavesOf(nv);
    for (std::size_t i = 0; i < tris_.size(); ++i)
        for (int v : {tris_[i].a, tris_[i].b, tris_[i].c}) {
            auto& l = leavesOf[std::size_t(v)];
            if (std::find(l.begin(), l.end(), triLeaf[i]) == l.end()) l.push_back(triLeaf[i]);
        }
    // Running totals: leaf counts of 2, 0 and 1 give starts 0, 2, 2, 3, so the second vertex has
    // an empty range. The extra last entry closes the range of the last vertex.
    vertexStart_.assign(nv + 1, 0);
    for (std::size_t v = 0; v < nv; ++v) vertexStart_[v + 1] = vertexStart_[v] + int(leavesOf[v].size());
    vertexLeaves_.reserve(std::size_t(vertexStart_[nv]));
    for (auto& l : leavesOf) vertexLeaves_.insert(vertexLeaves_.end(), l.begin(), l.end());
}

int ClumpIndex::build(int first, int count, int parent, std::vector<Vec3>& centroids)
{
    // The node is kept by index, since the recursive calls append to nodes_ and may move its
    // storage.
    int self = int(nodes_.size());
    nodes_.push_back({});
    nodes_[std::size_t(self)].parent = parent;
    if (count <= kLeafSize) {
        nodes_[std::size_t(self)].first = first;
        nodes_[std::size_t(self)].count = count;
        fitLeaf(nodes_[std::size_t(self)]);
        return self;
    }
    Box cb;
    for (int i = first; i < first + count; ++i) cb.add(centroids[std::size_t(i)]);
    Vec3 ext = cb.max - cb.min;
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    // Median split along the widest axis of the centroids: balanced whatever the shape.
    int mid = first + count / 2;
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[std::size_t(i)] = first + i;
    // The split is by count and not by position, so triangles with equal centroids are still
    // divided and the recursion ends.
    std::nth_element(order.begin(), order.begin() + (mid - first), order.end(), [&](int a, int b) {
        return centroids[std::size_t(a)][axis] < centroids[std::size_t(b)][axis];
    });
    std::vector<Tri> t2(static_cast<std::size_t>(count));
    std::vector<Vec3> c2(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        t2[std::size_t(i)] = tris_[std::size_t(order[std::size_t(i)])];
        c2[std::size_t(i)] = centroids[std::size_t(order[std::size_t(i)])];
    }
    // Triangles and centroids are reordered alike, so that each node covers one contiguous range
    // and centroids still match their triangles.
    std::copy(t2.begin(), t2.end(), tris_.begin() + first);
    std::copy(c2.begin(), c2.end(), centroids.begin() + first);

    // The left child is appended first and so lands at self + 1; only the right child's index
    // needs storing. Ten triangles split 5 and 5, then each 2 and 3: the root is node 0, its left
    // child node 1 and its right child node 4.
    build(first, mid - first, self, centroids);
    int right = build(mid, first + count - mid, self, centroids);
    Node& n = nodes_[std::size_t(self)];
    n.right = right;
    n.min = vmin(nodes_[std::size_t(self + 1)].min, nodes_[std::size_t(right)].min);
    n.max = vmax(nodes_[std::size_t(self + 1)].max, nodes_[std::size_t(right)].max);
    return self;
}

void ClumpIndex::fitLeaf(Node& n) const
{
    const auto& vx = clump_.vertices();
    Box b;
    for (int i = n.first; i < n.first + n.count; ++i) {
        const Tri& t = tris_[std::size_t(i)];
        b.add(vx[std::size_t(t.a)]);
        b.add(vx[std::size_t(t.b)]);
        b.add(vx[std::size_t(t.c)]);
    }
    n.min = b.min;
    n.max = b.max;
}

void ClumpIndex::vertexMoved(int index)
{
    std::size_t v = std::size_t(index - 1);
    if (v + 1 >= vertexStart_.size()) return;
    // Boxes only grow here: each leaf of the vertex, and its ancestors as far as they do not hold
    // the new position yet. Boxes that grew loose are made exact again once the writes add up to
    // twice the vertex count, which keeps the cost of a write small and constant on average.
    Vec3 p = clump_.vertices()[v];
    for (int i = vertexStart_[v]; i < vertexStart_[v + 1]; ++i) {
        for (int n = vertexLeaves_[std::size_t(i)]; n >= 0; n = nodes_[std::size_t(n)].parent) {
            Node& node = nodes_[std::size_t(n)];
            if (p.x >= node.min.x && p.y >= node.min.y && p.z >= node.min.z && p.x <= node.max.x && p.y <= node.max.y &&
                p.z <= node.max.z)
                break;
            node.min = vmin(node.min, p);
            node.max = vmax(node.max, p);
        }
    }
    ++writesSinceFit_;
}

void ClumpIndex::refit()
{
    // The table has one entry more than there are vertices, so 100 vertices need 202 writes. Only
    // queries call this, so a long run of writes costs a single pass.
    if (writesSinceFit_ < 2 * vertexStart_.size()) return;
    writesSinceFit_ = 0;
    // Children follow their parent in the array, so a backward pass sees final child boxes.
    for (std::size_t n = nodes_.size(); n-- > 0;) {
        Node& node = nodes_[n];
        if (node.count > 0) {
            fitLeaf(node);
        } else {
            node.min = vmin(nodes_[n + 1].min, nodes_[std::size_t(node.right)].min);
            node.max = vmax(nodes_[n + 1].max, nodes_[std::size_t(node.right)].max);
        }
    }
}

Box ClumpIndex::bounds()
{
    // Below the write threshold the box may still be larger than the polygons need.
    refit();
    Box b;
    if (!nodes_.empty()) {
        b.min = nodes_[0].min;
        b.max = nodes_[0].max;
    }
    return b;
}

bool ClumpIndex::visible(const Tri& t) const
{
    // Read afresh for each test, so a polygon whose opacity drops to 0 stops being hit without a
    // rebuild.
    return clump_.polygon(t.polygon).opacity > 0;
}

bool ClumpIndex::hitTri(const Tri& t, Vec3 o, Vec3 d, Real tMin, Real& tBest) const
{
    // Moller-Trumbore, both sides; edges count as inside so that neighbouring faces leave no gap.
    const auto& vx = clump_.vertices();
    Vec3 p0 = vx[std::size_t(t.a)], p1 = vx[std::size_t(t.b)], p2 = vx[std::size_t(t.c)];
    Vec3 e1 = p1 - p0, e2 = p2 - p0;
    Vec3 pv = cross(d, e2);
    Real det = dot(e1, pv);
    // Zero means that the ray runs parallel to the triangle's plane or that the triangle has no
    // area. The sign is not tested, which lets both sides be hit.
    if (det == 0 || !std::isfinite(det)) return false;
    Real inv = 1 / det;
    Vec3 tv = o - p0;
    Real u = dot(tv, pv) * inv;
    if (u < 0 || u > 1) return false;
    Vec3 qv = cross(tv, e1);
    Real v = dot(d, qv) * inv;
    if (v < 0 || u + v > 1) return false;
    Real tt = dot(e2, qv) * inv;
    // tBest is both the limit and the result, so later hits must be as near or nearer; on a tie
    // the triangle tested last wins.
    if (tt < tMin || tt > tBest) return false;
    tBest = tt;
    return true;
}

bool ClumpIndex::intersectAll(Vec3 o, Vec3 d, Real tMin, Real tMax, Hit& hit) const
{
    // On a miss `hit` is left as the caller passed it.
    Real best = tMax;
    bool any = false;
    for (const Tri& t : tris_) {
        if (!visible(t)) continue;
        if (hitTri(t, o, d, tMin, best)) {
            any = true;
            hit.t = best;
            hit.polygon = t.polygon;
        }
    }
    return any;
}

bool ClumpIndex::intersect(Vec3 o, Vec3 d, Real tMin, Real tMax, Hit& hit)
{
    if (nodes_.empty()) return false;
    refit();
    // A zero component gives an infinite inverse. For a slab 0..1, an origin at 0.5 then yields
    // -inf and +inf, which limits nothing, while an origin at 2 yields -inf twice and misses.
    Vec3 inv{1 / d.x, 1 / d.y, 1 / d.z};
    auto slab = [&](const Node& n, Real best, Real& tEnter) {
        Real t0 = tMin, t1 = best;
        for (int a = 0; a < 3; ++a) {
            Real lo = (n.min[a] - o[a]) * inv[a];
            Real hi = (n.max[a] - o[a]) * inv[a];
            if (std::isnan(lo) || std::isnan(hi)) {
                // Ray parallel to the slab and on its boundary plane: inside when within it.
                if (o[a] < n.min[a] || o[a] > n.max[a]) return false;
                continue;
            }
            // A ray going backwards meets the max plane first: from 3 with direction -1, the slab
            // 0..1 gives 3 and 2, swapped to 2 and 3.
            if (lo > hi) std::swap(lo, hi);
            t0 = lo > t0 ? lo : t0;
            t1 = hi < t1 ? hi : t1;
            if (t0 > t1) return false;
        }
        // A box around the ray's starting point reports tMin as its entry.
        tEnter = t0;
        return true;
    };
    Real best = tMax;
    bool any = false;
    int stack[128];
    int sp = 0;
    Real enter;
    if (!slab(nodes_[0], best, enter)) return false;
    stack[sp++] = 0;
    while (sp > 0) {
        // Nodes are not tested against `best` again when popped; a leaf that is now too far is
        // rejected triangle by triangle in hitTri.
        const Node& n = nodes_[std::size_t(stack[--sp])];
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) {
                const Tri& t = tris_[std::size_t(i)];
                if (!visible(t)) continue;
                if (hitTri(t, o, d, tMin, best)) {
                    any = true;
                    hit.t = best;
                    hit.polygon = t.polygon;
                }
            }
            continue;
        }
        // The left child's index comes from the node's position in the array, so nodes_ must stay
        // contiguous and in build order.
        int l = int(&n - nodes_.data()) + 1, r = n.right;
        Real el, er;
        bool hl = slab(nodes_[std::size_t(l)], best, el);
        bool hr = slab(nodes_[std::size_t(r)], best, er);
        if (hl && hr) {
            // Nearer child on top of the stack.
            if (el < er) std::swap(l, r);
            stack[sp++] = l;
            stack[sp++] = r;
        } else if (hl) {
            stack[sp++] = l;
        } else if (hr) {
            stack[sp++] = r;
        }
        if (sp > 126) break;  // depth is about log2 of the triangle count; never reached in practice
    }
    return any;
}

}  // namespace gfx
