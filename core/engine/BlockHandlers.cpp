/*
 * Gives each block kind its behaviour over the block's life, as one function per kind that
 * switches on the phase number. At phase 6 a handler gets the engine record and the raw block, and
 * may still remove it, replace it or put others beside it; at the other phases it gets the machine
 * context and a queue node holding the block. A start sets things going, a poll returns 0 to be
 * asked again and 1 when finished, and phase 4 marks on the node how it must be queued. Filters
 * are the second table: they exchange or complete a block. Both tables exist as fixed core
 * entries, over which a build's own entries are laid whenever a copy is handed out.
 */
#include "core/engine/BlockHandlers.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/base/ICellModel.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CannedCycles.h"
#include "core/engine/ChainBlockHandler.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/ProgramFlow.h"
#include "core/engine/ReferenceTask.h"
#include "core/engine/RunListeners.h"
#include "core/engine/RunLog.h"
#include "core/engine/SoundBlockHandler.h"
#include "core/engine/TravelLimits.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

namespace {

// One set for the whole process, shared by all contexts. The handlers look at it at each call, so
// an assignment through Seams() counts from the next phase on.
HandlerSeams seams;


// Valid for the pointer of phase 6 only; at the other phases the same argument is a machine
// context and must go through AsContext.
EngineRecord* Eng(void* engine) { return static_cast<EngineRecord*>(engine); }

// The block carries its own list link, so it has to leave the input queue before its memory goes
// back. The caller must not touch the block afterwards.
void RemoveAndFree(EngineRecord* engine, CommandBlock* block)
{
    BlockListRemove(&engine->input, block);
    FreeBlock(block);
}

// Texts of the run go to the run listeners (the message bar shows them).
void ShowText(const std::string& text, int flags = 0) { SendRunMessage(GetMachineContext(), text, flags); }
void ClearText() { SendRunMessage(GetMachineContext(), ""); }

// Serves the end of the text and both kinds of error block. Reading ends at phase 6 already, while
// the stop code is put on the node at phase 4, so that blocks queued earlier keep their place
// before the stop.
int EndHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        Eng(context)->flags |= kEngineTextFinished;
        return 1;
    }
    if (phase == 8) {
        // A parse error that never reached the start of its block still owns its record.
        CommandBlock* block = AsNode(item)->block;
        if (block && block->kind == BlockErrorRecord) {
            // Release needs both the function and the record. Both are cleared afterwards, so a
            // second pass over the same block finds nothing to release.
            if (block->errorRecord.release && block->errorRecord.record) block->errorRecord.release(block->errorRecord.record);
            block->errorRecord.record = nullptr;
            block->errorRecord.release = nullptr;
        }
        return 1;
    }
    if (phase != 4) return 1;
    MachineContext* c = AsContext(context);
    QueueNode* node = AsNode(item);
    SetMachineFlags(c, kFlagWaiting | kFlagSetupHold, 1);
    node->flags |= kNodePause;
    if (EngineRecord* e = EngineOf(c)) e->flags |= kEngineStopHandingOut | kEngineTextFinished;
    int kind = node->block->kind;
    // The node carries the reason for the stop: 1 for the plain end of the text, 28 for an error
    // block, 27 for the remaining kind, the parse error with its record.
    node->stopCode = kind == BlockEndOfText ? 1 : kind == BlockError ? 28 : 27;
    return 1;
}

// Changes the axes named in the mask and leaves the others as they were: a mask of 0x5 touches
// axes 0 and 2 only. The publish comes last and hands over all four active offsets, so it shows
// the finished set.
int OffsetHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    const OffsetData& d = AsNode(item)->block->offset;
    for (int i = 0; i < 4; ++i) {
        if (!(d.target.mask & (1u << i))) continue;
        c->g92Offset[static_cast<size_t>(i)] = d.target.values[i];
        c->activeOffset[static_cast<size_t>(i)] = d.activeOffset[i];
    }
    PublishOffsets(c, c->activeOffset.data());
    return 1;
}

// Puts a block made by a queue-time check next to the block in the input queue so that it runs before it (or
// after it). The engine takes the input queue in order; QueueBlock hands what it takes out in reverse order.
void InsertBeside(EngineRecord* engine, CommandBlock* block, CommandBlock* extra, bool runsFirst)
{
    // While queueing is above zero the list order is turned round, so the side is swapped. With
    // queueing 0 an extra that runs first goes before the block; with queueing 1 it goes behind
    // it, and the reversal brings it to the front.
    const bool ahead = runsFirst != (engine->queueing > 0);
    BlockListInsertBefore(&engine->input, ahead ? static_cast<BlockLink*>(block) : block->next, extra);
}

