/*
 * Runs one M6 as a resumable state machine. RunToolChange is the sequence block's step: it lets
 * Advance walk the job's states until one yields blocks, then queues them. Those blocks are moves,
 * marks, messages and callbacks, and the callbacks reach the accessory board later, when their
 * turn comes. The job's curPos therefore runs ahead of the machine, while the callbacks work on
 * live sensors and on the actual station table. A callback that finds a sensor wrong sets the
 * context's stop code and ends normally. The packed callback arguments are also decoded by
 * DescribeToolChangeBlock, so a change of layout must be made in both places.
 */
#include "core/toolchanger/ToolChangeSequence.h"

#include "core/base/BlockPool.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/MotionNodePool.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Shares the group field with station numbers 0..3, so it must stay outside that range.
constexpr int kDrawbarGroup = 10;
// Bit 30 lies above the group (bits 16..23) and the value (bit 0), so the masks in OutputStep drop
// it.
constexpr std::intptr_t kWaitForSensor = std::intptr_t{1} << 30;
constexpr int kCheckInPosition = 0;
constexpr int kCheckSpindle = 4;
constexpr int kCheckStationTool = 6;
// Bounds the run of states that make no block, so one call ends even if the states were to loop.
constexpr int kMaxQuietStates = 400;

static_assert(sizeof(void*) >= 8, "a delay step packs its time and its check into the argument");

// The argument is a packed integer stored in a pointer; it must not be dereferenced.
std::intptr_t Arg(BlockLink* item) { return reinterpret_cast<std::intptr_t>(AsNode(item)->block->callback.argument); }
void* AsArg(std::intptr_t v) { return reinterpret_cast<void*>(v); }

// A step that is complete at its start gets neither poll nor finish.
int Complete(BlockLink* item)
{
    // Phase 3 is skipped as well, so a step must complete this way before it shows a prompt that
    // phase 3 would clear.
    AsNode(item)->handler = nullptr;
    return 1;
}

void MarkExclusive(BlockLink* item) { AsNode(item)->flags |= kNodeExclusive; }

void SetStop(MachineContext* c, uint8_t code)
{
    // The exchange succeeds only from 0, so the first stop code stays and a later failure does not
    // replace it.
    uint8_t none = 0;
    c->stopCode.compare_exchange_strong(none, code);
}

// Stop code 28 with a text of the tool changer's own, as a failing block's message.
void StopWithText(MachineContext* c, const char* text)
{
    if (EngineRecord* engine = EngineOf(c)) {
        // The engine owns the record and the context holds a plain pointer to it, so both must be
        // replaced together.
        auto record = std::make_unique<RunErrorRecord>();
        record->line = c->currentLine.load();
        record->text = text;
        engine->lastError = std::move(record);
        c->errorRecord = engine->lastError.get();
    }
    // Set last, so the text is already in place when the code is seen.
    SetStop(c, 28);
}

// Where the simulated sensors do not follow the outputs, a comparison would fail on a good change,
// so the steps skip it.
bool SensorsChecked() { return AccSensorsFollowOutputs(); }

bool Follows(int group, int value)
{
    // The sensors answer 0 or 1, so value must be exactly 0 or 1 for the comparison to hold.
    return group == kDrawbarGroup ? AccDrawbarUnclamped() == value : AccStationRaised(group) == value;
}

const char* FollowText(int group)
{
    return group == kDrawbarGroup ? "Error opening/closing draw bar" : "Error raising or lowering tool station";
}

// --- the soft-limit block and the pause after low air pressure ------------------------------------

