/*
 * Answers a reference command with a sequence block whose step function feeds the engine a homing
 * run piece by piece. The factory takes over the command and fills the task record; each later
 * call of the step function queues the next blocks or waits for room in the pool. What must happen
 * when the queue gets there, not during read-ahead, is left to callback blocks: the delay, the
 * setting of a position and the final result. Deviations found by a check reach that result
 * through the context's referenceErrors, and the messages through the task's text.
 */
#include "machines/pelrouter/ReferenceSearchTask.h"

#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/StepperController.h"
#include "core/engine/BlockExecutor.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/MotionNodePool.h"
#include "core/language/InterpreterState.h"
#include "platform/StringTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::uint32_t kExtraG92AtReference = 0x1;
// Deviations up to this size are printed as 0, so that a rounding remnant such as 3e-9 does not
// show in the message.
constexpr double kNoDeviation = 1e-6;

// The core's driver as found by InstallReferenceSearch; while it is null, the second set-up
// returns 0.
const ControllerDriver* g_coreStepper = nullptr;

std::string Text(std::uint32_t id, const char* fallback) { return plat::StringTable::global().text(id, fallback); }

void RegisterTexts()
{
    plat::StringTable::global().addDefaults({{2208, kReferenceErrorsHead},
                                             {8498, kReferenceSetting},
                                             {8499, kReferenceChecking},
                                             {8449, kReferenceCheckFailed}});
}

// Appends to the task's text, never beyond it.
void AppendText(ReferenceSearchTask& task, const char* more)
{
    // The text is always terminated, so used is at most 127 and at least one byte is left for the
    // terminator.
    const std::size_t used = std::strlen(task.text);
    std::snprintf(task.text + used, sizeof task.text - used, "%s", more);
}

IoMap* Map(MachineContext* context) { return StepIoMap(context); }

// With an interpreter this is the planned position, which AxisMove carries ahead to the end of
// each move it makes; without one, the machine's position has to serve.
void Position(EngineRecord* engine, double out[kMaxAxes])
{
    if (engine->interpreter)
        InterpGetPosition(*engine->interpreter, out);
    else
        GetMachinePosition(engine->context, out);
}

// The interpreter position with one axis moved to a value: the single-axis vector of the move.
AxisVector AxisTarget(EngineRecord* engine, int axis, double value, double from[kMaxAxes])
{
    // Fills the caller's array too, so that the move block starts at the same point the target was
    // built from.
    Position(engine, from);
    double to[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) to[i] = from[i];
    to[axis] = value;
    AxisVector v{};
    SetAxisVector(&v, to, 1u << axis, CoordMachine);
    return v;
}

// Makes a move relative to the planned position. The interpreter is moved on only when the pool
// gave a block; otherwise the repeated step would add the distance a second time.
CommandBlock* AxisMove(EngineRecord* engine, int axis, double by, double feed, bool rapid)
{
    double from[kMaxAxes];
    Position(engine, from);
    const AxisVector target = AxisTarget(engine, axis, from[axis] + by, from);
    CommandBlock* block = rapid ? NewRapidMoveBlock(&target, from) : NewFeedMoveBlock(&target, feed, from);
    if (block && engine->interpreter) InterpUpdatePosition(*engine->interpreter, target);
    return block;
}

// An axis of -1, which the task holds until step 2 has taken one, gives '?' instead of an index
// outside the table.
char AxisLetter(MachineContext* context, int axis)
{
    if (axis < 0 || axis >= kMaxAxes) return '?';
    return static_cast<char>(context->axes[static_cast<std::size_t>(axis)].letter);
}

// Step 2: the next axis of the homing order that the task handles. False when none is left.
bool TakeNextAxis(MachineContext* context, ReferenceSearchTask& task)
{
    const auto& order = context->homingOrder;
    // The cursor moves past skipped entries too, so no place is looked at twice. With order {2, 0,
    // 1}, three axes and mask 0x5, the calls give axis 2, then axis 0, then false.
    while (task.cursor < task.axisCount && task.cursor < static_cast<int>(order.size())) {
        const int axis = order[static_cast<std::size_t>(task.cursor++)];
        if (axis < 0 || axis >= task.axisCount || !(task.mask & (1u << axis))) continue;
        task.axis = axis;
        task.axisRecord = &context->axes[static_cast<std::size_t>(axis)];
        task.direction = task.axisRecord->homeNegDir;
        return true;
    }
    return false;
}