// The move check at queue time.
int MoveHandler(void* engineArg, BlockLink* item, int phase)
{
    // The rest changes the block in place, in a fixed order: split a rapid, fill in the axes not
    // programmed, adapt the feed, test the limits. Each step relies on the end point the step
    // before has left.
    if (phase != 6) return 1;
    EngineRecord* engine = Eng(engineArg);
    MachineContext* c = engine->context;
    CommandBlock* block = static_cast<CommandBlock*>(item);
    AxisVector* target = GetBlockEndPoint(block);
    double* start = GetBlockStartPoint(block);
    if (!target || !start) return 1;
    const bool straight = block->kind == BlockFeedMove || block->kind == BlockRapidMove;

    // A rapid is split only when Z and at least one other axis are programmed and Z changes by
    // minDist or more. Should the extra block not be obtained, the move stays whole.
    if (block->kind == BlockRapidMove && (c->flags.load() & kFlagSplitRapids) && (target->mask & 0x4) &&
        (target->mask & ~0x4u & 0xF) && std::fabs(target->values[2] - start[2]) >= c->minDist) {
        AxisVector z = *target;
        z.mask = 0x4;
        // From X0 Z0 to X50 Z10 this gives a Z move from 0 to 10 and then the original block, now
        // starting at Z10 and moving X alone.
        if (target->values[2] > start[2]) {   // rising: Z alone first
            CommandBlock* first = NewRapidMoveBlock(&z, start);
            if (first) {
                // The new block is built from the old start point, so the start may be raised only
                // after that. With Z out of the mask, the fill-in below copies this raised height
                // into the end point.
                start[2] = target->values[2];
                target->mask &= ~0x4u;
                InsertBeside(engine, block, first, true);
            }
        } else {                              // falling: the others at the start height, then Z
            // The Z move begins where the first part ends: at the target of each programmed axis,
            // at the start value of the others, and still at the old height. From X0 Z10 to X50 Z0
            // that is X50 Z10.
            double zStart[kMaxAxes] = {target->values[0], target->values[1], start[2], target->values[3]};
            for (int i = 0; i < 4; ++i)
                if (!(target->mask & (1u << i))) zStart[i] = start[i];
            CommandBlock* last = NewRapidMoveBlock(&z, zStart);
            if (last) {
                target->mask &= ~0x4u;
                // The original block now stays at its start height and the block behind it brings
                // Z down.
                target->values[2] = start[2];
                InsertBeside(engine, block, last, false);
            }
        }
    }
    // Small changes are left out later, in the order the moves run, against what the controller was last sent
    // (core/engine/SentPosition.h): measured here from each block's own start they would never be made up.
    if (straight)
        for (int i = 0; i < 4; ++i)
            if (!(target->mask & (1u << i))) target->values[i] = start[i];
    const MoveCheckSwitches& sw = EngineSwitches(engine);
    // Only feed moves on a context with four or more axes are adapted, either in feed mode 1 or
    // when rotary feed is on and the fourth axis is programmed.
    if (block->kind == BlockFeedMove && c->axisCount >= 4 && (sw.feedMode == 1 || (sw.rotaryFeed && (target->mask & 0x8)))) {
        double linear2 = 0;
        // Axes that were not programmed hold their start value by now, so they add nothing to the
        // distance.
        for (int i = 0; i < 3; ++i) linear2 += std::pow(target->values[i] - start[i], 2);
        // Turns the angle into the length of the arc at the rotary radius: 90 degrees at radius 10
        // with degreesPerUnit 1 give about 15.7.
        double rotary = (target->values[3] - start[3]) * sw.rotaryRadius * std::numbers::pi / 180 * c->degreesPerUnit;
        double all = std::sqrt(linear2 + rotary * rotary);
        double linear = std::sqrt(linear2);
        double& feed = block->feedMove.feed;
        // In mode 1 the feed is multiplied by the path length: 2 over a path of 5 becomes 10.
        // Otherwise it is scaled by whole path over linear path, so that the linear part keeps the
        // programmed feed: with linear 3 and rotary 4 the path is 5, and 90 becomes 150.
        if (sw.feedMode == 1)
            feed = feed * all;
        else if (linear > GetTolerance())
            feed = feed * all / linear;
        // A rotary move alone keeps its programmed feed: dividing by a zero linear distance gives no feed at all.
    }
    // Tested last, so that the check sees the end point as the split and the fill-in have left it.
    if (SoftLimitsTested(engine) && CheckBlockLimits(engine, block)) {
        // The error stands on the line of the move it refuses: the run stops there, and the editor and Machine
        // Info mark that line. (It may take the refused block's place in the pool, which no later stamping of
        // what this block made can tell apart from the block itself.)
        const int32_t line = block->sourceLine;
        RemoveAndFree(engine, block);
        if (CommandBlock* error = NewErrorBlock(nullptr, 25, InterpErrorText(25).c_str())) {
            error->sourceLine = line;
            InsertBlockFirst(engine, error, 1);
        }
    }
    return 1;
}