// The soft-limit block: the tool-change mark's callback, which suspends the travel check of moves from its
// start (argument 0) to the end of the change (argument 1).
CommandBlock* NewSoftLimitBlock(int argument) { return NewCallbackBlock(ToolChangeMarkCallback, AsArg(argument)); }
// Read when state 1 is prepared: a mark already set means someone else suspended the check, and
// this change then leaves the restoring to them.
bool SoftLimitsSuspended(MachineContext* c) { return c->toolChangeMark.load() != 0; }
std::string DescribeSoftLimitBlock(const CommandBlock* b)
{
    // An empty text for other callbacks lets DescribeToolChangeBlock use this as its last resort.
    if (b->callback.function != ToolChangeMarkCallback) return {};
    return b->callback.argument ? "atc soft limits restore" : "atc soft limits suspend";
}

// After a long wait for air: the check goes again at the head of the dispatch queue, behind an operator pause.
void PauseAfterLowPressure(MachineContext* c, QueueNode* node)
{
    // The finishing node keeps its own block, so the second check needs a copy. If the copy or a
    // node cannot be had, the check is dropped but the operator pause still takes place.
    CommandBlock* copy = CloneBlock(node->block);
    QueueNode* again = copy ? AllocMotionNode() : nullptr;
    if (again) {
        again->block = copy;
        again->handler = GetBlockHandler(EngineOf(c), BlockCallback);
        // The node goes straight onto the ready queue, so its phase 4 is called by hand; that is
        // where the steps here set their exclusive flag.
        if (again->handler) again->handler(c, again, 4);
        BlockListPushFront(&c->readyQueue, again);
    } else {
        FreeBlock(copy);
    }
    // Stop code 2 when the operator does not continue.
    if (!WaitForOperator(c, "Air Pressure has been restored.  Ready to continue.")) SetStop(c, 2);
}

// --- the steps (kind-42 callbacks) -----------------------------------------------------------------

int AirWaitStep(void* context, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase != 1 && phase != 2 && phase != 3) return 1;
    MachineContext* c = AsContext(context);
    switch (phase) {
    case 1:
        // With enough air at the start there is no prompt, no poll and no pause.
        if (AccAirPressureOk()) return Complete(item);
        Operator().SendRunPrompt("Waiting for Sufficient Air Pressure...");
        // Holds the start of the wait here, not its end; phase 3 subtracts it to get the time
        // waited.
        AsNode(item)->deadline = ContextNowMs(c);
        return 1;
    // The sensor value is the poll result: 0 keeps the step waiting, 1 ends it.
    case 2: return AccAirPressureOk();
    default: {
        Operator().PostRunStatus(0, nullptr);
        AtcState* s = c->toolChanger;
        // With DelayPressure 5000, a wait from 1000 to 6000 ms gives 5000 and pauses; one that
        // ends at 5999 does not.
        if (s && s->PauseLowPress && ContextNowMs(c) - AsNode(item)->deadline >= s->DelayPressure)
            PauseAfterLowPressure(c, AsNode(item));
        return 1;
    }
    }
}

int SpindleStopStep(void*, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase == 1) {
        if (!AccSpindleRotating()) return Complete(item);
        Operator().SendRunPrompt("Waiting for Spindle to Stop Rotating...");
        return 1;
    }
    // Inverted because the sensor reads 1 while the spindle turns, whereas a poll must return 1
    // when done.
    if (phase == 2) return AccSpindleRotating() ? 0 : 1;
    if (phase == 3) Operator().PostRunStatus(0, nullptr);
    return 1;
}

