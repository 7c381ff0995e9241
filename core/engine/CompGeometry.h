#pragma once
// The intersections cutter-radius compensation closes its corners with, in the compensation plane. Each
// returns 0 when there is no intersection, 1 for a proper one and 2 for a touching or degenerate one; the
// tolerance and the near-zero threshold of core/base/GeomLib.h decide what counts as zero.

#include "core/base/GeomLib.h"

// The two values differ by no more than the geometry tolerance.
bool WithinTolerance(double value, double target);

// Where the line through p with unit direction d meets the line through a and b; angle is the angle between
// the two lines (radians). Lines within the tolerance of parallel give 0, unless p lies on line ab: then
// out = p and the result is 2 (1 when they are not parallel).
int LineIntersection(const Vec2& a, const Vec2& b, const Vec2& p, double angle, const Vec2& d, Vec2* out);

// Where the line through p along dp meets the line through q along dq: 0, or block error 14 when the two
// are parallel and apart.
int TangentLinesIntersection(const Vec2& p, const Vec2& dp, const Vec2& q, const Vec2& dq, Vec2* out);

// The line through a and b (unit direction dir) and the circle about centre with radius r. 1: two points,
// out1 ahead along dir; 2: the line touches the circle at out1; 0: it misses, out1 is the foot of the centre.
int LineCircleIntersection(const Vec2& a, const Vec2& b, const Vec2& dir, const Vec2& centre, double r,
                           Vec2* out1, Vec2* out2);

// Two circles A and B. 1: two points (out1 left of the line from A's centre to B's); 2: they touch at out1,
// or share their centre and radius (out1 = endA, a point the caller names on A); 0: they do not meet.
int CircleCircleIntersection(const Vec2& centreA, double rA, const Vec2& endA, const Vec2& centreB, double rB,
                             Vec2* out1, Vec2* out2);
