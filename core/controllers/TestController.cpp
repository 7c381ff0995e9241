/*
 * Simulates a machine of two or three axes behind the controller hook table. A move block is
 * prepared into a SimMoveData record; starting it copies target, end time and milliseconds per
 * unit into the axis motion records, and each position update carries the axes along the simulated
 * clock, which the feed override speeds up or slows and a feedhold stops. Polling compares
 * positions with the soft limits, sets two simulated inputs and derives limitAxes, on which the
 * move handler ends a running program. Everything shares one process-wide SimMachine. The
 * controller is registered first; setup must then run before moves, as it sets the axis count and
 * starts the clock.
 */
#include "core/controllers/TestController.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/BlockPool.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/SimClock.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/TravelLimits.h"
#include "core/engine/VerifySwap.h"

namespace {

// One input per direction, shared by all axes: CheckSimLimits sets them and SimLimitSummary reads
// them.
constexpr int kLimitInputPositive = 2;
constexpr int kLimitInputNegative = 3;

// The one simulated machine of the process.
struct SimMachine {
    SimClock clock;
    std::mutex lock;                        // guards axes and the move-data slab
    std::array<SimAxisMotion, 3> axes{};
    int axisCount = 3;
    // Move data of queue nodes: taken when a block is prepared, given back when its node is freed.
    std::deque<SimMoveData> slab;
    // Records handed back, for reuse. The slab only grows at its end, and a deque does not move
    // its elements then, so pointers held by nodes stay valid.
    std::vector<SimMoveData*> freeData;
    // The direct-move node (jogs and moves started outside a program) and its data.
    QueueNode directNode;
    // Overwritten by each direct move and never put on the free list.
    SimMoveData directData;
    // Lends its address to context->card, which is then not null although there is no card.
    char cardPlaceholder = 0;
};

SimMachine& Sim()
{
    static SimMachine machine;
    return machine;
}

QueueNode* NodeOf(BlockLink* item) { return static_cast<QueueNode*>(item); }

// One bit per simulated axis: 7 for three axes, 3 for two.
int AxisBits() { return (1 << Sim().axisCount) - 1; }

void MarkChanged(MachineContext* context, int axis) { context->axes[static_cast<size_t>(axis)].positionChanged.store(1); }

// --- motion -------------------------------------------------------------------------------------

void StartSimMoveLocked(SimMachine& sim, const CommandBlock* block, const SimMoveData& data)
{
    const AxisVector* end = GetBlockEndPoint(const_cast<CommandBlock*>(block));
    if (!end) return;
    for (int i = 0; i < sim.axisCount; ++i) {
        // An axis outside the mask keeps whatever motion it has. PrepareSimMove has already taken
        // out the axes that need not move.
        if (!(end->mask & (1u << i))) continue;
        SimAxisMotion& axis = sim.axes[static_cast<size_t>(i)];
        // Start and end are times of the simulated clock, so pausing the clock or changing its
        // speed needs no change to the records.
        axis.start = sim.clock.Now();
        axis.end = axis.start + data.duration[static_cast<size_t>(i)];
        axis.msPerUnit = data.msPerUnit[static_cast<size_t>(i)];
        axis.target = data.target[static_cast<size_t>(i)];
        axis.drivenIntoEnd = data.drivenIntoEnd[static_cast<size_t>(i)];
        axis.moving = true;
    }
}

void StartSimMove(const CommandBlock* block, const SimMoveData* data)
{
    if (!block || !data) return;
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    StartSimMoveLocked(sim, block, *data);
}

// Ends the motion where the last position update left the axes; travel since that update is not
// added.
void StopSimMotion(MachineContext* context)
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    for (int i = 0; i < sim.axisCount; ++i) {
        sim.axes[static_cast<size_t>(i)].moving = false;
        MarkChanged(context, i);
    }
}

bool AnyAxisMoving()
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    for (int i = 0; i < sim.axisCount; ++i)
        if (sim.axes[static_cast<size_t>(i)].moving) return true;
    return false;
}

