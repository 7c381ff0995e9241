/*
 * Turns single blocks into series of blocks at queue time: a spindle start with its waits,
 * reference moves axis by axis, and the stepper's part of the hand tool change. Each filter swaps
 * the incoming block for a sequence block that owns a heap record. Its step function is then
 * called repeatedly, queues at most one block per call through Emit, keeps its state in
 * sequence.flags and ends by setting it to -1. Called with a null engine, a step gives up its
 * record instead. The waiting itself happens later, in callback blocks that compare the context's
 * clock with a ready time.
 */
#include "core/controllers/StepperSequences.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/controllers/StepperController.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/HandToolChange.h"
#include "core/engine/ManualToolChange.h"
#include "core/language/InterpreterState.h"
#include "platform/Clock.h"

#include <cstdio>
#include <string>

namespace {


void Show(const char* text)
{
    const std::string shown(text);
    Operator().PostRunStatus(0, &shown);
}

void Clear()
{
    Operator().PostRunStatus(0, nullptr);
}

// Queues a block a sequence made; a block the pool could not give ends the sequence with the error.
bool Emit(EngineRecord* engine, CommandBlock* sequence, CommandBlock* block)
{
    if (block) {
        QueueBlock(engine, block);
        return true;
    }
    // The -1 overrides whatever next state the caller chose, so callers that assign the step
    // themselves must do it before calling Emit.
    sequence->sequence.flags = -1;
    // The error block may fail to be made too; then nothing is queued and the sequence still ends.
    if (CommandBlock* error = NewErrorBlock(nullptr, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str()))
        QueueBlock(engine, error);
    return false;
}

// --- spindle start ----------------------------------------------------------------------------------------

// The sequence's data, shared with the two callbacks that time the spin-up; each holder gives up its share
// when it is freed, whatever order that comes in.
struct SpindleStartData {
    // The positive spindleWait.on of the replaced block; the sequence queues it again negated.
    std::int32_t value = 0;
    std::int64_t startNs = 0;   // when the spin-up began
    // Starts at 1 for the sequence block itself; SharedCallback adds one for each callback block
    // made.
    int holders = 1;
};

void Drop(SpindleStartData* data)
{
    // With the sequence and both callbacks alive the count is 3, and the third Drop deletes the
    // record. Null is accepted.
    if (data && --data->holders == 0) delete data;
}

// The common shape of a waiting step: runs alone, shows its text while the time has not come, clears it.
int WaitUntil(MachineContext* c, QueueNode* node, int phase, std::int64_t readyNs, const char* text)
{
    // Only phase 2 can hold the queue: it returns 0 until readyNs is reached. Phase 1 returns 1
    // even when it is too early, having put the text up.
    switch (phase) {
    case 4:
        node->flags |= kNodePause | kNodeExclusive;
        return 1;
    case 1:
    case 2:
        if (ContextNowNs(c) >= readyNs) return 1;
        // The node remembers that its text is up, so repeated phase 2 calls post it once.
        if (node->shown != 1) {
            node->shown = 1;
            Show(text);
        }
        return phase == 1 ? 1 : 0;
    case 3:
        // A wait that was over at the first look never showed a text and so clears none.
        if (node->shown == 1) Clear();
        return 1;
    default:
        return 1;
    }
}

int WaitSpindleReady(void* context, BlockLink* item, int phase)
{
    // These phases return before item is treated as a queue node; in phase 7 the callbacks below
    // get the block itself.
    if (phase == 6 || phase == 7) return 1;
    MachineContext* c = AsContext(context);
    // The ready time is loaded again on each call, so a change made during the wait counts.
    return WaitUntil(c, AsNode(item), phase, c->spindleReadyNs.load(), kSpindleStartText);
}

// Queued directly behind the spindle block and run alone, so the time it takes in phase 1 is the
// start of the spin-up. Phase 7 gives back the block's share of the record.
int MarkSpinUpStart(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    if (phase == 7) {
        Drop(static_cast<SpindleStartData*>(AsBlock(item)->callback.argument));
        return 1;
    }
    QueueNode* node = AsNode(item);
    if (phase == 4) node->flags |= kNodePause | kNodeExclusive;
    if (phase == 1) static_cast<SpindleStartData*>(node->block->callback.argument)->startNs = ContextNowNs(AsContext(context));
    return 1;
}

int WaitSpinUp(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    if (phase == 7) {
        Drop(static_cast<SpindleStartData*>(AsBlock(item)->callback.argument));
        return 1;
    }
    MachineContext* c = AsContext(context);
    QueueNode* node = AsNode(item);
    const auto* data = static_cast<const SpindleStartData*>(node->block->callback.argument);
    // In phase 4 startNs may still be 0, which does no harm because WaitUntil ignores the ready
    // time there. The 64-bit factor matters: 3000 ms becomes 3000000000 ns, more than 32 signed
    // bits hold.
    return WaitUntil(c, node, phase, data->startNs + std::int64_t{c->spinUpTimeMs} * 1000000, kSpinUpText);
}

CommandBlock* SharedCallback(BlockHandler function, SpindleStartData* data)
{
    CommandBlock* block = NewCallbackBlock(function, data);
    // The share is counted only for a block that exists, since a null one would never reach phase
    // 7 to give it back. Emit deals with the null.
    if (block) ++data->holders;
    return block;
}

// --- reference moves --------------------------------------------------------------------------------------

struct ReferenceMoveData {
    std::uint8_t axisMask = 0;
    bool mustBeHomed = false;
    int axisCount = 3;
    // Next index to look at in homingOrder; it survives between calls, so each search goes on
    // behind the axis found last.
    std::size_t orderPosition = 0;
    int axis = -1;
    char text[128] = {};
    // True only if this sequence raised the reference mark, so that it does not lower one that was
    // already up.
    bool setMark = false;
};

}  // namespace

