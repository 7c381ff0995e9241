#include "gfx/Matrix.h"

#include <cmath>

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

Matrix Matrix::rotation(Vec3 axis, Real degrees)
{
    // Computed in double so that quarter turns come out exact in float.
    double ax = axis.x, ay = axis.y, az = axis.z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    Matrix m;
    if (len == 0) return m;
    ax /= len; ay /= len; az /= len;
    double rad = double(degrees) * 3.14159265358979323846 / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    if (std::fabs(c) < 1e-15) c = 0;
    if (std::fabs(s) < 1e-15) s = 0;
    double t = 1 - c;
    // The transpose of the column-vector form, since points are rows here.
    m.m_[0][0] = Real(c + t * ax * ax);
    m.m_[0][1] = Real(t * ax * ay + s * az);
    m.m_[0][2] = Real(t * ax * az - s * ay);
    m.m_[1][0] = Real(t * ay * ax - s * az);
    m.m_[1][1] = Real(c + t * ay * ay);
    m.m_[1][2] = Real(t * ay * az + s * ax);
    m.m_[2][0] = Real(t * az * ax + s * ay);
    m.m_[2][1] = Real(t * az * ay - s * ax);
    m.m_[2][2] = Real(c + t * az * az);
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
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m_[r][c];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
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
    if (w != 1 && w != 0) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vec3 Matrix::transformVector(Vec3 v) const
{
    return {v.x * m_[0][0] + v.y * m_[1][0] + v.z * m_[2][0],
            v.x * m_[0][1] + v.y * m_[1][1] + v.z * m_[2][1],
            v.x * m_[0][2] + v.y * m_[1][2] + v.z * m_[2][2]};
}

}  // namespace gfx
