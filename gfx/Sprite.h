#pragma once
// A raster drawn facing the camera at a point of the scene, `size` metres high.
#include "gfx/Raster.h"
#include "gfx/Vec3.h"

#include <memory>

namespace gfx {

struct Sprite {
    std::shared_ptr<Raster> raster;
    Vec3 position;
    Real size = 0.1f;
};

}  // namespace gfx
