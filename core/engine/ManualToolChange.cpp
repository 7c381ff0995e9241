#include "core/engine/ManualToolChange.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/TravelLimits.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double kStepBackDown = 0.125;  // after a relative retract the tool comes back down this far
constexpr int kQInsert = 1234;
constexpr int kQRemove = 4321;

// The sequence block's record: the data an M6 line asks for and the kind-57 step in force when it was made.
struct ToolChangeJob {
    ToolChangeData data;
    BlockHandler step;
};

// The block made for the M6 line being executed, between the hook's phases 0 and 2.
CommandBlock* g_pending = nullptr;

int ToolChangeSequenceStep(void* engine, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* job = reinterpret_cast<ToolChangeJob*>(sequence->sequence.record);
    return job->step ? job->step(engine, item, kToolChangeStep) : 1;
}

double Truncated(double v) { return std::trunc(v); }

}  // namespace

CommandBlock* NewToolChangePromptBlock(const ToolChangeData& d)
{
    char text[kBlockTextSize];
    if (d.promptFlags & kToolPromptByQ) {
        if (d.promptFlags & kToolPromptRemove)
            std::snprintf(text, sizeof text, "\\bRemove the Tool from the spindle now");
        else if (d.tool == 0)
            std::snprintf(text, sizeof text, "\\bInsert the Reference Tool now");
        else
            std::snprintf(text, sizeof text, "\\bInsert Tool %d now", d.tool);
    } else if (d.promptFlags & kToolPromptNumbered) {
        std::snprintf(text, sizeof text, "\\bInsert Tool %d now", d.tool);
    } else {
        std::snprintf(text, sizeof text, "\\bInsert the correct Tool now");
    }
    return NewMessageBlock(kMessageWait, text, 1);
}

ToolChangeData* ToolChangeDataOf(CommandBlock* sequence)
{
    if (!sequence || sequence->kind != BlockSequence || sequence->sequence.step != ToolChangeSequenceStep) return nullptr;
    return static_cast<ToolChangeData*>(sequence->sequence.data);
}

int BuildToolChangeBlock(int phase, InterpreterState* state, BlockList* output)
{
    MachineContext* context = GetMachineContext();
    EngineRecord* engine = context ? EngineOf(context) : nullptr;
    ParseState& ps = *state->parseState;
    switch (phase) {
    case 0: {
        // A line that failed after phase 0 left its block behind.
        FreeBlock(g_pending);
        g_pending = nullptr;
        // The kind-57 step in force: the engine's table's, or where no table is in force the built-in one's, which
        // is this file's own step (the handler table stands above the tool change and is not asked).
        BlockHandler step = engine && engine->handlers ? engine->handlers[BlockToolChange] : ManualToolChangeStep;
        if (!step) return HookDone;
        CommandBlock* sequence = NewSequenceBlock(0, nullptr, ToolChangeSequenceStep);
        if (!sequence) return ErrOutOfMemory;
        ToolChangeJob* job = MakeSequenceRecord<ToolChangeJob>(sequence);
        job->step = step;
        ToolChangeData& d = job->data;
        d.lineMask = ps.endPointMask;
        d.useProgramFeed = LetterGiven(ps, 'F') ? 1 : 0;
        for (int i = 0; i < kMaxAxes; ++i) d.lengthOffsetBefore[i] = state->lengthOffset[static_cast<size_t>(i)];
        if (LetterGiven(ps, 'T')) {
            d.promptFlags |= kToolPromptNumbered;
            d.tool = static_cast<int32_t>(Truncated(ps.letters['T' - 'A']));
        }
        if (LetterGiven(ps, 'Q')) {
            const double q = Truncated(ps.letters['Q' - 'A']);
            if (q == kQInsert || q == kQRemove) {
                d.promptFlags |= kToolPromptByQ | (q == kQRemove ? kToolPromptRemove : 0u);
                ps.letterMask &= ~(1u << ('Q' - 'A'));
            }
        }
        g_pending = sequence;
        return 0;
    }
    case 2: {
        CommandBlock* sequence = g_pending;
        g_pending = nullptr;
        if (!sequence) return 0;
        ToolChangeData& d = *ToolChangeDataOf(sequence);
        d.outputs = state->outputs;
        d.spindleState = state->spindleState;
        for (int i = 0; i < kMaxAxes; ++i) {
            d.lengthOffsetAfter[i] = state->lengthOffset[static_cast<size_t>(i)];
            d.startPosition[i] = state->blockStart[static_cast<size_t>(i)];
        }
        d.startPosition[kAxisZ] -= d.lengthOffsetAfter[kAxisZ] - d.lengthOffsetBefore[kAxisZ];
        // The line's end point is the sequence's: the line itself makes no move.
        TakeEndPoint(ps, d.target);
        AxisVector start{};
        SetAxisVector(&start, d.startPosition, InterpGetAxisMask(*state), CoordMachine);
        ToMachineCoords(*state, &d.target, &start);
        if (!(d.lineMask & kAxisZMask)) d.target.values[kAxisZ] = 0;
        AxisVector position = d.target;
        position.mask = static_cast<uint8_t>(position.mask | kAxisZMask);
        InterpUpdatePosition(*state, position);
        if (!AddBlockToList(output, sequence)) {
            FreeBlock(sequence);
            return ErrOutOfMemory;
        }
        return 0;
    }
    case 3:
        return HookDone;
    default:
        return 0;
    }
}

