/*
 * Turns programmed axis values into machine coordinates and keeps the modal state this needs in
 * InterpreterState. Transform works in a fixed order: units or polar, total offset, scaling,
 * rotation, then the tool length for absolute vectors or the block's start for incremental ones.
 * The offset setters apply differences, because totalOffset is one running sum that holds the
 * work, G92 and tool length offsets together. The polar and rotation steps also remember points in
 * the state, so vectors have to be converted in program order. Vectors are changed in place and
 * come back marked as machine coordinates, which Transform then passes through unchanged.
 */
#include "core/engine/CoordinateTransforms.h"

#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMinScaleFactor = 0.0001;

bool Names(const AxisVector* v, int axis) { return (v->mask >> axis) & 1u; }
int Kind(const AxisVector* v) { return v->kind & 0xF; }
// Replaces the low four bits only; the other bits of kind are kept.
void SetKind(AxisVector* v, int kind) { v->kind = (v->kind & ~0xF) | kind; }

// X, Y and Z in millimetres become inches; the fourth axis keeps its own units. skipAxis (or -1) is left alone.
void ConvertUnits(const InterpreterState& s, AxisVector* v, int skipAxis)
{
    if (s.units != 1) return;
    for (int i = 0; i < 3; ++i)
        if (i != skipAxis && Names(v, i)) v->values[i] /= kMillimetresPerInch;
}

void PolarStep(InterpreterState& s, AxisVector* v)
{
    PolarRecord& p = s.transforms.polar;
    // The angle axis carries degrees, so it must not be divided by 25.4.
    ConvertUnits(s, v, p.angleAxis);
    const bool namesRadius = Names(v, p.radiusAxis);
    const bool namesAngle = Names(v, p.angleAxis);
    if (!namesRadius && !namesAngle) return;
    const bool incremental = Kind(v) == CoordIncremental;

    if (namesRadius) p.radius = v->values[p.radiusAxis];
    // An incremental angle adds to the stored one, which is already in radians.
    if (namesAngle) p.angle = v->values[p.angleAxis] * std::numbers::pi / 180.0 + (incremental ? p.angle : 0.0);
    double x = p.radius * std::cos(p.angle);
    double y = p.radius * std::sin(p.angle);
    if (namesRadius) {
        // An incremental radius starts at the last point, which becomes the pole for angle-only
        // blocks after it. From (2, 0) with stored angle 0, radius 1 and angle 90 give (2, 1); a
        // further 90 alone turns about (2, 0) and gives (1, 0).
        if (incremental) {
            x += p.lastPoint[0];
            y += p.lastPoint[1];
        }
        p.pole[0] = p.lastPoint[0];
        p.pole[1] = p.lastPoint[1];
    } else {
        x += p.pole[0];
        y += p.pole[1];
    }
    SetKind(v, CoordAbsolute);
    // Both plane axes now carry a coordinate, even if the block named only one, so both must be
    // named for the later steps.
    v->mask |= p.planeMask;
    v->values[p.radiusAxis] = x;
    v->values[p.angleAxis] = y;
    p.lastPoint[0] = x;
    p.lastPoint[1] = y;
}

void RotationStep(InterpreterState& s, AxisVector* v, double memory[kMaxAxes])
{
    const RotationRecord& r = s.transforms.rotation;
    const int f = r.firstAxis, sec = r.secondAxis;
    if (!Names(v, f) && !Names(v, sec)) return;
    const bool absolute = Kind(v) == CoordAbsolute;
    for (int axis : {f, sec}) {
        if (Names(v, axis)) {
            // The memory holds the position before rotation, while an incremental vector keeps its
            // increment in values.
            const double d = absolute ? v->values[axis] : v->values[axis] + memory[axis];
            memory[axis] = d;
        } else {
            // Rotation needs both coordinates: an unnamed axis stands still, which is its
            // remembered position in absolute mode and a zero increment otherwise.
            v->values[axis] = absolute ? memory[axis] : 0.0;
        }
    }
    const double a = v->values[f], b = v->values[sec];
    v->values[f] = r.cosine * a - r.sine * b;
    v->values[sec] = r.sine * a + r.cosine * b;
    if (absolute) {
        v->values[f] += r.offsetFirst;
        v->values[sec] += r.offsetSecond;
    }
    // A move along one axis becomes a move along two. With 90 degrees about the origin and the
    // second axis at 0, a first-axis target of 2 becomes (0, 2).
    v->mask |= static_cast<uint8_t>(r.firstAxisBit | r.secondAxisBit);
}

