#pragma once
// Whether a box can show on the image at all: the box's corners taken to clip space (row vectors,
// x, y and z within -w..w inside) all lie beyond one and the same side of the volume. A clump so
// placed gives no pixel, however its faces lie within the box, so the renderer leaves it out
// before any of its corners is worked on. The margin keeps the answer on the safe side where the
// CPU's rounding and the renderer's differ.
#include "gfx/Matrix.h"

namespace gfx {

bool boxOutsideClipVolume(const Box& box, const Matrix& toClip);

}  // namespace gfx
