/*
 * Puts shared bookkeeping around the controller's hook table: a routine does its own part on the
 * context, calls the slot if it is filled and otherwise gives a default answer. Positions travel
 * from the axis records, by way of change marks, to the position server; offsets are summed here
 * and published to the same server. The input and output sets are read under ioLock, which is
 * released before a hook is called. The motion target has no lock and relies on a sequence count.
 * Several lookups use the global context and fall back to a fixed answer when none is set.
 */
#include "core/context/MachineContext.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <new>
#include <thread>

#include "core/base/AxisVector.h"
#include "core/base/CommandBlock.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"

namespace {

// The destructor does not clear this pointer itself, so it has to be replaced before the context
// goes away, or the lookups would read a dead object.
std::atomic<MachineContext*> g_context{nullptr};

// All slots are null, so a context without a controller takes the same default path as a
// controller that leaves a slot empty.
const ControllerHooks kNoHooks{};

const ControllerHooks& Hooks(MachineContext* context) {
    return context->hooks ? *context->hooks : kNoHooks;
}

bool BitOf(const BitSet256& set, int n) { return set.TestBit(n); }

std::atomic<void (*)(MachineContext*)> g_contextGone{nullptr};

}  // namespace

MachineContext::MachineContext() {
    // Bit i stands for axis i in the axis masks used below: 1, 2, 4 and 8.
    for (int i = 0; i < 4; ++i) {
        axes[i].index = static_cast<uint8_t>(i);
        axes[i].bit = static_cast<uint8_t>(1u << i);
        axes[i].letter = static_cast<uint8_t>('X' + i);
    }
}

MachineContext::~MachineContext()
{
    // Only a context with an engine is announced. The members are still alive at this point, so
    // the hook can use the record. Reset comes through here too, since it calls the destructor.
    if (engine)
        if (void (*gone)(MachineContext*) = g_contextGone.load()) gone(this);
}

void SetContextGoneHook(void (*hook)(MachineContext* context)) { g_contextGone.store(hook); }

void MachineContext::Reset() {
    // Everything but the axis count and what the context works with goes back to a new context's
    // state; the record is rebuilt in place so no field can be forgotten.
    const uint8_t keepAxisCount = axisCount;
    plat::Clock* keepClock = clock;
    SimulatedTime* keepTime = simulatedTime;
    MachineSettingsReader* keepSettings = settings;
    // The old record ends here, which is why the values to keep were copied to locals first. The
    // mutex and the atomics are rebuilt as well, so no other thread may be using the context or
    // holding ioLock meanwhile. The hook table, the engine and the position server are not carried
    // over.
    this->~MachineContext();
    new (this) MachineContext();
    axisCount = keepAxisCount;
    clock = keepClock;
    simulatedTime = keepTime;
    settings = keepSettings;
}

MachineContext* GetMachineContext() { return g_context.load(); }

void SetMachineContext(MachineContext* context) { g_context.store(context); }

uint8_t GetControllerType() {
    MachineContext* context = GetMachineContext();
    return context ? context->controllerType : 0;
}

// --- flag words ----------------------------------------------------------------------------------

namespace {

uint32_t ApplyBits(std::atomic<uint32_t>& word, uint32_t bits, int on) {
    // The engine sets and clears its bits every step, mostly to what they are already: only a real change
    // pays for the locked read-modify-write.
    const uint32_t now = word.load();
    // The shortcut needs all the bits to agree: with bits 0x6 and a word of 0x2, switching on
    // still goes to the fetch_or and gives 0x6, while switching them off in a word of 0x1 returns
    // at once.
    if ((now & bits) == (on ? bits : 0u)) return now;
    // The fetch operations return the word from before, so the change is applied once more to give
    // the caller the new value.
    return on ? (word.fetch_or(bits) | bits) : (word.fetch_and(~bits) & ~bits);
}

}  // namespace

int SetMachineFlags(MachineContext* context, uint32_t bits, int on) {
    // The controller is asked before the word changes, so a refusal leaves the flags as they were.
    // An empty slot counts as consent.
    if (auto veto = Hooks(context).vetoFlags; veto && veto(context, bits, on) == 0) return 0;
    ApplyBits(context->flags, bits, on);
    return 1;
}