AxisVector* Transform(InterpreterState& s, AxisVector* v, bool withPolar)
{
    if (Kind(v) == CoordMachine) return v;
    if (withPolar && (s.transformFlags & kTransformPolar))
        PolarStep(s, v);
    else
        ConvertUnits(s, v, -1);

    // Read after the polar step, which may have turned an incremental vector into an absolute one.
    const bool absolute = Kind(v) == CoordAbsolute;
    if (absolute)
        for (int i = 0; i < kMaxAxes; ++i) {
            if (!Names(v, i)) continue;
            v->values[i] += s.totalOffset[i];
            // totalOffset already contains the negated length offset. Adding it back keeps the
            // tool length out of scaling and rotation, and the last loop subtracts it again: Z 1,
            // length 0.5 and scale 2 about zero end at 1.5, not 1.
            if ((s.toolOffsetAxes >> i) & 1u) v->values[i] += s.lengthOffset[i];
        }

    if (s.transformFlags & kTransformScaling) {
        const ScalingRecord& k = s.transforms.scaling;
        for (int i = 0; i < kMaxAxes; ++i) {
            if (!Names(v, i) || !((k.scaledMask >> i) & 1u)) continue;
            v->values[i] *= s.transforms.scaleFactors[i];
            // An increment has no fixed point, so the centre matters for absolute values only.
            if (absolute && ((k.centreOffsetMask >> i) & 1u)) v->values[i] += k.centreOffset[i];
        }
    }

    // End points and arc centres keep separate memories, so converting a centre does not disturb
    // the position that the next end point's unnamed axis falls back on.
    if (s.transformFlags & kTransformRotation)
        RotationStep(s, v, withPolar ? s.transforms.rotation.endPointMemory : s.transforms.rotation.centreMemory);

    // Increments are added to the block's start, which must therefore be in machine coordinates,
    // tool length included.
    for (int i = 0; i < kMaxAxes; ++i) {
        if (!Names(v, i)) continue;
        if (!absolute)
            v->values[i] += s.blockStart[i];
        else if ((s.toolOffsetAxes >> i) & 1u)
            v->values[i] -= s.lengthOffset[i];
    }
    SetKind(v, CoordMachine);
    return v;
}

// The filled axes take the reference's values as they are and stay unnamed; the vector keeps naming what it
// named, plus the plane axes a polar or rotated point moves on (dropping those would lose half of the move).
AxisVector* FillAndTransform(InterpreterState& s, AxisVector* v, const AxisVector* ref, bool withPolar)
{
    if (ref) {
        // Filled axes skip the offsets because they stay unnamed, so the reference must already be
        // in machine coordinates. A polar or rotation step still overwrites a filled plane axis
        // when its partner is named.
        const unsigned fill = s.axisMask & ~v->mask & 0xFu;
        for (int i = 0; i < kMaxAxes; ++i)
            if ((fill >> i) & 1u) v->values[i] = ref->values[i];
    }
    return Transform(s, v, withPolar);
}

uint8_t Bit(int axis) { return static_cast<uint8_t>(1u << axis); }

}  // namespace

AxisVector* ToMachineCoords(InterpreterState& state, AxisVector* vector, const AxisVector* reference)
{
    return FillAndTransform(state, vector, reference, true);
}

AxisVector* TransformToMachine(InterpreterState& state, AxisVector* vector) { return Transform(state, vector, true); }

AxisVector* ToMachineCoordsNoPolar(InterpreterState& state, AxisVector* vector, const AxisVector* reference)
{
    return FillAndTransform(state, vector, reference, false);
}

AxisVector* TransformToMachineNoPolar(InterpreterState& state, AxisVector* vector)
{
    return Transform(state, vector, false);
}

void SetPolarMode(InterpreterState& state, int plane)
{
    PolarRecord& p = state.transforms.polar;
    // A fresh record drops the radius, angle and points of an earlier polar mode.
    p = PolarRecord{};
    p.plane = plane;
    p.radiusAxis = PlaneFirstAxis(plane);
    p.angleAxis = PlaneSecondAxis(plane);
    p.radiusAxisBit = Bit(p.radiusAxis);
    p.angleAxisBit = Bit(p.angleAxis);
    p.planeMask = static_cast<uint8_t>(PlaneAxisMask(plane));
    state.transformFlags |= kTransformPolar;
}

