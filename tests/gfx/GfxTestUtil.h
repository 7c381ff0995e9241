/*
 * Compares vectors and matrices element by element within an absolute tolerance; the checks are
 * non-fatal, so one call reports every element that is off, not just the first.
 */
#pragma once
// Small helpers shared by the graphics tests.
#include "gfx/Matrix.h"

#include <gtest/gtest.h>

namespace gfxtest {

inline void expectNear(gfx::Vec3 a, gfx::Vec3 b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void expectNear(const gfx::Matrix& a, const gfx::Matrix& b, float tol = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.element(r, c), b.element(r, c), tol) << "element " << r << "," << c;
}

}  // namespace gfxtest
