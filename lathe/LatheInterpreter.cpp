/*
 * Supplies the interpreter's lathe groups: tool offsets in Z and X, and the words of the lathe
 * cycles. ResetLatheInterpState builds an offset table from the tool library;
 * LatheToolOffsetCommand later looks up an entry, works it into the state's total offset and
 * appends a block with the new total. LatheCycleWords collects a cycle's values in the state,
 * where they stay for following lines, and appends the block that the cycle filter expands. The
 * table is shared between threads under one lock, while the rest of the working data is in the
 * InterpreterState passed in.
 */
#include "lathe/LatheInterpreter.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/BlockExecutor.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "lathe/LatheAxes.h"
#include "lathe/LatheTools.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Group numbers index ParseState::gCodes and, through GGiven, pick a bit of gGroupMask.
constexpr int kCycleGroup = 9;
constexpr int kMotionGroup = 1;
constexpr int kPlaneGroup = 2;
constexpr int kDistanceGroup = 3;
constexpr int kUnitsGroup = 6;
constexpr int kReturnGroup = 10;

// The tool offsets of the run, entry t for tool t; made at every run start on the user-interface thread and read
// by the run thread's interpreter afterwards.
std::mutex g_tableLock;
// Starts with a single zero entry, so tool 0 can be looked up before the first reset.
std::vector<std::array<double, 4>> g_toolOffsets(1);

// The clamp comes before the cast because converting a double outside int's range is undefined.
// Fractions drop towards zero: 2.7 gives 2, -2.7 gives -2.
int Whole(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2.0e9, 2.0e9))); }
bool GGiven(const ParseState& ps, int group) { return (ps.gGroupMask >> group) & 1u; }

int Append(BlockList* out, CommandBlock* block)
{
    if (!block) return ErrOutOfMemory;
    if (!AddBlockToList(out, block)) {
        FreeBlock(block);
        return ErrOutOfMemory;
    }
    return 0;
}

// Without an installed conversion service this reports ErrUnknown and leaves v as it was.
int Convert(InterpreterState& s, AxisVector& v)
{
    auto convert = GetExecutorServices().toMachineCoords;
    return convert ? convert(s, v) : ErrUnknown;
}

bool IsDrillCycle(int code) { return code == 4 || code == 6 || code == 7; }

// 10 and 11 lie outside both ranges, so LatheCycleWords answers them with ErrUnknownCode.
bool IsLatheCycle(int code) { return (code >= 4 && code <= 9) || (code >= 12 && code <= 17); }

// The lathe has one plane (Z and X, code 0): an arc elsewhere has no axes.
int LatheArcCentre(InterpreterState& state, AxisVector& centre, const double start[kMaxAxes], int plane, double offset)
{
    if (plane != 0) return ErrCycleNeedsZ;
    return TakeMillArcCentre(state, centre, start, plane, offset);
}

int ToolOffsetGroup(InterpreterState& state, BlockList* output, int code)
{
    return LatheToolOffsetCommand(state, output, code);
}

void ResetTables(InterpreterState* state, MachineContext* context) { ResetLatheInterpState(state, context); }

}  // namespace

void RegisterLatheErrors()
{
    RegisterBlockErrorString(kErrArcRadiiDiffer, 8803, "G72/73 Arc radii differ by too much.");
    RegisterBlockErrorString(kErrArcNotInQuadrant, 8804, "G72/73 Arc must be contained in a single quadrant.");
    RegisterBlockErrorString(kErrTaperTooLarge, 8805, "Taper amount is larger than the total depth.");
}

// Has to run after CreateInterpreter, whose services it overwrites. It only assigns pointers, so
// running it again changes nothing.
void InstallLatheInterpreter()
{
    ExecutorServices& services = GetExecutorServices();
    services.toolLengthGroup = ToolOffsetGroup;
    services.cycleGroup = LatheCycleWords;
    services.arcCentre = LatheArcCentre;
    GetContextExtensions().resetToolTables = ResetTables;
}

// --- tool offsets ---------------------------------------------------------------------------------------------