void ClearPolarMode(InterpreterState& state) { state.transformFlags &= ~kTransformPolar; }

int SetScaling(InterpreterState& state, const AxisVector* centre, const double factors[kMaxAxes])
{
    ScalingRecord& k = state.transforms.scaling;
    const int count = state.axisCount < kMaxAxes ? state.axisCount : kMaxAxes;
    // Checked before anything is stored so that a refused line leaves the running scaling intact.
    for (int i = 0; i < count; ++i)
        if (std::fabs(factors[i]) < kMinScaleFactor) return ErrScaleTooSmall;

    auto& kf = state.transforms.scaleFactors;
    for (int i = 0; i < kMaxAxes; ++i) kf[i] = factors[i];
    k.scaledMask = k.mirroredMask = k.centreOffsetMask = 0;
    for (int i = 0; i < count; ++i) {
        // The centre's mask is not consulted, so the caller must fill in a value for each axis of
        // the machine.
        const double c = centre->values[i];
        k.centreOffset[i] = 0.0;
        if (std::fabs(c) > GetTolerance()) {
            // Keeps the centre in place: with centre 10 and factor 2 the offset is -10, and 12
            // goes to 24 - 10 = 14, twice as far from 10 as before.
            k.centreOffset[i] = c * (1.0 - factors[i]);
            k.centreOffsetMask |= Bit(i);
        } else if (factors[i] == 1.0) {
            continue;
        }
        k.scaledMask |= Bit(i);
        if (factors[i] < 0) k.mirroredMask |= Bit(i);
    }
    if (k.scaledMask)
        state.transformFlags |= kTransformScaling;
    else
        state.transformFlags &= ~kTransformScaling;

    k.planeFlags = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const int a = PlaneFirstAxis(plane), b = PlaneSecondAxis(plane);
        // Bits 0 to 2 mark planes whose two factors differ in size. Signs are left out, so -2 and
        // 2 count as equal.
        if (std::fabs(std::fabs(kf[a]) - std::fabs(kf[b])) > GetTolerance())
            k.planeFlags |= Bit(plane);
        // Bits 4 to 6 mark mirrored planes. Only one negative factor reverses the sense of an arc;
        // two make a half turn, and the exclusive or cancels them.
        if (((k.mirroredMask >> a) ^ (k.mirroredMask >> b)) & 1u) k.planeFlags |= Bit(4 + plane);
    }
    return 0;
}

void ClearScaling(InterpreterState& state)
{
    ScalingRecord& k = state.transforms.scaling;
    k.scaledMask = k.mirroredMask = k.centreOffsetMask = k.planeFlags = 0;
    for (int i = 0; i < kMaxAxes; ++i) {
        state.transforms.scaleFactors[i] = state.transforms.defaultScaleFactors[i];
        k.centreOffset[i] = 0.0;
    }
    state.transformFlags &= ~kTransformScaling;
}

unsigned InterpGetScaleMask(const InterpreterState& state)
{
    return (state.transformFlags & kTransformScaling) ? state.transforms.scaling.scaledMask : 0u;
}

bool IsPlaneMirrored(const InterpreterState& state, int plane)
{
    if (!(state.transformFlags & kTransformScaling) || plane < 0 || plane > 2) return false;
    return (state.transforms.scaling.planeFlags >> (4 + plane)) & 1u;
}

bool PlaneScalesDiffer(const InterpreterState& state, int plane)
{
    if (!(state.transformFlags & kTransformScaling) || plane < 0 || plane > 2) return false;
    return (state.transforms.scaling.planeFlags >> plane) & 1u;
}

double ScaleFactor(const InterpreterState& state, int axis)
{
    if (axis < 0 || axis >= kMaxAxes || !((InterpGetScaleMask(state) >> axis) & 1u)) return 1.0;
    return state.transforms.scaleFactors[axis];
}

