/*
 * Turns a reference block into a sequence that feeds the run one step at a time. ReferenceFilter
 * wraps the block and its planning data in a sequence block; the task, called repeatedly, walks
 * the step counter through an optional intermediate move, a message and feed move per axis, the
 * offsets and a callback, with a limit override around them. The planned position is carried from
 * move to move and copied to the interpreter. When the callback block runs, it updates the machine
 * state for setting or checking.
 */
#include "core/engine/ReferenceTask.h"

#include <cstdio>
#include <new>

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

namespace {

constexpr uint32_t kExtraCancelG92AtReference = 0x1;

// Steps of the sequence (the sequence block's step counter).
enum Step : int32_t {
    // With axes 0 and 1 to reference, the counter goes 0, 1, 2, 3, 2, 3, 2, 10, 11, 12, 13, -1.
    kIntermediate = 0,
    kOverrideOn = 1,
    kNextAxis = 2,
    kAxisReached = 3,
    kClearMessage = 10,
    kOffsets = 11,
    kCallback = 12,
    kOverrideOff = 13,
    kFinished = -1,
};

void SetInterpreterPosition(EngineRecord* engine, const double position[kMaxAxes])
{
    if (engine->interpreter) InterpSetPosition(*engine->interpreter, position);
}

bool Queue(EngineRecord* engine, CommandBlock* block)
{
    // A null block never reaches QueueBlock and counts as not queued.
    return block && QueueBlock(engine, block);
}

// The next axis of the homing order that is to be referenced; false when none is left.
bool TakeNextAxis(MachineContext* context, ReferenceTaskData& data)
{
    const std::vector<uint8_t>& order = context->homingOrder;
    // orderIndex lives in the task's data and moves on before the tests, so the search resumes
    // behind the last axis taken. With order 2, 0, 1, three axes and mask 0x3, the calls give axis
    // 0, axis 1, then false.
    while (data.orderIndex < static_cast<int>(order.size())) {
        const int axis = order[static_cast<size_t>(data.orderIndex++)];
        if (axis >= data.axisCount || axis >= kMaxAxes || !(data.axisMask & (1u << axis))) continue;
        data.axis = axis;
        data.letter = static_cast<char>(context->axes[static_cast<size_t>(axis)].letter);
        data.homeNegDir = context->axes[static_cast<size_t>(axis)].homeNegDir;
        return true;
    }
    return false;
}

// Cancels the interpreter's G92 offset (its total offsets lose it) and queues the offsets into the run.
void CancelG92(EngineRecord* engine, ReferenceTaskData& data)
{
    MachineContext* context = engine->context;
    double g92[kMaxAxes] = {};
    double total[kMaxAxes] = {};
    for (int i = 0; i < kMaxAxes; ++i) {
        // Stands when there is no interpreter; otherwise the interpreter's own totals replace it
        // below.
        total[i] = context->activeOffset[static_cast<size_t>(i)] - context->g92Offset[static_cast<size_t>(i)];
    }
    if (InterpreterState* s = engine->interpreter) {
        for (int i = 0; i < data.axisCount && i < kMaxAxes; ++i) {
            // Subtracted before it is zeroed, so the total loses just the G92 part: a total of 12
            // with a G92 of 5 becomes 7, and a second cancel subtracts 0.
            s->totalOffset[static_cast<size_t>(i)] -= s->g92Offset[static_cast<size_t>(i)];
            s->g92Offset[static_cast<size_t>(i)] = 0;
        }
        for (int i = 0; i < kMaxAxes; ++i) total[i] = s->totalOffset[static_cast<size_t>(i)];
    }
    AxisVector target{};
    SetAxisVector(&target, g92, (1u << data.axisCount) - 1, CoordAbsolute);
    Queue(engine, NewOffsetBlock(&target, data.position, total));
}

}  // namespace

CommandBlock* ReferenceFilter(EngineRecord* engine, CommandBlock* block)
{
    auto* data = new (std::nothrow) ReferenceTaskData;
    CommandBlock* sequence = data ? NewSequenceBlock(kIntermediate, data, ReferencePositionTask) : nullptr;
    if (!sequence) {
        // No room for the task: the run stops here instead of going on without its reference moves.
        delete data;
        // The filter has taken over the block, so it must free it on this path too.
        FreeBlock(block);
        return NewErrorBlock(nullptr, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str());
    }
    // From here the data owns the block, and the task's release call frees both.
    data->reference = block;
    data->axisMask = block->reference.flag & 0xF;
    data->setting = block->reference.mode == 1 ? 1 : 0;
    data->axisCount = engine->interpreter ? InterpGetAxisCount(*engine->interpreter) : engine->context->axisCount;
    if (data->axisCount <= 0 || data->axisCount > kMaxAxes) data->axisCount = engine->context->axisCount;
    if (engine->interpreter)
        InterpGetPosition(*engine->interpreter, data->position);
    else
        for (int i = 0; i < kMaxAxes; ++i) data->position[i] = block->reference.position[i];
    return sequence;
}