void ResetLatheInterpState(InterpreterState* state, MachineContext*)
{
    if (!state) return;
    // One entry more than the library has tools, because entry 0 stays zero and means no offset:
    // four tools give five entries. The vectors are stored negated since ApplyToolOffsetEntry
    // subtracts an entry from the total; a vector of 0.5 becomes -0.5 and raises the total by 0.5.
    const int count = GetLatheToolCount() + 1;
    std::vector<std::array<double, 4>> table(static_cast<size_t>(std::max(count, 1)));
    for (int n = 1; n < count; ++n) {
        double vector[4] = {};
        GetToolOffsetVector(n, vector);
        for (int axis = 0; axis < 2; ++axis) table[static_cast<size_t>(n)][static_cast<size_t>(axis)] = -vector[axis];
    }
    state->highestTool = count - 1;
    state->toolOffsetAxes = kLatheAxisMask;
    // The mills' tables stay in place for what reads them (cutter compensation's tool numbers): empty here.
    if (state->toolOffsets) *state->toolOffsets = {};
    if (state->toolDiameters) *state->toolDiameters = {};
    state->lengthOffset = {};
    // The tool already in use gets its offset without a tool offset command, except in
    // verification, where the offset stays zero.
    const int current = state->currentTool;
    if (!(state->optionFlags & kInterpVerifying) && current > 0 && current < count)
        for (int axis = 0; axis < 2; ++axis)
            state->lengthOffset[static_cast<size_t>(axis)] = table[static_cast<size_t>(current)][static_cast<size_t>(axis)];
    state->lengthOffsetMode = kLengthOffsetByTool;
    // The table is finished before the lock is taken, so a reader finds either the old table or
    // the new one, not a half-filled one.
    std::lock_guard lock(g_tableLock);
    g_toolOffsets = std::move(table);
}

void GetToolOffsetEntry(const InterpreterState&, int n, double out[4])
{
    for (int i = 0; i < 4; ++i) out[i] = 0;
    std::lock_guard lock(g_tableLock);
    // Checked under the same lock as the read, because the table may have been replaced since the
    // caller asked for its size. A tool outside it gets zeros.
    if (n < 0 || n >= static_cast<int>(g_toolOffsets.size())) return;
    for (int i = 0; i < 4; ++i) out[i] = g_toolOffsets[static_cast<size_t>(n)][static_cast<size_t>(i)];
}

int LatheToolEntries()
{
    std::lock_guard lock(g_tableLock);
    return static_cast<int>(g_toolOffsets.size());
}

// Replaces the offset in force instead of adding to it, by putting only the difference into the
// total. Going from -0.5 to -0.2 lowers the total by 0.3, and applying the same entry twice
// changes nothing the second time. Mode 0 takes zero as the new value and so removes the old
// offset. Axes outside the mask keep theirs.
void ApplyToolOffsetEntry(InterpreterState& state, int mode, const double vector[4], unsigned mask)
{
    for (int axis = 0; axis < kMaxAxes; ++axis) {
        if (!((mask >> axis) & 1u)) continue;
        const double value = mode == 0 ? 0.0 : vector[axis];
        state.totalOffset[static_cast<size_t>(axis)] -= value - state.lengthOffset[static_cast<size_t>(axis)];
        state.lengthOffset[static_cast<size_t>(axis)] = value;
    }
    state.lengthOffsetMode = mode;
}

int LatheToolOffsetCommand(InterpreterState& state, BlockList* output, int mode)
{
    ParseState& ps = *state.parseState;
    if (mode == 0) {
        const double none[4] = {};
        ApplyToolOffsetEntry(state, 0, none, kLatheAxisMask);
        return Append(output, NewLengthOffsetVectorBlock(state.totalOffset.data()));
    }
    if (mode != 3) return ErrUnknownCode;
    // A missing T becomes -1 and fails the test below, as do fractions such as T2.5. T0 passes and
    // selects the zero entry.
    const double t = LetterGiven(ps, 'T') ? ps.letters['T' - 'A'] : -1.0;
    // The table has one entry per tool of the library: a T beyond it names no tool.
    if (!(t >= 0) || t > state.highestTool || t >= LatheToolEntries() || t != std::floor(t)) return ErrInvalidT;
    const int tool = static_cast<int>(t);
    double entry[4] = {};
    // Verification reads entry 0, so the path carries no tool offset, though the block still names
    // the programmed tool.
    GetToolOffsetEntry(state, (state.optionFlags & kInterpVerifying) ? 0 : tool, entry);
    ApplyToolOffsetEntry(state, mode, entry, kLatheAxisMask);
    return Append(output, NewLengthOffsetBlock(BlockLengthOffsetMinus, mode, tool, kLatheAxisMask, state.totalOffset.data()));
}

// --- cycle words ----------------------------------------------------------------------------------------------

int TakeArcCycleCentre(InterpreterState& state)
{
    ParseState& ps = *state.parseState;
    const int plane = ps.gCodes[kPlaneGroup];
    // Scaling on an axis of the selected plane is refused before the plane itself is checked, so a
    // line with both faults reports the scaling.
    if ((state.transformFlags & kTransformScaling) &&
        (state.transforms.scaling.scaledMask & static_cast<unsigned>(PlaneAxisMask(plane))))
        return ErrScaleTooSmall;
    if (plane != 0) return ErrCycleNeedsZ;
    if (LetterGiven(ps, 'J')) return ErrJNotValid;
    AxisVector centre{};
    return TakeMillArcCentre(state, centre, state.blockStart.data(), plane, 0.0);
}

