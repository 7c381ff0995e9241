#include "lathe/LatheCycles.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CannedCycles.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kDrillAxis = 0;   // the lathes drill along Z
constexpr double kMinPeck = 0.001;
// A step that made no move gives way to the next; a machine never needs more in a row than this.
constexpr int kIdleStepsAtMost = 8;

// The cycle's record: the work record and what the sequence keeps around it.
struct LatheCycleRun {
    CycleWorkRecord work;
    CycleStepper drill;            // 4, 6, 7
    AxisVector increment{};        // a drill's hole position given incrementally: moved on each repetition
    bool incremental = false;
    bool startRepetition = false;  // the next call begins a repetition after the first
    double rest[kMaxAxes] = {};    // the axes beyond 0 and 1, as they stand
    int arcResolutionFlag = 0;     // 1 - the interpreter's arc mode flag: arcs broken into segments
    double arcResolution = 1;
};

bool IsDrill(int command) { return command == 4 || command == 6 || command == 7; }
bool MovesNothing(int command) { return command == 5 || command == 8 || command == 9 || command == 12; }

std::uint32_t RequiredWords(int command)
{
    switch (command) {
    case 4: case 7: return kCycleNeedsZ | kCycleNeedsR;
    case 6: return kCycleNeedsZ | kCycleNeedsR | kCycleNeedsQ;
    case 13: case 14: case 17: return kCycleNeedsZ | kCycleNeedsQ;
    case 15: case 16: return kCycleNeedsZ;
    default: return 0;
    }
}

void Position(const LatheCycleRun& run, double out[kMaxAxes])
{
    for (int i = 0; i < kMaxAxes; ++i) out[i] = run.rest[i];
    out[0] = run.work.current[0];
    out[1] = run.work.current[1];
}

// The interpreter follows the cycle, so that the next line starts where the cycle left the tool.
void FollowCycle(EngineRecord* engine, const LatheCycleRun& run)
{
    if (!engine->interpreter) return;
    double position[kMaxAxes];
    Position(run, position);
    AxisVector v{};
    SetAxisVector(&v, position, 0x3, CoordMachine);
    InterpUpdatePosition(*engine->interpreter, v);
}

// Queues what a list holds, last one first, so that the blocks leave in the list's order.
void QueueList(EngineRecord* engine, BlockList& list)
{
    while (CommandBlock* block = AsBlock(list.tail)) {
        BlockListRemove(&list, block);
        QueueBlock(engine, block);
    }
}

// The block of a move from the current position; the current position moves on. False when nothing was queued
// because the pool is empty (the same step is tried again).
bool QueueMove(EngineRecord* engine, LatheCycleRun& run, const LatheMove& move)
{
    CycleWorkRecord& w = run.work;
    double from[kMaxAxes];
    Position(run, from);
    double to[kMaxAxes];
    Position(run, to);
    for (int a = 0; a < 2; ++a)
        if ((move.mask >> a) & 1u) to[a] = move.target[a];
    AxisVector target{};
    SetAxisVector(&target, to, move.kind == LatheMove::Arc ? 0x3 : move.mask & 0x3, CoordMachine);
    if (move.kind == LatheMove::Arc) {
        double centreValues[kMaxAxes] = {move.centre[0], move.centre[1], 0, 0};
        AxisVector centre{};
        SetAxisVector(&centre, centreValues, 0x3, CoordMachine);
        CommandBlock* arc =
            NewArcBlock(move.arcKind, &target, &centre, 0, run.arcResolution, w.feed, from, run.arcResolutionFlag);
        if (!arc) return false;
        ArcSettings settings;
        if (const MachineContext* c = engine->context) {
            settings.minDist = c->minDist;
            settings.maxRadiiDif = c->maxArcRadiiDif;
            settings.warningsAreErrors = (c->flags.load() & kFlagWarningsAreErrors) != 0;
        }
        BlockList list{};
        const int failed = PrepareArcBlock(&list, arc, 0, settings);
        if (failed) {
            // The pass cannot be cut: the run stops with the arc's error.
            FreeBlockList(&list);
            w.step = -1;
            run.work.repetition = run.work.repeat;
            if (CommandBlock* error = NewErrorBlock(nullptr, failed, InterpErrorText(failed).c_str()))
                QueueBlock(engine, error);
            return true;
        }
        QueueList(engine, list);
    } else {
        CommandBlock* block = move.kind == LatheMove::Rapid ? NewRapidMoveBlock(&target, from)
                                                             : NewFeedMoveBlock(&target, w.feed, from);
        if (!block) return false;
        if (move.threading) block->flags |= kBlockFlagThreading;
        QueueBlock(engine, block);
    }
    for (int a = 0; a < 2; ++a)
        if (((move.kind == LatheMove::Arc ? 0x3u : move.mask) >> a) & 1u) w.current[a] = move.target[a];
    FollowCycle(engine, run);
    return true;
}