// Works in increments: each call adds the travel since the last one and moves axis.start up to
// now. At 6000 ms per unit, a call 600 ms after the last adds 0.1. A negative msPerUnit makes the
// axis run downwards.
int UpdateSimPositions(MachineContext* context)
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    const int64_t now = sim.clock.Now();
    for (int i = 0; i < sim.axisCount; ++i) {
        SimAxisMotion& axis = sim.axes[static_cast<size_t>(i)];
        if (!axis.moving) continue;
        int64_t t = now;
        // The last increment is cut off at the end time, so a late call does not carry the axis
        // farther.
        if (now >= axis.end) {
            t = axis.end;
            axis.moving = false;
        }
        const double delta = static_cast<double>(t - axis.start) / axis.msPerUnit;
        if (delta == 0) continue;
        std::atomic<double>& position = context->axes[static_cast<size_t>(i)].position;
        double value = position.load() + delta;
        // Never past the target, not even before the move is over: its time per unit is cut to whole
        // milliseconds, so the axis runs a little fast, and a target on a soft limit must not trip it.
        value = axis.msPerUnit < 0 ? std::max(value, axis.target) : std::min(value, axis.target);
        position.store(value);
        MarkChanged(context, i);
        // Without this the next call would add the same stretch again.
        axis.start = t;
    }
    return 1;
}

// --- output and limit hooks ---------------------------------------------------------------------

int ResetSimOutputs(MachineContext* context)
{
    {
        std::lock_guard<std::mutex> guard(context->ioLock);
        // Outputs 1 and 2 keep their state through a reset; all others go off.
        const bool keep1 = context->outputs.state.TestBit(1);
        const bool keep2 = context->outputs.state.TestBit(2);
        context->outputs.state.Clear();
        context->outputs.state.SetBit(1, keep1);
        context->outputs.state.SetBit(2, keep2);
    }
    context->outputsChanged.store(1);
    return 1;
}

int HaltSim(MachineContext* context)
{
    StopSimMotion(context);
    return ResetSimOutputs(context);
}

int SetSimOutput(MachineContext* context, int output, int on)
{
    // A number outside 0 to 255 is ignored and still answered with 1.
    if (output < 0 || output > 255) return 1;
    {
        std::lock_guard<std::mutex> guard(context->ioLock);
        context->outputs.state.SetBit(output, on != 0);
    }
    context->outputsChanged.store(1);
    return 1;
}

// The soft limits are the simulated machine's limit switches, homed or not, whatever "Enable Soft Limits" says:
// the simulated machine keeps its travel as a real one does (the tick only switches the check before a move). A
// machine that stands beyond one is jogged back: the jog away from the switch is let through. A move longer than
// the Stroke is cut to it and may end exactly on the limit at the far end: the machine was still driven into
// the end of its travel, so the switch there closes (a move that merely ends on a limit leaves it open).
void CheckSimLimits(MachineContext* context)
{
    SimMachine& sim = Sim();
    bool positive = false, negative = false;
    {
        std::lock_guard<std::mutex> guard(sim.lock);
        const int count = std::min<int>(context->axisCount, sim.axisCount);
        for (int i = 0; i < sim.axisCount; ++i) {
            SimAxisMotion& axis = sim.axes[static_cast<size_t>(i)];
            // Worked out afresh on each poll, so the state goes once the axis is back inside its
            // travel.
            axis.limitState = 0;
            if (i >= count) continue;
            const AxisRecord& record = context->axes[static_cast<size_t>(i)];
            const double p = record.position.load();
            // With a limit at 10, an axis at exactly 10 leaves the switch open if its move merely
            // ended there, but closes it if the move was cut to the stroke and drivenIntoEnd is 1.
            if (p > record.softLimitPos || (axis.drivenIntoEnd > 0 && p >= record.softLimitPos)) axis.limitState = 1;
            if (p < record.softLimitNeg || (axis.drivenIntoEnd < 0 && p <= record.softLimitNeg)) axis.limitState = -1;
            positive |= axis.limitState == 1;
            negative |= axis.limitState == -1;
        }
    }
    // The axis lock is released by now, so the two locks are not held together here.
    std::lock_guard<std::mutex> guard(context->ioLock);
    context->inputs.state.SetBit(kLimitInputPositive, positive);
    context->inputs.state.SetBit(kLimitInputNegative, negative);
}