int SetRotation(InterpreterState& state, const AxisVector* centre, double angleDegrees, int plane)
{
    RotationRecord& r = state.transforms.rotation;
    // Whole turns drop out: 370 becomes 10 degrees, and 360 becomes 0 and takes the zero-angle
    // branch below.
    const double angle = std::fmod(angleDegrees, 360.0) * std::numbers::pi / 180.0;
    unsigned centreMask = centre->mask & 0xFu;
    // Only switching on takes the plane and starts the memories. While rotation is active the
    // plane argument is ignored, and the memories go on tracking unrotated positions.
    if (!(state.transformFlags & kTransformRotation)) {
        for (int i = 0; i < kMaxAxes; ++i) {
            r.endPointMemory[i] = state.blockStart[i];
            r.centreMemory[i] = state.arcCentre[i];
        }
        state.transformFlags |= kTransformRotation;
        r.plane = plane;
        r.firstAxis = PlaneFirstAxis(plane);
        r.secondAxis = PlaneSecondAxis(plane);
        r.firstAxisBit = Bit(r.firstAxis);
        r.secondAxisBit = Bit(r.secondAxis);
        // The first call takes all centre values whatever the mask says; later calls change just
        // the named ones.
        centreMask = 0xF;
    }
    r.angle = angle;
    for (int i = 0; i < kMaxAxes; ++i)
        if ((centreMask >> i) & 1u) r.centre[i] = centre->values[i];

    // The rotation flag stays set at angle zero, so RotationStep keeps the memories up to date for
    // the next angle.
    if (std::fabs(angle) <= GetTolerance()) {
        r.rotatedMask = 0;
        r.cosine = 1.0;
        r.sine = 0.0;
        r.offsetFirst = r.offsetSecond = 0.0;
        return 0;
    }
    r.rotatedMask = static_cast<uint8_t>(r.firstAxisBit | r.secondAxisBit);
    r.cosine = std::cos(angle);
    r.sine = std::sin(angle);
    const double cf = r.centre[r.firstAxis], cs = r.centre[r.secondAxis];
    // The offsets are the centre minus the rotated centre, which leaves the centre fixed. For
    // centre (1, 0) and 90 degrees they are 1 and -1, so (2, 0) goes to (1, 1).
    r.offsetFirst = (1.0 - r.cosine) * cf + r.sine * cs;
    r.offsetSecond = (1.0 - r.cosine) * cs - r.sine * cf;
    return 0;
}

void ClearRotation(InterpreterState& state)
{
    // With the flag gone, the next SetRotation takes its plane and memories afresh.
    state.transformFlags &= ~kTransformRotation;
    state.transforms.rotation.rotatedMask = 0;
}

void InterpSetG92Offset(InterpreterState& state, AxisVector* vector, const double current[kMaxAxes])
{
    for (int i = 0; i < kMaxAxes; ++i) {
        if (!Names(vector, i)) continue;
        // Makes the current point read as the given value. At position 5, a value of 0 gives d =
        // -5 and raises both offsets by 5, so a programmed 0 lands on the same point. The vector
        // comes back holding the new G92 offsets.
        const double d = vector->values[i] - current[i];
        state.totalOffset[i] -= d;
        state.g92Offset[i] -= d;
        vector->values[i] = state.g92Offset[i];
    }
}

void InterpSelectCoordSystem(InterpreterState& state, int n)
{
    // The table comes from the machine's settings; an index outside it would read past the end.
    const int count = std::min<int>(state.coordSystemCount, static_cast<int>(state.coordSystems.size()));
    if (n < 0 || n >= count) return;
    const int cur = state.coordSystem;
    const bool curValid = cur >= 0 && cur < count;
    for (int i = 0; i < kMaxAxes; ++i) {
        // Only the difference between the two systems enters the sum, which preserves its G92 and
        // tool length parts. A current index outside the table counts as 0.
        const double from = curValid ? state.coordSystems[cur][i] : 0.0;
        state.totalOffset[i] += state.coordSystems[n][i] - from;
    }
    state.coordSystem = n;
}

void InterpSetToolLengthOffset(InterpreterState& state, int mode, double x, unsigned axisMask)
{
    const double c = mode == 0 ? 0.0 : (mode == 1 ? -x : x);
    for (int i = 0; i < kMaxAxes; ++i) {
        if (!((axisMask >> i) & 1u)) continue;
        // Swaps the old length for the new one, so repeated calls do not add up. Mode 1 with x = 2
        // raises the total by 2, and mode 0 takes those 2 off again; axes outside the mask keep
        // their old length.
        state.totalOffset[i] -= c - state.lengthOffset[i];
        state.lengthOffset[i] = c;
    }
    state.lengthOffsetMode = mode;
}

// Points into the state itself, so the values follow later offset changes and the pointer must not
// outlive the state.
const double* InterpGetTotalOffset(const InterpreterState& state) { return state.totalOffset.data(); }
const double* InterpGetG92Offset(const InterpreterState& state) { return state.g92Offset.data(); }
