/*
 * Builds, joins, inverts and takes apart 4 x 4 transforms in which points are rows, so a product
 * applies its left factor first. The factory functions start from the identity and overwrite only
 * the elements they need, and combine() joins such a result to an existing matrix through the
 * product operator. Rotations given by angle or by cosine meet in one helper, whose element layout
 * decompose() reads backwards. Products, inverses and rotations are worked out in double and
 * rounded to Real when stored.
 */
#include "gfx/Matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

Combine combineFromCode(int code)
{
    switch (code) {
    case 2: return Combine::Precat;
    case 3: return Combine::Postcat;
    default: return Combine::Replace;
    }
}

Matrix::Matrix()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_[r][c] = r == c ? 1.0f : 0.0f;
}

Matrix Matrix::translation(Vec3 t)
{
    Matrix m;
    m.m_[3][0] = t.x;
    m.m_[3][1] = t.y;
    m.m_[3][2] = t.z;
    return m;
}

namespace {

// The rotation about `axis` by the angle of cosine c and sine s, in double so that quarter turns
// come out exact in float. The identity when the axis has no length.
Matrix rotationCosSin(Vec3 axis, double c, double s)
{
    double ax = axis.x, ay = axis.y, az = axis.z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    Matrix m;
    if (len == 0) return m;
    ax /= len; ay /= len; az /= len;
    // The cosine of 90 degrees comes out near 6e-17 in double; without this snap a quarter turn
    // would leave tiny residues where zeros belong.
    if (std::fabs(c) < 1e-15) c = 0;
    if (std::fabs(s) < 1e-15) s = 0;
    double t = 1 - c;
    // The transpose of the column-vector form, since points are rows here.
    const double e[3][3] = {
        {c + t * ax * ax, t * ax * ay + s * az, t * ax * az - s * ay},
        {t * ay * ax - s * az, c + t * ay * ay, t * ay * az + s * ax},
        {t * az * ax + s * ay, t * az * ay - s * ax, c + t * az * az},
    };
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) m.setElement(r, col, Real(e[r][col]));
    return m;
}


}  // namespace

Matrix Matrix::rotation(Vec3 axis, Real degrees)
{
    double rad = double(degrees) * std::numbers::pi / 180.0;
    return rotationCosSin(axis, std::cos(rad), std::sin(rad));
}

Matrix Matrix::rotationByCosine(Vec3 axis, Real cosine, Real side)
{
    // Rounding can push a cosine slightly past 1, which would make 1 - c * c negative and the root
    // NaN. The root gives only the size of the sine, so `side` supplies its sign: cosine 0 with
    // side -1 gives s = -1, a turn of -90 degrees.
    double c = std::clamp(double(cosine), -1.0, 1.0);
    double s = std::sqrt(1 - c * c);
    return rotationCosSin(axis, c, side < 0 ? -s : s);
}

std::optional<RotationParts> Matrix::decompose() const
{
    // The rotation is what remains of rows 0 to 2 once each is brought to unit length.
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        double len = std::sqrt(double(m_[i][0]) * m_[i][0] + double(m_[i][1]) * m_[i][1] + double(m_[i][2]) * m_[i][2]);
        if (len < 1e-12) return std::nullopt;
        for (int j = 0; j < 3; ++j) r[i][j] = m_[i][j] / len;
    }
    RotationParts out;
    out.translation = origin();
    // The diagonal of a rotation sums to 1 + 2 cos(angle); a quarter turn about y has the sum 1,
    // hence cosine 0. The clamp keeps acos defined after rounding.
    double cosA = std::clamp((r[0][0] + r[1][1] + r[2][2] - 1) / 2, -1.0, 1.0);
    double angle = std::acos(cosA);
    // Rows hold the transpose of the column-vector rotation, so the antisymmetric part is
    // 2 sin(angle) times the axis read off as below.
    double ax = r[1][2] - r[2][1], ay = r[2][0] - r[0][2], az = r[0][1] - r[1][0];
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    // The antisymmetric part vanishes at both 0 and 180 degrees, so the angle must be tested
    // before `len` to tell the two apart.
    if (angle < 1e-6) {
        out.axis = {0, 1, 0};  // no turn: any axis will do
        out.degrees = 0;
        return out;
    }
    if (len < 1e-6) {
        // A half turn: the axis comes from the diagonal, its signs from the symmetric part.
        double x = std::sqrt(std::max(0.0, (r[0][0] + 1) / 2));
        double y = std::sqrt(std::max(0.0, (r[1][1] + 1) / 2));
        double z = std::sqrt(std::max(0.0, (r[2][2] + 1) / 2));
        // In a half turn the diagonal holds 2x² - 1 and so on, and the other elements 2xy, 2xz and
        // 2yz. The largest component is kept positive and the others take their signs from their
        // products with it, which are the least disturbed by rounding. With x and y equal in size
        // and r[0][1] = -1, y turns negative.
        if (x >= y && x >= z) {
            y = r[0][1] < 0 ? -y : y;
            z = r[0][2] < 0 ? -z : z;
        } else if (y >= z) {
            x = r[0][1] < 0 ? -x : x;
            z = r[1][2] < 0 ? -z : z;
        } else {
            x = r[0][2] < 0 ? -x : x;
            y = r[1][2] < 0 ? -y : y;
        }
        out.axis = normalized(Vec3{Real(x), Real(y), Real(z)});
        out.degrees = 180;
        return out;
    }
    out.axis = {Real(ax / len), Real(ay / len), Real(az / len)};
    out.degrees = Real(angle * 180.0 / std::numbers::pi);
    return out;
}