int ReadSimInputs(MachineContext* context)
{
    uint32_t bits = 0;
    {
        std::lock_guard<std::mutex> guard(context->ioLock);
        bits = (context->inputs.state.TestBit(0) ? 0x1u : 0u) | (context->inputs.state.TestBit(1) ? 0x2u : 0u);
    }
    // Only the two low bits follow inputs 0 and 1; the rest of switchState is kept.
    context->switchState.store((context->switchState.load() & ~0x3u) | bits);
    return 1;
}

// Only adds bits and never takes any away. A set bit in limitDirections stands for the negative
// end.
int SimLimitSummary(MachineContext* context)
{
    bool positive, negative;
    {
        std::lock_guard<std::mutex> guard(context->ioLock);
        positive = context->inputs.state.TestBit(kLimitInputPositive);
        negative = context->inputs.state.TestBit(kLimitInputNegative);
    }
    const uint8_t all = static_cast<uint8_t>(AxisBits());
    // Both inputs closed means different axes at opposite ends, so the states of the single axes
    // decide. Axis 0 above its limit and axis 2 below gives on 0x5 and below 0x4.
    if (positive && negative) {
        SimMachine& sim = Sim();
        uint8_t on = 0, below = 0;
        {
            std::lock_guard<std::mutex> guard(sim.lock);
            for (int i = 0; i < sim.axisCount; ++i) {
                const int state = sim.axes[static_cast<size_t>(i)].limitState;
                if (state != 0) on |= static_cast<uint8_t>(1u << i);
                if (state == -1) below |= static_cast<uint8_t>(1u << i);
            }
        }
        context->limitAxes.fetch_or(on);
        context->limitDirections.fetch_or(below);
    } else if (positive) {
        // One input alone does not tell which axis closed it, so all simulated axes are marked:
        // 0x7 with three.
        context->limitAxes.fetch_or(all);
    } else if (negative) {
        context->limitAxes.fetch_or(all);
        context->limitDirections.fetch_or(all);
    }
    return 1;
}

int PollSim(MachineContext* context)
{
    // Must come first: it sets the limit inputs that SimLimitSummary reads.
    CheckSimLimits(context);
    ReadSimInputs(context);
    SimLimitSummary(context);
    return 1;
}

// --- direct moves -------------------------------------------------------------------------------

// A move outside a program: the handler prepares and starts it for the direct-move node, then the block goes
// (the axis motion records keep all the motion needs).
int DirectMove(MachineContext* context, CommandBlock* block)
{
    // Callers pass the new block straight in, so a null from the pool ends up here and the move is
    // answered with 0.
    if (!block) return 0;
    SimMachine& sim = Sim();
    QueueNode& node = sim.directNode;
    node.block = block;
    node.controllerData = &sim.directData;
    PrepareSimMove(context, block, &sim.directData);
    StartSimMove(block, &sim.directData);
    // Cleared before the block is freed, so that the node is not left pointing at a freed block.
    node.block = nullptr;
    FreeBlock(block);
    return 1;
}

void CurrentPosition(MachineContext* context, double out[kMaxAxes])
{
    for (int i = 0; i < kMaxAxes; ++i) out[i] = context->axes[static_cast<size_t>(i)].position.load();
}

int SimMoveNow(MachineContext* context, const double* target, double feed, bool rapid)
{
    double start[kMaxAxes];
    CurrentPosition(context, start);
    double values[kMaxAxes] = {start[0], start[1], start[2], start[3]};
    // Target must hold a value for each simulated axis; further axes keep their position and stay
    // out of the mask.
    for (int i = 0; i < Sim().axisCount; ++i) values[i] = target[i];
    AxisVector end{};
    SetAxisVector(&end, values, static_cast<unsigned>(AxisBits()), CoordMachine);
    return DirectMove(context, rapid ? NewRapidMoveBlock(&end, start) : NewFeedMoveBlock(&end, feed, start));
}

