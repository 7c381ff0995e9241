/*
 * Holds the process-wide geometry tolerance with its near-zero threshold, and does vector, angle
 * and matrix arithmetic. The tolerance decides when a vector is too short to normalise; the
 * threshold decides when a component counts as zero, which makes VectorAngle snap to the axes.
 * SetToleranceFactor derives the threshold from the current tolerance, so it has to follow
 * SetTolerance. Apart from these two values the functions keep no state.
 */
#include "core/base/GeomLib.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// Written at start-up and by the settings dialogs, read by every thread that does geometry.
std::atomic<double> gTolerance{kInitialTolerance};
std::atomic<double> gNearZero{kInitialNearZero};


}  // namespace

double GetTolerance() { return gTolerance.load(std::memory_order_relaxed); }
double GetNearZero() { return gNearZero.load(std::memory_order_relaxed); }

void SetTolerance(double t)
{
    double old = GetTolerance();
    // Must run before the tolerance is overwritten, as it scales by new over old: going from
    // 0.000001 to 0.0003 raises the threshold from 0.00001 to 0.003. An old tolerance of 0 has no
    // ratio, so the threshold stays.
    if (old > 0) gNearZero.store(GetNearZero() * t / old, std::memory_order_relaxed);
    gTolerance.store(t, std::memory_order_relaxed);
}

void SetToleranceFactor(double f) { gNearZero.store(GetTolerance() * f, std::memory_order_relaxed); }

double ClampTolerance(double t)
{
    if (!(t >= kMinTolerance)) return kMinTolerance;  // also a NaN
    return std::min(t, kMaxTolerance);
}

void Vec2Add(const Vec2* a, const Vec2* b, Vec2* out) { *out = {a->x + b->x, a->y + b->y}; }
void Vec2AddScaled(const Vec2* a, const Vec2* b, double s, Vec2* out) { *out = {a->x + s * b->x, a->y + s * b->y}; }
void Vec2Sub(const Vec2* a, const Vec2* b, Vec2* out) { *out = {a->x - b->x, a->y - b->y}; }
void Vec2Negate(const Vec2* a, Vec2* out) { *out = {-a->x, -a->y}; }
void Vec2Perp(const Vec2* a, Vec2* out) { *out = {a->y, -a->x}; }
void Vec2Scale(const Vec2* a, double s, Vec2* out) { *out = {s * a->x, s * a->y}; }
double Vec2Length(const Vec2* a) { return std::sqrt(a->x * a->x + a->y * a->y); }
double Vec2LengthSquared(const Vec2* a) { return a->x * a->x + a->y * a->y; }
double Vec2ManhattanLength(const Vec2* a) { return std::fabs(a->x) + std::fabs(a->y); }
double Vec2Distance(const Vec2* a, const Vec2* b)
{
    Vec2 d{a->x - b->x, a->y - b->y};
    return Vec2Length(&d);
}
void Vec2Zero(Vec2* out) { *out = {0, 0}; }
void Vec2Set(double x, double y, Vec2* out) { *out = {x, y}; }
void Vec2Copy(const Vec2* a, Vec2* out) { *out = *a; }

int Vec2IsZero(const Vec2* a)
{
    double h = GetNearZero();
    return std::fabs(a->x) <= h && std::fabs(a->y) <= h;
}

int Vec2Normalize(const Vec2* a, Vec2* out)
{
    // Dividing by the sum of the components first keeps huge and tiny inputs inside the double range.
    double sum = std::fabs(a->x) + std::fabs(a->y);
    if (sum <= GetTolerance()) return 0;
    Vec2 q{a->x / sum, a->y / sum};
    double len = Vec2Length(&q);
    *out = {q.x / len, q.y / len};
    return 1;
}

// Cross product over both lengths, positive when b lies counter-clockwise from a. A zero-length
// vector gives 0 here and in Vec2CosBetween, which VectorAngle turns into angle 0.
double Vec2SinBetween(const Vec2* a, const Vec2* b)
{
    double la = Vec2Length(a), lb = Vec2Length(b);
    if (la == 0 || lb == 0) return 0;
    return (a->x * b->y - a->y * b->x) / (la * lb);
}

double Vec2CosBetween(const Vec2* a, const Vec2* b)
{
    double la = Vec2Length(a), lb = Vec2Length(b);
    if (la == 0 || lb == 0) return 0;
    return (a->x * b->x + a->y * b->y) / (la * lb);
}

// Sine and cosine do not depend on the lengths, so the near-zero threshold acts as an angle here:
// at 0.003, vectors 0.002 radians apart give exactly 0.
double Vec2AngleBetween(const Vec2* a, const Vec2* b) { return VectorAngle(Vec2SinBetween(a, b), Vec2CosBetween(a, b)); }

bool ArcEndsMeet(const Vec2* start, const Vec2* end, double minDist) { return Vec2Distance(start, end) <= minDist; }

