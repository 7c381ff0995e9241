// The T word and M6 as the tool changer takes them over from the interpreter.
#include "core/base/GeomLib.h"
#include "core/toolchanger/ToolChanger.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockExecutor.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChangeSequence.h"
#include "core/toolchanger/ToolChangerChain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// The interpreter's two fields of the tool-change hooks: the pending tool, and these marks.
constexpr std::int32_t kToolPending = 0x1;   // a T word waits for its M6
constexpr std::int32_t kTGivenHere = 0x2;    // the line being executed gives a T word not yet taken

constexpr int kToolLengthGroup = 8;
constexpr int kLengthByTool = 3;

// The one job being prepared: made at call type 0, handed to the sequence block at call type 2. A job left
// from an M6 that failed between the two is taken again by the next one.
std::unique_ptr<ToolChangeJob> g_job;

int Whole(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2.0e9, 2.0e9))); }

bool AtcRuns(MachineContext* c) { return c && c->toolChanger && IsAtcActive() && AtcMovesMachine(c); }

int Append(BlockList* out, CommandBlock* block)
{
    if (!block) return ErrOutOfMemory;
    if (!AddBlockToList(out, block)) {
        FreeBlock(block);
        return ErrOutOfMemory;
    }
    return 0;
}

// The change is refused: an error block with the reason ends the run before anything moves.
int Refuse(BlockList* out, const char* text)
{
    Append(out, NewErrorBlock(nullptr, ErrInvalidT, text));
    return ErrInvalidT;
}

int PrepareJob(AtcState& s, InterpreterState& state, BlockList* out)
{
    ParseState& ps = *state.parseState;
    if (!g_job) g_job.reset(new (std::nothrow) ToolChangeJob);
    if (!g_job) return ErrOutOfMemory;
    ToolChangeJob& job = *g_job;
    job = ToolChangeJob{};
    job.lengthOffsetBefore = state.lengthOffset[2];
    job.fromStation = s.plannedSpindleStation;
    job.oldTool = state.currentTool;

    if (LetterGiven(ps, 'T')) {
        job.newTool = Whole(ps.letters['T' - 'A']);
        state.toolChangeField2 &= ~kTGivenHere;
    } else if (state.toolChangeField2 & kToolPending) {
        job.newTool = state.toolChangeField1;
        SetLetterValue(ps, 'T' - 'A', job.newTool);   // the tool-length group reads the tool there
    } else {
        return ErrM6NeedsT;
    }
    state.toolChangeField2 &= ~kToolPending;
    if (!(ps.gGroupMask & (1u << kToolLengthGroup))) SetGGroupCode(ps, kToolLengthGroup, kLengthByTool);

    if (LetterGiven(ps, 'Q')) {
        const int q = Whole(ps.letters['Q' - 'A']);
        if (q == 1234 || q == 4321) {
            job.manual = 1;
            job.remove = q == 4321;
            TakeWordValue(ps, 'Q' - 'A');
        }
    }
    if (!job.manual && s.plannedSpindleStation == kAtcNoStation && AccToolInSpindle() != 0)
        job.manual = job.remove = job.autoRemove = 1;
    if (!IsToolDefined(job.newTool)) return ErrInvalidT;

    int to = GetToolStation(job.newTool);
    if (to < 0) to = kAtcNoStation;   // a library station of 0: the tool has no station
    job.toStation = to;
    // A change that would address a station the tool changer does not have is refused before it moves.
    if (job.newTool != job.oldTool) {
        if (!IsAtcStation(job.fromStation) && job.fromStation != kAtcNoStation)
            return Refuse(out, "ATC Error: The station of the tool in the spindle is unknown.\nUse Configure ATC "
                               "before changing tools.");
        if (!IsAtcStation(to) && to != kAtcNoStation) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "ATC Error: Tool %d is assigned to station %d.\nThe tool changer has stations 1 to 4 only.",
                          job.newTool, to + 1);
            return Refuse(out, text);
        }
    }
    if (IsAtcStation(to) && s.plannedStationTool[static_cast<std::size_t>(to)] != job.newTool) {
        job.placeTool = 1;
        s.plannedStationTool[static_cast<std::size_t>(to)] = job.newTool;
    }
    if (job.fromStation == kAtcNoStation && !job.autoRemove)
        job.kind = 1;
    else if (to == kAtcNoStation)
        job.kind = 2;

    if (job.newTool == job.oldTool && job.manual && job.newTool != 0) {
        g_job.reset();
        return HookDone;
    }
    s.plannedSpindleStation = to;
    state.currentTool = job.newTool;

    double start[kMaxAxes];
    InterpGetBlockStart(state, start);
    if (IsNearToolChanger(&s, start))
        if (int e = Append(out, NewMessageBlock(kMessageStopOnWarning | kMessageWait,
                                                "Warning: The spindle is close to the tool changer.\nPress "
                                                "Continue ONLY if it is safe.",
                                                2)))
            return e;
    return 0;
}

