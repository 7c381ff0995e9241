#pragma once
// A scene: the top-level clumps (each owning its hierarchy), directional lights, an ambient level
// and sprites; and picking: the nearest polygon of a shown clump under a camera pixel.
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Light.h"
#include "gfx/Sprite.h"

#include <memory>
#include <vector>

namespace gfx {

struct PickResult {
    int kind = 0;  // 1: a clump was hit, 0: nothing
    Clump* clump = nullptr;
    int polygon = 0;  // 1-based, in the clump
    int vertex = 0;   // 1-based: the hit polygon's corner nearest the hit point
    Vec3 point;       // world coordinates
    Real depth = 0;   // along the ray (the camera's view axis for camera picks)
    bool hit() const { return kind == 1; }
};

class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Clump* add(ClumpPtr clump);
    ClumpPtr remove(Clump* clump);  // a top-level clump of this scene; empty otherwise
    int clumpCount() const { return int(clumps_.size()); }
    Clump* clump(int i) const { return clumps_[std::size_t(i)].get(); }
    // Every clump of every hierarchy, depth first.
    void forEachClump(const std::function<void(Clump&)>& visit);

    Light* addLight(const Light& light);
    std::vector<Light>& lights() { return lights_; }
    const std::vector<Light>& lights() const { return lights_; }
    Real ambient() const { return ambient_; }
    void setAmbient(Real a) { ambient_ = a; }

    Sprite* addSprite(const Sprite& s);
    std::vector<Sprite>& sprites() { return sprites_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }

    // The ray through the centre of pixel (x, y) of the camera, between its near and far clipping,
    // against the polygons of every clump whose state is on. Polygons of opacity 0 are not hit.
    PickResult pick(const Camera& camera, int x, int y) const;
    PickResult pickRay(const Ray& ray, Real tMin, Real tMax) const;
    // The same without the hierarchies of the clumps' indexes: the reference for tests.
    PickResult pickRayBruteForce(const Ray& ray, Real tMin, Real tMax) const;

private:
    PickResult pickImpl(const Ray& ray, Real tMin, Real tMax, bool brute) const;

    std::vector<ClumpPtr> clumps_;
    std::vector<Light> lights_;
    std::vector<Sprite> sprites_;
    Real ambient_ = 0.3f;
};

}  // namespace gfx
