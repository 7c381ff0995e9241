/*
 * Keeps a scene's top-level clumps, lights and sprites, and finds what a ray hits first. Camera
 * picks become rays, and the indexed and brute-force ray picks share one recursive walk that
 * carries the matrix down each hierarchy. The best distance so far limits the search in each later
 * clump.
 */
#include "gfx/Scene.h"

#include "gfx/ClumpIndex.h"

namespace gfx {

Scene::~Scene()
{
    clumps_.clear();
}

// Points the clump back at this scene; null adds nothing. The returned pointer survives growth of
// clumps_, as the vector moves only the owning pointers.
Clump* Scene::add(ClumpPtr clump)
{
    if (!clump) return nullptr;
    clump->scene_ = this;
    clumps_.push_back(std::move(clump));
    return clumps_.back().get();
}

ClumpPtr Scene::remove(Clump* clump)
{
    for (auto it = clumps_.begin(); it != clumps_.end(); ++it) {
        if (it->get() == clump) {
            // Moved out before the erase, which would otherwise take the clump away with its slot.
            ClumpPtr c = std::move(*it);
            clumps_.erase(it);
            c->scene_ = nullptr;
            return c;
        }
    }
    return nullptr;
}

void Scene::forEachClump(const std::function<void(Clump&)>& visit)
{
    for (std::size_t i = 0; i < clumps_.size(); ++i) clumps_[i]->forEach(visit);
}

// The returned pointer holds only until lights_ grows, which may move the elements.
Light* Scene::addLight(const Light& light)
{
    lights_.push_back(light);
    lights_.back().direction = normalized(lights_.back().direction);
    return &lights_.back();
}

Sprite* Scene::addSprite(const Sprite& s)
{
    sprites_.push_back(s);
    return &sprites_.back();
}

PickResult Scene::pick(const Camera& camera, int x, int y) const
{
    return pickRay(camera.rayThroughPixelCentre(x, y), camera.nearClip(), camera.farClip());
}

PickResult Scene::pickRay(const Ray& ray, Real tMin, Real tMax) const
{
    return pickImpl(ray, tMin, tMax, false);
}

PickResult Scene::pickRayBruteForce(const Ray& ray, Real tMin, Real tMax) const
{
    return pickImpl(ray, tMin, tMax, true);
}

PickResult Scene::pickImpl(const Ray& ray, Real tMin, Real tMax, bool brute) const
{
    PickResult best;
    Real bestT = tMax;
    // The ray is taken into each clump's own frame; an affine map keeps the ray parameter, so
    // depths compare across clumps.
    std::function<void(Clump&, const Matrix&)> visit = [&](Clump& c, const Matrix& parentToWorld) {
        Matrix ltm = c.joint() * parentToWorld;
        if (c.state() != kClumpOff && c.polygonCount() > 0) {
            if (auto inv = ltm.inverse()) {
                Vec3 o = inv->transformPoint(ray.origin);
                // d is not made unit length. Under a scale of 2, a ray from the origin along x
                // towards x = 6 gets d = 0.5 and meets the plane at 3, so t is still 6.
                Vec3 d = inv->transformVector(ray.direction);
                ClumpIndex::Hit h;
                bool got = brute ? c.index().intersectAll(o, d, tMin, bestT, h)
                                 : c.index().intersect(o, d, tMin, bestT, h);
                // On equal depths the clump visited earlier is kept.
                if (got && (!best.hit() || h.t < bestT)) {
                    bestT = h.t;
                    Vec3 local = o + d * h.t;
                    best.kind = 1;
                    best.clump = &c;
                    best.polygon = h.polygon;
                    best.depth = h.t;
                    best.point = ray.origin + ray.direction * h.t;
                    Real nearest = -1;
                    for (int v : c.polygon(h.polygon).vertices) {
                        Vec3 e = c.vertex(v) - local;
                        Real d2 = dot(e, e);
                        if (nearest < 0 || d2 < nearest) {
                            nearest = d2;
                            best.vertex = v;
                        }
                    }
                }
            }
        }
        // Children are visited even when this clump is off or has no polygons.
        for (int i = 0; i < c.childCount(); ++i) visit(*c.child(i), ltm);
    };
    for (const auto& c : clumps_) visit(*c, Matrix());
    return best;
}

}  // namespace gfx
