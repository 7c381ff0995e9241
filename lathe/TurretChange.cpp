/*
 * Turns T words and M6 lines into blocks for the lathe's turret. With a moving turret the T hook
 * only stores the tool number and a mark in two interpreter fields. The M6 hook fills one change
 * record at phase 0 and, at phase 2, hands it to a sequence block, which later makes the moves one
 * block at a time. The run copies of station and tool change while lines are read; homed and
 * currentStation change only through the callback blocks. When the turret does not move, the T
 * hook makes the tool current itself and M6 goes to the shared hook.
 */
#include "lathe/TurretChange.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/SequenceStates.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretIndex.h"
#include "lathe/TurretState.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// The interpreter's two fields of the tool-change hooks: the pending tool, and these marks.
constexpr std::int32_t kTurretToolPending = 0x1;   // a T word waits for its M6
constexpr std::int32_t kTurretTGivenHere = 0x2;    // the line being executed gives a T word not yet taken

constexpr int kToolOffsetGroup = 8;
constexpr int kOffsetByTool = 3;

// Steps of the change sequence.
enum TurretStep : std::int32_t {
    kOverrideOff = 0,
    kUnhome = 1,
    kAdvance = 2,
    kBackUp = 3,
    kExtraBackUp = 4,
    kHome = 5,
    kStation = 6,
    kToolBlock = 7,
    kOverrideOn = 10,
};

// The change being prepared: made at call type 0, handed to the sequence block at call type 2. A change left
// from an M6 that failed between the two is taken again by the next one.
std::unique_ptr<TurretChange> g_change;

// The clamp comes before the cast because converting a double outside int's range is undefined.
// Fractions are cut towards zero: 3.9 gives 3, and 5e9 gives 2000000000.
int WholeTool(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2.0e9, 2.0e9))); }

// Takes ownership of the block, freeing it when the list refuses it. A null block counts as out of
// memory, so callers can pass an allocation's result straight in.
int AppendBlock(BlockList* out, CommandBlock* block)
{
    if (!block) return ErrOutOfMemory;
    if (!AddBlockToList(out, block)) {
        FreeBlock(block);
        return ErrOutOfMemory;
    }
    return 0;
}

int PrepareChange(TurretState& s, InterpreterState& state)
{
    ParseState& ps = *state.parseState;
    if (!g_change) g_change.reset(new (std::nothrow) TurretChange);
    if (!g_change) return ErrOutOfMemory;
    TurretChange& change = *g_change;
    // Wipes a record reused from a failed M6, so that none of its marks, such as insert or
    // stationChanged, leak into this change.
    change = TurretChange{};
    for (int i = 0; i < 4; ++i) change.activeOffset[i] = state.lengthOffset[static_cast<size_t>(i)];
    change.startStation = s.runStation;
    change.previousTool = state.currentTool;

    int tool = 0;
    if (LetterGiven(ps, 'T')) {
        tool = WholeTool(ps.letters['T' - 'A']);
        // This M6 takes the T word of its own line. Without clearing the mark, the T hook's later
        // phase would store the same tool as pending for another M6.
        state.toolChangeField2 &= ~kTurretTGivenHere;
    } else if (state.toolChangeField2 & kTurretToolPending) {
        tool = state.toolChangeField1;
        SetLetterValue(ps, 'T' - 'A', tool);   // the tool-offset group reads the tool there
    } else {
        return ErrM6NeedsT;
    }
    // The pending tool is used up before the checks below, so an M6 refused for its tool leaves
    // nothing pending.
    state.toolChangeField2 &= ~kTurretToolPending;
    // Any group 8 code already given on the line is kept; the offset that goes with the tool is
    // only the default.
    if (!(ps.gGroupMask & (1u << kToolOffsetGroup))) SetGGroupCode(ps, kToolOffsetGroup, kOffsetByTool);
    if (LetterGiven(ps, 'Q')) {
        const int q = WholeTool(ps.letters['Q' - 'A']);
        if (q == 1234 || q == 4321) {
            change.insert = true;
            change.remove = q == 4321;
        }
    }
    if (!IsLatheToolDefined(tool)) return ErrInvalidT;
    const int station = GetToolStationIndex(tool);
    // A tool without a station has no place on the turret to turn to.
    if (!IsTurretStation(station)) return ErrInvalidT;
    change.tool = tool;
    change.targetStation = station;
    int& runTool = s.runStationTools[static_cast<size_t>(station)];
    if (runTool != tool) {
        change.stationChanged = true;
        runTool = tool;
    }
    // With either Q code and the tool already current there is nothing to turn. Dropping the
    // record makes QueueChange find none and add no block.
    if (tool == state.currentTool && change.insert && tool != 0) {
        g_change.reset();
        return HookDone;
    }
    // The run copy moves on now, ahead of the machine, so the next M6 read starts from here: after
    // a change from station 2 to 5, the following one has startStation 5.
    s.runStation = station;
    state.currentTool = tool;
    return 0;
}

// g_change keeps the record until the list has accepted the block, so on every failure path it
// still has exactly one owner.
int QueueChange(InterpreterState& state, BlockList* out)
{
    if (!g_change) return 0;
    CommandBlock* sequence = NewSequenceBlock(kOverrideOff, g_change.get(), TurretChangeSequence);
    if (!sequence) return ErrOutOfMemory;
    InterpGetBlockStart(state, g_change->blockStart);
    if (!AddBlockToList(out, sequence)) {
        sequence->sequence.data = nullptr;   // the change stays ours for the next M6
        FreeBlock(sequence);
        return ErrOutOfMemory;
    }
    g_change.release();   // the sequence block owns it now
    return 0;
}