int QueueSequence(InterpreterState& state, BlockList* out)
{
    if (!g_job) return 0;
    ToolChangeJob& job = *g_job;
    ParseState& ps = *state.parseState;
    job.spindleState = state.spindleState;
    job.lengthOffsetAfter = state.lengthOffset[2];
    InterpGetBlockStart(state, job.startPos);
    job.startPos[2] = std::min(job.startPos[2] - (job.lengthOffsetAfter - job.lengthOffsetBefore), 0.0);

    // The line's end point is the change's: the line itself makes no move.
    AxisVector target{};
    TakeEndPoint(ps, target);
    if (ps.gCodes[6] == 1)
        for (int i = 0; i < 3; ++i) target.values[i] *= kInchPerMm;
    if (target.mask) {
        auto convert = GetExecutorServices().toMachineCoords;
        if (!convert) return ErrUnknown;
        if (int e = convert(state, target)) return e;
    }
    for (int i = 0; i < kMaxAxes; ++i)
        if (!(target.mask & (1u << i))) target.values[i] = job.startPos[i];
    target.values[2] = 0;
    target.mask = 0xF;
    target.kind = (target.kind & ~0xF) | CoordMachine;
    job.target = target;

    CommandBlock* sequence = NewToolChangeBlock(&job);
    if (!sequence) return ErrOutOfMemory;
    if (!AddBlockToList(out, sequence)) {
        sequence->sequence.data = nullptr;   // the job stays ours for the next M6
        FreeBlock(sequence);
        return ErrOutOfMemory;
    }
    g_job.release();   // the sequence block owns it now
    InterpUpdatePosition(state, target);
    return 0;
}

}  // namespace

int AtcTWordHook(int phase, InterpreterState* state, BlockList* output)
{
    MachineContext* c = GetMachineContext();
    ParseState& ps = *state->parseState;
    if (phase == 0) {
        state->toolChangeField2 |= kTGivenHere;
        return 0;
    }
    if (!AtcRuns(c)) {
        state->toolChangeField2 &= ~kTGivenHere;
        const int tool = Whole(ps.letters['T' - 'A']);
        if (!IsToolDefined(tool)) return ErrInvalidT;
        if (!((ps.gGroupMask & (1u << kToolLengthGroup)) && ps.gCodes[kToolLengthGroup] != 0))
            SetGGroupCode(ps, kToolLengthGroup, kLengthByTool);
        if (int e = Append(output, NewToolBlock(tool))) return e;
        state->currentTool = tool;
        return HookDone;
    }
    if (state->toolChangeField2 & kTGivenHere) {
        state->toolChangeField1 = Whole(ps.letters['T' - 'A']);
        state->toolChangeField2 = (state->toolChangeField2 & ~kTGivenHere) | kToolPending;
    }
    return HookDone;
}

int AtcM6Hook(int phase, InterpreterState* state, BlockList* output)
{
    MachineContext* c = GetMachineContext();
    if (!AtcRuns(c)) {
        CodeHookFunction manual = ManualM6Hook();
        return manual ? manual(phase, state, output) : HookDone;
    }
    if (!(state->optionFlags & kInterpReferenceSet)) return ErrRefPointNotSet;
    if (EngineRecord* engine = EngineOf(c); engine && (engine->flags & kEngineBeforeStartLine)) {
        c->toolChanger->m06Skipped = 1;
        return HookDone;
    }
    switch (phase) {
    case 0: return PrepareJob(*c->toolChanger, *state, output);
    case 2: return QueueSequence(*state, output);
    case 3: return HookDone;
    default: return 0;
    }
}
