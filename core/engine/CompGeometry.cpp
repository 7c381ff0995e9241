/*
 * Computes the meeting points of lines and circles by dropping a perpendicular foot or a chord
 * midpoint and stepping from it along a unit direction. The touching cases are tested with the
 * near-zero threshold before any square root is taken. The second output point is written only
 * when the result is 1, so callers must look at the result before using it.
 */
#include "core/engine/CompGeometry.h"

#include "core/base/EngineErrors.h"

#include <cmath>
#include <numbers>

bool WithinTolerance(double value, double target) { return std::fabs(value - target) <= GetTolerance(); }

int LineIntersection(const Vec2& a, const Vec2& b, const Vec2& p, double angle, const Vec2& d, Vec2* out)
{
    const bool parallel = WithinTolerance(angle, 0) || WithinTolerance(angle, std::numbers::pi) ||
                          WithinTolerance(angle, 2 * std::numbers::pi);
    Vec2 foot;
    PointLineParameter(&a, &b, &p, &foot);
    const double distance = Vec2Distance(&p, &foot);
    if (distance <= GetNearZero()) {
        *out = p;
        return parallel ? 2 : 1;
    }
    if (parallel) return 0;
    // |sin angle|, written so that it is exact at right angles.
    double s = distance / std::cos(std::fabs(std::fabs(angle - std::numbers::pi) - std::numbers::pi / 2));
    Vec2 toFoot;
    Vec2Sub(&foot, &p, &toFoot);
    const double towards = Vec2AngleBetween(&d, &toFoot);
    if (towards > std::numbers::pi / 2 && towards < 3 * std::numbers::pi / 2) s = -s;
    Vec2AddScaled(&p, &d, s, out);
    return 1;
}

int TangentLinesIntersection(const Vec2& p, const Vec2& dp, const Vec2& q, const Vec2& dq, Vec2* out)
{
    Vec2 p2;
    Vec2Add(&p, &dp, &p2);
    const double angle = Vec2AngleBetween(&dp, &dq);
    // A result of 2 also counts as success, with q itself as the point. The step is measured along
    // dq, so dq must have unit length.
    return LineIntersection(p, p2, q, angle, dq, out) == 0 ? ErrNoIntersection : 0;
}

int LineCircleIntersection(const Vec2& a, const Vec2& b, const Vec2& dir, const Vec2& centre, double r,
                           Vec2* out1, Vec2* out2)
{
    Vec2 foot;
    PointLineParameter(&a, &b, &centre, &foot);
    const double distance = Vec2Distance(&centre, &foot);
    *out1 = foot;
    if (std::fabs(distance - r) <= GetNearZero()) return 2;
    if (distance > r) return 0;
    // Half the chord: radius 5 and distance 3 give 4 to either side of the foot.
    const double h = std::sqrt(r * r - distance * distance);
    Vec2AddScaled(&foot, &dir, h, out1);
    Vec2AddScaled(&foot, &dir, -h, out2);
    return 1;
}

int CircleCircleIntersection(const Vec2& centreA, double rA, const Vec2& endA, const Vec2& centreB, double rB,
                             Vec2* out1, Vec2* out2)
{
    const double d = Vec2Distance(&centreA, &centreB);
    // Also keeps the division by d below away from zero.
    if (d <= GetTolerance()) {
        if (std::fabs(rA - rB) > GetTolerance()) return 0;
        *out1 = endA;
        return 2;
    }
    Vec2 u;
    Vec2Sub(&centreB, &centreA, &u);
    Vec2Scale(&u, 1 / d, &u);
    const double nearZero = GetNearZero();
    if (std::fabs(rA + rB - d) <= nearZero) {         // touching from outside
        Vec2AddScaled(&centreA, &u, rA, out1);
        return 2;
    }
    if (rA + rB < d) return 0;
    if (std::fabs(rA + d - rB) <= nearZero) {         // A inside B, touching
        Vec2AddScaled(&centreA, &u, -rA, out1);
        return 2;
    }
    if (std::fabs(rB + d - rA) <= nearZero) {         // B inside A, touching
        Vec2AddScaled(&centreB, &u, rB, out1);
        return 2;
    }
    // t is the distance from A's centre to the common chord. Radii 13 and 15 with centres 14 apart
    // give t = 5 and h = 12.
    const double t = (d * d - rB * rB + rA * rA) / (2 * d);
    const double h2 = rA * rA - t * t;
    if (h2 < 0) return 0;                             // one circle inside the other
    const double h = std::sqrt(h2);
    Vec2 m;
    Vec2AddScaled(&centreA, &u, t, &m);
    const Vec2 normal{-u.y, u.x};
    Vec2AddScaled(&m, &normal, h, out1);
    Vec2AddScaled(&m, &normal, -h, out2);
    return 1;
}
