#pragma once
// The polar, scaling and rotation records of the coordinate transforms (core/engine/CoordinateTransforms.h), kept in
// the interpreter state. All zero when their mode is switched on afresh.

#include "core/base/AxisVector.h"

#include <cstdint>

struct PolarRecord {
    double angle = 0;  // radians
    double radius = 0;
    std::int32_t plane = 0;
    std::uint8_t radiusAxisBit = 0;  // the plane's first axis
    std::uint8_t angleAxisBit = 0;   // the plane's second axis
    std::int32_t radiusAxis = 0, angleAxis = 0;
    double pole[2] = {};
    double lastPoint[2] = {};
    std::uint8_t planeMask = 0;
};

// The factors themselves are TransformState::scaleFactors and defaultScaleFactors.
struct ScalingRecord {
    std::uint8_t scaledMask = 0;
    std::uint8_t mirroredMask = 0;  // axes with a negative factor
    std::uint8_t centreOffsetMask = 0;
    double centreOffset[kMaxAxes] = {};  // centre * (1 - factor)
    // Low 4 bits: bit p when plane p's two factors differ in magnitude; bits 4..7: bit 4 + p when plane p is
    // mirrored (an odd number of its axes has a negative factor).
    std::uint8_t planeFlags = 0;
};

struct RotationRecord {
    std::int32_t plane = 0;
    double angle = 0;  // radians
    double centre[kMaxAxes] = {};
    std::uint8_t rotatedMask = 0;
    std::uint8_t firstAxisBit = 0, secondAxisBit = 0;
    std::int32_t firstAxis = 0, secondAxis = 0;
    double cosine = 1, sine = 0;
    double offsetFirst = 0, offsetSecond = 0;  // the translation that makes the turn one about the centre
    double endPointMemory[kMaxAxes] = {};      // unrotated end points
    double centreMemory[kMaxAxes] = {};        // unrotated arc centres and compensation vectors
};