// Only a check adds the task's text, so each of its messages lists the deviations noted so far.
// When no axis is left, step 2 still calls this: the last axis's letter then stands before the
// complete list.
CommandBlock* AxisMessage(MachineContext* context, const ReferenceSearchTask& task)
{
    char text[kBlockTextSize];
    const std::string head = task.setMode ? Text(8498, kReferenceSetting) : Text(8499, kReferenceChecking);
    // A message longer than a block's text is cut, as every block text is.
    if (std::snprintf(text, sizeof text, "%s %c-Axis Reference Position%s", head.c_str(), AxisLetter(context, task.axis),
                      task.setMode ? "" : task.text) < 0)
        text[0] = '\0';
    CommandBlock* message = NewMessageBlock(0, text, 1);
    if (message) message->flags |= kBlockFlagRefMessage;
    return message;
}

// Steps 6 and 10: behind the barrier the axis stands where its switch stopped it; the moves that follow start
// there.
CommandBlock* TakeMachinePosition(MachineContext* context)
{
    // The interpreter still stands at the end of the full stroke. If an axis starts at 0 with a
    // stroke of 10 and its switch stops it at 3, a back-off of 0.2 must lead to 2.8; without this
    // line it would be planned to 9.8.
    SyncInterpreterPosition(context);
    if (CStepperCard* card = StepCard(context)) card->SyncPlannedSteps();
    return NewOutputSyncBlock(1);
}

// Step 13, checking: how far the axis stands from its reference position.
void NoteDeviation(EngineRecord* engine, ReferenceSearchTask& task)
{
    MachineContext* context = engine->context;
    UpdateMachinePosition(context);
    const auto axis = static_cast<std::size_t>(task.axis);
    double deviation = context->axes[axis].position.load() - context->refPointPos[axis];
    const double tolerance = task.command ? task.command->reference.tolerance : context->refPointTol;
    // The test uses the raw difference, before the rounding to 0 and the unit conversion below,
    // and a deviation equal to the tolerance already fails. The bits of all axes gather here until
    // ReferenceCheckResult reads them.
    if (std::fabs(deviation) >= tolerance) context->referenceErrors.fetch_or(static_cast<std::uint8_t>(1u << task.axis));
    if (std::fabs(deviation) <= kNoDeviation) deviation = 0;
    // Only the printed value is converted: a deviation of 0.002 appears as 0.0508 when the
    // interpreter's units are 1.
    if (engine->interpreter && engine->interpreter->units == 1) deviation *= 25.4;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%c=%g ", AxisLetter(context, task.axis), deviation);
    AppendText(task, entry);
}

// Sets the G92 offset again with its present values at the interpreter's present position, for the
// first three axes at most. The total offset is read afterwards, so the block carries the total
// that goes with the renewed offset.
CommandBlock* G92Again(EngineRecord* engine)
{
    InterpreterState* state = engine->interpreter;
    if (!state) return nullptr;
    AxisVector offsets{};
    const double* g92 = InterpGetG92Offset(*state);
    SetAxisVector(&offsets, g92, InterpGetAxisMask(*state) & 0x7, offsets.kind);
    double position[kMaxAxes];
    InterpGetPosition(*state, position);
    InterpSetG92Offset(*state, &offsets, position);
    return NewOffsetBlock(&offsets, position, InterpGetTotalOffset(*state));
}

// A barrier queued ahead of a block runs behind it and holds the read-ahead until then.
void QueueHoldBehind(EngineRecord* engine)
{
    if (CommandBlock* barrier = AllocBlock(BlockBarrier)) QueueBlock(engine, barrier);
}

// Clears the mark only when this task set it; a mark that was already there stays. The ownership
// is dropped first, so the clean-up call after a finished run does nothing here.
void ReleaseRunFlag(MachineContext* context, ReferenceSearchTask& task)
{
    if (!task.ownsRunFlag) return;
    task.ownsRunFlag = 0;
    if (IoMap* map = context ? Map(context) : nullptr) map->referenceMark.store(0);
}

// The core's second set-up has to come first: the filter set after it is the one that stays for
// reference commands.
int StepperSecondSetUp(MachineContext* context)
{
    if (!g_coreStepper || !g_coreStepper->secondSetUp || !g_coreStepper->secondSetUp(context)) return 0;
    SetBlockFilter(context, BlockReference, ReferenceTaskFactory);
    return 1;
}