CommandBlock* SpindleStartFilter(EngineRecord*, CommandBlock* block)
{
    const int value = block->spindleWait.on;
    // The sign tells the two passes apart. A block with 1 becomes a sequence, which queues -1;
    // that comes back here and leaves as 1. Without the negation the sequence's own block would
    // start another sequence. Zero passes unchanged.
    if (value <= 0) {
        block->spindleWait.on = -value;
        return block;
    }
    auto* data = new SpindleStartData;
    data->value = value;
    CommandBlock* sequence = NewSequenceBlock(0, data, SpindleStartSequence);
    if (!sequence) {
        delete data;
        return block;   // no block for the sequence: the spindle starts without waiting
    }
    // Freed only now, because the failure path above still returns the block.
    FreeBlock(block);
    return sequence;
}

int SpindleStartSequence(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* data = static_cast<SpindleStartData*>(sequence->sequence.data);
    // A null engine means the sequence block is being freed. Callbacks still queued keep the
    // record alive through their own shares.
    if (!engineArg) {
        Drop(data);
        sequence->sequence.data = nullptr;
        return 1;
    }
    auto* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* c = engine->context;
    // The state advances before the block is made, so the -1 that Emit sets on failure is not
    // overwritten.
    switch (sequence->sequence.flags++) {
    case 0:
        Emit(engine, sequence, NewCallbackBlock(WaitSpindleReady, nullptr));
        return 1;
    case 1:
        Emit(engine, sequence, NewSpindleWaitBlock(-data->value));
        // Without a spin-up time the sequence ends here, and the two timing callbacks are never
        // made.
        if (c->spinUpTimeMs <= 0) sequence->sequence.flags = -1;
        return 1;
    case 2:
        Emit(engine, sequence, SharedCallback(MarkSpinUpStart, data));
        return 1;
    default:
        Emit(engine, sequence, SharedCallback(WaitSpinUp, data));
        sequence->sequence.flags = -1;
        return 1;
    }
}

CommandBlock* StepReferenceFilter(EngineRecord* engine, CommandBlock* block)
{
    auto* data = new ReferenceMoveData;
    data->axisMask = static_cast<std::uint8_t>(block->reference.flag & 0x7);
    data->mustBeHomed = block->reference.mode == 1;
    data->axisCount = std::min<int>(3, engine->context->axisCount);
    CommandBlock* sequence = NewSequenceBlock(0, data, StepReferenceSequence);
    // All the values needed are copied by now, so the block goes in either case and a failure is
    // answered with an error block in its place.
    FreeBlock(block);
    if (!sequence) {
        delete data;
        return NewErrorBlock(nullptr, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str());
    }
    return sequence;
}

