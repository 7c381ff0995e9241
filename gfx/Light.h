#pragma once
// A directional light: parallel rays travelling along `direction`.
#include "gfx/Matrix.h"

namespace gfx {

struct Light {
    Vec3 direction{0, -1, 0};
    Color color{1, 1, 1};
    Real brightness = 1;

    // Turns the light's direction by the rotation part of a matrix.
    void transform(const Matrix& m) { direction = normalized(m.transformVector(direction)); }
};

}  // namespace gfx