// Phase 1 fixes the end time from the context's clock, phase 2 compares the clock with it, and
// phase 3 takes the text away. Because the end time is absolute, late or uneven polls do not
// lengthen the pause.
int DwellHandler(void* context, BlockLink* item, int phase)
{
    QueueNode* node = AsNode(item);
    if (phase == 4) {
        node->flags |= kNodePause | kNodeExclusive;
        return 1;
    }
    if (phase == 3) {
        ClearText();
        return 1;
    }
    if (phase != 1 && phase != 2) return 1;
    MachineContext* c = AsContext(context);
    int64_t now = ContextNowMs(c);
    if (phase == 1) node->deadline = now + node->block->dwell.milliseconds;
    // Rounds up to whole tenths: 1 to 100 ms left count as 1, 101 ms as 2. The value therefore
    // reaches 0 only when the deadline has passed, and the display never shows 0.0 while still
    // waiting.
    int64_t tenths = (node->deadline - now + 99) / 100;
    if (tenths <= 0) return phase == 2 ? 1 : 1;
    // Polls come more often than the text changes, so a message is sent only when the displayed
    // tenth differs from the last one.
    if (tenths != node->shown) {
        node->shown = static_cast<int32_t>(tenths);
        char text[80];
        std::snprintf(text, sizeof text, "Programmed Pause... %4.1lf Seconds remaining", tenths / 10.0);
        ShowText(text);
    }
    // The start is complete at once; a poll answers 0 to be called again as long as time remains.
    return phase == 1 ? 1 : 0;
}

int SpindleSpeedHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 1) return SetSpindleSpeed(AsContext(context), AsNode(item)->block->spindleSpeed.speed) ? 1 : 1;
    return 1;
}

// Jumps, calls, returns and the end of a pass act at phase 6, while blocks are being queued, and
// so ahead of the motion. Only the timing of a program end waits for phase 3, when the block is
// done.
int FlowHandler(void* engineArg, BlockLink* item, int phase)
{
    if (phase == 3) {
        QueueNode* node = AsNode(item);
        if (node->block->kind == BlockProgramEnd) {
            MachineContext* c = AsContext(engineArg);
            // Times are kept in whole seconds. Entry 0 gets the end time, entry 1 counts the
            // passes, and entry 2 gets the time since entry 3: with 100 in entry 3 and an end at
            // 160 it becomes 60.
            int32_t now = static_cast<int32_t>(ContextNowMs(c) / 1000);
            c->runTiming[0] = now;
            c->runTiming[1] += 1;
            c->runTiming[2] = now - c->runTiming[3];
        }
        return 1;
    }
    if (phase != 6) return 1;
    EngineRecord* engine = Eng(engineArg);
    CommandBlock* block = static_cast<CommandBlock*>(item);
    switch (block->kind) {
    case BlockGoto: GotoLabel(engine, block->jump.label, 0); break;
    case BlockSubCall: CallSubProgram(engine, block); break;
    case BlockSubReturn: ReturnFromSubProgram(engine, block); break;
    case BlockProgramEnd: EndProgramPass(engine, block); break;
    default: break;
    }
    return 1;
}

// Raises the pause at phase 1 and holds the queue at phase 2 for as long as the paused flag stays
// set; whoever clears that flag lets the run go on.
int StopHandler(void* context, BlockLink* item, int phase)
{
    QueueNode* node = AsNode(item);
    switch (phase) {
    case 1: {
        MachineContext* c = AsContext(context);
        ShowText("Pause at Line " + std::to_string(c->runningLine.load() + 1));
        WaitForOperator(c, nullptr);
        return 1;
    }
    case 2: return (AsContext(context)->flags.load() & kFlagPaused) ? 0 : 1;
    case 3: {
        MachineContext* c = AsContext(context);
        SetMachineFlags(c, kFlagAtPausePoint, 0);
        if (node->block->programStop.sync) {
            // The waiting flag, raised at phase 6 for a stop with sync, is dropped only after the
            // interpreter's position has been synchronised. The other order would let the wait end
            // on the old position.
            SyncInterpreterPosition(c);
            SetMachineFlags(c, kFlagWaiting, 0);
        }
        return 1;
    }
    case 4: node->flags |= kNodePause | kNodeExclusive; return 1;
    case 6:
        if (static_cast<CommandBlock*>(item)->programStop.sync) SetMachineFlags(Eng(context)->context, kFlagWaiting, 1);
        return 1;
    default: return 1;
    }
}

int OutputHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        EngineRecord* engine = Eng(context);
        CommandBlock* block = static_cast<CommandBlock*>(item);
        // A block for an output that is not valid is dropped at queue time without an error, and
        // the run goes on without it.
        if (!IsOutputValid(engine->context, block->output.output)) RemoveAndFree(engine, block);
        return 1;
    }
    if (phase == 1) {
        QueueNode* node = AsNode(item);
        // With its handler taken away, the node brings no later phase back here; the output is
        // switched at the start and there is nothing to poll.
        node->handler = nullptr;
        return SetOutputBit(AsContext(context), node->block->output.output, node->block->kind == BlockOutputOn);
    }
    return 1;
}

