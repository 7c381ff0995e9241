/*
 * Supplies the functions the executor calls to convert coordinates, set offsets, prepare arcs and
 * carry out the scaling, rotation and polar groups. Most are thin adapters that add the reference
 * position or the machine's settings to a library call. The scaling and rotation functions also
 * take words out of the parse state, so that later steps on the same line do not find them again.
 * InstallStandardExecutorServices puts the whole set into the shared service table.
 */
#include "core/engine/ExecutorServices.h"

#include "core/base/GeomLib.h"
#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/engine/MachineArcSettings.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <cmath>
#include <numbers>

namespace {


// The executor takes every length in inches as it reads a word; the transforms must not convert it again.
class LengthsInInches {
public:
    // Units 0 means inches here. The old value comes back when the object goes out of scope, so it
    // must be a named local that lives until the transform has returned.
    explicit LengthsInInches(InterpreterState& state) : state_(state), units_(state.units) { state.units = 0; }
    ~LengthsInInches() { state_.units = units_; }
    LengthsInInches(const LengthsInInches&) = delete;
    LengthsInInches& operator=(const LengthsInInches&) = delete;

private:
    InterpreterState& state_;
    std::int32_t units_;
};

// Wraps a plain position array as a machine-coordinate vector carrying the interpreter's axis
// mask, the form the transforms expect as reference.
AxisVector Reference(const InterpreterState& s, const double* position)
{
    AxisVector reference{};
    SetAxisVector(&reference, position, InterpGetAxisMask(s), CoordMachine);
    return reference;
}

// Converts v in place against the interpreter's current position, whereas LineCentre uses the
// position at the block's start.
int ProgramToMachine(InterpreterState& s, AxisVector& v)
{
    LengthsInInches inches(s);
    const AxisVector reference = Reference(s, s.position.data());
    ToMachineCoords(s, &v, &reference);
    return 0;
}

int ProgramToMachineNoPolar(InterpreterState& s, AxisVector& v)
{
    LengthsInInches inches(s);
    const AxisVector reference = Reference(s, s.position.data());
    ToMachineCoordsNoPolar(s, &v, &reference);
    return 0;
}

int SelectCoordSystem(InterpreterState& s, int index)
{
    InterpSelectCoordSystem(s, index);
    return 0;
}

int SetG92(InterpreterState& s, const AxisVector& point)
{
    // Works on a copy because the call below takes a pointer to a vector it may change, while the
    // caller's point is const.
    AxisVector v = point;
    InterpSetG92Offset(s, &v, s.position.data());
    return 0;
}

int SetToolLength(InterpreterState& s, int mode, double value, int axis)
{
    // The axis arrives as an index and is passed on as a mask: axis 2 becomes 1 << 2 = 4.
    InterpSetToolLengthOffset(s, mode, value, 1u << axis);
    return 0;
}

int PrepareArc(InterpreterState&, CommandBlock* arc, BlockList* output, int compActive)
{
    // The arc settings are fetched at each call, and the result of PrepareArcBlock is handed back
    // unchanged.
    return PrepareArcBlock(output, arc, compActive, MachineArcSettings());
}

double LengthUnit(const InterpreterState& s) { return s.units == 1 ? kInchPerMm : 1.0; }

// The line's end point, in inches and converted against the block start: the centre of scaling and rotation.
// The motion step then finds no end point on the line.
AxisVector LineCentre(InterpreterState& s)
{
    AxisVector centre{};
    TakeEndPoint(*s.parseState, centre);
    // Must be read before LengthsInInches sets the units to 0, or millimetres would pass as
    // inches. With metric units X25.4 becomes 1.0 here, and the transform below then leaves the
    // unit alone.
    const double unit = LengthUnit(s);
    // Only the first three axes are scaled as lengths; a value on a further axis stays as written.
    for (int i = 0; i < 3; ++i)
        if ((centre.mask >> i) & 1u) centre.values[i] *= unit;
    LengthsInInches inches(s);
    const AxisVector reference = Reference(s, s.blockStart.data());
    ToMachineCoords(s, &centre, &reference);
    return centre;
}

}  // namespace

// Code 0 ends scaling and any other code sets it. P gives one factor for all axes; without it,
// each axis given as a centre word takes that value and the others keep their default. With
// defaults of 1, a lone first centre word of 0.5 gives 0.5, 1, 1.
int ExecuteScalingGroup(InterpreterState& s, BlockList* output, int code)
{
    if (code == 0) {
        ClearScaling(s);
        return 0;
    }
    ParseState& ps = *s.parseState;
    const AxisVector centre = LineCentre(s);
    double factors[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) factors[i] = s.transforms.defaultScaleFactors[static_cast<size_t>(i)];
    if (LetterGiven(ps, 'P')) {
        const double p = TakeWordValue(ps, 'P' - 'A');
        for (double& f : factors) f = p;
    } else {
        for (int i = 0; i < kMaxAxes; ++i)
            if ((ps.centreMask >> i) & 1u) factors[i] = ps.centre[static_cast<size_t>(i)];
        ps.centreMask = 0;  // the factors are no arc centre
    }
    // A negative factor on the third axis is announced, not refused: scaling is still set. If the
    // list does not take the message block it is freed here, and if no block can be made the
    // message is left out.
    if (factors[2] < 0)
        if (CommandBlock* message = NewMessageBlock(0, "Negative Z Scale Factor Commanded", 1))
            if (!AddBlockToList(output, message)) FreeBlock(message);
    return SetScaling(s, &centre, factors);
}

int ExecuteRotationGroup(InterpreterState& s, BlockList*, int code)
{
    if (code == 0) {
        ClearRotation(s);
        return 0;
    }
    ParseState& ps = *s.parseState;
    const AxisVector centre = LineCentre(s);
    double angle = LetterGiven(ps, 'R') ? TakeWordValue(ps, 'R' - 'A') : 0.0;
    // The new angle adds to the active rotation, which is stored in radians while R is in degrees:
    // R30 on top of pi/4 gives 30 + 45 = 75.
    if (ps.gCodes[3] == 0 && (s.transformFlags & kTransformRotation))
        angle += s.transforms.rotation.angle * 180.0 / std::numbers::pi;
    return SetRotation(s, &centre, angle, ps.gCodes[2]);
}

int ExecutePolarGroup(InterpreterState& s, BlockList*, int code)
{
    const int plane = s.parseState->gCodes[2];
    if (code == 0) {
        if (s.transformFlags & kTransformPolar) ClearPolarMode(s);
        return 0;
    }
    // Polar mode already active in the same plane is left untouched, so repeating the command does
    // not set it up again; a change of plane does.
    if (!(s.transformFlags & kTransformPolar) || s.transforms.polar.plane != plane) SetPolarMode(s, plane);
    return 0;
}

ExecutorServices StandardExecutorServices()
{
    ExecutorServices s;
    s.toMachineCoords = ProgramToMachine;
    s.toMachineCoordsNoPolar = ProgramToMachineNoPolar;
    s.selectCoordSystem = SelectCoordSystem;
    s.setG92Offset = SetG92;
    s.setToolLengthOffset = SetToolLength;
    s.scalingGroup = ExecuteScalingGroup;
    s.rotationGroup = ExecuteRotationGroup;
    s.polarGroup = ExecutePolarGroup;
    s.prepareArcBlock = PrepareArc;
    return s;
}

// Replaces the entire table, so a service plugged in earlier is lost; individual replacements have
// to follow this call.
void InstallStandardExecutorServices() { GetExecutorServices() = StandardExecutorServices(); }