// One step of the drilling machine along axis 0; false when the repetition is done.
bool DrillStep(EngineRecord* engine, LatheCycleRun& run)
{
    const CycleStepper saved = run.drill;
    CycleMove m;
    if (!NextCycleMove(&run.drill, &m)) return false;
    double from[kMaxAxes];
    Position(run, from);
    CommandBlock* block = NewCycleMoveBlock(m, from, kDrillAxis);
    if (!block) {
        run.drill = saved;   // no block to be had: the same move at the engine's next call
        return true;
    }
    QueueBlock(engine, block);
    if (m.kind == CycleRapid || m.kind == CycleFeed) {
        run.work.current[kDrillAxis] = m.z;
        FollowCycle(engine, run);
    }
    return true;
}

// One step of the command's machine: true when it queued a block, or waits for the pool to give one.
bool MachineStep(EngineRecord* engine, LatheCycleRun& run)
{
    CycleWorkRecord& w = run.work;
    if (IsDrill(w.command)) {
        if (DrillStep(engine, run)) return true;
        w.step = -1;
        return false;
    }
    LatheMove move;
    const CycleWorkRecord before = w;
    bool made = false;
    if (w.command == 13 || w.command == 14)
        made = ArcCycleStep(w, move);
    else if (w.command == 16)
        made = TurnCycleStepBackTaper(w, move);
    else
        made = TurnCycleStep(w, move);
    if (!made) return false;
    if (!QueueMove(engine, run, move)) w = before;   // the same step at the engine's next call
    return true;
}

// A drill's hole position given incrementally moves on by one increment before each repetition after the first.
bool MoveToNextHole(EngineRecord* engine, LatheCycleRun& run)
{
    const unsigned mask = run.increment.mask & 0x2u;
    if (!run.incremental || !mask || !engine->interpreter) return false;
    InterpreterState& state = *engine->interpreter;
    double from[kMaxAxes];
    Position(run, from);
    InterpSetBlockStart(state, from);
    AxisVector next = run.increment;
    next.mask = static_cast<std::uint8_t>(mask);
    AxisVector reference{};
    SetAxisVector(&reference, from, InterpGetAxisMask(state), CoordMachine);
    ToMachineCoords(state, &next, &reference);
    LatheMove move;
    move.kind = LatheMove::Rapid;
    move.mask = mask;
    move.target[1] = next.values[1];
    return QueueMove(engine, run, move);
}

}  // namespace