// The spindle with its delay: switching on waits until the spindle may start again after it was last stopped.
int SpindleWaitHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;   // queue time passes the block, not a node
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const bool on = node->block->spindleWait.on != 0;
    switch (phase) {
    case 1:
        // With a delay set, switching on only shows the text here and leaves the output to phase
        // 2. Switching off restarts the delay and then goes on to switch at once, as both
        // directions do without a delay.
        if (c->cycleDelayMs > 0) {
            if (on) {
                ShowText("Waiting for Spindle to Start...");
                return 1;
            }
            RestartSpindleDelay(c);
        }
        node->handler = nullptr;
        return SetOutputBit(c, kSpindleOutput, on);
    case 2:
        // Reached only by a switch-on with a delay, since the other paths have taken the handler
        // off the node. The output goes on in the poll that first finds the ready time passed.
        if (ContextNowNs(c) < c->spindleReadyNs.load()) return 0;
        ClearText();
        SetOutputBit(c, kSpindleOutput, 1);
        return 1;
    case 4:
        // Without a delay the output is switched straight away, so the node needs no pause.
        if (c->cycleDelayMs > 0) node->flags |= kNodePause;
        return 1;
    default: return 1;
    }
}

// Clears the before-start-line flag when the block is prepared, not when it starts, so it counts
// for what the engine prepares next. The node's handler is then dropped because no later phase has
// work to do.
int StartReachedHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 4) return 1;
    if (EngineRecord* e = EngineOf(AsContext(context))) e->flags &= static_cast<uint8_t>(~kEngineBeforeStartLine);
    AsNode(item)->handler = nullptr;
    return 1;
}

// Unlike OffsetHandler this replaces all four active offsets, whatever the mask of an earlier
// block. The system number is stored before the publish, so it already fits the offsets when these
// go out.
int CoordSystemHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    const CoordSystemData& d = AsNode(item)->block->coordSystem;
    for (int i = 0; i < 4; ++i) c->activeOffset[static_cast<size_t>(i)] = d.activeOffset[i];
    c->currentCoordSystem.store(d.system);
    PublishOffsets(c, c->activeOffset.data());
    return 1;
}

int InputWaitHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        EngineRecord* engine = Eng(context);
        CommandBlock* block = static_cast<CommandBlock*>(item);
        // An input that is not valid could never reach the awaited state, so its wait is removed
        // before it is queued.
        if (!IsInputValid(engine->context, block->inputWait.input)) RemoveAndFree(engine, block);
        return 1;
    }
    QueueNode* node = AsNode(item);
    const int input = node->block->inputWait.input;
    const bool on = node->block->kind == BlockInputWaitOn;
    switch (phase) {
    case 1: {
        char text[160];
        std::snprintf(text, sizeof text, "Waiting for Input #%d to go %s...", input + 1,
                      GetInputStateText(input, on).c_str());
        ShowText(text);
        return 1;
    }
    // The bit is reduced to true or false before the comparison, so one line serves both kinds:
    // waiting for off ends as soon as the bit reads 0.
    case 2: return (TestInputBit(AsContext(context), input) != 0) == on;
    case 3: ClearText(); return 1;
    case 4: node->flags |= kNodePause | kNodeExclusive; return 1;
    default: return 1;
    }
}

int UnitsHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 1) SetUnits(AsContext(context), AsNode(item)->block->units.metric != 0);
    return 1;
}

// Tells by the register number where the length offset came from: 0 for a vector, -1 for mode 3,
// otherwise the register itself with 0x100 added for the minus kind. Register 5 is stored as 5 or,
// with minus, as 0x105. The offsets of the block are taken over in every case.
int LengthOffsetHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    CommandBlock* b = AsNode(item)->block;
    const double* offset = b->kind == BlockLengthOffsetVector ? b->lengthOffsetVector.offset : b->lengthOffset.offset;
    if (b->kind == BlockLengthOffsetVector)
        c->activeLengthRegister.store(0);
    else if (b->lengthOffset.mode == 3)
        c->activeLengthRegister.store(-1);
    else
        c->activeLengthRegister.store(b->lengthOffset.reg | (b->kind == BlockLengthOffsetMinus ? 0x100 : 0));
    for (int i = 0; i < 4; ++i) c->activeOffset[static_cast<size_t>(i)] = offset[i];
    PublishOffsets(c, c->activeOffset.data());
    return 1;
}

// Without a seam the phase counts as done, so the queue moves on past such a block.
int SeamOr(BlockHandler seam, void* context, BlockLink* item, int phase)
{
    return seam ? seam(context, item, phase) : 1;
}