Matrix& scratchMatrix()
{
    // Calls on one thread share this matrix and find what the last user left in it, so set it
    // before reading and don't hold it across code that may use it too.
    thread_local Matrix m;
    return m;
}

Matrix Matrix::scaling(Vec3 s)
{
    Matrix m;
    m.m_[0][0] = s.x;
    m.m_[1][1] = s.y;
    m.m_[2][2] = s.z;
    return m;
}

Matrix Matrix::fromAxes(Vec3 x, Vec3 y, Vec3 z, Vec3 origin)
{
    Matrix m;
    const Vec3 rows[4] = {x, y, z, origin};
    for (int r = 0; r < 4; ++r) {
        m.m_[r][0] = rows[r].x;
        m.m_[r][1] = rows[r].y;
        m.m_[r][2] = rows[r].z;
    }
    return m;
}

Matrix& Matrix::combine(const Matrix& t, Combine mode)
{
    // The product is complete before it is assigned, so `t` may be this same matrix.
    switch (mode) {
    case Combine::Replace: *this = t; break;
    case Combine::Precat: *this = t * *this; break;
    case Combine::Postcat: *this = *this * t; break;
    }
    return *this;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a.m_[i][k]) * b.m_[k][j];
            r.m_[i][j] = Real(sum);
        }
    return r;
}

std::optional<Matrix> Matrix::inverse() const
{
    // Gauss-Jordan with partial pivoting in double.
    double a[4][8];
    // The left half starts as this matrix and the right half as the identity; the row steps that
    // turn the left into the identity turn the right into the inverse.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m_[r][c];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The limit applies to each pivot, not to the determinant: a uniform scale of 1e-12
        // combined with w = 1 still inverts.
        if (std::fabs(a[pivot][col]) < 1e-30) return std::nullopt;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0) continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m_[r][c] = Real(a[r][c + 4]);
    return out;
}

Vec3 Matrix::transformPoint(Vec3 p) const
{
    Real x = p.x * m_[0][0] + p.y * m_[1][0] + p.z * m_[2][0] + m_[3][0];
    Real y = p.x * m_[0][1] + p.y * m_[1][1] + p.z * m_[2][1] + m_[3][1];
    Real z = p.x * m_[0][2] + p.y * m_[1][2] + p.z * m_[2][2] + m_[3][2];
    Real w = p.x * m_[0][3] + p.y * m_[1][3] + p.z * m_[2][3] + m_[3][3];
    // Affine matrices give w = 1 and skip the division; w = 0 has no finite point, so the
    // undivided coordinates are returned.
    if (w != 1 && w != 0) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vec3 Matrix::transformVector(Vec3 v) const
{
    // Row 3 is left out, so translation has no effect, but scaling does change the length of the
    // result.
    return {v.x * m_[0][0] + v.y * m_[1][0] + v.z * m_[2][0],
            v.x * m_[0][1] + v.y * m_[1][1] + v.z * m_[2][1],
            v.x * m_[0][2] + v.y * m_[1][2] + v.z * m_[2][2]};
}

}  // namespace gfx