// The board's output; with kWaitForSensor the step lasts until the sensor follows, at most the delay that
// belongs to the output, since no delay step follows it in the sequence.
int OutputStep(void* context, BlockLink* item, int phase)
{
    if (phase != 1 && phase != 2) return 1;
    MachineContext* c = AsContext(context);
    const std::intptr_t arg = Arg(item);
    // Raising station index 2 with a wait packs as 2 << 16 | 1 | bit 30, which unpacks to group 2
    // and value 1.
    const int group = static_cast<int>((arg >> 16) & 0xFF);
    const int value = static_cast<int>(arg & 1);
    if (phase == 1) {
        if (group == kDrawbarGroup)
            AccSetDrawbar(value);
        else
            AccSetStation(group, value);
        // The actuator's own result is not used. Failure is judged by the polls below or, without
        // the wait flag, by the delay step that follows in the sequence.
        if (!(arg & kWaitForSensor) || !SensorsChecked() || Follows(group, value)) return Complete(item);
        AtcState* s = c->toolChanger;
        const int delay = s ? (group == kDrawbarGroup ? s->DelayRelease : s->DelayRaise) : 0;
        // Without a changer state the delay is 0, so the first poll that does not see the sensor
        // follow stops the run.
        AsNode(item)->deadline = ContextNowMs(c) + delay;
        return 1;
    }
    // Tested before the deadline, so a sensor that followed in time still passes when the poll
    // itself comes late.
    if (Follows(group, value)) return 1;
    if (ContextNowMs(c) < AsNode(item)->deadline) return 0;
    // The step returns 1 after setting the stop; returning 0 would keep it polling.
    StopWithText(c, FollowText(group));
    return 1;
}

// Delay: the argument's low 32 bits are milliseconds; its high bits, when set, name the output whose sensor
// must have followed by the end of the delay (group << 16 | value, with bit 31 marking that there is one).
int DelayStep(void* context, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase != 1) return 1;
    // Bit 63 is set when a check is present, so the value is made unsigned to keep the right shift
    // from dragging in sign bits.
    const auto arg = static_cast<std::uint64_t>(Arg(item));
    // The whole delay is spent inside phase 1; the sensor is looked at once, after it.
    AccDelay(static_cast<int>(arg & 0xFFFFFFFF));
    const auto check = static_cast<std::uint32_t>(arg >> 32);
    if ((check & 0x80000000u) && SensorsChecked()) {
        const int group = static_cast<int>((check >> 16) & 0xFF);
        if (!Follows(group, static_cast<int>(check & 1))) StopWithText(AsContext(context), FollowText(group));
    }
    return Complete(item);
}

int SensorCheckStep(void* context, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase != 1) return 1;
    MachineContext* c = AsContext(context);
    const std::intptr_t arg = Arg(item);
    const int group = static_cast<int>(arg >> 16);
    const int value = static_cast<int>(arg & 0xFFFF);
    // This is a table update, not a sensor test, so it runs even where sensors are not checked.
    // Station index 1 with tool 7 arrives as 0x0107; the layout leaves eight bits for the tool
    // number.
    if (group == kCheckStationTool) {
        SetStationTool(c->toolChanger, (value >> 8) & 0xFF, value & 0xFF);
    } else if (SensorsChecked()) {
        if (group == kCheckInPosition && !AccToolInPosition()) SetStop(c, 33);
        // AccToolInSpindle gives 2 while the drawbar is unclamped. That counts as not empty here
        // and as present in the test below, so both checks belong after the drawbar has been
        // clamped.
        if (group == kCheckSpindle && value == 1 && AccToolInSpindle() != 0) SetStop(c, 35);
        if (group == kCheckSpindle && value == 0 && AccToolInSpindle() == 0) SetStop(c, 34);
    }
    return Complete(item);
}

int SpindleStationStep(void* context, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase != 1) return 1;
    // Changes the actual station as the block executes; the planned one is not touched here.
    if (AtcState* s = AsContext(context)->toolChanger) s->spindleStation.store(static_cast<int>(Arg(item)));
    return Complete(item);
}

int ReferenceToolStep(void* context, BlockLink* item, int phase)
{
    if (phase == 4) MarkExclusive(item);
    if (phase != 1) return 1;
    const int done = PromptReferenceToolChange(AsContext(context), static_cast<int>(Arg(item)));
    // The handler is cleared whatever the operator answered, so no poll repeats the prompt.
    Complete(item);
    return done ? 1 : 0;
}

// --- emitting ----------------------------------------------------------------------------------------