// No veto slot covers these flags, and the result is the whole word after the change, not a
// success code.
uint32_t SetExtraFlags(MachineContext* context, uint32_t bits, int on) {
    return ApplyBits(context->extraFlags, bits, on);
}

int SetFlags2(MachineContext* context, uint32_t bits, int on) {
    if (auto veto = Hooks(context).vetoFlags2; veto && veto(context, bits, on) == 0) return 0;
    ApplyBits(context->flags2, bits, on);
    return 1;
}

// --- machine state through the hooks -------------------------------------------------------------

int UpdateMachinePosition(MachineContext* context) {
    // Set ahead of the hook and regardless of its answer, so the next PublishChangedPositions
    // looks at the axis marks even after a failed read.
    context->positionsChanged.store(1);
    auto hook = Hooks(context).updatePosition;
    return hook ? hook(context) : 1;
}

int AbortMotion(MachineContext* context) {
    // Unlike MarkHalted, this leaves the mark of the enabled drives alone.
    context->stopMarks.fetch_or(kStopMarkStopRequested);
    auto hook = Hooks(context).abortMotion;
    return hook ? hook(context) : 1;
}

namespace {

void MarkHalted(MachineContext* context) {
    context->stopMarks.fetch_or(kStopMarkStopRequested);
    context->stopMarks.fetch_and(static_cast<uint8_t>(~kStopMarkDrivesEnabled));
    // Must run before the caller's hook can switch outputs off: the delay is restarted only while
    // the spindle output still reads as on.
    RestartSpindleDelay(context);
}

}  // namespace

int HaltMachine(MachineContext* context) {
    MarkHalted(context);
    auto hook = Hooks(context).halt;
    return hook ? hook(context) : 1;
}

int StopMotionAtRunEnd(MachineContext* context) {
    MarkHalted(context);
    auto hook = Hooks(context).stopAtRunEnd;
    return hook ? hook(context) : 1;
}

int ResumeAfterStop(MachineContext* context) {
    context->stopMarks.fetch_and(static_cast<uint8_t>(~kStopMarkStopRequested));
    // The stored axis positions become the place to resume from. No hook re-reads them here, so
    // they have to be up to date before the call.
    for (size_t i = 0; i < context->resumePosition.size(); ++i) {
        context->resumePosition[i] = context->axes[i].position.load();
    }
    return 1;
}

int EnableMotors(MachineContext* context, int on) {
    const bool enabled = context->stopMarks.load() & kStopMarkDrivesEnabled;
    // Switching on is skipped when the mark is already set, but switching off goes to the
    // controller whatever the mark says.
    if (on && enabled) return 1;
    auto hook = on ? Hooks(context).motorsOn : Hooks(context).motorsOff;
    const int result = hook ? hook(context) : 1;
    // The mark follows what the drives did: on when switching on worked, off when switching off worked.
    const bool nowEnabled = on ? result != 0 : result == 0 && enabled;
    if (nowEnabled) {
        context->stopMarks.fetch_or(kStopMarkDrivesEnabled);
    } else {
        context->stopMarks.fetch_and(static_cast<uint8_t>(~kStopMarkDrivesEnabled));
    }
    return result;
}

int ResetOutputs(MachineContext* context) {
    // Comes before the hook for the same reason as in MarkHalted.
    RestartSpindleDelay(context);
    auto hook = Hooks(context).resetOutputs;
    return hook ? hook(context) : 1;
}

int SwitchOutputsOff(MachineContext* context) {
    RestartSpindleDelay(context);
    auto hook = Hooks(context).allOutputsOff;
    return hook ? hook(context) : 1;
}

void RestartSpindleDelay(MachineContext* context) {
    if (TestOutputBit(context, kSpindleOutput)) {
        // Milliseconds become nanoseconds, widened first: 3000 ms is 3000000000 ns, more than a
        // signed 32-bit integer holds. With the spindle output off, the earlier ready time stays
        // in force.
        context->spindleReadyNs.store(ContextNowNs(context) + int64_t{context->cycleDelayMs} * 1000000);
    }
}

plat::Clock& ContextClock(MachineContext* context)
{
    // Ready times have to be set and compared through this same clock, since a context with a
    // clock of its own need not follow the system's.
    return context->clock ? *context->clock : plat::SystemClock::instance();
}

