/*
 * Solves joint values from a target position and pitch by plane trigonometry.
 * SelectRobotKinematics must run first: it fills the shared record in the globals, from which
 * RobotInverseKinematics reads the kind code and link lengths. The solver reduces the arm to a
 * triangle of two links and uses Angle2D to get signed angles from its sides.
 */
#include "sim3d/engine/Kinematics.h"

#include "sim3d/engine/EngineGlobals.h"

#include <cmath>

namespace sim3d {

namespace {
constexpr double kPi = 3.141592;
constexpr double kHalfPi = 1.570796;
constexpr double kRadiansPerDegree = 0.017453289;
}  // namespace

void SelectRobotKinematics(int row)
{
    // A row outside the table leaves the previous robot's record in place.
    if (row < 0 || row >= kDeviceKindRows) return;
    const DeviceKind& k = globals().deviceKinds[std::size_t(row)];
    KinematicsRecord& r = globals().kinematics;
    r.kindCode = k.kindCode;
    // The table holds millionths of a metre: 220000 becomes 0.22.
    r.l1 = k.links[0] / 1000000.0;
    r.l2 = k.links[1] / 1000000.0;
    r.l3 = k.links[2] / 1000000.0;
    r.l4 = k.links[3] / 1000000.0;
    r.l5 = k.links[4] / 1000000.0;
    r.s = k.links[5] / -1000000.0;
}

// The smaller side is divided by the larger, so the division is never by zero. (-1, 1) gives b =
// 0.785398 and 3.141592 - 0.785398 = 2.356194; (-1, 0) gives -3.141592.
double Angle2D(double x, double y)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    double b;
    if (ay < ax)
        b = std::atan(ay / ax);
    else if (y == 0)
        b = 0;
    else
        b = kHalfPi - std::atan(ax / ay);
    if (x >= 0) return y < 0 ? -b : b;
    return y > 0 ? kPi - b : b - kPi;
}

void SinCos(double angle, double* sine, double* cosine)
{
    *sine = std::sin(angle);
    *cosine = std::cos(angle);
}

void Rotate2D(double* x, double* z, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = *x * c + *z * s;
    const double nz = *z * c - *x * s;
    *x = nx;
    *z = nz;
}

// *error is set but never cleared here, so the caller clears it first; other kind codes return
// with neither joints nor error written.
void RobotInverseKinematics(double x, double y, double z, double pitch, double roll, double (&joints)[5], bool* error)
{
    const KinematicsRecord& k = globals().kinematics;
    const double p = pitch * kRadiansPerDegree;
    const double w = roll * kRadiansPerDegree;
    auto outOfReach = [&] {
        if (error) *error = true;
    };
    switch (k.kindCode) {
    case 2:
    case 7:
    case 9:
    case 10: {
        const double d = k.l5;
        const double hh = x * x + y * y - d * d;
        if (!(hh >= 0)) return outOfReach();  // nearer the base axis than the wrist offset
        const double h = std::sqrt(hh);
        const double j1 = Angle2D(h * x + d * y, h * y - d * x);
        const double r = h - k.l4 - k.l3 * std::cos(p);
        const double c = z - k.s - k.l3 * std::sin(p);
        const double phi = Angle2D(r, c);
        const double big = std::sqrt(r * r + c * c);
        if (!(big > 0) || !(k.l1 != 0)) return outOfReach();
        // Law of cosines for the angle at the shoulder. With l1 = l2 = 0.2 and r = c = 0.2, big is
        // 0.2828 and kk 0.7071, so j2 = 0.7854 - 0.7854 = 0 and j3 = 1.5708. The negated
        // comparisons also turn away NaN.
        const double kk = (k.l1 * k.l1 + big * big - k.l2 * k.l2) / (2 * k.l1 * big);
        if (!(std::fabs(kk) <= 1)) return outOfReach();
        const double j2 = phi - std::acos(kk);
        const double j3 = Angle2D(r - k.l1 * std::cos(j2), c - k.l1 * std::sin(j2)) - j2;
        joints[0] = j1;
        joints[1] = j2;
        joints[2] = j3;
        joints[3] = p - j2 - j3;
        joints[4] = w;
        return;
    }
    case 14: {
        const double psi = Angle2D(x, y);
        const double f = std::sqrt(x * x + y * y);
        if (!(f > 0) || !(k.l1 != 0)) return outOfReach();
        const double kk = (f * f + k.l1 * k.l1 - k.l2 * k.l2) / (2 * f * k.l1);
        if (!(std::fabs(kk) <= 1)) return outOfReach();
        const double beta = -std::acos(kk);
        joints[0] = beta + psi;
        // Seen along the first link, the elbow lies at (l1, 0); the direction from there to the
        // target is the second joint.
        joints[1] = Angle2D(f * std::cos(beta) - k.l1, -f * std::sin(beta));
        // A height, not an angle; joints[4] keeps its old value for this kind.
        joints[2] = z;
        joints[3] = p - joints[0] - joints[1];
        return;
    }
    default:
        return;
    }
}

}  // namespace sim3d