// The blocks of one call, in the order they are to run; queued last one first.
class Emitter {
public:
    Emitter(EngineRecord* engine, ToolChangeJob& job) : engine_(engine), job_(job) {}
    ~Emitter()
    {
        // Frees what was never queued; Queue empties the list, so blocks handed over are not freed
        // twice.
        for (CommandBlock* b : blocks_) FreeBlock(b);
    }

    void Add(CommandBlock* block)
    {
        // A null block is still pushed: the list is then not empty, which ends the loop in
        // RunToolChange at once and lets it see the failure.
        if (!block) failed_ = true;
        blocks_.push_back(block);
    }
    void Step(BlockHandler function, std::intptr_t argument) { Add(NewCallbackBlock(function, AsArg(argument))); }
    void Move(unsigned axes, double x, double y, double z)
    {
        const double wanted[kMaxAxes] = {x, y, z, 0};
        double to[kMaxAxes];
        // Axes outside the mask keep their planned position, so Move(0x3, x, y, 0) leaves Z where
        // it was despite the 0. Mask bits are 1 for X, 2 for Y and 4 for Z.
        for (int i = 0; i < kMaxAxes; ++i) to[i] = (axes & (1u << i)) ? wanted[i] : job_.curPos[i];
        AxisVector v{};
        SetAxisVector(&v, to, axes, CoordMachine);
        Add(NewRapidMoveBlock(&v, job_.curPos));
        // Advanced when the move is emitted, not when it is made, so the next move starts where
        // this one will end.
        for (int i = 0; i < kMaxAxes; ++i) job_.curPos[i] = to[i];
    }
    void AirWait() { Step(AirWaitStep, 0); }
    void Output(int group, int value, bool waitForSensor)
    {
        Step(OutputStep, (std::intptr_t{group} << 16) | value | (waitForSensor ? kWaitForSensor : 0));
    }
    void Delay(int ms, int group, int value)
    {
        // Drawbar open gives 0x800A0001: bit 31 says there is a check, 0x0A is the group and the
        // last bit the expected value.
        const std::uint64_t check = 0x80000000u | (static_cast<std::uint32_t>(group) << 16) | (value & 1);
        // A negative delay becomes 0, and the unsigned cast keeps the low half from spilling sign
        // bits into the check.
        Step(DelayStep, static_cast<std::intptr_t>((check << 32) | static_cast<std::uint32_t>(ms < 0 ? 0 : ms)));
    }
    void Check(int group, int value) { Step(SensorCheckStep, (std::intptr_t{group} << 16) | value); }

    bool Empty() const { return blocks_.empty(); }
    bool Failed() const { return failed_; }
    void Queue()
    {
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) QueueBlock(engine_, *it);
        // The queue owns the blocks now, so they must leave this list before the destructor runs.
        blocks_.clear();
    }
    void Drop()
    {
        for (CommandBlock* b : blocks_) FreeBlock(b);
        blocks_.clear();
        failed_ = false;
    }

private:
    EngineRecord* engine_;
    ToolChangeJob& job_;
    std::vector<CommandBlock*> blocks_;
    bool failed_ = false;
};

