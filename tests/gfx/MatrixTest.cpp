#include "gfx/Matrix.h"

#include "GfxTestUtil.h"

#include <cmath>

using namespace gfx;
using gfxtest::expectNear;

namespace {

Matrix fromRows(std::initializer_list<std::initializer_list<float>> rows)
{
    Matrix m;
    int r = 0;
    for (auto row : rows) {
        int c = 0;
        for (float v : row) m.setElement(r, c++, v);
        ++r;
    }
    return m;
}

}  // namespace

TEST(Matrix, RotationsAreRightHandedInDegrees)
{
    struct Case {
        Vec3 axis;
        float degrees;
        Vec3 in, out;
    };
    const Case cases[] = {
        {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},    // y turns into z about x
        {{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},    // z turns into x about y
        {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},    // x turns into y about z
        {{0, 1, 0}, -90, {1, 0, 0}, {0, 0, 1}},
        {{0, 2, 0}, 180, {1, 0, 0}, {-1, 0, 0}},  // the axis need not be a unit vector
        {{1, 1, 1}, 120, {1, 0, 0}, {0, 1, 0}},   // about the diagonal the axes cycle
    };
    for (const auto& c : cases) expectNear(Matrix::rotation(c.axis, c.degrees).transformPoint(c.in), c.out);
}

TEST(Matrix, CombineModesAgainstHandComputedMatrices)
{
    // Existing: translation (1, 2, 3). New: rotation of 90 degrees about y.
    const Matrix t = Matrix::translation({1, 2, 3});
    const Matrix r = Matrix::rotation({0, 1, 0}, 90);
    const Matrix rotateFirst = fromRows({{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}});
    const Matrix translateFirst = fromRows({{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, 2, -1, 1}});
    struct Case {
        int code;
        Matrix expected;
    };
    const Case cases[] = {{1, r}, {2, rotateFirst}, {3, translateFirst}};
    for (const auto& c : cases) {
        Matrix m = t;
        m.combine(r, combineFromCode(c.code));
        expectNear(m, c.expected);
    }
}

TEST(Matrix, PreconcatenatedRotationTurnsAboutTheObjectsOwnOrigin)
{
    // The vise placement: a translation (replace), then a rotation about y pre-concatenated. A point
    // 1 m along the object's x ends up turned about the object's origin, then moved.
    Matrix m;
    m.translate({-0.277086f, 0.124264f, -0.0238776f}, Combine::Replace);
    m.rotate({0, 1, 0}, 90, Combine::Precat);
    expectNear(m.transformPoint({0, 0, 0}), {-0.277086f, 0.124264f, -0.0238776f});
    expectNear(m.transformPoint({1, 0, 0}), {-0.277086f, 0.124264f, -1.0238776f});
    // The probe placement of the milling check: translation, then 90 degrees about x in mode 2:
    // the camera's +z (its view axis) points straight down, its origin stays at the point.
    Matrix probe = Matrix::translation({0.1f, 0.9f, -0.2f});
    probe.rotate({1, 0, 0}, 90, Combine::Precat);
    expectNear(probe.transformVector({0, 0, 1}), {0, -1, 0});
    expectNear(probe.origin(), {0.1f, 0.9f, -0.2f});
}

TEST(Matrix, InverseUndoesAnyPlacementAndSingularGivesNone)
{
    Matrix m = Matrix::translation({0.3f, -1, 2});
    m.rotate({1, 2, 3}, 37, Combine::Precat);
    m.scale({2, 0.5f, 3}, Combine::Precat);
    auto inv = m.inverse();
    ASSERT_TRUE(inv.has_value());
    expectNear(m * *inv, Matrix());
    expectNear(inv->transformPoint(m.transformPoint({0.7f, -0.2f, 5})), {0.7f, -0.2f, 5}, 1e-4f);
    EXPECT_FALSE(Matrix::scaling({1, 0, 1}).inverse().has_value());
}

TEST(Matrix, HeadingFormulaOfTheBoxTestRecoversTurnsAboutY)
{
    // The heading taken from elements (0,0) and (0,2) of a local-to-world matrix, as the cell
    // scene's box test computes it.
    auto heading = [](const Matrix& m) {
        double c = std::clamp(double(m.element(0, 0)), -1.0, 1.0);
        double s = std::clamp(double(m.element(0, 2)), -1.0, 1.0);
        double g = std::asin(s) >= 0 ? -std::acos(c) : std::acos(c);
        return g / 0.0174532;
    };
    for (float deg : {30.0f, -30.0f, 0.0f, 90.0f, -135.0f}) {
        Matrix m = Matrix::translation({1, 0.5f, -2});
        m.rotate({0, 1, 0}, deg, Combine::Precat);
        EXPECT_NEAR(heading(m), deg, 0.01) << deg;
    }
}

TEST(Matrix, RotationByCosineTakesTheSideFromTheSign)
{
    // The welding cable lies along +z; it is turned about y onto the horizontal direction d by
    // the cosine d.z / |d| with d.x choosing the side.
    for (Vec3 d : {Vec3{3, 0, 4}, Vec3{-3, 0, 4}, Vec3{1, 0, -1}, Vec3{-2, 0, -0.5f}, Vec3{0, 0, -2}, Vec3{0, 0, 5}}) {
        Real len = length(d);
        Matrix m = Matrix::rotationByCosine({0, 1, 0}, d.z / len, d.x);
        expectNear(m.transformPoint({0, 0, 1}), d * (1 / len));
    }
    // Cosines outside -1..1 are held there; the result stays a rotation.
    expectNear(Matrix::rotationByCosine({1, 0, 0}, 1.5f, 1), Matrix());
    expectNear(Matrix::rotationByCosine({1, 0, 0}, -2, 1).transformPoint({0, 1, 0}), {0, -1, 0});
    // Combined like any other transform.
    Matrix placed = Matrix::translation({1, 2, 3});
    placed.rotateByCosine({0, 1, 0}, 0, 1, Combine::Precat);
    expectNear(placed.transformPoint({0, 0, 1}), {2, 2, 3});
}

TEST(Matrix, DecompositionGivesAxisAngleAndTranslationBack)
{
    struct Case {
        Vec3 axis;
        float degrees;
        Vec3 scale;
    };
    const Case cases[] = {
        {{0, 1, 0}, 30, {1, 1, 1}},   {{1, 2, 3}, 137, {1, 1, 1}}, {{0, 0, 1}, 180, {1, 1, 1}},
        {{1, 1, 0}, 180, {1, 1, 1}},  {{0, 1, 0}, 0, {1, 1, 1}},   {{1, 0, 0}, 90, {1, 10, 10}},
        {{-1, 2, 0.5f}, 179.5f, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        Matrix m = Matrix::scaling(c.scale);
        m.rotate(c.axis, c.degrees, Combine::Postcat);
        m.translate({0.5f, -1, 2}, Combine::Postcat);
        auto parts = m.decompose();
        ASSERT_TRUE(parts) << c.degrees;
        expectNear(parts->translation, {0.5f, -1, 2});
        EXPECT_NEAR(parts->degrees, c.degrees, 1e-3f) << c.degrees;
        // The rotation rebuilt from the parts turns points as the unscaled placement does.
        Matrix rebuilt = Matrix::rotation(parts->axis, parts->degrees);
        Matrix expected = Matrix::rotation(c.axis, c.degrees);
        expectNear(rebuilt, expected, 1e-4f);
    }
    EXPECT_FALSE(Matrix::scaling({1, 0, 1}).decompose());
}