int ManualToolChangeStep(void* engineArg, BlockLink* item, int)
{
    auto* engine = static_cast<EngineRecord*>(engineArg);
    if (!engine) return 1;  // the data lives in the block
    CommandBlock* sequence = AsBlock(item);
    ToolChangeData* d = ToolChangeDataOf(sequence);
    MachineContext* context = engine->context;
    InterpreterState* state = engine->interpreter;
    if (!d || !context || !state || GetFreeBlockCount() == 0) return 1;
    int32_t& counter = sequence->sequence.flags;
    const bool gaveZ = (d->lineMask & kAxisZMask) != 0;
    const bool referenced = (state->optionFlags & kInterpReferenceSet) != 0;
    while (counter >= 0) {
        const int s = counter++;
        CommandBlock* block = nullptr;
        switch (s) {
        case 0:
            if (d->spindleState != 0) block = NewSpindleWaitBlock(0);
            break;
        case 1: {
            // The retract: Z alone from the start position.
            double to[kMaxAxes];
            for (int i = 0; i < kMaxAxes; ++i) to[i] = d->startPosition[i];
            bool rapid = false;
            if (gaveZ) {
                to[kAxisZ] = d->target.values[kAxisZ];
            } else if (referenced) {
                to[kAxisZ] = 0;
                rapid = true;
            } else {
                // Up by the retract distance, but no further than the top of the travel the soft limits allow:
                // a machine standing at the top (as a new, not yet homed one does) would otherwise have its
                // tool change refused as a move beyond the limits.
                to[kAxisZ] = RetractWithinSoftLimit(engine, kAxisZ, d->startPosition[kAxisZ],
                                                    d->startPosition[kAxisZ] + context->m6Retract[0]);
            }
            AxisVector v{};
            SetAxisVector(&v, to, kAxisZMask, CoordMachine);
            const double feed = d->useProgramFeed ? InterpGetFeed(*state) : context->m6Retract[1];
            block = rapid ? NewRapidMoveBlock(&v, d->startPosition) : NewFeedMoveBlock(&v, feed, d->startPosition);
            if (block) {
                for (int i = 0; i < kMaxAxes; ++i) d->moveBuffer[i] = to[i];
                InterpUpdatePosition(*state, v);
            }
            break;
        }
        case 2:
            if (!gaveZ && !referenced) {
                double to[kMaxAxes];
                for (int i = 0; i < kMaxAxes; ++i) to[i] = d->moveBuffer[i];
                to[kAxisZ] -= kStepBackDown;
                AxisVector v{};
                SetAxisVector(&v, to, kAxisZMask, CoordMachine);
                block = NewRapidMoveBlock(&v, d->moveBuffer);
                if (block)
                    for (int i = 0; i < kMaxAxes; ++i) d->moveBuffer[i] = to[i];
            }
            break;
        case 3:
            block = NewToolChangePromptBlock(*d);
            if (block && (d->promptFlags & kToolPromptByQ)) counter = -1;
            break;
        case 4:
            if (d->spindleState != 0) block = NewSpindleWaitBlock(d->spindleState);
            break;
        case 5:
            if (!(d->target.mask & 0x3u)) counter = -1;
            break;
        case 6: {
            AxisVector to = d->target;
            to.mask = static_cast<uint8_t>(to.mask & ~kAxisZMask);
            to.values[kAxisZ] = d->moveBuffer[kAxisZ];
            block = NewFeedMoveBlock(&to, InterpGetFeed(*state), d->moveBuffer);
            if (block) counter = -1;
            break;
        }
        default:
            counter = -1;
            break;
        }
        if (block) {
            QueueBlock(engine, block);
            return 1;
        }
        if (s == 0 || s == 2 || s == 4 || s == 5) continue;  // states that make nothing go on at once
        if (counter >= 0) --counter;                           // no block to make one with: try again later
        return 1;
    }
    return 1;
}

int ToolChangeMarkCallback(void* contextArg, BlockLink* item, int phase)
{
    if (phase == 6) {
        auto* engine = static_cast<EngineRecord*>(contextArg);
        if (engine && engine->context) SetMachineFlags(engine->context, kFlagWaiting, 1);
        return 1;
    }
    if (phase != 1 || !contextArg) return 1;
    auto* context = static_cast<MachineContext*>(contextArg);
    auto* node = static_cast<QueueNode*>(item);
    const auto argument = reinterpret_cast<intptr_t>(node->block->callback.argument);
    context->toolChangeMark.store(argument == 0 ? 1 : 0);
    SetMachineFlags(context, kFlagWaiting, 0);
    node->handler = nullptr;
    return 1;
}
