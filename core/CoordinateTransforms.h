#pragma once
// Program coordinates to machine coordinates: units, polar coordinates, the program origin (coordinate system,
// G92 shift, tool-length offset), scaling with mirroring, rotation and incremental addition. The offsets live
// in one CoordinateState and change only through the routines here, so that the total offset always equals
// the sum of its parts. The interpreter state embeds one CoordinateState.

#include "core/AxisVector.h"

#include <cstdint>

// Transform flag word bits.
inline constexpr std::uint32_t kTransformPolar = 0x1;
inline constexpr std::uint32_t kTransformScaling = 0x2;
inline constexpr std::uint32_t kTransformRotation = 0x4;

struct PolarRecord {
    double angle;         // radians
    double radius;
    std::int32_t plane;
    std::uint8_t radiusAxisBit;  // the plane's first axis
    std::uint8_t angleAxisBit;   // the plane's second axis
    std::int32_t radiusAxis, angleAxis;
    double pole[2];
    double lastPoint[2];
    std::uint8_t planeMask;
};

struct ScalingRecord {
    std::uint8_t scaledMask;
    std::uint8_t mirroredMask;       // axes with a negative factor
    std::uint8_t centreOffsetMask;
    double centreOffset[kMaxAxes];   // centre * (1 - factor)
    double factors[kMaxAxes];
    double defaultFactors[kMaxAxes];
    // Low 4 bits: bit p when plane p's two factors differ in magnitude; bits 4..7: bit 4 + p when plane p is
    // mirrored (an odd number of its axes has a negative factor).
    std::uint8_t planeFlags;
};

struct RotationRecord {
    std::int32_t plane;
    double angle;                 // radians
    double centre[kMaxAxes];
    std::uint8_t rotatedMask;
    std::uint8_t firstAxisBit, secondAxisBit;
    std::int32_t firstAxis, secondAxis;
    double cosine, sine;
    double offsetFirst, offsetSecond;  // the translation that makes the turn one about the centre
    double endPointMemory[kMaxAxes];   // unrotated end points
    double centreMemory[kMaxAxes];     // unrotated arc centres and compensation vectors
};

struct CoordinateState {
    std::int32_t units;        // 0 inch, 1 millimetre
    std::int32_t axisCount;    // axes below this take part in scaling
    std::uint8_t axisMask;     // the machine's axes: what ToMachineCoords fills from its reference
    double g92Offset[kMaxAxes];
    double totalOffset[kMaxAxes];   // program origin relative to machine zero
    double toolLengthOffset[kMaxAxes];
    std::int32_t toolLengthMode;    // 0 none, 1 minus register, 2 plus register, 3 by tool table
    std::uint8_t toolOffsetMask;    // the axes tool offsets apply to
    const double* coordSystems;     // coordSystemCount entries of kMaxAxes values (the machine's work offsets)
    std::int32_t coordSystemCount;
    std::int32_t coordSystem;
    double blockStart[kMaxAxes];    // machine position when the line began
    double lastArcCentre[kMaxAxes];
    std::uint32_t transformFlags;
    PolarRecord polar;
    ScalingRecord scaling;
    RotationRecord rotation;
};

// A cleared state: inch, four axes, tool offsets on Z, unit default factors, no transforms.
void InitCoordinateState(CoordinateState* state);

// Fills the axes of the state's axis mask that vector does not name from reference (when given; those values
// are kept as they are), then transforms. The vector names the axes it named before, plus both plane axes when
// a polar or rotated point moves on them.
AxisVector* ToMachineCoords(CoordinateState* state, AxisVector* vector, const AxisVector* reference);
AxisVector* TransformToMachine(CoordinateState* state, AxisVector* vector);
// The same without polar coordinates, rotating against the centre memory (arc centres, compensation).
AxisVector* ToMachineCoordsNoPolar(CoordinateState* state, AxisVector* vector, const AxisVector* reference);
AxisVector* TransformToMachineNoPolar(CoordinateState* state, AxisVector* vector);

void SetPolarMode(CoordinateState* state, int plane);
void ClearPolarMode(CoordinateState* state);

// 0, or 1043 when a factor's magnitude is below 0.0001 (scaling is then left as it was).
int SetScaling(CoordinateState* state, const AxisVector* centre, const double factors[kMaxAxes]);
void ClearScaling(CoordinateState* state);
unsigned InterpGetScaleMask(const CoordinateState* state);
bool IsPlaneMirrored(const CoordinateState* state, int plane);
bool PlaneScalesDiffer(const CoordinateState* state, int plane);
double ScaleFactor(const CoordinateState* state, int axis);  // 1 when scaling is off

int SetRotation(CoordinateState* state, const AxisVector* centre, double angleDegrees, int plane);
void ClearRotation(CoordinateState* state);

// vector: the new origin in machine coordinates for its named axes; it receives the new G92 offset.
void InterpSetG92Offset(CoordinateState* state, AxisVector* vector, const double current[kMaxAxes]);
void InterpSelectCoordSystem(CoordinateState* state, int n);
void InterpSetToolLengthOffset(CoordinateState* state, int mode, double x, unsigned axisMask);
const double* InterpGetTotalOffset(const CoordinateState* state);
const double* InterpGetG92Offset(const CoordinateState* state);