int RunLogHandler(void* context, BlockLink* item, int phase)
{
    // The node is marked before the choice of handler, so a seam put in place of the built-in one
    // gets the same queueing and need not ask for it.
    if (phase == 4) AsNode(item)->flags |= kNodePause | kNodeExclusive;
    return seams.runLog ? seams.runLog(context, item, phase) : RunLogBlockHandler(context, item, phase);
}

int ReferenceHandler(void* context, BlockLink* item, int phase)
{
    // Raised before the seam is called, so the seam's own phase 4 already finds the flag set.
    // Nothing in this handler clears it.
    if (phase == 4) SetMachineFlags(AsContext(context), kFlagWaiting, 1);
    return SeamOr(seams.reference, context, item, phase);
}

int ChainHandler(void* context, BlockLink* item, int phase)
{
    return seams.chain ? seams.chain(context, item, phase) : ChainBlockHandler(context, item, phase);
}
int SoundHandler(void* context, BlockLink* item, int phase)
{
    return seams.sound ? seams.sound(context, item, phase) : SoundBlockHandler(context, item, phase);
}

// The skip move: its nested feed move (made at queue time by its filter) does the motion through the kind-3
// handler in force; the skip block watches its input and stops the motion when the input reaches its state.
int CallNested(void* context, QueueNode* node, int phase)
{
    // The handler is looked up at each call, so a controller that has replaced the feed move entry
    // also drives skip moves. Without a nested block or a handler the phase counts as done.
    CommandBlock* skip = node->block;
    CommandBlock* nested = skip->skipMove.nested;
    EngineRecord* engine = EngineOf(AsContext(context));
    BlockHandler move = GetBlockHandler(engine, BlockFeedMove);
    if (!nested || !move) return 1;
    // The move handler sees a node of its own kind; the node is the skip's again afterwards.
    node->block = nested;
    const int result = move(context, node, phase);
    node->block = skip;
    return result;
}

// Watches the input on top of an ordinary feed move. The waiting flag goes up at phase 6 and comes
// down at phase 3, because where the move ends, and perhaps which line follows, is known only once
// it has run.
int SkipMoveHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        EngineRecord* engine = Eng(context);
        CommandBlock* block = static_cast<CommandBlock*>(item);
        if (IsInputValid(engine->context, block->skipMove.input)) {
            SetMachineFlags(engine->context, kFlagWaiting, 1);
        } else {
            plat::trace("Invalid Input - deleting\n");
            RemoveAndFree(engine, block);
        }
        return 1;
    }
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const SkipMoveData& d = node->block->skipMove;
    switch (phase) {
    case 2: {
        // While the input has not reached its state, the nested move's own poll decides. If it
        // reports the end first, the block finishes at its target without any jump.
        if ((TestInputBit(c, d.input) != 0) != (d.state != 0)) {
            const int64_t now = ContextNowMs(c);
            // The node's deadline serves here only to space out the trace, one line per 1000 ms at
            // most.
            if (now >= node->deadline) {
                plat::trace("Waiting for input...\n");
                node->deadline = now + 1000;
            }
            return CallNested(context, node, 2);
        }
        plat::trace("Skip Input detected - stopping motion\n");
        // Motion is aborted only if an axis of this move is still moving. The interpreter then has
        // to take over the place where the axes really stopped, and if that fails the run gets a
        // communication stop code.
        if (GetMovingAxes(c, d.target.mask & 0xFu) != 0) {
            AbortMotion(c);
            if (!SyncInterpreterPosition(c)) c->stopCode.store(kStopCommError);
            plat::tracef("Motion should be stopped: Do Goto? [%s]\n", d.gotoFlag ? "Yes" : "No");
        } else {
            plat::trace("No motion to stop...\n");
        }
        // The jump comes after the stop and the synchronising, so the blocks from the label on
        // start from the new position.
        if (d.gotoFlag)
            if (EngineRecord* e = EngineOf(c)) GotoLabel(e, d.label, 1);
        return 1;
    }
    case 3:
        // The nested move finishes first; only then is the waiting flag dropped. Its result is not
        // used, the skip being done either way.
        CallNested(context, node, 3);
        plat::trace("Skip Move Done\n");
        SetMachineFlags(c, kFlagWaiting, 0);
        return 1;
    case 4:
        plat::tracef("Skip[Calc]: Looking for input %d to be %s\n", d.input, d.state ? "High" : "Low");
        node->flags |= kNodePause | kNodeExclusive;
        return CallNested(context, node, 4);
    default:
        return CallNested(context, node, phase);
    }
}

// Passes the phase on to the function stored in the block. A block without one counts as done.
int CallbackHandler(void* context, BlockLink* item, int phase)
{
    CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : AsNode(item)->block;
    BlockHandler function = block->callback.function;
    if (!function) return 1;
    // From now on the node calls the function directly. This is set before the call, so that the
    // function can still put another handler on the node, or none, and have that last.
    if (phase != 6) AsNode(item)->handler = function;
    return function(context, item, phase);
}