int64_t ContextNowNs(MachineContext* context) { return ContextClock(context).now().time_since_epoch().count(); }

int64_t ContextNowMs(MachineContext* context)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(ContextClock(context).now().time_since_epoch()).count();
}

uint32_t AllowedJogAxes(MachineContext* context, uint32_t mask, uint32_t directions) {
    if (context->switchState.load() & 0x1) return 0;
    const uint32_t limitAxes = context->limitAxes.load();
    const uint32_t limitDirections = context->limitDirections.load();
    // An axis at its limit is dropped when the requested direction bit equals the limit's, and may
    // still move the other way. With axis 0 at a limit of direction 1, a request of 1 gives 1 ^ 1
    // = 0 and the axis leaves the mask; a request of 0 gives 1 and it stays.
    return mask & ~(limitAxes & ~(directions ^ limitDirections));
}

int JogAxes(MachineContext* context, uint32_t mask, uint32_t directions) {
    auto hook = Hooks(context).jogAxes;
    return hook ? hook(context, mask, directions) : 0;
}

int GetMovingAxes(MachineContext* context, uint32_t mask) {
    auto hook = Hooks(context).movingAxes;
    return hook ? hook(context, mask) : 0;
}

int NotifyJogModeChanged(MachineContext* context) {
    auto hook = Hooks(context).jogModeChanged;
    return hook ? hook(context) : 1;
}

int SetMachinePosition(MachineContext* context, const double* values) {
    auto hook = Hooks(context).setMachinePosition;
    return hook ? hook(context, values) : 0;
}

void ClearLimitState(MachineContext* context) {
    if (context->limitAxes.load() != 0) context->limitAxes.store(0);
    if (context->limitDirections.load() != 0) context->limitDirections.store(0);
}

int PollSwitches(MachineContext* context) {
    if (auto hook = Hooks(context).poll) hook(context);
    return 1;
}

int ResetLimitState(MachineContext* context) {
    // Clearing first means that only the limits which the poll reports again remain afterwards.
    ClearLimitState(context);
    return PollSwitches(context);
}

void PublishChangedPositions(MachineContext* context) {
    // The plain load spares the exchange when nothing has changed; the exchange then lets just one
    // of several callers take the mark. A mark set after that leads to another pass.
    if (context->positionsChanged.load() == 0 || context->positionsChanged.exchange(0) == 0) return;
    PublishAxisPositions(context, 0xF);
}

void PublishAxisPositions(MachineContext* context, uint32_t mask) {
    PositionServer* server = context->positionServer.get();
    if (!server) return;
    // The run thread and the poll both publish: a position read here must reach the server before another
    // publisher reads a newer one, or the readout could stay on the older one once the axis stops.
    std::lock_guard<std::mutex> oneAtATime(server->PublicationLock());
    const int32_t system = context->currentCoordSystem.load();
    // Goes ahead of the positions, so that the server already has the coordinate system they are
    // to be shown in.
    if (server->CurrentCoordSystem() != system) server->SetCurrentCoordSystem(system);
    PositionServer::Vector values{};
    uint32_t publish = 0;
    for (int axis = 0; axis < context->axisCount && axis < PositionServer::kAxes; ++axis) {
        if (!(mask & (1u << axis))) continue;
        // The mark is taken before the position is read. If the axis moves in between, its mark is
        // set again and the newer position goes out next time; clearing the mark after the read
        // could lose it.
        if (context->axes[axis].positionChanged.exchange(0) == 0) continue;
        values[axis] = context->axes[axis].position.load();
        publish |= 1u << axis;
    }
    // Entries without a bit in publish were left at zero and are not positions.
    server->SetPositions(values, publish);
}

void PublishUnits(MachineContext* context) {
    // The two flags run opposite ways: units is 0 for inches, while the server is given 1 for
    // them.
    if (PositionServer* server = context->positionServer.get()) server->SetUnits(context->units.load() == 0 ? 1 : 0);
}

int ControllerErrorText(MachineContext* context, char* buffer, size_t size) {
    auto hook = Hooks(context).errorText;
    return hook ? hook(context, buffer, size) : 0;
}