// The argument serves as a plain flag: null stores 0, anything else 1. Phases other than 1 change
// nothing and just report 1.
int SetHomedCallback(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    if (c->turret) c->turret->homed.store(AsNode(item)->block->callback.argument ? 1 : 0);
    return 1;
}

// The station number travels in the pointer value itself, so a null argument is station 0 and not
// a missing one.
int StationReachedCallback(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    if (c->turret) c->turret->currentStation.store(static_cast<int>(reinterpret_cast<intptr_t>(AsNode(item)->block->callback.argument)));
    ShowTurretStation3D(c, -1);
    return 1;
}

}  // namespace

int LatheTWordHook(int phase, InterpreterState* state, BlockList* output)
{
    MachineContext* c = GetMachineContext();
    ParseState& ps = *state->parseState;
    if (phase == 0) {
        state->toolChangeField2 |= kTurretTGivenHere;
        return 0;
    }
    if (!TurretMoves(c)) {
        state->toolChangeField2 &= ~kTurretTGivenHere;
        const int tool = WholeTool(ps.letters['T' - 'A']);
        if (!IsLatheToolDefined(tool)) return ErrInvalidT;
        // Here a group 8 code of 0 is replaced as well, whereas PrepareChange keeps whatever code
        // of that group the line gives.
        if (!((ps.gGroupMask & (1u << kToolOffsetGroup)) && ps.gCodes[kToolOffsetGroup] != 0))
            SetGGroupCode(ps, kToolOffsetGroup, kOffsetByTool);
        // The tool becomes current only after its block is in the list; a failed append leaves
        // currentTool as it was.
        if (int e = AppendBlock(output, NewToolBlock(tool))) return e;
        state->currentTool = tool;
        return HookDone;
    }
    // The mark is still set only if no M6 took the T word in the meantime. It is swapped for the
    // pending mark, so a repeated call does not store the tool twice.
    if (state->toolChangeField2 & kTurretTGivenHere) {
        state->toolChangeField1 = WholeTool(ps.letters['T' - 'A']);
        state->toolChangeField2 = (state->toolChangeField2 & ~kTurretTGivenHere) | kTurretToolPending;
    }
    return HookDone;
}

int TurretChangeHook(int phase, InterpreterState* state, BlockList* output)
{
    MachineContext* c = GetMachineContext();
    if (!TurretMoves(c)) return BuildToolChangeBlock(phase, state, output);
    // On the way to the start line an M6 leaves the record and the run copies untouched and only
    // notes that it was passed over.
    if (EngineRecord* engine = EngineOf(c); engine && (engine->flags & kEngineBeforeStartLine)) {
        c->turret->skippedToolChange = 1;
        return HookDone;
    }
    switch (phase) {
    case 0: return PrepareChange(*c->turret, *state);
    case 2: return QueueChange(*state, output);
    case 3: return HookDone;
    default: return 0;
    }
}

void TakeOverToolChangeHook(MachineContext* context)
{
    // Replacing the function in the existing entry avoids registering a second hook for the same
    // code; one is added only if none is found.
    for (CodeHook& hook : context->codeHooks) {
        if (hook.type != kM6HookType || hook.code != kM6HookBit) continue;
        hook.function = TurretChangeHook;
        return;
    }
    AddCodeHook(context, kM6HookType, kM6HookBit, TurretChangeHook);
}

int TurretChangeSequence(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* change = static_cast<TurretChange*>(sequence->sequence.data);
    // The call without an engine is the record's release. Clearing the pointer makes a second such
    // call harmless, as deleting null does nothing.
    if (!engineArg) {
        delete change;
        sequence->sequence.data = nullptr;
        return 1;
    }
    std::int32_t& step = sequence->sequence.flags;
    if (!change) {
        step = -1;
        return 1;
    }
    auto* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* c = engine->context;
    return RunSequenceStates(engine, step, [&](std::int32_t now, std::int32_t& next) {
        SequenceStateResult made;
        switch (now) {
        case kOverrideOff:
            // Station 0 is exempt from the shortcut: 3 to 3 jumps to the last step, while 0 to 0
            // still runs the whole homing sequence.
            next = change->startStation == change->targetStation && change->targetStation != 0 ? kOverrideOn : kUnhome;
            made.wanted = (c->flags.load() & kFlagFeedOverride) != 0;
            if (made.wanted) {
                made.block = NewFeedOverrideBlock(0);
                // Remembered so that the last step switches the override back on only if this
                // sequence switched it off.
                change->overrideWasOn = true;
            }
            break;
        case kUnhome:
            next = kAdvance;
            made.block = NewCallbackBlock(SetHomedCallback, nullptr);
            break;
        case kAdvance:
        case kBackUp:
        case kExtraBackUp:
            // Relies on the three index steps and kHome being numbered in a row, and on the steps
            // following IndexMove's order: kBackUp is 3, and 3 - kAdvance gives 1,
            // IndexMove::BackUp.
            next = now + 1;
            made.block = NewIndexBlock(now - kAdvance, change->startStation, change->targetStation);
            break;
        case kHome:
            next = kStation;
            made.block = NewCallbackBlock(SetHomedCallback, reinterpret_cast<void*>(1));
            break;
        case kStation:
            next = kToolBlock;
            made.block = NewCallbackBlock(StationReachedCallback,
                                          reinterpret_cast<void*>(static_cast<intptr_t>(change->targetStation)));
            break;
        case kToolBlock:
            next = kOverrideOn;
            made.block = NewToolBlock(change->tool);
            break;
        case kOverrideOn:
            next = -1;
            made.wanted = change->overrideWasOn;
            if (made.wanted) made.block = NewFeedOverrideBlock(1);
            break;
        default:
            next = -1;
            made.wanted = false;
            break;
        }
        return made;
    });
}