// The set-up entry is empty until InstallReferenceSearch copies the core's into it.
ControllerDriver g_stepperDriver{"stepper with home switches", 1, nullptr, StepperSecondSetUp};

}  // namespace

CommandBlock* ReferenceTaskFactory(EngineRecord* engine, CommandBlock* command)
{
    auto* task = new (std::nothrow) ReferenceSearchTask;
    CommandBlock* sequence = task ? NewSequenceBlock(0, task, ReferenceSearchStep) : nullptr;
    if (!sequence) {
        delete task;
        // The factory owns the command from the start, so it frees it on failure as well; on
        // success the task keeps it until the clean-up call.
        FreeBlock(command);
        return NewErrorBlock(nullptr, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str());
    }
    RegisterTexts();
    task->command = command;
    // Four bits are kept, but with axisCount at most 3, TakeNextAxis never picks the fourth axis.
    task->mask = static_cast<std::uint8_t>(command->reference.flag & 0xF);
    task->setMode = command->reference.mode == 1 ? 1 : 0;
    const int count = engine->interpreter ? InterpGetAxisCount(*engine->interpreter) : engine->context->axisCount;
    task->axisCount = count < 0 ? 0 : (count > 3 ? 3 : count);
    std::snprintf(task->text, sizeof task->text, "%s", Text(2208, kReferenceErrorsHead).c_str());
    return sequence;
}