double ReadAxisPosition(MachineContext* context, int axis) {
    // An axis that does not exist reads as 0 and never reaches the hook.
    if (axis < 0 || axis >= context->axisCount || axis >= 4) return 0.0;
    if (auto hook = Hooks(context).axisPosition) return hook(context, axis);
    return context->axes[axis].position.load();
}

int SyncInterpreterPosition(MachineContext* context) {
    if (!UpdateMachinePosition(context)) return 0;
    AxisVector vector{};
    double values[kMaxAxes] = {};
    for (int i = 0; i < kMaxAxes && i < context->axisCount; ++i) values[i] = context->axes[i].position.load();
    // One mask bit per axis: three axes give (1 << 3) - 1 = 7. The values are machine coordinates,
    // with no work offset taken off.
    SetAxisVector(&vector, values, (1u << context->axisCount) - 1, CoordMachine);
    auto hand = GetContextExtensions().setInterpreterPosition;
    return hand ? hand(context, vector) : 1;
}

int SetSpindleSpeed(MachineContext* context, double speed) {
    // Without this capability the request counts as done, and the speed is not kept.
    if (!(context->ioCapabilities & 0x1)) return 1;
    // With the slot filled, the speed is the controller's business; spindleSpeed is written here
    // only when the slot is empty.
    if (auto hook = Hooks(context).setSpindleSpeed) return hook(context, speed);
    context->spindleSpeed = speed;
    return 1;
}

int IsConnectionCheckDue(MachineContext* context) {
    auto hook = Hooks(context).connectionCheckDue;
    return hook ? hook(context) : 0;
}

int CheckControllerConnection(MachineContext* context) {
    auto shuttingDown = GetContextExtensions().isShuttingDown;
    if (shuttingDown && shuttingDown()) return 0;
    auto hook = Hooks(context).checkConnection;
    // A good link clears whatever stop code was there, so the test below finds only a
    // communication error that is still in force.
    if (hook && hook(context, 1)) context->stopCode.store(0);
    const bool commError = context->stopCode.load() == kStopCommError;
    // Asked only while the machine is believed homed, so a connection check can withdraw the homed
    // state but not grant it.
    if (!commError && (context->flags.load() & kFlagHomed)) RefreshHomedState(context);
    return commError ? 0 : 1;
}

int PositionsWithin(MachineContext* context, const double* a, const double* b, double tolerance) {
    for (int i = 0; i < context->axisCount; ++i) {
        // Each axis is compared on its own, not the distance in space, and a difference equal to
        // the tolerance still passes.
        if (std::fabs(a[i] - b[i]) > tolerance) return 0;
    }
    return 1;
}

int EnableFeedOverride(MachineContext* context, int on) {
    const bool isOn = context->flags.load() & kFlagFeedOverride;
    // Asking for the present state succeeds at once, without calling the hook.
    if (isOn == (on != 0)) return 1;
    SetMachineFlags(context, kFlagFeedOverride, on);
    auto hook = Hooks(context).feedOverrideEnabled;
    return hook ? hook(context, on) : 1;
}

int SetHomed(MachineContext* context, int on) {
    SetMachineFlags(context, kFlagHomed, on);
    auto hook = Hooks(context).homedChanged;
    return hook ? hook(context, on) : 1;
}

int RefreshHomedState(MachineContext* context) {
    auto hook = Hooks(context).isHomed;
    const int homed = hook ? (hook(context) != 0) : ((context->flags.load() & kFlagHomed) != 0);
    // Written straight to the flag word: unlike SetHomed, this calls neither the veto slot nor
    // homedChanged. With no isHomed slot the flag itself was the answer, and it stays as it is.
    ApplyBits(context->flags, kFlagHomed, homed);
    return homed;
}

int HookHomedFromFlag(MachineContext* context) {
    return (context->flags.load() & kFlagHomed) ? 1 : 0;
}

int RunReferenceCommand(MachineContext* context, int home, int check) {
    // check matters only together with home; without home the line is G27 either way.
    const char* line = home ? (check ? "G28Q1" : "G28") : "G27";
    auto& ext = GetContextExtensions();
    if (!ext.runLineList) return 0;
    // The suppression is lifted again after the line whatever its result. A return added between
    // the two calls would leave it on for later commands.
    if (ext.suppressToolChangerCheck) ext.suppressToolChangerCheck(context, 1);
    const int result = ext.runLineList(context, line);
    if (ext.suppressToolChangerCheck) ext.suppressToolChangerCheck(context, 0);
    return result;
}