int SimJog(MachineContext* context, uint32_t mask, uint32_t negativeMask)
{
    const int simAxes = Sim().axisCount;
    double start[kMaxAxes];
    CurrentPosition(context, start);
    double target[3] = {start[0], start[1], start[2]};
    const uint32_t moving = mask & static_cast<uint32_t>(AxisBits());
    for (int i = 0; i < simAxes; ++i) {
        if (!(moving & (1u << i))) continue;
        // Jog mode 0 aims a whole stroke away, so the axis runs on until it is stopped or has
        // covered that. From 1 with a stroke of 12, a negative jog aims at -11. Other modes go one
        // jogStep.
        double distance = context->jogMode == 0 ? context->axes[static_cast<size_t>(i)].stroke : context->jogStep;
        if (negativeMask & (1u << i)) distance = -distance;
        target[i] = start[i] + distance;
    }
    const uint32_t flags = context->flags.load();
    // Clipping needs both flags. Without them the jog can pass a limit, and CheckSimLimits then
    // closes the input.
    if ((flags & kFlagSoftLimits) && (flags & kFlagHomed)) {
        AxisLimits limits{};
        for (int i = 0; i < 3; ++i) {
            limits[i][0] = context->axes[static_cast<size_t>(i)].softLimitNeg;
            limits[i][1] = context->axes[static_cast<size_t>(i)].softLimitPos;
        }
        // Works on target in place, so it has to come before the values are copied into the end
        // vector.
        CheckLineLimits(start, target, limits, static_cast<int>(moving & 0x7) | kLimitClip);
    }
    double values[kMaxAxes] = {target[0], target[1], target[2], start[3]};
    AxisVector end{};
    SetAxisVector(&end, values, moving, CoordMachine);
    return DirectMove(context, NewFeedMoveBlock(&end, context->linearFeed, start));
}

// --- pause and resume ---------------------------------------------------------------------------

int SimPause(MachineContext* context)
{
    // Without a feedhold the pause waits for a pause point in the queue and the motion under way
    // goes on.
    if (!(context->flags.load() & kFlagFeedhold)) return QueuePausePoint(context);
    SetMachineFlags(context, kFlagAtPausePoint, 1);
    SetMachineFlags(context, kFlagPauseRequested, 0);
    const QueueNode* current = context->currentNode;
    // Stopping the clock freezes the axes in mid-move with their records intact, so the move goes
    // on from there when the clock runs again. Other blocks leave the clock running.
    if (current && current->block &&
        (current->block->kind == BlockFeedMove || current->block->kind == BlockRapidMove))
        Sim().clock.Pause(true);
    // runningLine counts from 0, the operator's text from 1.
    const std::string text = "Feedhold at Line " + std::to_string(context->runningLine.load() + 1);
    return WaitForOperator(context, text.c_str());
}

// Sets the clock going again, which continues a held move, and takes back all the flags of the
// pause together.
int SimResumeAfterWait(MachineContext* context)
{
    Sim().clock.Pause(false);
    SetMachineFlags(context, kFlagPauseRequested | kFlagAtPausePoint | kFlagFeedhold | kFlagPaused, 0);
    return 1;
}

// --- the hook table -----------------------------------------------------------------------------

