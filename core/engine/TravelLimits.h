#pragma once
// Travel-limit checks of moves: whether a straight move or an arc leaves the soft limits of the axes, and the
// clipping of a straight move at the first limit it meets.

struct EngineRecord;
struct CommandBlock;

// Limits per axis {minimum, maximum}, for the first three axes (in the order of the points handed in).
using AxisLimits = double[3][2];

constexpr int kLimitTestX = 0x1;
constexpr int kLimitTestY = 0x2;
constexpr int kLimitTestZ = 0x4;
constexpr int kLimitClip = 0x10;         // a straight-move test clips the end point
constexpr int kLimitRadiusGiven = 0x20;  // the arc test uses the radius handed in

// 1 when the end of the straight move leaves the limits of a tested axis; with kLimitClip the end point of the
// tested axes is then pulled back along the move to the first limit (never beyond the original end).
int CheckLineLimits(const double start[3], double end[3], const AxisLimits limits, int options);
// Points in the arc's plane order (its two plane axes, then the third); the centre relative to the start.
int CheckArcLimits(const double start[3], const double end[3], const double centre[3], double radius,
                   int counterClockwise, const AxisLimits limits, int options);
// The right test for a motion block, against the engine's soft limits; 1 when the block leaves them.
int CheckBlockLimits(EngineRecord* engine, CommandBlock* block);
void Vec3Difference(double out[3], const double a[3], const double b[3]);
// Whether the move check at queue time tests the soft limits now (limits on, no override, no tool change).
bool SoftLimitsTested(EngineRecord* engine);
// Where a retract of an axis from `start` towards `wanted` (upwards) may end: held at the axis's positive soft
// limit while the limits are tested, as a limit switch would hold it. It ends below the start only where the start
// itself lies beyond the limit: a tool change reckons its start with the new tool's length, and a longer tool's
// start lies that much above a machine that stands at the top of its travel.
double RetractWithinSoftLimit(EngineRecord* engine, int axis, double start, double wanted);