int AddCodeHook(MachineContext* context, int32_t type, int32_t code, CodeHookFunction function) {
    context->codeHooks.push_back(CodeHook{type, code, function});
    return 1;
}

BlockHandler SetBlockHandler(MachineContext* context, int kind, BlockHandler handler) {
    if (!context || kind < 0 || kind >= kBlockKindCount) return nullptr;
    BlockHandler& entry = context->handlerTable[static_cast<size_t>(kind)];
    BlockHandler previous = entry;
    entry = handler;
    // The former entry lets the caller chain to it or put it back. A null result can also mean
    // that the kind was outside the table and nothing was stored.
    return previous;
}

BlockFilter SetBlockFilter(MachineContext* context, int kind, BlockFilter filter) {
    if (!context || kind < 0 || kind >= kBlockKindCount) return nullptr;
    BlockFilter& entry = context->filterTable[static_cast<size_t>(kind)];
    BlockFilter previous = entry;
    entry = filter;
    return previous;
}

int IsSpindleAllowed(MachineContext* context) {
    if (auto hook = Hooks(context).spindleAllowed) return hook(context);
    return (context->flags.load() & kFlagNoSpindle) ? 0 : 1;
}

int RunStartHook(MachineContext* context, int line, int* result) {
    auto hook = Hooks(context).runStartAt;
    // 0 tells the caller that the start was not taken over.
    return hook ? hook(context, line, result) : 0;
}

int SetBacklash(MachineContext* context, const double* distances, double feed) {
    // Four distances are read whatever the axis count, so the caller's array must hold that many.
    for (int i = 0; i < 4; ++i) context->backlash[i] = distances[i];
    context->backlashFeed = feed;
    auto hook = Hooks(context).backlashChanged;
    return hook ? hook(context, distances, feed) : 1;
}

int SetFeedOverride(MachineContext* context, double factor) {
    context->feedOverride.store(factor);
    auto hook = Hooks(context).feedOverride;
    return hook ? hook(context, factor) : 1;
}

int SetSpindleOverride(MachineContext* context, double factor) {
    context->spindleOverride.store(factor);
    auto hook = Hooks(context).spindleOverride;
    return hook ? hook(context, factor) : 1;
}

int StoreMachineSettings(MachineContext* context, int atExit) {
    int result = 1;
    if (atExit) {
        auto write = GetContextExtensions().writeMachineSettings;
        if (write && !write(context)) result = 0;
    }
    // The controller is told even when the write failed; either failure makes the result 0.
    if (auto hook = Hooks(context).settingsStored; hook && !hook(context, atExit)) result = 0;
    return result;
}

int CheckStopCode(MachineContext* context) {
    // The controller is asked first, and when it lets the run go on, the stop code is not touched
    // here.
    if (auto hook = Hooks(context).mayContinue; hook && hook(context)) return 1;
    const uint8_t code = context->stopCode.load();
    // With the limit override on, these two codes are cleared and the run continues.
    if ((code == 6 || code == 7) && context->limitOverride.load()) {
        context->stopCode.store(0);
        return 1;
    }
    // The run still ends: only the reason changes, to the one for disabled sub-programs.
    if (code >= 13 && code <= 20 && !(context->flags.load() & kFlagSubPrograms)) {
        context->stopCode.store(kStopSubProgramsDisabled);
    }
    return 0;
}

int SetUnits(MachineContext* context, int metric) {
    context->units.store(metric ? 1 : 0);
    PublishUnits(context);
    int result = 1;
    // Both slots are called even if the first one fails, and the displays are told in either case.
    // By then units holds the new value, so they may read it.
    if (auto hook = Hooks(context).unitsChanged; hook && !hook(context, metric)) result = 0;
    if (auto hook = Hooks(context).unitsChanged2; hook && !hook(context, metric)) result = 0;
    if (auto displays = GetContextExtensions().unitsChanged) displays(context, metric);
    return result;
}