// Shows the text at the start and, for a message that waits, holds at phase 2 until the operator
// has cleared the pause. Whether warnings count as errors is read afresh at each phase, so a
// switch during the run takes effect.
int MessageHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const MessageData& m = node->block->message;
    const bool warningsAreErrors = c->flags.load() & kFlagWarningsAreErrors;
    switch (phase) {
    case 1:
        if (m.flags & kMessageKeep) SetMachineFlags(c, kFlagMessageShown, 1);
        ShowText(m.text, m.value);
        // A warning that counts as an error sets the stop code and returns before the operator
        // wait: the run is to end, not to pause.
        if ((m.flags & kMessageStopOnWarning) && warningsAreErrors) {
            c->stopCode.store(36);
            return 1;
        }
        if (m.flags & kMessageWait) WaitForOperator(c, nullptr);
        return 1;
    case 2: return (m.flags & kMessageWait) ? !(c->flags.load() & kFlagPaused) : 1;
    case 4:
        if ((m.flags & kMessageWait) || ((m.flags & kMessageStopOnWarning) && warningsAreErrors))
            node->flags |= kNodePause | kNodeExclusive;
        if (node->block->flags & kBlockFlagRefMessage) node->flags |= kNodePause;  // shown once the axis before is home
        return 1;
    default: return 1;
    }
}

// Publishes the line, pass and subprogram values when the block starts, so they follow the run and
// not the reading ahead. In single step that start also requests a pause, and the node is marked
// at phase 5 to pause the queue.
int LineHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) return 1;
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const bool single = c->flags.load() & kFlagSingleStep;
    if (phase == 1) {
        if (single) SetMachineFlags(c, kFlagPauseRequested, 1);
        c->currentLine.store(node->block->line.line);
        c->pass = node->block->line.value;
        c->inSubProgram.store(node->block->line.extra);
    } else if (phase == 5 && single) {
        node->flags |= kNodePause;
    }
    return 1;
}

int DrainHandler(void* context, BlockLink*, int phase)
{
    if (phase == 5) SetMachineFlags(AsContext(context), kFlagDraining, 1);
    return 1;
}

// The waiting flag spans the time from queueing this block to its start, which is the time the
// blocks queued before it need to run.
int BarrierHandler(void* context, BlockLink*, int phase)
{
    if (phase == 1) SetMachineFlags(AsContext(context), kFlagWaiting, 0);
    if (phase == 6) SetMachineFlags(Eng(context)->context, kFlagWaiting, 1);
    return 1;
}

int LimitOverrideHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 1) AsContext(context)->limitOverride.store(AsNode(item)->block->onOff.on);
    if (phase == 4) AsNode(item)->flags |= kNodePause;
    return 1;
}

// Acts at queue time, so it holds for the text read after it even while earlier blocks are still
// running.
int CapabilityHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 6) return 1;
    MachineContext* c = Eng(context)->context;
    if (static_cast<CommandBlock*>(item)->onOff.on)
        c->capabilities |= kCapModeBit;
    else
        c->capabilities &= ~kCapModeBit;
    return 1;
}

int AlwaysDone(void*, BlockLink*, int) { return 1; }

int ToolHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    int tool = AsNode(item)->block->tool.tool;
    c->currentTool.store(tool);
    const bool changer = seams.toolChangerActive ? seams.toolChangerActive(c) : c->toolChanger != nullptr;
    // The model is rebuilt here only if no tool changer is in charge and the context is not
    // verifying. The tool number above is stored in any case.
    if (!changer && !(c->flags.load() & kFlagVerify)) {
        // The cell stops drawing while its tool model is rebuilt, so no frame shows half a tool.
        auto render = [c](int on) {
            if (seams.render3D) seams.render3D(c, "SETRENDER", on);
            else if (ICellModel* cell = GetCellModel()) cell->SetRendering(on != 0);
        };
        render(0);
        if (seams.rebuildToolModel) seams.rebuildToolModel(c, tool);
        render(1);
    }
    return 1;
}

// Jumps when the tested condition is not met: without invert a low input goes to the label, with
// invert a high one does. The input counts as it is when the block starts, so reading ahead is
// held by the waiting flag from phase 6 until then.
int InputBranchHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        SetMachineFlags(Eng(context)->context, kFlagWaiting, 1);
        return 1;
    }
    QueueNode* node = AsNode(item);
    if (phase == 4) node->flags |= kNodePause;
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    const InputBranchData& d = node->block->inputBranch;
    bool on = TestInputBit(c, d.input) != 0;
    if (d.invert) on = !on;
    if (!on) {
        if (EngineRecord* e = EngineOf(c)) GotoLabel(e, d.label, 0);
    }
    // Dropped only after the jump has been made, so reading goes on from the label and not from
    // the line below the branch.
    SetMachineFlags(c, kFlagWaiting, 0);
    node->handler = nullptr;
    return 1;
}

