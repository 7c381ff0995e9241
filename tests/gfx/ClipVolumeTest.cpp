// Leaving out what lies outside the view must never leave out anything that shows.
#include "gfx/ClipVolume.h"

#include <gtest/gtest.h>

using namespace gfx;

namespace {

// A camera at the origin looking along +z, seeing x and y within +-z (row vectors, as drawn).
Matrix perspective(Real nearClip, Real farClip)
{
    Matrix p;
    p.setElement(0, 0, 1);
    p.setElement(1, 1, 1);
    p.setElement(2, 2, (farClip + nearClip) / (farClip - nearClip));
    p.setElement(2, 3, 1);
    p.setElement(3, 2, -2 * farClip * nearClip / (farClip - nearClip));
    p.setElement(3, 3, 0);
    return p;
}

Box box(Vec3 a, Vec3 b)
{
    Box r;
    r.add(a);
    r.add(b);
    return r;
}

}  // namespace

TEST(ClipVolume, OnlyBoxesWhollyBeyondOneSideAreOutside)
{
    const Matrix toClip = perspective(0.1f, 100);
    const struct {
        const char* what;
        Box b;
        bool outside;
    } cases[] = {
        {"ahead in the middle", box({-1, -1, 5}, {1, 1, 6}), false},
        {"wholly to the right", box({7, -1, 5}, {8, 1, 6}), true},
        {"wholly below", box({-1, -9, 5}, {1, -8, 6}), true},
        {"across the left edge", box({-7, -1, 5}, {-4, 1, 6}), false},
        {"touching the left edge", box({-7, -1, 5}, {-5, 1, 5}), false},
        {"behind the camera", box({-1, -1, -6}, {1, 1, -5}), true},
        {"round the camera (a see-through cover)", box({-3, -3, -3}, {3, 3, 3}), false},
        {"across the near plane", box({-1, -1, 0.05f}, {1, 1, 0.2f}), false},
        {"beyond the far plane", box({-1, -1, 150}, {1, 1, 200}), true},
        {"empty", Box{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(boxOutsideClipVolume(c.b, toClip), c.outside) << c.what;
    // Placed by a matrix: the box to the right brought in front of the camera shows.
    EXPECT_FALSE(boxOutsideClipVolume(box({7, -1, 5}, {8, 1, 6}), Matrix::translation({-7.5f, 0, 0}) * toClip));
}