// States run 0, then 2 and 4 for each axis, then 14, 15 and 16. With axis mask 0x5 and homing
// order 2, 0, 1 the calls queue: message and move for axis 2, message and move for axis 0,
// barrier, empty message; a seventh call lowers the mark and ends.
int StepReferenceSequence(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* data = static_cast<ReferenceMoveData*>(sequence->sequence.data);
    if (!engineArg) {
        delete data;
        sequence->sequence.data = nullptr;
        return 1;
    }
    auto* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* c = engine->context;
    IoMap* map = StepIoMap(c);
    // A reference into the block, so an assignment to step is what the next call starts from.
    std::int32_t& step = sequence->sequence.flags;
    if (data->mustBeHomed && !(c->flags.load() & kFlagHomed)) {
        step = -1;
        Emit(engine, sequence, NewMessageBlock(kMessageStopOnWarning | kMessageWait, kReferenceUnhomedText, 0));
        return 1;
    }
    for (;;) {
        switch (step) {
        case 0:
            if (map && map->referenceMark.load() == 0) {
                map->referenceMark.store(1);
                data->setMark = true;
            }
            step = 2;
            continue;
        case 2: {
            data->axis = -1;
            while (data->orderPosition < c->homingOrder.size()) {
                const int axis = c->homingOrder[data->orderPosition++];
                // Entries of the homing order that are out of range or were not asked for are
                // passed over.
                if (axis >= 0 && axis < data->axisCount && (data->axisMask & (1u << axis))) {
                    data->axis = axis;
                    break;
                }
            }
            if (data->axis < 0) {
                step = 14;
                continue;
            }
            std::snprintf(data->text, sizeof data->text, "Moving to %c Axis Reference Point...",
                          static_cast<char>(c->axes[static_cast<std::size_t>(data->axis)].letter));
            step = 4;
            Emit(engine, sequence, NewMessageBlock(kMessageKeep, data->text, 0));
            return 1;
        }
        case 4: {
            double from[kMaxAxes] = {};
            if (engine->interpreter) {
                // The interpreter's position already includes the moves queued so far, which the
                // machine may not have made yet.
                InterpGetPosition(*engine->interpreter, from);
            } else {
                GetMachinePosition(c, from);
            }
            double to[kMaxAxes] = {from[0], from[1], from[2], from[3]};
            // Only this axis goes to machine 0. From (2, 3, -1) with axis 2 the target is (2, 3,
            // 0) and the mask 0x4.
            to[data->axis] = 0;
            AxisVector v{};
            SetAxisVector(&v, to, 1u << data->axis, CoordMachine);
            if (engine->interpreter) InterpUpdatePosition(*engine->interpreter, v);
            step = 2;
            Emit(engine, sequence, NewRapidMoveBlock(&v, from));
            return 1;
        }
        case 14:
            // The empty message comes behind the barrier, so the axis text stays up until the
            // moves ahead are done.
            step = 15;
            Emit(engine, sequence, AllocBlock(BlockBarrier));
            return 1;
        case 15:
            step = 16;
            Emit(engine, sequence, NewMessageBlock(0, "", 0));
            return 1;
        default:
            if (data->setMark && map) map->referenceMark.store(0);
            data->setMark = false;
            step = -1;
            return 1;
        }
    }
}