// One state of the sequence: acts on the job's state and moves it on.
void Advance(MachineContext* c, AtcState& s, ToolChangeJob& j, Emitter& out)
{
    const int from = j.fromStation;
    const int to = j.toStation;
    // Falls back to index 0 only to keep the table lookups in range when there is no real station.
    const auto f = static_cast<std::size_t>(IsAtcStation(from) ? from : 0);
    const auto t = static_cast<std::size_t>(IsAtcStation(to) ? to : 0);
    // The next state is set before the switch, so a case that jumps simply overwrites it.
    const int state = j.state++;
    switch (state) {
    case 0:
        for (int i = 0; i < kMaxAxes; ++i) j.curPos[i] = j.startPos[i];
        out.Add(NewMarkBlock(1));
        break;
    case 1:
        if (!SoftLimitsSuspended(c)) {
            // Added ahead of the first move so that the moves towards the stations run with the
            // travel check off.
            out.Add(NewSoftLimitBlock(0));
            j.limitsSuspended = 1;
        }
        // Z goes to machine 0 before any sideways travel.
        out.Move(0x4, 0, 0, 0);
        break;
    case 2:
        if (j.spindleState) out.Add(NewSpindleWaitBlock(0));
        if (j.autoRemove)
            j.state = 180;
        else if (j.newTool == j.oldTool)
            j.state = j.newTool != 0 ? 152 : (j.manual ? 180 : 152);
        else if (j.kind == 1)
            j.state = 100;
        break;
    // Put-away begins beside the station. With stationX 100 and DX 30 the spindle stops at 130,
    // and state 8 slides it in to 100.
    case 3: out.Move(0x3, s.stationX[f] + s.DX, s.stationY[f], 0); break;
    case 4: out.AirWait(); break;
    // The station must be up before Z goes down beside it, and no delay step follows, so this
    // output waits for its own sensor.
    case 5: out.Output(from, 1, true); break;
    case 6: out.Move(0x4, 0, 0, s.stationZ[f]); break;
    // The spindle must be still before state 8 slides its tool sideways into the station.
    case 7: out.Step(SpindleStopStep, 0); break;
    case 8: out.Move(0x1, j.curPos[0] - s.DX, 0, 0); break;
    case 9: out.Check(kCheckInPosition, 0); break;
    case 10: out.AirWait(); break;
    case 11: out.Output(kDrawbarGroup, 1, false); break;
    case 12: out.Delay(s.DelayRelease, kDrawbarGroup, 1); break;
    case 13: out.AirWait(); break;
    // The drawbar has been open since state 11, so lowering the station draws the tool out of the
    // spindle.
    case 14: out.Output(from, 0, false); break;
    case 15: out.Delay(s.DelayRaise, from, 0); break;
    case 16:
        out.Add(NewToolBlock(0));
        // Records the spindle as holding no station's tool once the blocks before it have run, so
        // the actual state follows the machine.
        out.Step(SpindleStationStep, kAtcNoStation);
        break;
    // Three ways on: the reference tool by hand, an empty spindle to be clamped (kind 2), or a
    // pick-up from the new station.
    case 17: j.state = (j.manual && j.newTool == 0) ? 180 : (j.kind == 2 ? 18 : 115); break;
    case 18: out.Move(0x4, 0, 0, 0); break;
    case 19: out.AirWait(); break;
    case 20: out.Output(kDrawbarGroup, 0, false); break;
    case 21: out.Delay(s.DelayRelease, kDrawbarGroup, 0); break;
    case 22:
        // Value 1 demands an empty spindle; the pick-up is then skipped and the change goes to the
        // return move.
        out.Check(kCheckSpindle, 1);
        j.state = 151;
        break;
    case 100:
        out.AirWait();
        out.Output(kDrawbarGroup, 1, true);
        j.state = 115;
        break;
    case 115:
        if (!IsAtcStation(to)) {
            // Nothing to pick up from: the change ends with the drawbar clamped, as a plain removal does.
            out.AirWait();
            out.Output(kDrawbarGroup, 0, true);
            j.state = 175;
        } else if (j.placeTool) {
            // The message waits for the operator, and the next state is 116, which records the
            // placed tool.
            out.Move(0x4, 0, 0, 0);
            char text[96];
            std::snprintf(text, sizeof text, "Please place tool %d in station %d", j.newTool, to + 1);
            out.Add(NewMessageBlock(kMessageWait, text, 2));
        } else {
            j.state = 120;
        }
        break;
    case 116:
        // Made a callback so that the table changes after the operator has answered, not while the
        // sequence is being prepared.
        out.Check(kCheckStationTool, (to << 8) | (j.newTool & 0xFF));
        j.state = 120;
        break;
    // Z is not in the mask: after a put-away without a placing prompt the spindle crosses at the
    // old station's Z, that station having been lowered.
    case 120: out.Move(0x3, s.stationX[t], s.stationY[t], 0); break;
    // With stationZ -50 and DZ 2 the spindle waits at -48; state 136 takes it down to -50 after
    // clamping.
    case 121: out.Move(0x4, 0, 0, s.stationZ[t] + s.DZ); break;
    case 122: out.AirWait(); break;
    // The drawbar is still open here, so the rising station brings the tool to the spindle before
    // state 126 clamps it.
    case 123: out.Output(to, 1, false); break;
    case 124: out.Delay(s.DelayRaise, to, 1); break;
    case 125: out.AirWait(); break;
    case 126: out.Output(kDrawbarGroup, 0, false); break;
    case 127: out.Delay(s.DelayRelease, kDrawbarGroup, 0); break;
    // Value 0 demands a tool in the spindle, checked before the next state records it as loaded.
    case 128: out.Check(kCheckSpindle, 0); break;
    case 129:
        out.Add(NewToolBlock(j.newTool));
        out.Step(SpindleStationStep, to);
        break;
    case 130:
        out.Check(kCheckInPosition, 0);
        j.state = 136;
        break;
    case 136: out.Move(0x4, 0, 0, j.curPos[2] - s.DZ); break;
    // Leaves sideways by DX, the reverse of state 8, before the station is lowered.
    case 137: out.Move(0x1, j.curPos[0] + s.DX, 0, 0); break;
    case 138: out.AirWait(); break;
    case 139: out.Output(to, 0, false); break;
    case 140:
        out.Delay(s.DelayRaise, to, 0);
        j.state = 150;
        break;
    case 150: out.Move(0x4, 0, 0, 0); break;
    // Returns above the block's end point; Z stays at 0 from the state before.
    case 151: out.Move(0x3, j.target.values[0], j.target.values[1], 0); break;
    case 152:
        if (j.spindleState) {
            // Gives the spindle back the state it had at the M6, after state 2 had it stopped.
            out.Add(NewSpindleWaitBlock(j.spindleState));
            j.state = 175;
        } else {
            j.state = 153;
        }
        break;
    case 153: j.state = 175; break;
    case 175:
        // Restores the travel check only if this change suspended it.
        if (j.limitsSuspended) out.Add(NewSoftLimitBlock(1));
        out.Add(NewMarkBlock(0));
        j.state = -1;
        break;
    case 180:
        // The reference tool by hand: first out, or straight in. A change coming from state 17
        // already has its drawbar open, so the middle branch only moves back to where the block
        // started.
        if (j.remove) {
            j.state = 185;
        } else if (j.oldTool != 0) {
            out.Move(0x4, 0, 0, 0);
        } else {
            out.AirWait();
            out.Output(kDrawbarGroup, 1, true);
            j.state = 182;
        }
        break;
    case 181: out.Move(0x3, j.startPos[0], j.startPos[1], 0); break;
    case 182:
        out.Step(ReferenceToolStep, 1);
        j.state = 175;
        break;
    case 185:
        out.Step(ReferenceToolStep, 0);
        j.state = 188;
        break;
    case 188:
        if (j.autoRemove) {
            // The unknown tool is out, so the change goes on as a pick-up; otherwise the drawbar
            // is clamped and the change ends.
            j.state = 115;
        } else {
            out.AirWait();
            out.Output(kDrawbarGroup, 0, true);
            j.state = 175;
        }
        break;
    // Numbers without a case make no block; the increment above has already moved the job on.
    default: break;
    }
}

}  // namespace