int UpdatePosition(MachineContext* c) { return UpdateSimPositions(c); }
int Abort(MachineContext* c)
{
    StopSimMotion(c);
    return 1;
}
int MotorsOff(MachineContext* c) { return Abort(c); }
int UnitsChanged(MachineContext*, int) { return 1; }
// Writes the positions of the simulated axes only, so values needs one entry for each of them.
// Motion under way is not stopped.
int SetPosition(MachineContext* c, const double* values)
{
    SimMachine& sim = Sim();
    {
        // A position set by hand (a reference point taken where the axis stands) is no move into an end: an axis
        // standing on its limit then leaves the switch open, as after any move that ends there.
        std::lock_guard<std::mutex> guard(sim.lock);
        for (int i = 0; i < sim.axisCount; ++i) sim.axes[static_cast<size_t>(i)].drivenIntoEnd = 0;
    }
    for (int i = 0; i < sim.axisCount; ++i) {
        c->axes[static_cast<size_t>(i)].position.store(values[i]);
        MarkChanged(c, i);
    }
    return 1;
}
int MovingAxes(MachineContext*, uint32_t mask)
{
    SimMachine& sim = Sim();
    mask &= static_cast<uint32_t>(AxisBits());
    // A held clock means nothing travels, so no axis counts as moving although the records still
    // say so.
    if (mask == 0 || sim.clock.Paused()) return 0;
    std::lock_guard<std::mutex> guard(sim.lock);
    int moving = 0;
    for (int i = 0; i < sim.axisCount; ++i)
        if ((mask & (1u << i)) && sim.axes[static_cast<size_t>(i)].moving) moving |= 1 << i;
    return moving;
}
int RapidTo(MachineContext* c, const double* target) { return SimMoveNow(c, target, 0, true); }
int FeedTo(MachineContext* c, const double* target, double feed) { return SimMoveNow(c, target, feed, false); }
CommandBlock* TakeDirectNode(MachineContext*) { return Sim().directNode.block; }
// The block passed in is not looked at; what gets freed is the block in the direct-move node, if
// there is one.
int FreeDirectMove(MachineContext*, CommandBlock*)
{
    QueueNode& node = Sim().directNode;
    if (node.block) FreeBlock(node.block);
    node.block = nullptr;
    return 1;
}
intptr_t ReturnOneInternal(MachineContext*, intptr_t, intptr_t) { return 1; }
// The node arrives as an integer. It must have been through phase 4 already, because its move data
// is used as it stands.
intptr_t StartNode(MachineContext*, intptr_t node, intptr_t)
{
    QueueNode* n = reinterpret_cast<QueueNode*>(node);
    if (!n || !n->block) return 0;
    StartSimMove(n->block, static_cast<SimMoveData*>(n->controllerData));
    return 1;
}
intptr_t StartCurrentNode(MachineContext* c, intptr_t, intptr_t)
{
    if (!c->currentNode) return 0;
    return StartNode(c, reinterpret_cast<intptr_t>(c->currentNode), 0);
}
int ReturnOneInt(MachineContext*, int) { return 1; }
int NodeCreated(MachineContext*, QueueNode*, QueueNode*) { return 1; }
// Every queue node carries the move data of the block it holds (given once, when the node pool is made).
int AttachMoveData(MachineContext*, QueueNode* node);
int ReleaseMoveData(MachineContext*, QueueNode* node);
// Waits for all axes, not just those of the block asked about.
int BlockDone(MachineContext*, CommandBlock*) { return AnyAxisMoving() ? 0 : 1; }
int BlockReturnOne(MachineContext*, CommandBlock*) { return 1; }
int RunStartHook(MachineContext* c, int)
{
    if (EngineRecord* engine = EngineOf(c)) {
        // The set is built anew at each run start, so kinds left from before do not stay in it.
        engine->dropWhileStarting.reset();
        for (int kind : {3, 4, 5, 6, 7, 13, 21, 22, 25, 26, 32, 33, 34, 60})
            engine->dropWhileStarting.set(static_cast<size_t>(kind));
    }
    // A run that ended during a feedhold could otherwise leave the clock stopped, and the next one
    // would not move.
    Sim().clock.Pause(false);
    return 1;
}
int RunEndHook(MachineContext*)
{
    Sim().clock.Pause(false);
    return 1;
}
// Supplies no text: the buffer becomes an empty string, the stop code is set to 10 and the result
// is 0.
int ErrorText(MachineContext* c, char* buffer, size_t size)
{
    if (buffer && size) buffer[0] = 0;
    c->stopCode.store(10);
    return 0;
}
int StopAtRunEnd(MachineContext* c) { return Abort(c); }
double AxisPosition(MachineContext* c, int axis)
{
    // An axis out of range reads as 0.0 rather than reaching past the array.
    if (axis < 0 || axis >= c->axisCount || axis >= kMaxAxes) return 0.0;
    return c->axes[static_cast<size_t>(axis)].position.load();
}
int SetFeedOverrideHook(MachineContext*, double factor)
{
    // Rounds to whole percent: a factor of 1.234 becomes 123. A value that is not finite gives
    // 100, and the clamp keeps the conversion to int within range.
    const double percent = std::floor(factor * 100 + 0.5);
    Sim().clock.SetSpeed(std::isfinite(percent) ? static_cast<int>(std::clamp(percent, 0.0, 100000.0)) : 100);
    return 1;
}

