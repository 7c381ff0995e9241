#pragma once
// The geometry tolerance and its near-zero threshold, 2D vectors, angles, a 3D normalisation and 3-by-4
// affine matrices. Plain functions over caller-owned records; every Vec2 routine reads its inputs before it
// writes its output, so the output may be one of the inputs.

constexpr double kInchPerMm = 1.0 / 25.4;

struct Vec2 {
    double x, y;
};
struct Vec3 {
    double x, y, z;
};
// Row i holds the coefficients of x, y, z and the translation of output coordinate i (the fourth row is 0 0 0 1).
struct Mat34 {
    double m[3][4];
};

// Before start-up: tolerance 0.000001, threshold 0.00001. Start-up sets the "Tolerance" setting
// (clamped to ClampTolerance) and then the factor kNearZeroFactor.
constexpr double kInitialTolerance = 0.000001;
constexpr double kInitialNearZero = 0.00001;
constexpr double kDefaultTolerance = 0.0003;
constexpr double kNearZeroFactor = 10;
constexpr double kMinTolerance = 0.000001;
constexpr double kMaxTolerance = 0.005;

double GetTolerance();
double GetNearZero();
void SetTolerance(double t);        // threshold scales by t / old tolerance, then the tolerance becomes t
void SetToleranceFactor(double f);  // threshold = tolerance * f
double ClampTolerance(double t);    // into kMinTolerance .. kMaxTolerance

void Vec2Add(const Vec2* a, const Vec2* b, Vec2* out);
void Vec2AddScaled(const Vec2* a, const Vec2* b, double s, Vec2* out);  // a + s b
void Vec2Sub(const Vec2* a, const Vec2* b, Vec2* out);
void Vec2Negate(const Vec2* a, Vec2* out);
void Vec2Perp(const Vec2* a, Vec2* out);                                 // (a.y, -a.x): turned clockwise
void Vec2Scale(const Vec2* a, double s, Vec2* out);
double Vec2Length(const Vec2* a);
double Vec2LengthSquared(const Vec2* a);
double Vec2ManhattanLength(const Vec2* a);
double Vec2Distance(const Vec2* a, const Vec2* b);
void Vec2Zero(Vec2* out);
void Vec2Set(double x, double y, Vec2* out);
void Vec2Copy(const Vec2* a, Vec2* out);
int Vec2IsZero(const Vec2* a);                    // both components within the near-zero threshold
int Vec2Normalize(const Vec2* a, Vec2* out);      // 0 (out untouched) when |x| + |y| <= tolerance
double Vec2SinBetween(const Vec2* a, const Vec2* b);
double Vec2CosBetween(const Vec2* a, const Vec2* b);
double Vec2AngleBetween(const Vec2* a, const Vec2* b);   // counter-clockwise from a to b, 0 .. 2 pi
// Whether an arc's two ends (taken from its centre) meet, which makes it a whole circle: they lie no farther apart
// than minDist, the machine's "MinDist", the shortest move it makes. The engine that cuts an arc and the
// verification pictures that draw it ask here, with the same machine setting.
bool ArcEndsMeet(const Vec2* start, const Vec2* end, double minDist);
// The angle an arc turns through, the way it runs, from its start to its end (both taken from its centre), 0 .. 2 pi:
// a whole turn when the two ends meet (ArcEndsMeet), otherwise the true directions' angle, not snapped to the axes
// (two directions a hair apart are a short arc on a large circle, never a circle).
double ArcSweep(const Vec2* start, const Vec2* end, bool counterclockwise, double minDist);
// The parameter t of the foot of p on the line a -> b; *out (when given) = a + t (b - a). Lines of zero
// length give t = 0 and the foot a.
double PointLineParameter(const Vec2* a, const Vec2* b, const Vec2* p, Vec2* out);

// Direction of (x, y), 0 .. 2 pi, snapped to the axes by the near-zero threshold.
double VectorAngle(double y, double x);

int Vec3Normalize(const Vec3* a, Vec3* out);      // 0 (out untouched) when |x| + |y| + |z| <= tolerance

void Mat34Transform(const Vec3* p, const Mat34* m, Vec3* out);
void Mat34Copy(const Mat34* src, Mat34* dst);
void Mat34Multiply(const Mat34* a, const Mat34* b, Mat34* out);          // b x a: a first, then b
void Mat34Translation(const Vec3* v, Mat34* out);
void Mat34ScaleAbout(const Vec3* p, double sx, double sy, double sz, Mat34* out);
// Right-handed rotation (cosine c, sine s) about the line through p with direction axis; out untouched when
// the axis cannot be normalised.
void RotationAboutAxis(const Vec3* p, const Vec3* axis, double c, double s, Mat34* out);
void RotationAboutAxisAngle(const Vec3* p, const Vec3* axis, double angle, Mat34* out);
