/*
 * Turns a drilling cycle block into rapid, feed, dwell, stop and spindle blocks, made one at a
 * time as the pipeline asks for them. CycleBlockFilter checks the cycle's words, copies the values
 * it needs into a record inside a sequence block and returns that block in the cycle's place.
 * While the sequence stands at the front of the filtered queue, the pipeline calls
 * CycleSequenceStep, which takes the next abstract move from NextCycleMove, has NewCycleMoveBlock
 * build its block and queues it. The record's position and the interpreter's advance with every
 * move, so each block starts where the one before it ended.
 */
#include "core/engine/CannedCycles.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/engine/EngineRecord.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPeckClearance = 0.0005;  // each later peck starts this far below the previous one's depth
constexpr double kFeedOutFactor = 1.6;

CycleMove Rapid(double z) { return {CycleRapid, z, 0, 0}; }
CycleMove Feed(double z, double feed) { return {CycleFeed, z, feed, 0}; }

double OutLevel(const CycleParams& p) { return p.returnInitial ? p.initial : p.r; }

// Peck k (from 1) goes to this level; last is set when it reaches the depth.
double PeckLevel(const CycleParams& p, int k, bool* last)
{
    // With r 2, peck 5 and depth -10 the pecks reach -3 and -8; the third would reach -13, so it
    // goes to -10 and sets last. A level within the tolerance of the depth also counts as the
    // last, which avoids a sliver of a final peck.
    const double level = p.r - k * p.peck;
    *last = !(level - p.depth > GetTolerance());
    return *last ? p.depth : level;
}

}  // namespace

// Only the given axis is in the target's mask; the others stay at current, which is also the start
// point of the move. Null means an unknown kind or a block that could not be made.
CommandBlock* NewCycleMoveBlock(const CycleMove& m, const double current[kMaxAxes], int axis)
{
    switch (m.kind) {
    case CycleRapid:
    case CycleFeed: {
        double to[kMaxAxes];
        for (int i = 0; i < kMaxAxes; ++i) to[i] = current[i];
        to[axis] = m.z;
        AxisVector target{};
        SetAxisVector(&target, to, 1u << axis, CoordMachine);
        return m.kind == CycleRapid ? NewRapidMoveBlock(&target, current) : NewFeedMoveBlock(&target, m.feed, current);
    }
    case CycleDwell:
        // The clamp keeps the product at 2,000,000,000 or less, which fits a 32-bit int; a value
        // of 0.5 gives 500.
        return NewDwellBlock(static_cast<int>(std::lround(std::clamp(m.value, 0.0, 2.0e6) * 1000.0)));
    case CyclePause:
        return AllocBlock(BlockProgramStop);
    case CycleSpindle:
        return NewSpindleWaitBlock(static_cast<int>(m.value));
    default:
        return nullptr;
    }
}

// Reports one missing word at a time, in the order Z, R, Q, P: a cycle that lacks both R and Q
// returns 20.
int CheckCycleWords(std::uint32_t required, std::uint32_t flags)
{
    const std::uint32_t missing = required & ~flags;
    if (missing & kCycleNeedsZ) return 21;
    if (missing & kCycleNeedsR) return 20;
    if (missing & kCycleNeedsQ) return 18;
    if (missing & kCycleNeedsP) return 17;
    return 0;
}

std::uint32_t CycleRequiredWords(int code)
{
    switch (code) {
    case 4: case 7: case 8: case 9: return kCycleNeedsZ | kCycleNeedsR;
    case 5: case 12: return kCycleNeedsZ | kCycleNeedsR | kCycleNeedsP;
    case 6: return kCycleNeedsZ | kCycleNeedsR | kCycleNeedsQ;
    // A code not listed here passes the word check, but NextCycleMove then returns false for it
    // and yields no move.
    default: return 0;
    }
}

void StartCycle(CycleStepper* s, const CycleParams& params)
{
    *s = CycleStepper{};
    s->params = params;
}