namespace {

// The stepper's own states of the tool change, between the spindle stop and the prompt.
enum StepperToolChangeState : std::int32_t {
    kRetract = kHandMovesAway,
    kBarrier = 3,
    kDriveOn = 4,
    kLimitOverrideOff = 5,
    kRetractUp = 6,
    kStepDown = 10,
};

// The retract needs no limit override and no step down.
constexpr std::uint32_t kRunMovedDirectly = kHandRunMachineFlag;

// Taken off Z after a retract under the limit override: a stop at 2.9 is followed by a move to
// 2.775.
constexpr double kStepBackDown = 0.125;

CommandBlock* ZMove(bool rapid, const double from[kMaxAxes], double z, double feed, double out[kMaxAxes])
{
    // The caller gets the whole target in out, but the mask holds Z alone. The feed is not used
    // for a rapid.
    for (int i = 0; i < kMaxAxes; ++i) out[i] = from[i];
    out[kAxisZ] = z;
    AxisVector v{};
    SetAxisVector(&v, out, 1u << kAxisZ, CoordMachine);
    return rapid ? NewRapidMoveBlock(&v, from) : NewFeedMoveBlock(&v, feed, from);
}

// A Z move made: the move buffer and the interpreter follow it.
void FollowZMove(ToolChangeData& d, InterpreterState& state, const double to[kMaxAxes])
{
    for (int i = 0; i < kMaxAxes; ++i) d.moveBuffer[i] = to[i];
    AxisVector z{};
    SetAxisVector(&z, to, 1u << kAxisZ, CoordMachine);
    InterpUpdatePosition(state, z);
}

// Handles the state in now and leaves the next one in step. A direct retract goes from kRetract to
// kStepDown, which then makes no block. The other path runs kRetract, kRetractUp, kBarrier,
// kDriveOn, kLimitOverrideOff, kStepDown. A result with wanted false has no block on purpose.
SequenceStateResult StepperMovesAway(EngineRecord& engine, ToolChangeData& data, std::int32_t now, std::int32_t& step)
{
    MachineContext* c = engine.context;
    InterpreterState* state = engine.interpreter;
    ToolChangeData* d = &data;
    SequenceStateResult made;
    switch (now) {
    case kRetract: {
        const double feed = d->useProgramFeed ? InterpGetFeed(*state) : c->m6Retract[1];
        double to[kMaxAxes];
        if (d->lineMask & (1u << kAxisZ)) {
            // The line gave Z: straight there.
            made.block = ZMove(false, d->startPosition, d->target.values[kAxisZ], feed, to);
            d->runFlags |= kRunMovedDirectly;
            step = kStepDown;
        } else if (state->optionFlags & kInterpReferenceSet) {
            // The reference point is set: machine Z 0 is the top, reached at the rapid feed.
            made.block = ZMove(true, d->startPosition, 0, feed, to);
            d->runFlags |= kRunMovedDirectly;
            step = kStepDown;
        } else {
            // Up by the retract distance, which may well end on the limit switch: the limit override goes on
            // first, so that the switch stops the move without ending the run.
            made.block = NewLimitOverrideBlock(1);
            step = kRetractUp;
            // Leaves the switch before FollowZMove, since no move was made and the target array is
            // not filled.
            break;
        }
        if (made.block) FollowZMove(*d, *state, to);
        break;
    }
    case kRetractUp: {
        step = kBarrier;
        const double feed = d->useProgramFeed ? InterpGetFeed(*state) : c->m6Retract[1];
        double to[kMaxAxes];
        // Upward by m6Retract[0]: from Z 1.5 with a distance of 2 the move aims at 3.5, and
        // FollowZMove records 3.5 although the axis may stop sooner.
        made.block = ZMove(false, d->startPosition, d->startPosition[kAxisZ] + c->m6Retract[0], feed, to);
        if (made.block) FollowZMove(*d, *state, to);
        break;
    }
    case kBarrier:
        step = kDriveOn;
        made.block = AllocBlock(BlockBarrier);
        break;
    case kDriveOn:
        // Behind the barrier: the retract is done, wherever it stopped. A limit switch it ran into halted the
        // machine (drives off), and the run went on under the limit override; the positions are the machine's.
        step = kLimitOverrideOff;
        made.block = NewOutputSyncBlock(1);
        // The order counts: the interpreter takes the machine's position first, and moveBuffer is
        // then read from it, so the step down starts from where Z really stopped.
        SyncInterpreterPosition(c);
        if (CStepperCard* card = StepCard(c)) card->SyncPlannedSteps();
        InterpGetPosition(*state, d->moveBuffer);
        break;
    case kLimitOverrideOff:
        step = kStepDown;
        made.block = NewLimitOverrideBlock(0);
        break;
    case kStepDown:
        step = kHandMovesDone;
        made.wanted = (d->runFlags & kRunMovedDirectly) == 0;
        if (made.wanted) {
            double to[kMaxAxes];
            made.block = ZMove(true, d->moveBuffer, d->moveBuffer[kAxisZ] - kStepBackDown, 0, to);
            if (made.block) FollowZMove(*d, *state, to);
        }
        break;
    default:
        step = -1;
        made.wanted = false;
        break;
    }
    return made;
}

// Back to the line's X and Y at the height the change left Z at.
SequenceStateResult StepperMoveBack(EngineRecord& engine, ToolChangeData& d)
{
    SequenceStateResult made;
    made.wanted = (d.target.mask & 0x3u) != 0;
    if (!made.wanted) return made;
    AxisVector to = d.target;
    to.mask = static_cast<std::uint8_t>(to.mask & 0x3u);
    // Z is out of the mask; its value is set to the present height so that the vector does not
    // carry the line's own Z.
    to.values[kAxisZ] = d.moveBuffer[kAxisZ];
    made.block = NewFeedMoveBlock(&to, InterpGetFeed(*engine.interpreter), d.moveBuffer);
    if (made.block) InterpUpdatePosition(*engine.interpreter, to);
    return made;
}

constexpr HandToolChangeMoves kStepperMoves{StepperMovesAway, StepperMoveBack};

}  // namespace

int StepToolChange(void* engine, BlockLink* item, int)
{
    return HandToolChangeStep(engine, item, kStepperMoves);
}