// Work that has no counterpart in the simulation, such as switching motors on, gets a hook that
// just returns a fixed result. Several entries share one function, so a change to HaltSim or
// ResetSimOutputs reaches more than one hook.
ControllerHooks MakeSimHooks()
{
    ControllerHooks h;
    h.shutdown = HookReturnOne;
    h.updatePosition = UpdatePosition;
    h.halt = HaltSim;
    h.abortMotion = Abort;
    h.motorsOn = HookReturnOne;
    h.motorsOff = MotorsOff;
    h.resetOutputs = ResetSimOutputs;
    h.movingAxes = MovingAxes;
    h.jogAxes = SimJog;
    h.unitsChanged = UnitsChanged;
    h.unitsChanged2 = UnitsChanged;
    h.jogModeChanged = HookReturnOne;
    h.setMachinePosition = SetPosition;
    h.rapidTo = RapidTo;
    h.feedTo = FeedTo;
    h.takeQueueNode = TakeDirectNode;
    h.giveBackQueueNode = FreeDirectMove;
    h.internal17 = ReturnOneInternal;
    h.internal18 = StartNode;
    h.readInputs = ReadSimInputs;
    h.readOutputs = HookReturnOne;
    h.setOutput = SetSimOutput;
    h.allOutputsOff = ResetSimOutputs;
    h.deriveLimits = SimLimitSummary;
    h.nodeCreated = NodeCreated;
    h.poll = PollSim;
    h.unhandledBlockDone = BlockDone;
    h.internal27 = StartCurrentNode;
    h.dispatchUnhandled = BlockReturnOne;
    h.attachNodeData = AttachMoveData;
    h.releaseNodeData = ReleaseMoveData;
    h.runStart = RunStartHook;
    h.endRun = RunEndHook;
    h.internal33 = ReturnOneInternal;
    h.stopAndReread = HaltSim;
    h.internal35 = ReturnOneInternal;
    h.errorText = ErrorText;
    h.internal39 = ReturnOneInternal;
    h.internal41 = ReturnOneInternal;
    h.checkConnection = ReturnOneInt;
    h.connectionCheckDue = HookReturnZero;
    h.jogSessionBegin = HookReturnOne;
    h.jogSessionEnd = HookReturnOne;
    h.mayContinue = HookReturnZero;
    h.stopAtRunEnd = StopAtRunEnd;
    h.feedOverrideEnabled = ReturnOneInt;
    h.axisPosition = AxisPosition;
    h.mayDispatchPause = HookReturnOne;
    h.homedChanged = ReturnOneInt;
    h.isHomed = HookHomedFromFlag;
    h.currentBlockDone = BlockReturnOne;
    h.pauseRequest = SimPause;
    h.feedOverride = SetFeedOverrideHook;
    h.resumeAfterWait = SimResumeAfterWait;
    return h;
}

// Contexts keep a pointer to this one table, so it has to last as long as the process.
const ControllerHooks kHooks = MakeSimHooks();

// Takes the record given back last and clears it, so nothing of an earlier move remains. The slab
// grows only when none is free.
SimMoveData* TakeMoveData()
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    if (!sim.freeData.empty()) {
        SimMoveData* data = sim.freeData.back();
        sim.freeData.pop_back();
        *data = SimMoveData{};
        return data;
    }
    return &sim.slab.emplace_back();
}

void GiveBackMoveData(SimMoveData* data)
{
    // The direct-move record is kept off the free list; otherwise a queue node could be given it
    // and share it with jogs.
    if (!data || data == &Sim().directData) return;
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    sim.freeData.push_back(data);
}

int AttachMoveData(MachineContext*, QueueNode* node)
{
    // A node that already has a record keeps it; replacing the pointer would lose the old one to
    // the free list.
    if (!node->controllerData) node->controllerData = TakeMoveData();
    return 1;
}

int ReleaseMoveData(MachineContext*, QueueNode* node)
{
    GiveBackMoveData(static_cast<SimMoveData*>(node->controllerData));
    // Cleared so that a second release gives back nothing and the record cannot get onto the free
    // list twice.
    node->controllerData = nullptr;
    return 1;
}