// Returns false once the cycle has no more moves. All progress is held in the stepper, so a caller
// can copy it beforehand and put the copy back to get the same move again.
bool NextCycleMove(CycleStepper* s, CycleMove* m)
{
    const CycleParams& p = s->params;
    const int step = s->step++;
    if (p.code == 6) {
        // Step 0 the rapid to R; then per peck: (rapid down), feed, rapid back to R (or out after the last).
        if (step == 0) {
            s->peck = 1;
            *m = Rapid(p.r);
            return true;
        }
        if (s->peck < 0) return false;
        const int phase = (step - 1) % 3;
        const int k = s->peck;
        bool last = false;
        switch (phase) {
        case 0:
            if (k >= 2) {
                *m = Rapid(p.r - ((k - 1) * p.peck + kPeckClearance));
                return true;
            }
            // The first peck feeds straight from R, so its rapid down is skipped. The extra
            // increment takes the step from 2 to 3, which puts the next call in phase 2, the way
            // out; without it the same peck would be fed twice.
            ++s->step;
            [[fallthrough]];
        case 1:
            *m = Feed(PeckLevel(p, k, &last), p.feed);
            return true;
        default:
            PeckLevel(p, k, &last);
            if (last) {
                // Marks the cycle as finished: the rapid out is still delivered by this call, and
                // the next one returns false.
                s->peck = -1;
                *m = Rapid(OutLevel(p));
            } else {
                ++s->peck;
                *m = Rapid(p.r);
            }
            return true;
        }
    }

    // The other cycles are fixed lists of moves.
    CycleMove moves[8];
    // The list is built afresh on each call and step picks one entry. The longest, for code 9, has
    // six entries, so the array of eight has room.
    int n = 0;
    moves[n++] = Rapid(p.r);
    moves[n++] = Feed(p.depth, p.feed);
    switch (p.code) {
    case 4:
        moves[n++] = Rapid(OutLevel(p));
        break;
    case 5:
        moves[n++] = {CycleDwell, 0, 0, p.dwell};
        moves[n++] = Rapid(OutLevel(p));
        break;
    case 7:
    case 8:
    case 12:
        if (p.code == 12) moves[n++] = {CycleDwell, 0, 0, p.dwell};
        // Code 7 feeds out faster than it feeds in: a feed of 100 becomes 160.
        moves[n++] = Feed(p.r, p.code == 7 ? p.feed * kFeedOutFactor : p.feed);
        if (p.returnInitial) moves[n++] = Rapid(p.initial);
        break;
    case 9:
        moves[n++] = {CycleSpindle, 0, 0, 0};
        moves[n++] = p.hasDwell ? CycleMove{CycleDwell, 0, 0, p.dwell} : CycleMove{CyclePause, 0, 0, 0};
        moves[n++] = Rapid(OutLevel(p));
        // Gives back the spindle state copied from the interpreter when the cycle was set up.
        moves[n++] = {CycleSpindle, 0, 0, static_cast<double>(p.spindleState)};
        break;
    default:
        return false;
    }
    if (step >= n) return false;
    *m = moves[step];
    return true;
}

namespace {

constexpr int kCycleAxis = 2;  // the mills drill along Z
constexpr double kMinPeck = 0.001;

// The sequence's record, kept in its block.
struct CycleSequence {
    CycleStepper stepper;
    AxisVector position;     // the hole position: machine coordinates, or an increment for the repetitions
    int repeat = 1;
    int repetition = 0;
    bool moveFirst = false;  // the next step starts a repetition after the first
    // Where the tool stands after the moves made so far, and so the start point of the next block.
    double current[kMaxAxes] = {};
};

// The interpreter follows the cycle's moves, so that the next line starts where the cycle left the tool.
void Follow(EngineRecord* engine, const double position[kMaxAxes], unsigned mask)
{
    if (!engine->interpreter) return;
    AxisVector v{};
    SetAxisVector(&v, position, mask, CoordMachine);
    InterpUpdatePosition(*engine->interpreter, v);
}

}  // namespace

// R, depth, peck and dwell come from the interpreter's state, feed and return level from the
// block. They are copied, so later lines that change the state leave a cycle already set up as it
// was.
CycleParams DrillCycleParams(const CycleData& cycle, const InterpreterState& state)
{
    CycleParams p;
    p.code = cycle.cycle;
    p.r = state.cycleR;
    p.depth = state.cycleDepth;
    p.initial = state.cycleInitial;
    p.peck = state.cyclePeck;
    p.dwell = state.cycleDwell;
    p.hasDwell = (state.cycleFlags & kCycleNeedsP) != 0;
    p.returnInitial = cycle.returnFlag != 0;
    p.feed = cycle.feed;
    p.spindleState = state.spindleState;
    return p;
}