// G10 L5 H1..H3. The bit set of H2 comes from the program, so it is held to the run options a program may change.
bool OptionValid(const OptionData& o)
{
    // P is needed for all three H values, R for H2 alone.
    if (o.l != 5 || !o.hGiven || o.h < 1 || o.h > 3 || !o.pGiven) return false;
    if (o.h != 2) return true;
    // R has to be a whole number from 0 to 4294967295 before it is cast, as a value outside 32
    // bits has no defined result. A NaN passes the range tests but fails the last one, since it is
    // not equal to itself.
    if (!o.rGiven || o.r < 0 || o.r > 4294967295.0 || o.r != std::floor(o.r)) return false;
    const uint32_t bits = static_cast<uint32_t>(o.r);
    // One bit outside the permitted set refuses the whole option; nothing is applied in part.
    return (bits & ~kProgramSettableFlags) == 0;
}

int OptionHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6) {
        EngineRecord* engine = Eng(context);
        CommandBlock* block = static_cast<CommandBlock*>(item);
        if (!OptionValid(block->option)) {
            // The error goes to the front of the input queue, and the refused block is taken out
            // afterwards, so the run meets the error in its place.
            if (CommandBlock* error = NewErrorBlock(nullptr, 1054, InterpErrorText(1054).c_str()))
                InsertBlockFirst(engine, error, 1);
            RemoveAndFree(engine, block);
        }
        return 1;
    }
    QueueNode* node = AsNode(item);
    const OptionData& o = node->block->option;
    if (phase == 4) {
        // An H2 option whose R contains bit 0x20 is queued without a pause, R32 as well as R33;
        // the other options pause the queue so that they take effect at their own place.
        if (!(o.h == 2 && (static_cast<uint32_t>(o.r) & 0x20))) node->flags |= kNodePause;
        return 1;
    }
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    node->handler = nullptr;
    // An option that fails the test does nothing, so the cast below sees only values that fit 32
    // bits.
    if (!OptionValid(o)) return 1;
    if (o.h == 1) SetMachineFlags(c, kFlagAtPausePoint, o.p != 0);
    // P chooses the direction for all bits of R at once: R32 P1 sets bit 0x20, R32 P0 clears it.
    if (o.h == 2) SetMachineFlags(c, static_cast<uint32_t>(o.r), o.p != 0);
    if (o.h == 3) EnableFeedOverride(c, o.p != 0);
    return 1;
}

int FeedOverrideHandler(void* context, BlockLink* item, int phase)
{
    QueueNode* node = AsNode(item);
    // Marked exclusive but, unlike most switches above, without a pause.
    if (phase == 4) node->flags |= kNodeExclusive;
    if (phase == 1) {
        EnableFeedOverride(AsContext(context), node->block->onOff.on);
        node->handler = nullptr;
    }
    return 1;
}

const BlockHandlerTable& BuiltInTable()
{
    static BlockHandlerTable table{};
    // The initialiser of this static fills the table exactly once, at the first call, even if
    // several threads arrive together. Kinds not listed keep a null entry, which callers have to
    // expect.
    static bool made = [] {
        table[1] = table[45] = table[49] = EndHandler;
        table[2] = OffsetHandler;
        table[3] = table[4] = table[5] = table[6] = MoveHandler;
        table[7] = DwellHandler;
        table[8] = SpindleSpeedHandler;
        table[9] = table[10] = table[11] = table[12] = FlowHandler;
        table[13] = table[64] = StopHandler;
        table[14] = table[15] = OutputHandler;
        table[16] = SpindleWaitHandler;
        table[17] = StartReachedHandler;
        table[20] = ChainHandler;
        table[21] = SkipMoveHandler;
        table[23] = CoordSystemHandler;
        table[25] = table[26] = InputWaitHandler;
        table[27] = UnitsHandler;
        table[28] = table[29] = table[30] = LengthOffsetHandler;
        table[31] = RunLogHandler;
        table[32] = table[33] = ReferenceHandler;
        table[42] = CallbackHandler;
        table[44] = MessageHandler;
        table[46] = LineHandler;
        table[53] = DrainHandler;
        table[54] = BarrierHandler;
        table[55] = LimitOverrideHandler;
        table[57] = ManualToolChangeStep;
        table[59] = CapabilityHandler;
        table[60] = AlwaysDone;
        table[61] = ToolHandler;
        table[62] = InputBranchHandler;
        table[63] = OptionHandler;
        table[65] = FeedOverrideHandler;
        table[66] = SoundHandler;
        return true;
    }();
    (void)made;
    return table;
}

// Takes over the block and gives back a rapid with the same target and start. The old block is
// freed only after the rapid has been built from its data, and a failed allocation shows as a null
// result.
CommandBlock* MachineRapidFilter(EngineRecord*, CommandBlock* block)
{
    CommandBlock* rapid = NewRapidMoveBlock(&block->move.target, block->move.start);
    FreeBlock(block);
    return rapid;
}