int SetOutputBit(MachineContext* context, int output, int on) {
    // An output that is out of range or not valid is passed over as a success, so a caller working
    // through a list carries on.
    if (output < 0 || output > 255) return 1;
    {
        std::lock_guard<std::mutex> guard(context->ioLock);
        if (!BitOf(context->outputs.valid, output)) return 1;
    }
    if (output == kSpindleOutput) {
        if (on) {
            const uint32_t switches = context->switchState.load();
            const bool input1Blocks = (switches & 0x2) && !(context->extraFlags.load() & kExtraSpindleWithInput1);
            // The spindle is not switched on, yet the call succeeds, when it is not allowed, an
            // axis is at a limit, switch bit 0 is set, or switch bit 1 is set without the extra
            // flag that permits it.
            if (!IsSpindleAllowed(context) || context->limitAxes.load() != 0 || (switches & 0x1) || input1Blocks) {
                return 1;
            }
            // Unlike the conditions above, a failed wait is reported to the caller as 0.
            if (!WaitSpindleStart(context)) return 0;
        } else {
            // Done while the output still reads as on, before the hook switches it off.
            RestartSpindleDelay(context);
        }
    }
    auto hook = Hooks(context).setOutput;
    return hook ? hook(context, output, on) : 1;
}

int SetOutputBits(MachineContext* context, const BitSet256& set) {
    for (int output = 0; output < 256; ++output) {
        bool differs;
        {
            // The lock covers only the comparison. SetOutputBit takes ioLock itself, and locking a
            // std::mutex twice on one thread would deadlock.
            std::lock_guard<std::mutex> guard(context->ioLock);
            differs = BitOf(context->outputs.valid, output) && BitOf(context->outputs.state, output) != BitOf(set, output);
        }
        // A failure ends the loop, and the outputs already switched stay switched.
        if (differs && !SetOutputBit(context, output, BitOf(set, output))) return 0;
    }
    return 1;
}

int TestOutputBit(MachineContext* context, int output) {
    if (output < 0 || output > 255) return 0;
    std::lock_guard<std::mutex> guard(context->ioLock);
    return BitOf(context->outputs.state, output) ? 1 : 0;
}

int TestInputBit(MachineContext* context, int input) {
    if (!context || input < 0 || input > 255) return 0;
    std::lock_guard<std::mutex> guard(context->ioLock);
    return BitOf(context->inputs.state, input) ? 1 : 0;
}

int BeginJogSession(MachineContext* context) {
    context->stopMarks.fetch_or(kStopMarkStopRequested);
    SetOutputBit(context, kJogOutput, 1);
    auto hook = Hooks(context).jogSessionBegin;
    return hook ? hook(context) : 1;
}

int EndJogSession(MachineContext* context) {
    SetOutputBit(context, kJogOutput, 1);
    auto hook = Hooks(context).jogSessionEnd;
    return hook ? hook(context) : 1;
}

int SetAxisPositions(MachineContext* context, const double* values) {
    constexpr double kOffsetGrid = 1e12;  // offsets per unit: kept to a trillionth of an inch (or of a degree)
    if (!UpdateMachinePosition(context)) return 0;
    Vector4 active = context->activeOffset;
    for (int i = 0; i < context->axisCount && i < 4; ++i) {
        const double p = context->axes[i].position.load();
        // A value given back as it was read (an axis the operator left alone in Set Position) keeps its offset to
        // the last bit.
        if (values[i] == p - active[i]) continue;
        // The machine's place and the typed value are decimals that doubles hold only nearly: their difference is
        // kept as the decimal it stands for, to a trillionth of the unit. That is far finer than a step or a digit
        // the dialogs show (a typed 10 mm reads back 10 at 8 decimals; a billionth of an inch would show
        // 9.99999999), and far coarser than the round-off of doubles over a machine's travel, so that a zero set
        // where the machine stands at the typed value is exactly 0 (a round-off of 1e-16 would put the top of the
        // travel, Z 0, beyond its soft limit).
        const double offset = std::round((p - values[i]) * kOffsetGrid) / kOffsetGrid;
        // With the machine at 5, a typed 2, an active offset of 1 and a G92 part of 0.25, the new
        // offset is 3 and the rest 0.75. The G92 part becomes 2.25, so that the parts add up to 3
        // again.
        const double rest = active[i] - context->g92Offset[i];  // the coordinate system's row and the tool's
        context->g92Offset[i] = offset - rest;
        active[i] = offset;
    }
    PublishOffsets(context, active.data());
    return 1;
}