double ArcSweep(const Vec2* start, const Vec2* end, bool counterclockwise, double minDist)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    if (ArcEndsMeet(start, end, minDist)) return kTurn;
    // Signed angle from cross and dot product. From (1, 0) to (0, -1) it is -pi/2, which becomes 3
    // pi/2 counter-clockwise or pi/2 clockwise.
    double ccw = std::atan2(start->x * end->y - start->y * end->x, start->x * end->x + start->y * end->y);
    if (ccw < 0) ccw += kTurn;
    // Ends in the same direction but farther apart than minDist give 0 both ways; without the ccw
    // > 0 test a clockwise arc would become a whole turn.
    return !counterclockwise && ccw > 0 ? kTurn - ccw : ccw;
}

double PointLineParameter(const Vec2* a, const Vec2* b, const Vec2* p, Vec2* out)
{
    Vec2 ab{b->x - a->x, b->y - a->y};
    Vec2 ap{p->x - a->x, p->y - a->y};
    double len2 = Vec2LengthSquared(&ab);
    // Not clamped to the segment: a = (0, 0), b = (10, 0) and p = (15, 3) give t = 1.5 and the
    // foot (15, 0).
    double t = len2 > 0 ? (ab.x * ap.x + ab.y * ap.y) / len2 : 0.0;
    if (out) *out = {a->x + t * ab.x, a->y + t * ab.y};
    return t;
}

double VectorAngle(double y, double x)
{
    // The threshold is absolute, so longer vectors snap over a narrower angle.
    double h = GetNearZero();
    bool xZero = std::fabs(x) <= h, yZero = std::fabs(y) <= h;
    if (xZero && yZero) return 0;
    if (xZero) return y > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    if (yZero) return x > 0 ? 0 : std::numbers::pi;
    double angle = std::atan2(y, x);
    if (angle < -GetTolerance()) angle += (2 * std::numbers::pi);
    return angle;
}

int Vec3Normalize(const Vec3* a, Vec3* out)
{
    double sum = std::fabs(a->x) + std::fabs(a->y) + std::fabs(a->z);
    if (sum <= GetTolerance()) return 0;
    Vec3 q{a->x / sum, a->y / sum, a->z / sum};
    double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    *out = {q.x / len, q.y / len, q.z / len};
    return 1;
}

void Mat34Transform(const Vec3* p, const Mat34* m, Vec3* out)
{
    double in[3] = {p->x, p->y, p->z};
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m->m[i][0] * in[0] + m->m[i][1] * in[1] + m->m[i][2] * in[2] + m->m[i][3];
    *out = {r[0], r[1], r[2]};
}

void Mat34Copy(const Mat34* src, Mat34* dst) { *dst = *src; }

void Mat34Multiply(const Mat34* a, const Mat34* b, Mat34* out)
{
    Mat34 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += b->m[i][k] * a->m[k][j];
            // With the implied fourth row 0 0 0 1, only the last column picks up b's translation.
            // Moving x by 1 and then doubling it gives 2 * 1 + 0 = 2. Collecting in r lets out be
            // a or b.
            r.m[i][j] = v + (j == 3 ? b->m[i][3] : 0.0);
        }
    }
    *out = r;
}

void Mat34Translation(const Vec3* v, Mat34* out)
{
    *out = {{{1, 0, 0, v->x}, {0, 1, 0, v->y}, {0, 0, 1, v->z}}};
}

// The translation (1 - s) p keeps p fixed: with sx = 2 and p.x = 5 it is -5, so 5 stays 5 and 7
// becomes 9.
void Mat34ScaleAbout(const Vec3* p, double sx, double sy, double sz, Mat34* out)
{
    *out = {{{sx, 0, 0, (1 - sx) * p->x}, {0, sy, 0, (1 - sy) * p->y}, {0, 0, sz, (1 - sz) * p->z}}};
}

// Builds c I + (1 - c) u u^T + s [u]x from the unit axis u; c and s must belong to the same angle,
// which is not checked. About the z axis through the origin, c = 0 and s = 1 take (1, 0, 0) to (0,
// 1, 0).
void RotationAboutAxis(const Vec3* p, const Vec3* axis, double c, double s, Mat34* out)
{
    Vec3 u;
    if (!Vec3Normalize(axis, &u)) return;
    const double uu[3] = {u.x, u.y, u.z};
    // Cross-product matrix [u]x.
    const double cross[3][3] = {{0, -u.z, u.y}, {u.z, 0, -u.x}, {-u.y, u.x, 0}};
    const double pp[3] = {p->x, p->y, p->z};
    Mat34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? c : 0.0) + (1 - c) * uu[i] * uu[j] + s * cross[i][j];
    // The translation p - R p keeps every point of the axis in place.
    for (int i = 0; i < 3; ++i) r.m[i][3] = pp[i] - (r.m[i][0] * pp[0] + r.m[i][1] * pp[1] + r.m[i][2] * pp[2]);
    *out = r;
}

void RotationAboutAxisAngle(const Vec3* p, const Vec3* axis, double angle, Mat34* out)
{
    RotationAboutAxis(p, axis, std::cos(angle), std::sin(angle), out);
}