CommandBlock* LatheCycleCommand(EngineRecord* engine, CommandBlock* cycle)
{
    const InterpreterState* state = engine ? engine->interpreter : nullptr;
    const CycleData& c = cycle->cycle;
    if (!state) return NewErrorBlock(cycle, ErrUnknown, InterpErrorText(ErrUnknown).c_str());
    const std::uint32_t flags = state->cycleFlags;
    int error = CheckCycleWords(RequiredWords(c.cycle), flags);
    if (!error && c.cycle == 6 && state->cyclePeck < kMinPeck) error = ErrQTooSmall;
    auto* run = error ? nullptr : new (std::nothrow) LatheCycleRun;
    if (!error && !run) error = ErrBlockOutOfMemory;
    if (run) {
        CycleWorkRecord& w = run->work;
        w.command = c.cycle;
        w.tolerance = GetTolerance();
        w.feed = c.feed;
        w.repeat = std::max(1, c.repeat);
        for (int i = 0; i < kMaxAxes; ++i) run->rest[i] = c.rPlane[i];
        w.start[0] = c.rPlane[0];
        w.start[1] = c.rPlane[1];
        run->incremental = (c.position.kind & 0xF) == CoordIncremental;
        run->increment = c.position;
        if (IsDrill(c.cycle)) {
            // Over the hole: where the line's words put the tool before the cycle.
            double position[kMaxAxes];
            InterpGetPosition(*state, position);
            w.start[1] = position[1];
        }
        w.current[0] = w.start[0];
        w.current[1] = w.start[1];
        w.target[0] = state->cycleDepth;
        w.target[1] = (c.position.mask & 0x2) && !run->incremental ? c.position.values[1] : w.start[1];
        w.cycleQ = state->cyclePeck;
        run->arcResolution = InterpGetArcResolution(*state);
        run->arcResolutionFlag = 1 - InterpGetArcModeFlag(*state);
        if (c.cycle == 13 || c.cycle == 14) {
            w.centre[0] = state->arcCentre[0];
            w.centre[1] = state->arcCentre[1];
            error = ArcCycleSetup(w);
        } else if (c.cycle >= 15 && c.cycle <= 17) {
            error = TurnCycleSetup(w, state->cycleR, (flags & kCycleRSet) != 0, state->cyclePeck,
                                   (flags & kCyclePeckSet) != 0);
        } else if (IsDrill(c.cycle)) {
            StartCycle(&run->drill, DrillCycleParams(c, *state));
        }
    }
    CommandBlock* sequence = nullptr;
    if (!error) {
        sequence = NewSequenceBlock(0, run, LatheCycleSequence);
        if (!sequence) error = ErrBlockOutOfMemory;
    }
    if (error) {
        delete run;
        return NewErrorBlock(cycle, error, InterpErrorText(error).c_str());
    }
    FreeBlock(cycle);
    return sequence;
}

int LatheCycleSequence(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* run = static_cast<LatheCycleRun*>(sequence->sequence.data);
    if (!engineArg) {
        delete run;
        sequence->sequence.data = nullptr;
        return 1;
    }
    auto* engine = static_cast<EngineRecord*>(engineArg);
    if (!run || MovesNothing(run->work.command)) {
        sequence->sequence.flags = -1;
        return 1;
    }
    if (sequence->sequence.flags < 0 || GetFreeBlockCount() < 4) return 1;
    CycleWorkRecord& w = run->work;
    for (int idle = 0; idle < kIdleStepsAtMost; ++idle) {
        if (run->startRepetition) {
            run->startRepetition = false;
            if (IsDrill(w.command) && MoveToNextHole(engine, *run)) return 1;
        }
        if (MachineStep(engine, *run)) {
            if (w.step != -1) return 1;
            break;
        }
        if (w.step == -1) break;
    }
    if (w.step != -1) return 1;
    // A repetition ended.
    if (++w.repetition >= w.repeat) {
        sequence->sequence.flags = -1;
        return 1;
    }
    w.step = 0;
    w.pass = 1;
    w.depthDone = 0;
    w.lastPass = false;
    if (IsDrill(w.command)) {
        const CycleParams params = run->drill.params;
        StartCycle(&run->drill, params);
    } else if (w.command == 13 || w.command == 14) {
        ArcCycleSetup(w);
    }
    run->startRepetition = true;
    return 1;
}