int SetUpDriver(MachineContext* context) { return InstallTestController(context); }

const ControllerDriver kDriver{"simulation", 3, SetUpDriver, SetupTestController};

}  // namespace

// --- public -------------------------------------------------------------------------------------

const ControllerHooks& TestControllerHooks() { return kHooks; }

SimClock& GetSimClock() { return Sim().clock; }

// Drops all motion and limit states but leaves the positions in the context as they are.
void ResetSimMotion(MachineContext* context)
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    for (int i = 0; i < sim.axisCount; ++i) {
        sim.axes[static_cast<size_t>(i)] = SimAxisMotion{};
        MarkChanged(context, i);
    }
}

int SimAxisCount() { return Sim().axisCount; }

// Returns a copy made under the lock, so the caller can read it while the axes go on. An axis out
// of range gives an empty record.
SimAxisMotion GetSimAxisMotion(int axis)
{
    SimMachine& sim = Sim();
    std::lock_guard<std::mutex> guard(sim.lock);
    if (axis < 0 || axis >= sim.axisCount) return {};
    return sim.axes[static_cast<size_t>(axis)];
}

int InstallTestController(MachineContext* context)
{
    context->hooks = &kHooks;
    context->controllerType = 3;
    context->codeFile = MaxAxes() < 4 ? "Lathe.cod" : "testctl.cod";  // the lathe builds read their own codes
    return 1;
}

int SetupTestController(MachineContext* context)
{
    SimMachine& sim = Sim();
    {
        std::lock_guard<std::mutex> guard(sim.lock);
        sim.axisCount = MaxAxes() < 4 ? 2 : 3;
        // The slab and its free list are left alone, since queue nodes may still point at their
        // records.
        sim.axes = {};
        sim.directNode = QueueNode{};
        sim.directData = SimMoveData{};
    }
    context->card = &sim.cardPlaceholder;
    for (int i = 0; i < kMaxAxes; ++i) MarkChanged(context, i);

    // The built-in tables go in first; assigned later, they would overwrite the two move handlers
    // set below.
    context->handlerTable = BuiltInBlockHandlers();
    context->filterTable = BuiltInBlockFilters();
    SetBlockHandler(context, BlockFeedMove, SimMoveHandler);
    SetBlockHandler(context, BlockRapidMove, SimMoveHandler);

    // The simulated machine moves along straight lines only: arcs must reach it broken into segments, whatever
    // the settings say a controller can take whole (a whole arc would be skipped and the run end off its path).
    context->capabilities &= ~uint32_t{kCapModeBit};
    context->runsWholeArcs = false;
    context->blockCapacity = 1;
    // The clock is reset before it starts, so that simulated time begins afresh for this setup.
    sim.clock.Reset(context->clock);
    sim.clock.Start();
    return 1;
}

void RegisterTestController()
{
    RegisterController(kControllerTest, &kDriver);
    SetVerifyEndReset(3, ResetSimMotion);
}

