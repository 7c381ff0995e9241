/*
 * Checks the plane and space geometry routines: angles, normalising, the foot of a point on a
 * line, and 3 by 4 matrices. Many results depend on a near-zero threshold that is ten times the
 * global tolerance, so the tests after the first run in a fixture that sets the tolerance and
 * restores it. The routines write through an output pointer, and several tests pass an input as
 * that output or check that a refused call leaves it alone.
 */
#include "core/base/GeomLib.h"
#include "tests/support/ProgramTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Runs with the start-up settings (tolerance 0.0003, threshold 0.003) and puts the previous ones back.
class GeomLibTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the 0.0006 set in one test is gone before
    // the next begins.
    const ProgramTolerance tolerance;
};

// Uses no fixture, because it must see the tolerance as it is before ProgramTolerance changes it.
TEST(GeomLibStartUp, ToleranceBeforeStartUpAndItsClamp)
{
    EXPECT_EQ(GetTolerance(), kInitialTolerance);
    EXPECT_DOUBLE_EQ(GetNearZero(), kInitialNearZero);
    EXPECT_EQ(ClampTolerance(0.0003), 0.0003);
    EXPECT_EQ(ClampTolerance(0), kMinTolerance);
    EXPECT_EQ(ClampTolerance(1), kMaxTolerance);
    // NaN compares false with either limit, yet it must end at the minimum and not pass through.
    EXPECT_EQ(ClampTolerance(std::nan("")), kMinTolerance);
}

TEST_F(GeomLibTest, ThresholdFollowsTheTolerance)
{
    EXPECT_NEAR(GetNearZero(), 0.003, 1e-15);
    SetTolerance(0.0006);
    EXPECT_EQ(GetTolerance(), 0.0006);
    EXPECT_NEAR(GetNearZero(), 0.006, 1e-15);
}

TEST_F(GeomLibTest, VectorAngleSnapsToTheAxes)
{
    // A component below the threshold of 0.003 counts as zero: y = -0.001 gives 0, not an angle
    // just under a full turn, while y = -0.01 gives 2 pi - atan(0.01).
    const struct {
        double y, x, angle;
    } cases[] = {
        {0, -1, std::numbers::pi},          {-1, 0, 3 * std::numbers::pi / 2}, {1, 0, std::numbers::pi / 2},
        {-1e-9, 1, 0},         {-0.001, 1, 0},       {-0.01, 1, 2 * std::numbers::pi - std::atan(0.01)},
        {0, 0, 0},             {1, 1, std::numbers::pi / 4},      {-1, -1, 5 * std::numbers::pi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        double angle = VectorAngle(c.y, c.x);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        EXPECT_GE(angle, 0);
    }
}

TEST_F(GeomLibTest, AngleBetweenIsCounterClockwise)
{
    Vec2 x{1, 0}, y{0, 1};
    EXPECT_NEAR(Vec2AngleBetween(&x, &y), std::numbers::pi / 2, 1e-12);
    // The result runs from 0 up to a full turn, so the way back is 270 degrees and not -90.
    EXPECT_NEAR(Vec2AngleBetween(&y, &x), 3 * std::numbers::pi / 2, 1e-12);
    Vec2 zero{0, 0};
    EXPECT_EQ(Vec2SinBetween(&zero, &x), 0);
    EXPECT_EQ(Vec2CosBetween(&x, &zero), 0);
}

TEST_F(GeomLibTest, NormaliseRefusesShortVectorsAndSurvivesHugeOnes)
{
    Vec2 out{7, 7};
    Vec2 small{0.0001, 0.0001};
    EXPECT_EQ(Vec2Normalize(&small, &out), 0);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 7);
    // Squaring 3e300 overflows a double, so the length cannot be taken as a plain root of squares.
    // The call also writes over its input.
    Vec2 huge{3e300, 4e300};
    ASSERT_EQ(Vec2Normalize(&huge, &huge), 1);
    EXPECT_NEAR(huge.x, 0.6, 1e-15);
    EXPECT_NEAR(huge.y, 0.8, 1e-15);
    Vec3 v{0, 0, 1e-4}, o{5, 5, 5};
    EXPECT_EQ(Vec3Normalize(&v, &o), 0);
    EXPECT_EQ(o.z, 5);
    // Length 0.002 is accepted here although it lies under the plane threshold of 0.003; the space
    // routine has a lower limit.
    Vec3 w{2e-3, 0, 0};
    ASSERT_EQ(Vec3Normalize(&w, &o), 1);
    EXPECT_EQ(o.x, 1);
}

