#pragma once
// 4 x 4 transform for row vectors: a point p maps to p * M, the translation lives in row 3 and
// elements are addressed (row, column) from 0. Rotations are right-handed, in degrees.
#include "gfx/Vec3.h"

#include <array>
#include <optional>

namespace gfx {

// How a new transform joins an existing one. Pre-concatenation applies the new transform first
// (a rotation pre-concatenated to a placement turns the object about its own origin); post-
// concatenation applies it after the existing one (in the parent's frame).
enum class Combine { Replace = 1, Precat = 2, Postcat = 3 };

// Maps the callers' integer combine codes; anything else is treated as replace.
Combine combineFromCode(int code);

struct RotationParts;

class Matrix {
public:
    Matrix();  // identity

    static Matrix identity() { return Matrix(); }
    static Matrix translation(Vec3 t);
    static Matrix rotation(Vec3 axis, Real degrees);
    // The rotation about `axis` whose angle has the cosine given (held to -1..1); the sign of
    // `side` chooses the turn's direction (negative: the negative angle). Turning +z about +y
    // by the cosine d.z / |d| with side d.x brings it onto the horizontal direction d.
    static Matrix rotationByCosine(Vec3 axis, Real cosine, Real side);
    static Matrix scaling(Vec3 s);
    // Rows 0 to 2 are the images of the x, y and z axes, row 3 the origin.
    static Matrix fromAxes(Vec3 x, Vec3 y, Vec3 z, Vec3 origin);

    Real element(int row, int column) const { return m_[row][column]; }
    void setElement(int row, int column, Real value) { m_[row][column] = value; }

    Matrix& combine(const Matrix& t, Combine mode);
    Matrix& translate(Vec3 t, Combine mode) { return combine(translation(t), mode); }
    Matrix& rotate(Vec3 axis, Real degrees, Combine mode) { return combine(rotation(axis, degrees), mode); }
    Matrix& scale(Vec3 s, Combine mode) { return combine(scaling(s), mode); }
    Matrix& rotateByCosine(Vec3 axis, Real cosine, Real side, Combine mode)
    {
        return combine(rotationByCosine(axis, cosine, side), mode);
    }

    // Null when the matrix is singular.
    std::optional<Matrix> inverse() const;
    // Rotation axis, angle and translation of a placement (scaling along the rows is taken out
    // first); null when a row has no length. Rotating by `degrees` about `axis`, then
    // translating, gives the placement back.
    std::optional<RotationParts> decompose() const;

    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;  // without the translation
    Vec3 origin() const { return {m_[3][0], m_[3][1], m_[3][2]}; }
    Vec3 row(int r) const { return {m_[r][0], m_[r][1], m_[r][2]}; }

    friend Matrix operator*(const Matrix& a, const Matrix& b);  // a first, then b
    friend bool operator==(const Matrix&, const Matrix&) = default;

private:
    std::array<std::array<Real, 4>, 4> m_;
};

struct RotationParts {
    Vec3 axis{0, 1, 0};  // unit length
    Real degrees = 0;    // 0 to 180
    Vec3 translation;
};

// A matrix for short-lived work, one for each thread, so callers need not make and destroy one
// for every step.
Matrix& scratchMatrix();

}  // namespace gfx