// Turns a block into per-axis targets and times. A feed move from (0, 0) to (3, 4) at feed 60 has
// length 5, so the second axis runs at 48 per minute: 1250 ms per unit and a duration of 5001 ms.
// It also rewrites the mask of the block's end point.
void PrepareSimMove(MachineContext* context, CommandBlock* block, SimMoveData* data)
{
    *data = SimMoveData{};
    AxisVector* end = GetBlockEndPoint(block);
    const double* start = GetBlockStartPoint(block);
    // A block without both end points keeps cleared data and an unchanged mask.
    if (!end || !start) return;
    const bool rapid = block->kind == BlockRapidMove;
    const int simAxes = Sim().axisCount;
    double distance[3] = {};
    unsigned moving = 0;
    for (int i = 0; i < simAxes; ++i) {
        if (!(end->mask & (1u << i))) continue;
        double d = end->values[i] - start[i];
        if (!(std::fabs(d) >= context->minDist)) continue;  // below "MinDist" (or not a number): stays
        const double stroke = context->axes[static_cast<size_t>(i)].stroke;
        if (std::fabs(d) > stroke) {
            // Driven into the end only when the move asked for more by a distance the machine can move: a jog of
            // exactly the Stroke may come out a rounding error longer.
            if (std::fabs(d) - stroke >= context->minDist) data->drivenIntoEnd[static_cast<size_t>(i)] = d < 0 ? -1 : 1;
            d = std::copysign(stroke, d);
        }
        distance[i] = d;
        moving |= 1u << i;
    }
    // Axes that stay are taken out of the block itself, because StartSimMoveLocked goes by this
    // mask: 0x7 with only axis 0 moving becomes 0x1. The upper four bits are kept.
    end->mask = static_cast<uint8_t>((end->mask & 0xF0u) | moving);

    double speed[3] = {};
    if (rapid) {
        // In a rapid each axis runs at the full rapid feed, so a short one arrives before a long
        // one.
        for (double& s : speed) s = context->rapidFeed;
    } else {
        // The feed holds along the path and is split by each axis's share of the length, so the
        // axes of a feed move arrive together.
        const double feed = std::min(GetBlockFeed(block), context->maxFeed);
        double length = 0;
        for (int i = 0; i < simAxes; ++i) length += distance[i] * distance[i];
        length = std::sqrt(length);
        for (int i = 0; i < simAxes; ++i)
            speed[i] = length > 0 ? std::fabs(distance[i] * feed / length) : 0;
    }
    for (int i = 0; i < simAxes; ++i) {
        if (!(moving & (1u << i))) continue;
        const size_t a = static_cast<size_t>(i);
        // Uses the distance after the cut to the stroke, so the target may be nearer than the
        // block's end point.
        data->target[a] = start[i] + distance[i];
        // Feeds are per minute, and 60000 is the milliseconds in one.
        const double perUnit = 60000.0 / speed[i];
        if (!(speed[i] > 0) || !std::isfinite(perUnit) || perUnit <= 0) {
            // No speed to run at (a rapid feed or feed of 0): the move is made at once, in 1 ms. A time per
            // unit that rounds to nothing is never divided by: it stays the exact quotient.
            data->msPerUnit[a] = 1.0 / distance[i];
            data->duration[a] = 1;
            continue;
        }
        // The sign carries the direction, and cutting the fraction makes the axis slightly fast:
        // 1666.67 becomes 1666.
        data->msPerUnit[a] = distance[i] < 0 ? -std::trunc(perUnit) : std::trunc(perUnit);
        if (data->msPerUnit[a] == 0) data->msPerUnit[a] = distance[i] < 0 ? -perUnit : perUnit;
        // Taken from the uncut time per unit and rounded up by 1 ms, so the axis reaches its
        // target before the time is over; the clamp in UpdateSimPositions holds it there.
        data->duration[a] = static_cast<int64_t>(std::fabs(perUnit * distance[i])) + 1;
    }
}

int SimMoveHandler(void* context, BlockLink* item, int phase)
{
    // Handled before item is treated as a queue node.
    if (phase == 6) return CallDefaultBlockHandler(context, item, phase);
    MachineContext* c = AsContext(context);
    QueueNode* node = NodeOf(item);
    // Phases 3 and 8 still go through when a limit is set, and so do moves while no program runs.
    // Otherwise one marked axis is enough to end the run.
    if ((c->flags.load() & kFlagRunning) && c->limitAxes.load() != 0 && phase != 8 && phase != 3) {
        // An axis passed a soft limit: the run ends saying so (the operator asked for no stop).
        c->stopCode.store(kStopSoftwareLimit);
        HaltMachine(c);
        return 0;
    }
    switch (phase) {
    case 4: {
        // A node that was not given a record when it was made gets one here, before PrepareSimMove
        // writes to it.
        if (!node->controllerData) node->controllerData = TakeMoveData();
        PrepareSimMove(c, node->block, static_cast<SimMoveData*>(node->controllerData));
        return 1;
    }
    case 1:
        StartSimMove(node->block, static_cast<SimMoveData*>(node->controllerData));
        return 1;
    // The moving marks are cleared by UpdateSimPositions or a stop, so completion depends on
    // position updates going on. During a feedhold the marks stay set and the block remains open.
    case 2: return AnyAxisMoving() ? 0 : 1;
    default: return 1;
    }
}