// Runs steps until one has queued its block, then returns; steps with nothing to queue lead
// straight to the next one in the same call. The return value says nothing about progress.
int ReferenceSearchStep(void* engineArg, BlockLink* item)
{
    CommandBlock* sequence = AsBlock(item);
    auto* task = static_cast<ReferenceSearchTask*>(sequence->sequence.data);
    if (!engineArg) {
        if (task) {
            // A run stopped before the task's end: the reference-run flag goes with it.
            ReleaseRunFlag(GetMachineContext(), *task);
            FreeBlock(task->command);
            delete task;
            sequence->sequence.data = nullptr;
        }
        return 1;
    }
    // The step number lives in the sequence block and so lasts from call to call; a negative value
    // ends the task.
    std::int32_t& step = sequence->sequence.flags;
    if (!task) {
        step = -1;
        return 1;
    }
    // Each step makes its block (two at most) from the pool: with too few left, the step waits for the next call.
    if (GetFreeBlockCount() < 4) return 1;
    auto* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* context = engine->context;
    const double* homing = context->homingValues.data();   // FeedIn1, FeedOut1, FeedIn2, FeedOut2, RetractDist1, Retract2
    const double towards = task->direction ? -1.0 : 1.0;    // the switch's side
    while (step >= 0) {
        // Each case sets the following step before it makes its block, so the present one is kept
        // here to go back to when the pool is empty.
        const std::int32_t now = step;
        CommandBlock* block = nullptr;
        switch (now) {
        case 0: {
            step = 1;
            const AxisVector& via = task->command->reference.target;
            if (via.mask & 0xF) {
                double from[kMaxAxes];
                Position(engine, from);
                double to[kMaxAxes];
                for (int i = 0; i < kMaxAxes; ++i) to[i] = (via.mask & (1u << i)) ? via.values[i] : from[i];
                AxisVector target{};
                SetAxisVector(&target, to, via.mask & 0xFu, CoordMachine);
                block = NewRapidMoveBlock(&target, from);
                if (engine->interpreter) InterpUpdatePosition(*engine->interpreter, target);
            }
            if (context->flags.load() & kFlagFeedOverride) {
                if (block) QueueBlock(engine, block);
                task->feedOverrideOff = 1;
                block = NewFeedOverrideBlock(0);
            }
            IoMap* map = Map(context);
            // A mark already set belongs to someone else; the task then runs without owning it and
            // will not clear it.
            if (map && map->referenceMark.load() == 0) {
                map->referenceMark.store(1);
                task->ownsRunFlag = 1;
            }
            break;
        }
        case 1:
            step = 2;
            block = NewLimitOverrideBlock(1);
            // The approach runs beyond the soft limits, towards the switch: it is made only once the override is
            // in force, or the queue's soft-limit test would refuse it. (Queued first, the barrier runs second.)
            if (block) QueueHoldBehind(engine);
            break;
        case 2: {
            // Taking an axis moves the cursor. If the message cannot be made, the cursor goes
            // back, or the repeated step would pass over this axis.
            const int cursor = task->cursor;
            const bool more = TakeNextAxis(context, *task);
            step = more ? 3 : 14;
            if (!more && !task->setMode)
                if (CommandBlock* delay = NewCallbackBlock(
                        ReferenceDelayStep, reinterpret_cast<void*>(static_cast<intptr_t>(context->refDelayMs))))
                    QueueBlock(engine, delay);
            block = AxisMessage(context, *task);
            if (!block) task->cursor = cursor;
            break;
        }
        case 3:
            step = 4;
            if (task->command->flags & kBlockFlagQWord) {
                double from[kMaxAxes];
                const AxisVector zero = AxisTarget(engine, task->axis, 0, from);
                if (CommandBlock* rapid = NewRapidMoveBlock(&zero, from)) {
                    QueueBlock(engine, rapid);
                    if (engine->interpreter) InterpUpdatePosition(*engine->interpreter, zero);
                }
            }
            block = NewOutputSyncBlock(1);
            break;
        case 4:
            step = 5;
            // The whole stroke is only the upper limit of the way: the controller stops the axis
            // at its switch.
            block = AxisMove(engine, task->axis, towards * task->axisRecord->stroke, homing[0], false);
            break;
        case 5:
        case 9:
        case 12:
            step = now + 1;
            block = AllocBlock(BlockBarrier);
            // The bits are cleared once, before the first axis is measured. Clearing them for each
            // axis would lose the failures of the earlier ones.
            if (now == 5 && !task->setMode && !task->errorsCleared) {
                context->referenceErrors.store(0);
                task->errorsCleared = 1;
            }
            break;
        case 6:
        case 10:
            step = now + 1;
            block = TakeMachinePosition(context);
            break;
        case 7:
            step = 8;
            block = AxisMove(engine, task->axis, -towards * homing[4], homing[1], false);
            break;
        case 8:
            step = 9;
            // Twice the back-off, so that the switch is surely crossed again. With "RetractDist1"
            // 0.2 and the switch on the negative side, step 7 moves by +0.2 and this step by up to
            // -0.4.
            block = AxisMove(engine, task->axis, towards * 2 * homing[4], homing[2], false);
            break;
        case 11:
            step = 12;
            block = AxisMove(engine, task->axis, -towards * homing[5], homing[3], false);
            break;
        case 13:
            step = 2;
            if (task->setMode) {
                block = NewCallbackBlock(SetReferencePositionStep, reinterpret_cast<void*>(static_cast<intptr_t>(task->axis)));
            } else {
                // Step 12's barrier held the read-ahead until the retract was done, so the axis is
                // measured at rest. Nothing is queued, and the loop goes on to the next axis at
                // once.
                NoteDeviation(engine, *task);
                continue;
            }
            break;
        case 14:
            step = 15;
            block = NewMessageBlock(0, "", 0);
            break;
        case 15:
            step = 16;
            if (task->setMode && (context->extraFlags.load() & kExtraG92AtReference)) {
                block = G92Again(engine);
                break;
            }
            [[fallthrough]];
        case 16:
            step = 17;
            block = NewCallbackBlock(ReferenceCheckResult, reinterpret_cast<void*>(static_cast<intptr_t>(task->setMode ? -1 : 0)));
            break;
        case 17:
            step = 18;
            block = NewOutputSyncBlock(1);
            break;
        case 18:
            step = 19;
            // An override that was already off when the task began stays off.
            if (!task->feedOverrideOff) continue;
            block = NewFeedOverrideBlock(1);
            break;
        case 19:
            step = -1;
            block = NewLimitOverrideBlock(0);
            // And the program's next moves are tested again.
            if (block) QueueHoldBehind(engine);
            ReleaseRunFlag(context, *task);
            break;
        default:
            step = -1;
            break;
        }
        if (block) {
            QueueBlock(engine, block);
            return 1;
        }
        // Step 0 may have nothing to queue, when the command names no point and the feed override
        // is off; the loop then goes on to step 1.
        if (now != 0 && now != 13 && now != 18 && now != 19) {
            // The pool gave no block: the same step at the engine's next call.
            step = now;
            return 1;
        }
    }
    return 1;
}