int ReferencePositionTask(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* data = static_cast<ReferenceTaskData*>(sequence->sequence.data);
    // A null engine means the sequence block is being freed. The pointer is cleared afterwards, so
    // a second call would find nothing to free.
    if (!engineArg) {
        if (data) {
            FreeBlock(data->reference);
            delete data;
            sequence->sequence.data = nullptr;
        }
        return 1;
    }
    if (!data) {
        sequence->sequence.flags = kFinished;
        return 1;
    }
    EngineRecord* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* context = engine->context;
    int32_t& step = sequence->sequence.flags;
    // A break goes on to the next step within the same call, for steps that queue nothing; a
    // return hands control back to the engine. The counter is set before queueing, so the next
    // call picks up at the following step.
    for (;;) {
        switch (step) {
        case kIntermediate: {
            step = kOverrideOn;
            const AxisVector& via = data->reference->reference.target;
            if (!(via.mask & 0xF)) break;
            AxisVector target{};
            double values[kMaxAxes];
            // Axes the block does not name keep their planned position, so values is complete and
            // can become the new position below.
            for (int i = 0; i < kMaxAxes; ++i) values[i] = (via.mask & (1u << i)) ? via.values[i] : data->position[i];
            SetAxisVector(&target, values, via.mask & 0xFu, CoordMachine);
            Queue(engine, NewRapidMoveBlock(&target, data->position));
            // Updated after the move is built, because the move takes the old position as its
            // argument.
            for (int i = 0; i < kMaxAxes; ++i) data->position[i] = values[i];
            SetInterpreterPosition(engine, data->position);
            return 1;
        }
        case kOverrideOn:
            step = kNextAxis;
            Queue(engine, NewLimitOverrideBlock(1));
            return 1;
        case kNextAxis: {
            if (!TakeNextAxis(context, *data)) {
                step = kClearMessage;
                break;
            }
            step = kAxisReached;
            // The simulated machine's reference switch stands at the axis's reference position: the axis goes
            // there, so that setting it there afterwards moves nothing the readout or the 3D cell shows (a
            // reference position other than 0 made both jump by it).
            const double reference = context->refPointPos[static_cast<size_t>(data->axis)];
            double values[kMaxAxes];
            for (int i = 0; i < kMaxAxes; ++i) values[i] = data->position[i];
            values[data->axis] = reference;
            AxisVector target{};
            // The mask names the one axis, though values holds a number for all of them.
            SetAxisVector(&target, values, 1u << data->axis, CoordMachine);
            char text[64];
            std::snprintf(text, sizeof text, "%s %c-Axis Reference Position", data->setting ? "Setting" : "Checking",
                          data->letter);
            // Queued last one first: the message leaves ahead of the move.
            Queue(engine, NewFeedMoveBlock(&target, context->homingValues[0], data->position));
            if (CommandBlock* message = NewMessageBlock(0, text, 0)) {
                message->flags |= kBlockFlagRefMessage;
                Queue(engine, message);
            }
            data->position[data->axis] = reference;
            SetInterpreterPosition(engine, data->position);
            return 1;
        }
        case kAxisReached:
            if (data->setting) {
                data->position[data->axis] = context->refPointPos[static_cast<size_t>(data->axis)];
                SetInterpreterPosition(engine, data->position);
            }
            step = kNextAxis;
            break;
        case kClearMessage:
            step = kOffsets;
            Queue(engine, NewMessageBlock(0, "", 0));
            return 1;
        case kOffsets:
            step = kCallback;
            SetMachineFlags(context, kFlagWaiting, 0);
            // Needs both a setting task and the extra flag; otherwise the same call goes on to the
            // callback step.
            if (data->setting && (context->extraFlags.load() & kExtraCancelG92AtReference)) {
                CancelG92(engine, *data);
                return 1;
            }
            break;
        case kCallback:
            step = kOverrideOff;
            Queue(engine, NewCallbackBlock(ReferenceDoneCallback,
                                           reinterpret_cast<void*>(static_cast<intptr_t>(data->setting ? -1 : 0))));
            return 1;
        case kOverrideOff:
            step = kFinished;
            Queue(engine, NewLimitOverrideBlock(0));
            return 1;
        // kFinished lands here, so a call after the end queues nothing.
        default: return 1;
        }
    }
}

int ReferenceDoneCallback(void* context, BlockLink* item, int phase)
{
    if (phase != 4 && phase != 5) return 1;
    const QueueNode* node = static_cast<QueueNode*>(item);
    if (!node->block) return 1;
    // The task passes -1 for setting and 0 for checking, hence the test for nonzero.
    const bool setting = reinterpret_cast<intptr_t>(node->block->callback.argument) != 0;
    MachineContext* c = static_cast<MachineContext*>(context);
    // Checking turns kFlagSetupHold on in phase 4 and off in phase 5. Setting leaves that flag
    // alone and marks the machine homed in phase 5.
    if (phase == 4) {
        if (!setting) SetMachineFlags(c, kFlagSetupHold, 1);
    } else if (setting) {
        SetHomed(c, 1);
    } else {
        SetMachineFlags(c, kFlagSetupHold, 0);
    }
    return 1;
}
