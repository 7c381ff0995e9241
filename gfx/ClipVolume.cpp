/*
 * Takes the eight corners of a box to clip space and reports whether all of them lie beyond one
 * side of the volume, without dividing by w.
 */
#include "gfx/ClipVolume.h"

#include <cmath>

namespace gfx {

bool boxOutsideClipVolume(const Box& box, const Matrix& toClip)
{
    if (box.empty()) return false;
    float clip[8][4];
    for (int k = 0; k < 8; ++k) {
        const Real p[4] = {k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z, 1};
        for (int c = 0; c < 4; ++c) {
            Real s = 0;
            for (int r = 0; r < 4; ++r) s += p[r] * toClip.element(r, c);
            clip[k][c] = s;
        }
    }
    // Side s of axis a: beyond when (sign * coordinate) exceeds w by more than the margin.
    for (int a = 0; a < 3; ++a)
        for (Real sign : {Real(1), Real(-1)}) {
            bool allBeyond = true;
            for (int k = 0; k < 8 && allBeyond; ++k) {
                const Real v = sign * clip[k][a], w = clip[k][3];
                // With v = 1.00001 and w = 1 the excess of 0.00001 is below the margin of about
                // 0.000021, so the corner does not count as beyond.
                allBeyond = v - w > Real(1e-5) * (std::fabs(v) + std::fabs(w)) + Real(1e-6);
            }
            if (allBeyond) return true;
        }
    return false;
}

}  // namespace gfx