void PublishOffsets(MachineContext* context, const double* offsets) {
    // Null publishes the offsets already held.
    if (offsets) {
        for (int i = 0; i < 4; ++i) context->activeOffset[i] = offsets[i];
    }
    if (context->positionServer) context->positionServer->SetOffsets(context->activeOffset);
    context->positionsChanged.store(1);
}

void ApplyActiveOffsets(MachineContext* context) {
    const int system = context->currentCoordSystem.load();
    double tool[4] = {};
    GetToolOffsetVector(context->currentTool.load(), tool);
    Vector4 offsets{};
    for (int i = 0; i < 4; ++i) {
        const bool haveRow = system >= 0 && static_cast<size_t>(system) < context->coordSystems.size();
        // A system number outside the table adds nothing. SetAxisPositions relies on this sum when
        // it separates the G92 part from the row and the tool, so a further term here must keep
        // that split valid.
        offsets[i] = (haveRow ? context->coordSystems[system][i] : 0.0) + context->g92Offset[i] + tool[i];
    }
    PublishOffsets(context, offsets.data());
}

// --- axes, units, I/O and texts ------------------------------------------------------------------

char GetAxisLetter(int i) {
    MachineContext* context = GetMachineContext();
    if (!context || i < 0 || i >= 4) return 0;
    return static_cast<char>(context->axes[i].letter);
}

void MarkAxesChanged(MachineContext* context, uint32_t mask) {
    for (int i = 0; i < 4; ++i) {
        // A release store: whoever takes the mark sees the position written before it, and no locked
        // instruction is paid for every axis of every recorded move.
        if (mask & (1u << i)) context->axes[i].positionChanged.store(1, std::memory_order_release);
    }
}

int MaxAxes() { return GetContextExtensions().maxAxes; }

int IsInchUnits() {
    MachineContext* context = GetMachineContext();
    return context && context->units.load() == 0 ? 1 : 0;
}

void WorkOffsetName(int n, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // n counts from 0: 0 gives G54, 5 gives G59, 6 gives U01 and 15 gives U10.
    if (n <= 5) {
        std::snprintf(buffer, size, "G5%d", n + 4);
    } else {
        std::snprintf(buffer, size, "U%02d", n - 5);
    }
}

int GetInputBit(int i) {
    MachineContext* context = GetMachineContext();
    if (!context || i < 0 || static_cast<size_t>(i) >= context->inputEntries.size()) return -1;
    // i is a place in the list of entries; the result is the input number stored there.
    return context->inputEntries[i].number;
}

int GetOutputBit(int i) {
    MachineContext* context = GetMachineContext();
    if (!context || i < 0 || static_cast<size_t>(i) >= context->outputEntries.size()) return -1;
    return context->outputEntries[i].number;
}

int CountInputButtons() {
    MachineContext* context = GetMachineContext();
    int n = 0;
    if (context) {
        // A negative button marks an entry without one; the comparison adds 1 or 0.
        for (const auto& entry : context->inputEntries) n += entry.button >= 0;
    }
    return n;
}

int CountOutputButtons() {
    MachineContext* context = GetMachineContext();
    int n = 0;
    if (context) {
        for (const auto& entry : context->outputEntries) n += entry.button >= 0;
    }
    return n;
}

namespace {

// The values index both kFallback and the context's defaultTexts, so the order must stay the same
// in all three.
enum DefaultText { kTextOutput, kTextInput, kTextOn, kTextOff };

std::string DefaultTextOf(MachineContext* context, DefaultText which) {
    static const char* const kFallback[] = {"Output", "Input", "ON", "OFF"};
    if (context && !context->defaultTexts[which].empty()) return context->defaultTexts[which];
    return kFallback[which];
}

std::string TextOr(const std::map<int, std::string>& texts, int n, const std::string& fallback) {
    auto it = texts.find(n);
    // An entry that is present but empty counts as missing.
    return it != texts.end() && !it->second.empty() ? it->second : fallback;
}

}  // namespace