int RunToolChange(void* engineArg, BlockLink* item)
{
    CommandBlock* block = static_cast<CommandBlock*>(item);
    auto* job = static_cast<ToolChangeJob*>(block->sequence.data);
    // A null engine means the sequence is being discarded: the job belongs to the block and is
    // deleted here, with the pointer cleared so a second call finds nothing.
    if (!engineArg) {
        delete job;
        block->sequence.data = nullptr;
        return 1;
    }
    EngineRecord* engine = static_cast<EngineRecord*>(engineArg);
    MachineContext* c = engine->context;
    AtcState* s = c ? c->toolChanger : nullptr;
    if (!job || !s || job->state < 0) {
        // Flags of -1 mark the sequence as ended.
        block->sequence.flags = -1;
        return 1;
    }
    // Advance changes state, curPos and limitsSuspended as it goes, so a retry needs the whole job
    // back as it was.
    const ToolChangeJob before = *job;
    Emitter out(engine, *job);
    // States that make no block go straight on to the next one.
    for (int i = 0; i < kMaxQuietStates && out.Empty() && job->state >= 0; ++i) Advance(c, *s, *job, out);
    // The stop goes behind the step's blocks, so the pause comes after they have run.
    if ((c->flags.load() & kFlagSingleStep) && s->DebugM6) out.Add(AllocBlock(BlockProgramStop));
    if (out.Failed()) {
        // The pool ran short: this step is tried again at the next engine step.
        out.Drop();
        *job = before;
        // The flags stay untouched, so the sequence is still alive and is called again.
        return 1;
    }
    out.Queue();
    // Set after queuing, so a last state that ran short of blocks is not lost.
    if (job->state < 0) block->sequence.flags = -1;
    return 1;
}

