#pragma once
// Bounding-volume hierarchy over one clump's polygons (split into triangle fans), in the clump's
// own frame. A vertex write grows the boxes of the leaves that use the vertex (and their
// ancestors) to hold its new position at once, so a height field that is cut on every command and
// probed right after stays cheap to pick; the boxes are made tight again now and then.
#include "gfx/Vec3.h"

#include <cstdint>
#include <vector>

namespace gfx {

class Clump;

class ClumpIndex {
public:
    explicit ClumpIndex(const Clump& clump);

    struct Hit {
        Real t = 0;       // ray parameter: point = origin + t * direction
        int polygon = 0;  // 1-based
    };

    // Nearest hit with tMin <= t <= tMax, faces seen from either side. Polygons of opacity 0 are
    // not hit: a face made fully transparent (cut through) must let the probes see what is behind.
    bool intersect(Vec3 origin, Vec3 direction, Real tMin, Real tMax, Hit& hit);
    // Every triangle tested, no hierarchy: the reference the hierarchy is checked against.
    bool intersectAll(Vec3 origin, Vec3 direction, Real tMin, Real tMax, Hit& hit) const;
    // Box of all polygons (after any pending refit).
    Box bounds();

    void vertexMoved(int index);  // 1-based

private:
    struct Tri {
        int a, b, c;  // 0-based vertex indices
        int polygon;  // 1-based
    };
    struct Node {
        Vec3 min, max;
        int first = 0, count = 0;  // leaf: triangles [first, first + count)
        int right = -1;            // inner node: left child is the next node
        int parent = -1;
    };

    int build(int first, int count, int parent, std::vector<Vec3>& centroids);
    void fitLeaf(Node& n) const;
    void refit();
    bool hitTri(const Tri& t, Vec3 o, Vec3 d, Real tMin, Real& tBest) const;
    bool visible(const Tri& t) const;

    const Clump& clump_;
    std::vector<Tri> tris_;
    std::vector<Node> nodes_;
    std::vector<int> vertexStart_;   // leaves using each vertex: vertexLeaves_[start[v], start[v+1])
    std::vector<int> vertexLeaves_;
    std::size_t writesSinceFit_ = 0;
};

}  // namespace gfx