std::string GetInputDesc(int n) {
    MachineContext* context = GetMachineContext();
    const std::string fallback = DefaultTextOf(context, kTextInput);
    return context ? TextOr(context->inputTexts.desc, n, fallback) : fallback;
}

std::string GetOutputDesc(int n) {
    MachineContext* context = GetMachineContext();
    const std::string fallback = DefaultTextOf(context, kTextOutput);
    return context ? TextOr(context->outputTexts.desc, n, fallback) : fallback;
}

std::string GetInputStateText(int n, int on) {
    MachineContext* context = GetMachineContext();
    const std::string fallback = DefaultTextOf(context, on ? kTextOn : kTextOff);
    if (!context) return fallback;
    return TextOr(on ? context->inputTexts.onDesc : context->inputTexts.offDesc, n, fallback);
}

std::string GetOutputStateText(int n, int on) {
    MachineContext* context = GetMachineContext();
    const std::string fallback = DefaultTextOf(context, on ? kTextOn : kTextOff);
    if (!context) return fallback;
    return TextOr(on ? context->outputTexts.onDesc : context->outputTexts.offDesc, n, fallback);
}

namespace {

// A store of the motion target between two steps of its sequence count: odd while under way.
template <typename Write>
void WriteMotionTarget(MachineContext* context, Write write) {
    // A load and a store, not an atomic increment, so there may be only one writer at a time: two
    // could take the same count. One store moves the count from, say, 6 through 7 to 8.
    const uint32_t sequence = context->motionTargetSequence.load(std::memory_order_relaxed);
    context->motionTargetSequence.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the values, so a reader that picks up a new value also finds
    // the count changed. The release store at the end keeps the values ahead of the even count.
    std::atomic_thread_fence(std::memory_order_release);
    write();
    context->motionTargetSequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace

void StoreMotionTarget(MachineContext* context, const AxisVector* end, int32_t kind) {
    WriteMotionTarget(context, [&] {
        // Without an end point the former position and mask stay, and only the kind changes.
        if (end) {
            for (size_t i = 0; i < 4; ++i) context->motionTargetPosition[i].store(end->values[i], std::memory_order_relaxed);
            context->motionTargetMask.store(end->mask & 0xF, std::memory_order_relaxed);
        }
        context->motionTargetKind.store(kind, std::memory_order_relaxed);
    });
}

void ClearMotionTarget(MachineContext* context) {
    WriteMotionTarget(context, [&] {
        for (std::atomic<double>& value : context->motionTargetPosition) value.store(0, std::memory_order_relaxed);
        context->motionTargetMask.store(0, std::memory_order_relaxed);
        context->motionTargetKind.store(0, std::memory_order_relaxed);
    });
}

int CopyMotionTarget(MachineContext* context, double out[4]) {
    for (;;) {
        const uint32_t before = context->motionTargetSequence.load(std::memory_order_acquire);
        // An odd count means that a writer is halfway through, so there is no use in reading yet.
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        const int mask = context->motionTargetMask.load(std::memory_order_relaxed) & 0xF;
        double copy[4];
        for (size_t i = 0; i < 4; ++i) copy[i] = context->motionTargetPosition[i].load(std::memory_order_relaxed);
        // Keeps the value reads ahead of the second look at the count. If the count has moved on,
        // the copy may mix two targets and is taken again.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (context->motionTargetSequence.load(std::memory_order_relaxed) != before) continue;
        // out is filled only from a consistent copy, and left untouched when the mask is 0. A null
        // out asks for the mask alone.
        if (mask && out)
            for (int i = 0; i < 4; ++i) out[i] = copy[i];
        return mask;
    }
}

void GetMachinePosition(MachineContext* context, double* out) {
    // out needs room for four values whatever the axis count; those beyond it are set to 0.
    for (int i = 0; i < 4; ++i) out[i] = i < context->axisCount ? context->axes[i].position.load() : 0.0;
}

const char* UnitAbbrevText(MachineContext* context) {
    return context->units.load() ? "mm" : "in";
}

std::string DupResourceString(uint32_t id) { return plat::StringTable::global().text(id); }
