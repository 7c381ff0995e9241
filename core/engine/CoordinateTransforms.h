#pragma once
// Program coordinates to machine coordinates: units, polar coordinates, the program origin (coordinate system,
// G92 shift, tool-length offset), scaling with mirroring, rotation and incremental addition. The offsets live
// in one CoordinateState and change only through the routines here, so that the total offset always equals
// the sum of its parts. The interpreter state embeds one CoordinateState.

#include "core/base/AxisVector.h"
#include "core/language/InterpreterState.h"

// Fills the axes of the state's axis mask that vector does not name from reference (when given; those values
// are kept as they are), then transforms. The vector names the axes it named before, plus both plane axes when
// a polar or rotated point moves on them.
AxisVector* ToMachineCoords(InterpreterState& state, AxisVector* vector, const AxisVector* reference);
AxisVector* TransformToMachine(InterpreterState& state, AxisVector* vector);
// The same without polar coordinates, rotating against the centre memory (arc centres, compensation).
AxisVector* ToMachineCoordsNoPolar(InterpreterState& state, AxisVector* vector, const AxisVector* reference);
AxisVector* TransformToMachineNoPolar(InterpreterState& state, AxisVector* vector);

void SetPolarMode(InterpreterState& state, int plane);
void ClearPolarMode(InterpreterState& state);

// 0, or 1043 when a factor's magnitude is below 0.0001 (scaling is then left as it was).
int SetScaling(InterpreterState& state, const AxisVector* centre, const double factors[kMaxAxes]);
void ClearScaling(InterpreterState& state);
unsigned InterpGetScaleMask(const InterpreterState& state);
bool IsPlaneMirrored(const InterpreterState& state, int plane);
bool PlaneScalesDiffer(const InterpreterState& state, int plane);
double ScaleFactor(const InterpreterState& state, int axis);  // 1 when scaling is off

int SetRotation(InterpreterState& state, const AxisVector* centre, double angleDegrees, int plane);
void ClearRotation(InterpreterState& state);

// vector: the new origin in machine coordinates for its named axes; it receives the new G92 offset.
void InterpSetG92Offset(InterpreterState& state, AxisVector* vector, const double current[kMaxAxes]);
void InterpSelectCoordSystem(InterpreterState& state, int n);
void InterpSetToolLengthOffset(InterpreterState& state, int mode, double x, unsigned axisMask);
const double* InterpGetTotalOffset(const InterpreterState& state);
const double* InterpGetG92Offset(const InterpreterState& state);