CommandBlock* MoveToFilter(EngineRecord*, CommandBlock* block)
{
    CommandBlock* rapid = NewRapidMoveBlock(&block->moveTo.target, block->moveTo.start);
    FreeBlock(block);
    return rapid;
}

// The skip move's motion is a feed move nested in it, made as the block passes its filter.
CommandBlock* SkipMoveFilter(EngineRecord*, CommandBlock* block)
{
    SkipMoveData& d = block->skipMove;
    // A block that already has its nested move keeps it, so passing the filter again does not make
    // a second one.
    if (!d.nested) {
        d.nested = NewFeedMoveBlock(&d.target, d.feed, d.start);
        if (!d.nested) return NewErrorBlock(block, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str());
    }
    return block;
}

// Kinds without an entry stay null. Built once at the first call and constant from then on, so it
// can be read without a lock.
const BlockFilterTable& BuiltInFilterTable()
{
    static const BlockFilterTable table = [] {
        BlockFilterTable t{};
        t[BlockArcCw] = t[BlockArcCcw] = ArcExpansionFilter;
        t[BlockSkipMove] = SkipMoveFilter;
        t[BlockMachineRapid] = MachineRapidFilter;
        t[BlockCycle] = CycleBlockFilter;
        t[BlockReference] = ReferenceFilter;
        t[BlockMoveTo] = MoveToFilter;
        return t;
    }();
    return table;
}

}  // namespace

HandlerSeams& Seams() { return seams; }

namespace {

// Guards the two tables of build entries below, which may be set and copied from different
// threads.
std::mutex g_buildLock;
BlockHandlerTable g_buildHandlers{};
BlockFilterTable g_buildFilters{};

}  // namespace

// Starts from the core's entries and lays the non-null build entries over them. The result is a
// copy, so an entry set later does not reach tables already handed out.
BlockHandlerTable BuiltInBlockHandlers()
{
    BlockHandlerTable table = BuiltInTable();
    std::lock_guard lock(g_buildLock);
    for (size_t kind = 0; kind < table.size(); ++kind)
        if (g_buildHandlers[kind]) table[kind] = g_buildHandlers[kind];
    return table;
}

BlockFilterTable BuiltInBlockFilters()
{
    BlockFilterTable table = BuiltInFilterTable();
    std::lock_guard lock(g_buildLock);
    for (size_t kind = 0; kind < table.size(); ++kind)
        if (g_buildFilters[kind]) table[kind] = g_buildFilters[kind];
    return table;
}

void SetBuildBlockHandler(int kind, BlockHandler handler)
{
    // The kind is used as an index, so a number outside the table is ignored without a message.
    if (kind < 0 || kind >= kBlockKindCount) return;
    std::lock_guard lock(g_buildLock);
    g_buildHandlers[static_cast<size_t>(kind)] = handler;
}

void SetBuildBlockFilter(int kind, BlockFilter filter)
{
    if (kind < 0 || kind >= kBlockKindCount) return;
    std::lock_guard lock(g_buildLock);
    g_buildFilters[static_cast<size_t>(kind)] = filter;
}

// With an engine table present its entry is returned as it stands, even when null, with no fall
// back to the core. Without one the core entry is given, leaving out the build's own.
BlockHandler GetBlockHandler(EngineRecord* engine, int kind)
{
    if (kind < 0 || kind >= kBlockKindCount) return nullptr;
    if (engine && engine->handlers) return engine->handlers[kind];
    return BuiltInTable()[static_cast<size_t>(kind)];
}

// Lets a replaced entry hand a phase on to the core behaviour. It reads the core table directly,
// so a replacement calling it cannot end up in itself again. A block of unknown kind, or one
// without a core handler, counts as done.
int CallDefaultBlockHandler(void* context, BlockLink* node, int phase)
{
    CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(node) : AsNode(node)->block;
    if (!block || block->kind < 0 || block->kind >= kBlockKindCount) return 1;
    BlockHandler handler = BuiltInTable()[static_cast<size_t>(block->kind)];
    return handler ? handler(context, node, phase) : 1;
}

// Input numbers run from 0 to 255, and no context means not valid. The function takes the I/O lock
// itself, so the caller must not hold it: the mutex cannot be locked twice by one thread.
int IsInputValid(MachineContext* context, int input)
{
    if (!context || input < 0 || input > 255) return 0;
    std::lock_guard<std::mutex> guard(context->ioLock);
    return context->inputs.valid.TestBit(input) ? 1 : 0;
}

// Follows the same rules as IsInputValid, including the lock, for the output bits.
int IsOutputValid(MachineContext* context, int output)
{
    if (!context || output < 0 || output > 255) return 0;
    std::lock_guard<std::mutex> guard(context->ioLock);
    return context->outputs.valid.TestBit(output) ? 1 : 0;
}