// Takes over the job, which RunToolChange deletes when called without an engine.
CommandBlock* NewToolChangeBlock(ToolChangeJob* job) { return NewSequenceBlock(0, job, RunToolChange); }

std::string DescribeToolChangeBlock(const CommandBlock* b)
{
    if (!b) return {};
    if (b->kind == BlockMark) return "atc mark " + std::to_string(b->mode.value);
    if (b->kind == BlockSequence && b->sequence.step == RunToolChange) return "atc sequence";
    if (b->kind != BlockCallback) return {};
    const BlockHandler f = b->callback.function;
    const auto arg = reinterpret_cast<std::intptr_t>(b->callback.argument);
    auto output = [](int group, int value) {
        return group == kDrawbarGroup ? std::string(value ? "drawbar open" : "drawbar clamp")
                                      : "station " + std::to_string(group + 1) + (value ? " up" : " down");
    };
    if (f == AirWaitStep) return "atc air wait";
    if (f == SpindleStopStep) return "atc spindle stop wait";
    if (f == OutputStep)
        return "atc output " + output(static_cast<int>((arg >> 16) & 0xFF), static_cast<int>(arg & 1)) +
               (arg & kWaitForSensor ? " (wait for sensor)" : "");
    if (f == DelayStep) {
        const auto v = static_cast<std::uint64_t>(arg);
        // Same layout as Emitter::Delay: check in the high half, milliseconds in the low half.
        const auto check = static_cast<std::uint32_t>(v >> 32);
        std::string text = "atc delay " + std::to_string(v & 0xFFFFFFFF);
        if (check & 0x80000000u) text += " check " + output(static_cast<int>((check >> 16) & 0xFF), check & 1);
        return text;
    }
    if (f == SensorCheckStep) {
        const int group = static_cast<int>(arg >> 16), value = static_cast<int>(arg & 0xFFFF);
        if (group == kCheckInPosition) return "atc check tool in position";
        if (group == kCheckSpindle) return value ? "atc check spindle empty" : "atc check tool in spindle";
        return "atc station " + std::to_string(((value >> 8) & 0xFF) + 1) + " holds tool " +
               std::to_string(value & 0xFF);
    }
    if (f == SpindleStationStep)
        return "atc spindle station " + (IsAtcStation(static_cast<int>(arg)) ? std::to_string(arg + 1) : std::string("none"));
    if (f == ReferenceToolStep) return arg ? "atc reference tool insert" : "atc reference tool remove";
    return DescribeSoftLimitBlock(b);
}