// Values go into the state as they are read, before any cycle block is made, so a later line may
// name X alone and reuse the stored depth and R. An error part way leaves those already taken in
// place.
int LatheCycleWords(InterpreterState& s, BlockList* out)
{
    ParseState& ps = *s.parseState;
    const double unit = ps.gCodes[kUnitsGroup] == 1 ? kInchPerMm : 1.0;
    const bool named = GGiven(ps, kCycleGroup);
    // A motion word ends a modal cycle, as on the mills.
    if (!named && GGiven(ps, kMotionGroup)) {
        InterpCancelCycle(s);
        return 0;
    }
    const int code = ps.gCodes[kCycleGroup];
    if (code == 0) {
        if (named) InterpCancelCycle(s);
        return 0;
    }
    if (!IsLatheCycle(code)) return ErrUnknownCode;
    if (LetterGiven(ps, 'P')) InterpSetCycleDwell(s, ps.letters['P' - 'A']);
    const int repeat = LetterGiven(ps, 'L') ? Whole(TakeWordValue(ps, 'L' - 'A')) : 1;
    if (LetterGiven(ps, 'Q')) InterpSetCyclePeck(s, ps.letters['Q' - 'A'] * unit);
    // Must precede the assignment of cycleCode: zero there is what marks the first line of a run
    // of cycles, whose starting Z becomes the initial level.
    if (s.cycleCode == 0) InterpSetCycleInitial(s, s.blockStart[0]);
    s.cycleCode = code;
    const bool incrementalMode = ps.gCodes[kDistanceGroup] == 0;
    if (LetterGiven(ps, 'R')) {
        const double r = ps.letters['R' - 'A'] * unit;
        if (IsDrillCycle(code)) {
            // A drill's R is a level along Z: in machine coordinates like every other position, or the hole
            // would start from a machine Z that ignores the work offsets.
            double values[kMaxAxes] = {};
            values[0] = r;
            AxisVector level{};
            SetAxisVector(&level, values, 0x1, incrementalMode ? CoordIncremental : CoordAbsolute);
            if (int e = Convert(s, level)) return e;
            InterpSetCycleR(s, level.values[0]);
        } else {
            InterpSetCycleR(s, r);   // a taper amount: a length, not a position
        }
    }

    AxisVector point{};
    TakeEndPoint(ps, point);
    for (int i = 0; i < 2; ++i)
        if (point.mask & (1u << i)) point.values[i] *= unit;
    const bool incremental = (point.kind & 0xF) == CoordIncremental;
    if (point.mask & 0x1) {
        double depth = 0;
        // An incremental drill depth counts from the R level, which is a machine position already,
        // so only the distance is scaled and no conversion follows. With R at 0.1 and Z-0.5,
        // unscaled, the depth is -0.4. R therefore has to be handled before this point.
        if (IsDrillCycle(code) && incremental) {
            double dz = point.values[0];
            if (s.transformFlags & kTransformScaling) dz *= s.transforms.scaleFactors[0];
            depth = s.cycleR + dz;
        } else {
            // A turning cycle's Z is its end along Z, incremental from where the line starts or absolute.
            double values[kMaxAxes] = {};
            values[0] = point.values[0];
            AxisVector z{};
            SetAxisVector(&z, values, 0x1, incremental ? CoordIncremental : CoordAbsolute);
            if (int e = Convert(s, z)) return e;
            depth = z.values[0];
        }
        // Kept in the state, so later lines may leave Z out; a line without Z is an error only
        // while no depth has been set.
        InterpSetCycleDepth(s, depth);
    } else if (!(s.cycleFlags & kCycleDepthSet)) {
        return ErrCycleNeedsZ;
    }

    AxisVector plan = point;
    plan.mask = static_cast<std::uint8_t>(plan.mask & ~0x1u);
    // Copied before the conversion below, to keep the programmed distance for an incremental
    // drill.
    const AxisVector increment = plan;
    if (plan.mask) {
        if (int e = Convert(s, plan)) return e;
        plan.kind = CoordMachine;
        // A drill goes over its hole first; a turning cycle's X is where its passes end, not a place to go to.
        if (IsDrillCycle(code)) {
            if (int e = Append(out, NewRapidMoveBlock(&plan, s.position.data()))) return e;
            InterpUpdatePosition(s, plan);
        }
    }
    if (code == 13 || code == 14)
        if (int e = TakeArcCycleCentre(s)) return e;
    // A repeat count of zero or less, or a line that names no axis, stores the words without a
    // cycle block. A drill's rapid to X has been appended by then.
    if (repeat <= 0 || !point.mask) return 0;
    const AxisVector& carried = IsDrillCycle(code) && incremental ? increment : plan;
    // An incremental drill's block carries the X distance, the others the converted X. The start
    // is the line's own, because the rapid above may have moved s.position already.
    return Append(out, NewCycleBlock(code, repeat, &carried, s.blockStart.data(), ps.gCodes[kReturnGroup] == 0 ? 1 : 0,
                                     InterpGetFeed(s)));
}