TEST_F(GeomLibTest, Vec2RoutinesMayWriteOverAnInput)
{
    Vec2 a{1, 2}, b{3, 5};
    Vec2Add(&a, &b, &a);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.y, 7);
    Vec2AddScaled(&a, &b, -1, &b);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);
    // (1, 2) becomes (2, -1), so the old x must be kept until y has been written from it.
    Vec2Perp(&b, &b);  // clockwise
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, -1);
    Vec2 m{-3, 4};
    EXPECT_EQ(Vec2ManhattanLength(&m), 7);
    EXPECT_EQ(Vec2Length(&m), 5);
    Vec2 z{0.002, -0.002};
    EXPECT_EQ(Vec2IsZero(&z), 1);
    Vec2 nz{0.004, 0};
    EXPECT_EQ(Vec2IsZero(&nz), 0);
}

TEST_F(GeomLibTest, PointLineParameterGivesTheFoot)
{
    // The parameter is the fraction of the way from a to b: 1.5 / 2 = 0.75.
    Vec2 a{0, 0}, b{2, 0}, p{1.5, 3}, foot{};
    EXPECT_NEAR(PointLineParameter(&a, &b, &p, &foot), 0.75, 1e-15);
    EXPECT_EQ(foot.x, 1.5);
    EXPECT_EQ(foot.y, 0);
    EXPECT_NEAR(PointLineParameter(&a, &b, &p, nullptr), 0.75, 1e-15);
    EXPECT_EQ(PointLineParameter(&a, &a, &p, &foot), 0);  // a line of no length: the foot is a
    EXPECT_EQ(foot.x, 0);
}

Mat34 Sample(double base)
{
    // Gives every element its own value, so swapped rows or columns change a product: base 1
    // starts with 1, 1.5, 2, 2.5 and goes on with 5 in the next row.
    Mat34 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = base + i * 4 + j * 0.5;
    return m;
}

TEST_F(GeomLibTest, MultiplyAppliesAFirstThenB)
{
    Mat34 a = Sample(1), b = Sample(-2);
    Vec3 p{0.5, -1, 2}, viaA, viaBoth, direct;
    Mat34 product;
    Mat34Multiply(&a, &b, &product);
    Mat34Transform(&p, &a, &viaA);
    Mat34Transform(&viaA, &b, &viaBoth);
    Mat34Transform(&p, &product, &direct);
    EXPECT_NEAR(direct.x, viaBoth.x, 1e-9);
    EXPECT_NEAR(direct.y, viaBoth.y, 1e-9);
    EXPECT_NEAR(direct.z, viaBoth.z, 1e-9);

    // A result element needs several elements of both inputs, so overwriting an input too early
    // would spoil the later ones.
    Mat34 aliased = a;
    Mat34Multiply(&aliased, &b, &aliased);  // out = a
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(aliased.m[i][j], product.m[i][j]);
    Mat34 aliasedB = b;
    Mat34Multiply(&a, &aliasedB, &aliasedB);  // out = b
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(aliasedB.m[i][j], product.m[i][j]);
}

TEST_F(GeomLibTest, TranslationScaleAndRotation)
{
    Vec3 v{1, 2, 3}, p{1, 1, 1}, out;
    Mat34 m;
    Mat34Translation(&v, &m);
    Mat34Transform(&p, &m, &out);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.z, 4);

    Mat34ScaleAbout(&p, 2, 3, 4, &m);
    Mat34Transform(&p, &m, &out);  // the centre stays
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 1);
    EXPECT_EQ(out.z, 1);
    // Distances from the centre (1, 1, 1) are scaled by 2, 3 and 4: x = 1 + (2 - 1) * 2 = 3, and
    // likewise y = 4 and z = 5.
    Vec3 q{2, 2, 2};
    Mat34Transform(&q, &m, &out);
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, 4);
    EXPECT_EQ(out.z, 5);

    // A quarter turn about the vertical line through (1, 1, 0) takes (2, 1, 5) to (1, 2, 5).
    Vec3 centre{1, 1, 0}, axis{0, 0, 10}, point{2, 1, 5};
    // The axis has length 10, so its direction alone may count.
    RotationAboutAxisAngle(&centre, &axis, std::numbers::pi / 2, &m);
    Mat34Transform(&point, &m, &out);
    EXPECT_NEAR(out.x, 1, 1e-12);
    EXPECT_NEAR(out.y, 2, 1e-12);
    EXPECT_NEAR(out.z, 5, 1e-12);
    // About the x axis, right-handed: y goes to z.
    Vec3 origin{0, 0, 0}, xAxis{1, 0, 0}, yUnit{0, 1, 0};
    // The two numbers are cosine and sine: 0 and 1 make a quarter turn.
    RotationAboutAxis(&origin, &xAxis, 0, 1, &m);
    Mat34Transform(&yUnit, &m, &out);
    EXPECT_NEAR(out.z, 1, 1e-12);
    EXPECT_NEAR(out.y, 0, 1e-12);

    // An axis without length gives no direction, so the matrix must keep its old contents.
    Mat34 untouched = Sample(9), copy = untouched;
    Vec3 noAxis{0, 0, 0};
    RotationAboutAxis(&origin, &noAxis, 0, 1, &untouched);
    EXPECT_EQ(untouched.m[2][3], copy.m[2][3]);
}

}  // namespace