int ReferenceDelayStep(void* context, BlockLink* item, int phase)
{
    // These phases leave before the context is used, since in phase 6 the pointer is an engine
    // record, as SetReferencePositionStep shows.
    if (phase == 6 || phase == 7) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    switch (phase) {
    case 1:
        // The wait counts from this phase, not from the queueing: at 5000 ms with an argument of
        // 1500, phase 2 returns 0 until the clock reaches 6500.
        node->deadline = ContextNowMs(c) + reinterpret_cast<intptr_t>(node->block->callback.argument);
        return 1;
    case 2:
        return ContextNowMs(c) >= node->deadline ? 1 : 0;
    case 4:
        node->flags |= kNodeExclusive;
        return 1;
    default:
        return 1;
    }
}

int SetReferencePositionStep(void* context, BlockLink* item, int phase)
{
    if (phase == 7) return 1;
    // Phase 6 gets the engine record, not the context. The waiting flag set here is cleared in
    // phase 3, and the position is set in phase 5.
    if (phase == 6) {
        SetMachineFlags(static_cast<EngineRecord*>(context)->context, kFlagWaiting, 1);
        return 1;
    }
    MachineContext* c = AsContext(context);
    if (phase == 3) SetMachineFlags(c, kFlagWaiting, 0);
    if (phase != 5) return 1;
    const auto axis = static_cast<int>(reinterpret_cast<intptr_t>(AsNode(item)->block->callback.argument));
    if (axis < 0 || axis >= kMaxAxes) return 1;
    const double value = c->refPointPos[static_cast<std::size_t>(axis)];
    // The machine's position of the axis and the card's step count.
    c->axes[static_cast<std::size_t>(axis)].position.store(value);
    c->axes[static_cast<std::size_t>(axis)].changed.store(1);
    MarkAxesChanged(c, 1u << axis);
    c->positionsChanged.store(1);
    // The card's step count must follow the new coordinate, and its planned steps the count, or
    // the next move would start from the old place.
    if (CStepperCard* card = StepCard(c)) {
        std::array<double, 3> values{};
        if (axis < 3) values[static_cast<std::size_t>(axis)] = value;
        card->SetStepPositions(values, static_cast<std::uint8_t>(1u << axis));
        card->SyncPlannedSteps();
    }
    // The interpreter takes the same value for this axis alone; its other coordinates are passed
    // on unchanged and left out of the mask.
    if (EngineRecord* engine = EngineOf(c); engine && engine->interpreter) {
        double position[kMaxAxes];
        InterpGetPosition(*engine->interpreter, position);
        position[axis] = value;
        AxisVector v{};
        SetAxisVector(&v, position, 1u << axis, CoordMachine);
        InterpUpdatePosition(*engine->interpreter, v);
    }
    return 1;
}

int ReferenceCheckResult(void* context, BlockLink* item, int phase)
{
    if (phase == 6 || phase == 7) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const bool setting = reinterpret_cast<intptr_t>(node->block->callback.argument) != 0;
    // The hold is set before the result is known and cleared only by a check without errors, so a
    // failed check leaves it in force.
    if (phase == 4 && !setting) SetMachineFlags(c, kFlagSetupHold, 1);
    if (phase != 5) return 1;
    if (setting) {
        SetHomed(c, 1);
        return 1;
    }
    const std::uint8_t errors = c->referenceErrors.load();
    if (!errors) {
        SetMachineFlags(c, kFlagSetupHold, 0);
        return 1;
    }
    // The letters follow the axis order, not the homing order: errors 0x5 on axes X, Y, Z adds "X
    // Z " to the text.
    std::string text = Text(8449, kReferenceCheckFailed);
    for (int axis = 0; axis < c->axisCount && axis < kMaxAxes; ++axis)
        if (errors & (1u << axis)) {
            text += AxisLetter(c, axis);
            text += ' ';
        }
    // The program stops here with the text; the check stays failed (flag 0x40000000 set).
    if (CommandBlock* error = NewErrorBlock(node->block, ErrRefPointCheck, text.c_str())) {
        node->block = error;
        node->handler = nullptr;
        node->stopCode = 28;
    }
    return 1;
}

void InstallReferenceSearch()
{
    // Registering first makes the lookup find the core's driver even on a second call. Finding
    // g_stepperDriver itself would make its second set-up call itself without end.
    RegisterStepController();
    g_coreStepper = FindController(kControllerStepper);
    g_stepperDriver.setUp = g_coreStepper ? g_coreStepper->setUp : nullptr;
    RegisterController(kControllerStepper, &g_stepperDriver);
}

// Registering the core's driver again takes the place of the wrapping one.
void RemoveReferenceSearch() { RegisterStepController(); }