CommandBlock* CycleBlockFilter(EngineRecord* engine, CommandBlock* cycle)
{
    const InterpreterState* state = engine ? engine->interpreter : nullptr;
    const CycleData& c = cycle->cycle;
    const std::uint32_t flags = state ? state->cycleFlags : 0;
    int error = state ? CheckCycleWords(CycleRequiredWords(c.cycle), flags) : ErrUnknown;
    // A peck of zero or less would never bring PeckLevel nearer the depth, and the cycle would not
    // end.
    if (!error && c.cycle == 6 && state->cyclePeck < kMinPeck) error = ErrQTooSmall;
    CommandBlock* sequence = error ? nullptr : NewSequenceBlock(0, nullptr, CycleSequenceStep);
    if (!sequence) {
        if (!error) error = ErrBlockOutOfMemory;
        return NewErrorBlock(cycle, error, InterpErrorText(error).c_str());
    }
    CycleSequence* record = MakeSequenceRecord<CycleSequence>(sequence);
    StartCycle(&record->stepper, DrillCycleParams(c, *state));
    record->position = c.position;
    // A repeat count of zero or less still drills once.
    record->repeat = std::max(1, c.repeat);
    // The cycle starts over its first hole: the reference position with the hole's axes.
    for (int i = 0; i < kMaxAxes; ++i) record->current[i] = c.rPlane[i];
    if ((c.position.kind & 0xF) != CoordIncremental)
        for (int i = 0; i < kMaxAxes; ++i)
            if ((c.position.mask >> i) & 1u) record->current[i] = c.position.values[i];
    // The increment is not applied here: the first repetition drills at the interpreter's
    // position, and only later ones move by it.
    if ((c.position.kind & 0xF) == CoordIncremental) InterpGetPosition(*state, record->current);
    FreeBlock(cycle);
    return sequence;
}

// Makes at most one block per call. QueueBlock puts it in front of the sequence, which is stepped
// again once that block has left the queue. A call that makes nothing is repeated at a later
// engine step.
int CycleSequenceStep(void* engineArg, BlockLink* item)
{
    auto* engine = static_cast<EngineRecord*>(engineArg);
    CommandBlock* sequence = AsBlock(item);
    if (!engine) return 1;  // the record lives in the block
    auto* r = static_cast<CycleSequence*>(sequence->sequence.data);
    if (sequence->sequence.flags < 0 || GetFreeBlockCount() == 0) return 1;
    for (;;) {
        if (r->moveFirst) {
            r->moveFirst = false;
            // The drilling axis is left out, since its levels come from the cycle's parameters.
            // With an absolute position, or no other axis to move, the repetition drills the same
            // hole again.
            const unsigned mask = r->position.mask & 0xFu & ~(1u << kCycleAxis);
            if ((r->position.kind & 0xF) == CoordIncremental && mask && engine->interpreter) {
                InterpreterState& state = *engine->interpreter;
                InterpSetBlockStart(state, r->current);
                AxisVector next = r->position;
                next.mask = static_cast<std::uint8_t>(mask);
                AxisVector reference{};
                SetAxisVector(&reference, r->current, InterpGetAxisMask(state), CoordMachine);
                ToMachineCoords(state, &next, &reference);
                CommandBlock* rapid = NewRapidMoveBlock(&next, r->current);
                if (!rapid) return 1;
                // The mask is read after the conversion, which receives next by pointer, so the
                // axes followed are those of the converted target.
                for (int i = 0; i < kMaxAxes; ++i)
                    if ((next.mask >> i) & 1u) r->current[i] = next.values[i];
                Follow(engine, r->current, next.mask);
                QueueBlock(engine, rapid);
                return 1;
            }
        }
        CycleStepper before = r->stepper;
        CycleMove move;
        if (NextCycleMove(&r->stepper, &move)) {
            CommandBlock* block = NewCycleMoveBlock(move, r->current, kCycleAxis);
            if (!block) {
                // Without this the move whose block could not be made would be missing from the
                // cycle.
                r->stepper = before;
                return 1;
            }
            // Dwell, pause and spindle moves carry a z of 0 that is no position and must not be
            // followed.
            if (move.kind == CycleRapid || move.kind == CycleFeed) {
                r->current[kCycleAxis] = move.z;
                Follow(engine, r->current, 1u << kCycleAxis);
            }
            QueueBlock(engine, block);
            return 1;
        }
        if (++r->repetition >= r->repeat) {
            // Tells MoveToOutput to remove and free the sequence block, and the record with it.
            sequence->sequence.flags = -1;
            return 1;
        }
        const CycleParams params = r->stepper.params;  // StartCycle clears the stepper it is given
        StartCycle(&r->stepper, params);
        // The loop goes round again, so the next repetition makes its first block within this same
        // call.
        r->moveFirst = true;
    }
}
