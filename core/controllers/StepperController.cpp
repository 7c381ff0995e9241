/*
 * Connects the machine control to a stepper card: a table of hooks turns the control's requests
 * into calls on one card object and brings positions, inputs, outputs and faults back into the
 * machine context. InstallStepController creates the card and leaves its IoMap in context->card;
 * SetupStepController needs that map and must run after it. Hooks reach the card through StepIoMap
 * or StepCard, which give null when there is none. StepPoll turns card faults into stop codes, and
 * MoveAxesNow carries the jogs and direct moves made outside a program run.
 */
#include "core/controllers/StepperController.h"

#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/controllers/StepPlanning.h"
#include "core/controllers/StepperHandlers.h"
#include "core/controllers/StepperSequences.h"
#include "core/controllers/StepperSettings.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/RunListeners.h"
#include "core/engine/TravelLimits.h"
#include "core/machine/MachineConfig.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Guards only the name, since a string cannot be exchanged atomically; the pointers and the flag
// below are atomics instead.
std::mutex g_deviceLock;
std::string g_deviceName = CStepperCard::kDeviceName;
std::atomic<int (*)()> g_wizardOpen{nullptr};
std::atomic<bool> g_serviceThread{true};
std::atomic<StepCardFactory> g_cardFactory{nullptr};

std::string DeviceName()
{
    std::lock_guard lock(g_deviceLock);
    return g_deviceName;
}

// Numbers outside 0 to 255 read as off. The function takes ioLock itself, so callers pass the
// number without locking first.
bool LogicalInputOn(MachineContext* c, int n)
{
    if (n < 0 || n > 255) return false;
    std::lock_guard lock(c->ioLock);
    return c->inputs.state.TestBit(n);
}

// The card side works with arrays of three axes, so a fourth axis of the context must not be used
// as an index into them.
int AxesOfCard(MachineContext* c)
{
    return std::min<int>(3, c->axisCount);
}

// --- hooks ------------------------------------------------------------------------------------------------

int HookShutdown(MachineContext* c)
{
    // Without a map there is nothing to release, so a repeated shutdown also reports success.
    IoMap* map = StepIoMap(c);
    if (!map) return 1;
    if (map->card) {
        // The service thread ends first: it must not reach the card while it closes.
        map->card->JoinServiceThread();
        map->card->Close();
    }
    // The context lets go of the map before it is deleted; from here on StepIoMap returns null
    // instead of a dangling pointer.
    c->card = nullptr;
    delete map;
    return 1;
}

// Copies only the axes whose bit the card reports as changed: 0b101 updates axes 0 and 2 and marks
// 0x5. The verify flag sets every bit, so all the card's axes are copied even if they stand still.
int HookUpdatePosition(MachineContext* c)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    std::array<double, 3> positions{};
    std::uint8_t changed = 0;
    card->GetPositions(positions, changed);
    if (c->flags.load() & kFlagVerify) changed = 0xFF;
    std::uint32_t marked = 0;
    for (int i = 0; i < AxesOfCard(c); ++i) {
        if (!(changed & (1u << i))) continue;
        c->axes[static_cast<std::size_t>(i)].position.store(positions[static_cast<std::size_t>(i)]);
        c->axes[static_cast<std::size_t>(i)].changed.store(1);
        marked |= 1u << i;
    }
    MarkAxesChanged(c, marked);
    return 1;
}

int HookHalt(MachineContext* c)
{
    if (CStepperCard* card = StepCard(c)) card->Stop(false);
    return HookUpdatePosition(c);
}

// The running flag decides how the card drops its work. Either way the positions are read again
// afterwards, so the context shows where the axes stand, and the result is that of the position
// read.
int HookAbortMotion(MachineContext* c)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    if (c->flags.load() & kFlagRunning)
        card->AbortQueue();
    else
        card->HaltAndDrop();
    return HookUpdatePosition(c);
}

int HookMotorsOn(MachineContext* c)
{
    CStepperCard* card = StepCard(c);
    return card ? card->SetDriveSwitch(true) : 0;
}

int HookMotorsOff(MachineContext* c)
{
    CStepperCard* card = StepCard(c);
    return card ? card->SetDriveSwitch(false) : 0;
}

// Translates card bits into logical outputs: with selector 0x04 mapped to output 9, a card byte of
// 0x06 turns output 9 on. outputsChanged is raised only when a bit really differs, so regular
// polling does not signal a change each time.
int HookReadOutputs(MachineContext* c)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    const std::uint8_t byte = map->card->GetOutputByte();
    bool changed = false;
    {
        std::lock_guard lock(c->ioLock);
        // Only the card's own outputs are taken from the card; outputs beyond them live in the set alone.
        for (int i = 0; i < map->outputCount; ++i) {
            const int n = map->outMap[static_cast<std::size_t>(i)];
            if (n < 0 || n > 255) continue;
            const bool on = (byte & map->outSel[static_cast<std::size_t>(i)]) != 0;
            if (c->outputs.state.TestBit(n) != on) {
                c->outputs.state.SetBit(n, on);
                changed = true;
            }
        }
    }
    if (changed) c->outputsChanged.store(1);
    return 1;
}

int HookReadInputs(MachineContext* c)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    const std::uint8_t byte = map->card->LastInputs();
    std::lock_guard lock(c->ioLock);
    // Every mapped bit is rewritten without a change flag. If two entries map to the same logical
    // input, the later entry decides its state.
    for (int i = 0; i < map->inputCount; ++i) {
        const int n = map->inMap[static_cast<std::size_t>(i)];
        if (n < 0 || n > 255) continue;
        c->inputs.state.SetBit(n, (byte & map->inSel[static_cast<std::size_t>(i)]) != 0);
    }
    return 1;
}

int HookSetOutput(MachineContext* c, int output, int on)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    // Outputs past the card's count have no card bit, so the logical set is their only record and
    // is written directly.
    if (output < 0 || output >= map->outputCount) {
        if (output >= 0 && output <= 255) {
            std::lock_guard lock(c->ioLock);
            c->outputs.state.SetBit(output, on != 0);
        }
        c->outputsChanged.store(1);
        return 1;
    }
    map->card->SetCardOutputs(map->outSel[static_cast<std::size_t>(output)], on != 0);
    // Reading back after the write makes the logical set follow what the card reports, not what
    // was asked for.
    return HookReadOutputs(c);
}

int HookAllOutputsOff(MachineContext* c)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    card->AllOutputsOff();
    return HookReadOutputs(c);
}

int HookResetOutputs(MachineContext* c)
{
    RestartSpindleDelay(c);
    return HookAllOutputsOff(c);
}

// A mask of 0 asks about any axis: with axis 1 moving, mask 0b101 gives 0 and mask 0 gives 1. A
// held card counts as standing still although its current segment still names axes.
int HookMovingAxes(MachineContext* c, std::uint32_t mask)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    const std::uint8_t moving = card->CurrentAxisMask();
    if (!moving || card->IsHeld()) return 0;
    return (moving & mask) || mask == 0 ? 1 : 0;
}

int HookJog(MachineContext* c, std::uint32_t mask, std::uint32_t directions)
{
    return StepJog(c, mask, directions);
}

// Gives the context and the card the same position for the card's axes. values needs one entry per
// such axis; an axis without a mask bit is passed as 0 with its bit clear.
int HookSetPosition(MachineContext* c, const double* values)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    std::array<double, 3> v{};
    std::uint8_t mask = 0;
    for (int i = 0; i < AxesOfCard(c); ++i) {
        v[static_cast<std::size_t>(i)] = values[i];
        c->axes[static_cast<std::size_t>(i)].position.store(values[i]);
        c->axes[static_cast<std::size_t>(i)].changed.store(1);
        mask |= static_cast<std::uint8_t>(1u << i);
    }
    MarkAxesChanged(c, mask);
    c->positionsChanged.store(1);
    card->SetStepPositions(v, mask);
    return 1;
}

int HookRapidTo(MachineContext* c, const double* values)
{
    return MoveAxesNow(c, values, true, 0);
}

int HookFeedTo(MachineContext* c, const double* values, double feed)
{
    return MoveAxesNow(c, values, false, feed);
}

// Inputs 2 and 3 are shared by the three axes, hence the mask 0x7. Input 3 also marks the
// direction of all three; input 2 alone leaves the directions as they were. Bits are only added
// here, so clearing them is the caller's concern.
int HookDeriveLimits(MachineContext* c)
{
    const bool positive = LogicalInputOn(c, 2);
    const bool negative = LogicalInputOn(c, 3);
    if (positive || negative) c->limitAxes.fetch_or(0x7);
    if (negative) c->limitDirections.fetch_or(0x7);
    return 1;
}

int HookPoll(MachineContext* c)
{
    return StepPoll(c);
}

int HookRunStart(MachineContext* c, int)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    CStepperCard* card = map->card.get();
    if (EngineRecord* engine = EngineOf(c)) {
        // Emptied before it is filled, so that the set holds exactly the kinds listed here,
        // whatever it held before.
        engine->dropWhileStarting.reset();
        for (int kind : {3, 4, 5, 6, 7, 13, 21, 22, 25, 26, 32, 33, 34, 60})
            engine->dropWhileStarting.set(static_cast<std::size_t>(kind));
    }
    // While the spindle may turn, switching it on waits for it; otherwise the engine's own filter stays.
    if (IsSpindleAllowed(c)) SetBlockFilter(c, BlockSpindleWait, SpindleStartFilter);
    card->ClearPending();
    card->SyncPlannedSteps();
    card->ResetQueue();
    // From here MoveAxesNow refuses direct moves, because the step queue belongs to the program
    // until HookEndRun clears the bit.
    card->SetOptionBits(CStepper::kOptRunActive, true);
    // A prompt still owed from before the start must not appear in the new run.
    map->promptOwed.store(false);
    return 1;
}

int HookEndRun(MachineContext* c)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    map->card->ResetQueue();
    map->card->SetOptionBits(CStepper::kOptRunActive, false);
    map->promptOwed.store(false);
    // Only the filter that HookRunStart installs is taken out; if another one has been put in its
    // place, it stays.
    if (c->filterTable[BlockSpindleWait] == SpindleStartFilter) SetBlockFilter(c, BlockSpindleWait, nullptr);
    return 1;
}

int HookErrorText(MachineContext* c, char*, std::size_t)
{
    // The text buffer is left untouched; the result is carried by the stop code and the 0
    // returned.
    c->stopCode.store(10);
    return 0;
}

// The speed is stored before the card is looked up, so it is kept even without one. The card
// receives whole numbers: 1200.9 is queued as 1200.
int HookSpindleSpeed(MachineContext* c, double speed)
{
    c->spindleSpeed = speed;
    CStepperCard* card = StepCard(c);
    return card ? card->QueueSpindleSpeed(static_cast<int>(speed)) : 0;
}

int HookConnectionDue(MachineContext*)
{
    return 0;
}

// The link is good while the card answers; a card that stopped answering is not reported as connected.
int HookCheckConnection(MachineContext* c, int)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    // A probe is made only after a fault has been noted; otherwise the answer comes without one.
    if (!card->CommunicationsFault()) return 1;
    return card->ProbeCard() ? 1 : 0;
}

int HookJogSessionEnd(MachineContext* c)
{
    // Motion is aborted before the drives go off, so that they are not cut while a jog is still
    // stepping.
    AbortMotion(c);
    return EnableMotors(c, 0);
}

// Codes 6 and 7 are those StepPoll sets for fault bits 0x8 and 0x4. With the limit override on
// they are cleared and the machine may go on; any other code stays set and gives 0.
int HookMayContinue(MachineContext* c)
{
    const std::uint8_t code = c->stopCode.load();
    if ((code == 6 || code == 7) && c->limitOverride.load()) {
        c->stopCode.store(0);
        return 1;
    }
    return 0;
}

int HookStopAtRunEnd(MachineContext* c)
{
    // Both calls are made before their results are combined, so a failed abort does not keep the
    // motors from being switched off.
    const int aborted = HookAbortMotion(c);
    const int off = HookMotorsOff(c);
    return aborted && off ? 1 : 0;
}

// The card's option has the opposite sense: enabling the override clears the ignore bit, disabling
// it sets the bit.
int HookFeedOverrideEnabled(MachineContext* c, int on)
{
    if (CStepperCard* card = StepCard(c)) card->SetOptionBits(CStepper::kOptIgnoreFeedOverride, on == 0);
    return 1;
}

int HookMayDispatchPause(MachineContext* c)
{
    SetMachineFlags(c, kFlagDraining, 1);
    return 1;
}

int HookHomedChanged(MachineContext* c, int on)
{
    if (CStepperCard* card = StepCard(c)) card->SetHomedCheck(on != 0);
    return 1;
}

int HookIsHomed(MachineContext* c)
{
    return (c->flags.load() & kFlagHomed) ? 1 : 0;
}

int HookPauseRequest(MachineContext* c)
{
    return PauseWithPrompt(c, 0);
}

int HookBacklash(MachineContext* c, const double* distances, double feed)
{
    if (CStepperCard* card = StepCard(c)) card->LoadBacklash({distances[0], distances[1], distances[2]}, feed);
    return 1;
}

// Refuses no change, as it returns 1 in every case. It uses the call to pass a new single-step
// state on to the card's hold-at-marks option; HookResetModeBits restores that option from the
// flag.
int HookVetoFlags(MachineContext* c, std::uint32_t bits, int on)
{
    if (bits & kFlagSingleStep)
        if (CStepperCard* card = StepCard(c)) card->SetOptionBits(CStepper::kOptHoldAtMarks, on != 0);
    return 1;
}

int HookResetModeBits(MachineContext* c)
{
    if (CStepperCard* card = StepCard(c))
        card->SetOptionBits(CStepper::kOptHoldAtMarks, (c->flags.load() & kFlagSingleStep) != 0);
    return 1;
}

int HookFeedOverride(MachineContext* c, double factor)
{
    if (CStepperCard* card = StepCard(c)) card->ApplyFeedOverride(factor);
    return 1;
}

int HookSpindleOverride(MachineContext* c, double factor)
{
    if (CStepperCard* card = StepCard(c)) card->ApplySpindleOverride(factor);
    return 1;
}

int HookResumeAfterWait(MachineContext* c)
{
    if (IoMap* map = StepIoMap(c)) {
        // Dropped before the card resumes, so that the pause just answered does not prompt again.
        // Only a held card is resumed.
        map->promptOwed.store(false);
        if (map->card && map->card->IsHeld()) map->card->Resume();
    }
    SetMachineFlags(c, 0x4028001, 0);
    return 1;
}

// Fills slots where this controller has nothing to do but must report success; BlockOne does the
// same for slots that take a block.
intptr_t InternalOne(MachineContext*, intptr_t, intptr_t)
{
    return 1;
}

int BlockOne(MachineContext*, CommandBlock*)
{
    return 1;
}

// Assigns the hooks by name; slots not named here keep what ControllerHooks gives them by default.
ControllerHooks MakeStepperHooks()
{
    ControllerHooks h;
    h.shutdown = HookShutdown;
    h.updatePosition = HookUpdatePosition;
    h.halt = HookHalt;
    h.abortMotion = HookAbortMotion;
    h.motorsOn = HookMotorsOn;
    h.motorsOff = HookMotorsOff;
    h.resetOutputs = HookResetOutputs;
    h.movingAxes = HookMovingAxes;
    h.jogAxes = HookJog;
    h.jogModeChanged = HookReturnOne;
    h.setMachinePosition = HookSetPosition;
    h.rapidTo = HookRapidTo;
    h.feedTo = HookFeedTo;
    h.internal17 = InternalOne;
    h.readInputs = HookReadInputs;
    h.readOutputs = HookReadOutputs;
    h.setOutput = HookSetOutput;
    h.allOutputsOff = HookAllOutputsOff;
    h.deriveLimits = HookDeriveLimits;
    h.poll = HookPoll;
    h.unhandledBlockDone = BlockOne;
    h.dispatchUnhandled = BlockOne;
    h.attachNodeData = AttachStepSegment;
    h.releaseNodeData = ReleaseStepSegment;
    h.runStart = HookRunStart;
    h.endRun = HookEndRun;
    h.internal33 = InternalOne;
    // HookHalt already ends with a position read, so it serves this slot as well.
    h.stopAndReread = HookHalt;
    h.internal35 = InternalOne;
    h.errorText = HookErrorText;
    h.setSpindleSpeed = HookSpindleSpeed;
    h.internal39 = InternalOne;
    h.internal41 = InternalOne;
    h.checkConnection = HookCheckConnection;
    h.connectionCheckDue = HookConnectionDue;
    h.jogSessionBegin = HookReturnOne;
    h.jogSessionEnd = HookJogSessionEnd;
    h.mayContinue = HookMayContinue;
    h.stopAtRunEnd = HookStopAtRunEnd;
    h.feedOverrideEnabled = HookFeedOverrideEnabled;
    h.mayDispatchPause = HookMayDispatchPause;
    h.homedChanged = HookHomedChanged;
    h.isHomed = HookIsHomed;
    h.currentBlockDone = BlockOne;
    h.pauseRequest = HookPauseRequest;
    h.backlashChanged = HookBacklash;
    h.vetoFlags = HookVetoFlags;
    h.resetModeBits = HookResetModeBits;
    h.feedOverride = HookFeedOverride;
    h.spindleOverride = HookSpindleOverride;
    h.resumeAfterWait = HookResumeAfterWait;
    return h;
}

// Contexts keep the address of this table in context->hooks, so it must live as long as the
// program and stay unchanged.
const ControllerHooks g_hooks = MakeStepperHooks();

const ControllerDriver g_driver{"stepper", 1, InstallStepController, SetupStepController};

// Reads "count" numbers of an [IOMap] list with the defaults of the machine description.
std::vector<long> ReadList(MachineContext* c, const char* key, const char* fallback)
{
    return ParseSettingNumbers(ReadSettingString(c, "IOMap", key, fallback));
}

}  // namespace

IoMap::IoMap() = default;
// Destroying the map destroys the card and direct segments it owns, which needs their complete
// types.
IoMap::~IoMap() = default;

void RegisterStepController()
{
    RegisterController(kControllerStepper, &g_driver);
}

const ControllerHooks& StepControllerHooks()
{
    return g_hooks;
}

// The name is copied when a card is created, so a new one takes effect at the next install.
void SetStepCardDevice(std::string name)
{
    std::lock_guard lock(g_deviceLock);
    g_deviceName = std::move(name);
}

// Read only during set-up: changing it neither starts nor stops the thread of a card already in
// use.
void SetStepServiceThread(bool run)
{
    g_serviceThread.store(run);
}

void SetReferenceWizardQuery(int (*isOpen)())
{
    g_wizardOpen.store(isOpen);
}

// A null factory brings back the standard CStepperCard at the next install.
void SetStepCardFactory(StepCardFactory factory)
{
    g_cardFactory.store(factory);
}

// The type is checked before the cast because context->card is an untyped pointer, and only under
// type 1 does it hold an IoMap.
IoMap* StepIoMap(MachineContext* context)
{
    return context && context->controllerType == 1 ? static_cast<IoMap*>(context->card) : nullptr;
}

CStepperCard* StepCard(MachineContext* context)
{
    IoMap* map = StepIoMap(context);
    return map ? map->card.get() : nullptr;
}

// Returns 0 when no card could be made or its Init fails. Until then the map is held by a local
// owner, so each failure also frees the map and card.
int InstallStepController(MachineContext* context)
{
    context->hooks = &g_hooks;
    context->controllerType = 1;
    context->codeFile = MaxAxes() <= 3 ? "Lathe.cod" : "stepctl.cod";
    auto map = std::make_unique<IoMap>();
    const StepperSettings settings = ReadStepperSettings(context);
    if (StepCardFactory factory = g_cardFactory.load())
        map->card = factory(context, settings, ContextClock(context), DeviceName());
    else
        map->card = std::make_unique<CStepperCard>(settings, ContextClock(context), DeviceName());
    if (!map->card) return 0;
    if (!map->card->Init()) {
        context->card = nullptr;
        return 0;
    }
    WriteSettingInt(context, "Settings", "UsePCI", 1);
    // Ownership passes to the context here; HookShutdown deletes the map.
    context->card = map.release();
    return 1;
}

int ReadIoMap(MachineContext* c, IoMap& map)
{
    namespace D = MachineDefaults;
    const int inputs = static_cast<int>(c->inputEntries.size());
    const int outputs = static_cast<int>(c->outputEntries.size());
    // The card has eight input and eight output bits; a longer list in the file would run past the record.
    map.inputCount = std::clamp(inputs, 0, IoMap::kCardInputs);
    map.outputCount = std::clamp(outputs, 0, IoMap::kCardOutputs);
    if (map.inputCount != inputs) plat::tracef("IOMap: %d inputs configured; the card has %d\n", inputs, map.inputCount);
    if (map.outputCount != outputs)
        plat::tracef("IOMap: %d outputs configured; the card has %d\n", outputs, map.outputCount);
    const std::vector<long> inSel = ReadList(c, "InSel", D::kInSel);
    const std::vector<long> inMap = ReadList(c, "InMap", D::kInMap);
    const std::vector<long> outSel = ReadList(c, "OutSel", D::kOutSel);
    const std::vector<long> outMap = ReadList(c, "OutMap", D::kOutMap);
    // Lists may be shorter than the number of entries. A missing selector becomes 0, which matches
    // no card bit, so that input or output reads as off.
    auto at = [](const std::vector<long>& list, int i) { return i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : 0L; };
    for (int i = 0; i < map.inputCount; ++i) {
        // Only the low eight bits are kept, as the card's inputs come in one byte: 0x104 becomes
        // 0x04.
        map.inSel[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at(inSel, i) & 0xFF);
        map.inMap[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(at(inMap, i));
    }
    for (int i = 0; i < map.outputCount; ++i) {
        map.outSel[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at(outSel, i) & 0xFF);
        map.outMap[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(at(outMap, i));
    }
    return 1;
}

int SetupStepController(MachineContext* context)
{
    IoMap* map = StepIoMap(context);
    if (!map || !map->card) return 0;
    CStepperCard* card = map->card.get();
    MarkAxesChanged(context, 0xF);
    for (AxisRecord& axis : context->axes) axis.changed.store(1);
    ReadIoMap(context, *map);

    // The built-in tables go in first and the step handlers after them; the other way round these
    // assignments would wipe out the step handlers.
    context->handlerTable = BuiltInBlockHandlers();
    context->filterTable = BuiltInBlockFilters();
    InstallStepHandlers(context);
    // M6 is the manual tool change (a tool changer set up later takes the hook over).
    bool hasM6 = false;
    // Looks for an M6 hook already present, so that a repeated set-up does not add a second one.
    for (const CodeHook& hook : context->codeHooks) hasM6 |= hook.type == kM6HookType && hook.code == kM6HookBit;
    if (!hasM6) AddCodeHook(context, kM6HookType, kM6HookBit, BuildToolChangeBlock);

    // The card steps straight segments only: arcs must reach it broken up, whatever the settings say a
    // controller can take whole (a whole arc would be skipped and the run end off its path).
    context->capabilities &= ~uint32_t{kCapModeBit};
    context->runsWholeArcs = false;
    context->blockCapacity = 31;
    context->motionCapacity = MachineDefaults::kStepperMovesBuffered;
    card->SetServicePeriodMs(CStepper::kServicePeriodMs);
    card->LoadBacklash({context->backlash[0], context->backlash[1], context->backlash[2]}, context->backlashFeed);
    if (context->simulatedTime)
        card->JoinSimulatedTime(*context->simulatedTime);
    else if (g_serviceThread.load() && !card->StartServiceThread())
        return 0;

    // The positions held in the axis records are loaded into the card, so that control and card
    // count from the same place. This comes last, when the card is fully set up.
    double saved[4] = {};
    for (int i = 0; i < 4; ++i) saved[i] = context->axes[static_cast<std::size_t>(i)].position.load();
    SetMachinePosition(context, saved);
    return 1;
}

// --- poll, jog, direct moves, pause -----------------------------------------------------------------------

int AttachStepSegment(MachineContext* c, QueueNode* node)
{
    // A node that already has its data is left alone, so a repeated call neither leaks nor
    // replaces a segment.
    if (!node || node->controllerData) return 1;
    auto* segment = new StepSegment;
    if (CStepperCard* card = StepCard(c)) {
        // One entry per ramp level, so the segment can be indexed by level. Without a card the
        // lists stay empty.
        segment->divisors.resize(card->RampTable().size());
        segment->modes.resize(card->RampTable().size());
    }
    node->controllerData = segment;
    return 1;
}

int ReleaseStepSegment(MachineContext* c, QueueNode* node)
{
    if (!node || !node->controllerData) return 1;
    auto* segment = static_cast<StepSegment*>(node->controllerData);
    // The card must give up the segment before it is deleted, as its queue may still refer to it.
    // Clearing the pointer afterwards makes a second release harmless.
    if (CStepperCard* card = StepCard(c)) card->ReleaseSegment(segment);
    delete segment;
    node->controllerData = nullptr;
    return 1;
}

int StepPoll(MachineContext* c)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    CStepperCard* card = map->card.get();
    // Inputs and outputs are refreshed first because the switch and limit states below are derived
    // from them; a failed read ends the poll.
    if (!HookReadOutputs(c) || !HookReadInputs(c)) return 0;

    if ((c->flags.load() & kFlagHomed) && !card->HomedCheck()) {
        // The flag is cleared before the message box, so later polls do not repeat the warning for
        // the same loss.
        SetMachineFlags(c, kFlagHomed, 0);
        Operator().Beep();
        MessageBoxRequest box;
        box.text = "The machine has probably lost position.  You must home it again.";
        box.icon = MsgIcon::Warning;
        Operator().MessageBox(box);
    }

    const std::uint32_t flags = c->flags.load();
    const bool running = flags & kFlagRunning;
    const bool pausedWithoutFeedhold =
        (flags & kFlagPaused) && !(flags & kFlagFeedhold) && (c->capabilities & kCapFaultsWhilePaused);
    // During a run the first stop code is kept: with code 4 set, a new fault 0x2 does not turn it
    // into 5. A stopped machine, or one paused without feedhold that has the capability, accepts a
    // new code.
    const bool mayStop = c->stopCode.load() == 0 || !running || pausedWithoutFeedhold;

    // A card that stopped answering: its register reads failed, so positions and inputs are unknown.
    if (card->CommunicationsFault()) {
        // Cleared even when no stop follows, so that one fault is not handled again at the next
        // poll.
        card->ClearCommunicationsFault();
        if (mayStop) {
            c->stopCode.store(kStopCommError);
            HaltMachine(c);
        }
    }

    if (const std::uint32_t faults = card->FaultBits()) {
        if (mayStop) {
            std::uint8_t code = 4;
            // The first matching test wins when several bits are set: faults 0x6 give code 5,
            // because 0x2 is tested before 0x4. Bits outside the list leave code 4.
            if (faults & 0x1)
                code = 3;
            else if (faults & 0x2)
                code = 5;
            else if (faults & 0x4)
                code = 7;
            else if (faults & 0x8)
                code = 6;
            else if (faults & 0x10)
                code = 23;
            c->stopCode.store(code);
            HaltMachine(c);
        }
        card->ClearFaultBits();
    }

    std::uint32_t switches = 0;
    if (LogicalInputOn(c, 0)) switches |= 0x1;
    if (LogicalInputOn(c, 1)) switches |= 0x2;
    // Only the two lowest bits are replaced: state 0x7 with input 0 off and input 1 on becomes
    // 0x6.
    c->switchState.store((c->switchState.load() & ~0x3u) | switches);
    SetExtraFlags(c, kExtraSpindleWithInput1, (card->Options() & CStepper::kOptOutput2Mirror) != 0);
    // The limit state through the table in force: a machine may map its switches differently.
    if (c->hooks && c->hooks->deriveLimits) return c->hooks->deriveLimits(c);
    return HookDeriveLimits(c);
}

// Moves the target in resumePosition by one step per masked axis and starts a move to it. Because
// steps add to the target and not to the present position, three quick jogs of 1 unit end 3 units
// away even if each interrupts the one before.
int StepJog(MachineContext* c, std::uint32_t mask, std::uint32_t negative, bool wizardLimit)
{
    CStepperCard* card = StepCard(c);
    if (!card) return 0;
    EnableMotors(c, 1);
    // After a stop or a clipped move the old target is no longer where the axes are, so it
    // restarts from their real positions; otherwise the next jog would include the distance left
    // over.
    if (c->stopMarks.load() & kStopMarkStopRequested) {
        c->stopMarks.fetch_and(static_cast<std::uint8_t>(~kStopMarkStopRequested));
        HookUpdatePosition(c);
        for (int i = 0; i < 3; ++i) c->resumePosition[static_cast<std::size_t>(i)] = c->axes[static_cast<std::size_t>(i)].position.load();
    }
    double feed = c->linearFeed;
    // The wizard's feed limit applies only when the caller asked for it and the query reports an
    // open wizard.
    if (auto open = g_wizardOpen.load(); wizardLimit && open && open()) feed = std::min(feed, c->homingValues[0]);
    // A continuous jog goes as far as one segment can load on the finest axis.
    double step = c->jogStep;
    if (!c->jogMode) {
        double finest = 0;
        for (double spu : card->AxisStepsPerUnit()) finest = std::max(finest, spu);
        // At 1000 steps per unit on the finest axis this gives 65534 / 1000 = 65.534 units.
        // Without a positive value the step is 0 and nothing moves.
        step = finest > 0 ? static_cast<double>(kMaxSegmentSteps - 1) / finest : 0;
    }
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        c->resumePosition[static_cast<std::size_t>(i)] += (negative & (1u << i)) ? -step : step;
    }
    return MoveAxesNow(c, c->resumePosition.data(), false, feed);
}

// Takes the node through stages 4, 5 and 1 in that order and gives up at the first that returns 0,
// so a move that failed to plan is not started.
int StartNodeNow(MachineContext* context, BlockLink* node)
{
    QueueNode* n = static_cast<QueueNode*>(node);
    BlockHandler handler = n->handler;
    if (!handler) return 0;
    if (!handler(context, node, 4)) return 0;
    if (!handler(context, node, 5)) return 0;
    return handler(context, node, 1);
}

int MoveAxesNow(MachineContext* c, const double target[3], bool rapid, double feed)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    CStepperCard* card = map->card.get();
    // A direct move would mix its segments with those of the program, so it is refused, not
    // queued.
    if (card->Options() & CStepper::kOptRunActive) {
        plat::tracef("Direct move refused: a program run owns the step queue\n");
        return 0;
    }
    const double tolerance = GetTolerance();
    std::array<double, 3> start{};
    std::array<double, 3> end{};
    std::uint8_t mask = 0;
    for (int i = 0; i < AxesOfCard(c); ++i) {
        const auto k = static_cast<std::size_t>(i);
        start[k] = c->axes[k].position.load();
        end[k] = target[i];
        // Axes closer to the target than the tolerance are left out of the move.
        if (std::fabs(end[k] - start[k]) > tolerance) mask |= static_cast<std::uint8_t>(1u << i);
    }
    // Soft limits are positions in the machine's own frame, which mean something only once it is
    // homed.
    if (mask && (c->flags.load() & kFlagSoftLimits) && (c->flags.load() & kFlagHomed)) {
        AxisLimits limits{};
        for (int i = 0; i < 3; ++i) {
            limits[i][0] = c->axes[static_cast<std::size_t>(i)].softLimitNeg;
            limits[i][1] = c->axes[static_cast<std::size_t>(i)].softLimitPos;
        }
        // CheckLineLimits may change end in place; the copy shows whether it did.
        const std::array<double, 3> asked = end;
        CheckLineLimits(start.data(), end.data(), limits, kLimitClip | mask);
        if (end != asked) {
            // Makes the next StepJog start from the real position instead of from a target beyond
            // the limit.
            c->stopMarks.fetch_or(kStopMarkStopRequested);
            // Clipping can take away an axis's travel. At 99.5 with a limit of 100, a target of
            // 105 still moves 0.5; at 100 the axis drops out.
            mask = 0;
            for (int i = 0; i < AxesOfCard(c); ++i)
                if (std::fabs(end[static_cast<std::size_t>(i)] - start[static_cast<std::size_t>(i)]) > tolerance)
                    mask |= static_cast<std::uint8_t>(1u << i);
        }
    }
    // Having nothing to move counts as success, and the direct move still in the queue is left
    // alone.
    if (!mask) return 1;

    // Held to the end of the function, so that two direct moves cannot replace directSegments at
    // the same time.
    std::lock_guard lock(map->directLock);
    // The previous direct move leaves the queue (and stops, when it still runs) before this one is planned
    // from where the card's counters stand.
    for (auto& old : map->directSegments) card->ReleaseSegment(old.get());
    map->directSegments.clear();
    card->SyncPlannedSteps();
    // The move from the planned position, which the card's counters give exactly.
    const auto planned = card->GetSavedPosition();
    std::array<double, 3> from{};
    // 2000 planned steps at 400 steps per unit give 5 units.
    for (int i = 0; i < 3; ++i)
        from[static_cast<std::size_t>(i)] =
            static_cast<double>(planned[static_cast<std::size_t>(i)]) / card->AxisStepsPerUnit()[static_cast<std::size_t>(i)];
    // Axes outside the mask keep their planned position, so small differences from the axis
    // records cause no steps on them.
    std::array<double, 3> to = from;
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) to[static_cast<std::size_t>(i)] = end[static_cast<std::size_t>(i)];
    const std::vector<std::array<double, 3>> pieces = SplitLongMove(from, to, card->AxisStepsPerUnit(), tolerance);

    std::vector<std::unique_ptr<StepSegment>> segments;
    int started = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        auto segment = std::make_unique<StepSegment>();
        CommandBlock* block = nullptr;
        AxisVector v{};
        double values[kMaxAxes] = {pieces[p][0], pieces[p][1], pieces[p][2], 0};
        SetAxisVector(&v, values, mask, CoordMachine);
        double begin[kMaxAxes] = {from[0], from[1], from[2], 0};
        block = rapid ? NewRapidMoveBlock(&v, begin) : NewFeedMoveBlock(&v, feed, begin);
        // Pieces already made stay in the list and are still kept below; only the rest of the move
        // is missing.
        if (!block) break;
        QueueNode node{};
        node.block = block;
        const BlockHandler installed = c->handlerTable[static_cast<std::size_t>(block->kind)];
        // The handler installed for the kind has precedence; the plain step handler fills in when
        // the table has none.
        node.handler = installed ? installed : StepMoveHandler;
        node.controllerData = segment.get();
        // The first piece goes through all stages and starts the motion. Later pieces only get
        // stage 4 and are queued behind it, and those without an axis to move are skipped.
        if (p == 0) {
            started = StartNodeNow(c, &node);
        } else {
            node.handler(c, &node, 4);
            if (segment->axisMask) card->QueueSegment(segment.get());
        }
        FreeBlock(block);
        segments.push_back(std::move(segment));
        // The next piece begins where this one ends.
        from = pieces[p];
    }
    // The card goes on using the segments after this function returns, so the map keeps them alive
    // until the next direct move releases them.
    map->directSegments = std::move(segments);
    return started ? 1 : 0;
}

// Works in up to two calls. If the card is not yet held, the first asks for the hold and returns
// at once; a later call finds it held and shows the prompt.
int PauseWithPrompt(MachineContext* c, int single)
{
    IoMap* map = StepIoMap(c);
    if (!map || !map->card) return 0;
    CStepperCard* card = map->card.get();
    SetMachineFlags(c, kFlagAtPausePoint, 1);
    SetMachineFlags(c, kFlagPauseRequested, 0);
    const bool feedhold = c->flags.load() & kFlagFeedhold;
    if (!card->IsHeld()) {
        card->RequestHold(feedhold);
        // The service step decelerates and holds; the prompt follows at the running block's next poll,
        // so that the run thread never waits on a step generator that may not answer.
        if (feedhold && !card->IsHeld()) {
            // Records that the prompt is still to come, so the pause is not forgotten once the
            // card has come to a hold.
            map->promptOwed.store(true);
            return 1;
        }
    }
    if (!card->IsHeld()) {
        // The segment in progress runs to its end first: the operator sees that the pause is coming.
        if (!feedhold) SendRunMessage(c, kPausePendingText, kPausePendingColour);
        return 1;
    }
    // Cleared before the wait, so that nothing raises the same prompt again while the operator is
    // being asked.
    map->promptOwed.store(false);
    const char* head = single ? "Single Step Pause at Line " : feedhold ? "Feedhold at Line " : "Pause at Line ";
    char text[96];
    std::snprintf(text, sizeof text, "%s%ld", head, static_cast<long>(c->currentLine.load()) + 1);
    WaitForOperator(c, text);
    return 1;
}

// --- start-up ---------------------------------------------------------------------------------------------

ControlStart StartMachineControl(MachineContext* context, int machine)
{
    // Any nonzero machine selects the stepper; 0 selects the test controller.
    return InitMachineContext(context, machine ? kControllerStepper : kControllerTest) ? ControlStart::Connected
                                                                                        : ControlStart::Failed;
}

// Tries to connect until it succeeds or the caller's choice ends it; a choice other than exit or
// simulate tries again. Without a choose function the first failure is final.
ControlStart RunConnectionLoop(MachineContext* context, int machine, ConnectChoice (*choose)(void* argument),
                               void* argument)
{
    for (;;) {
        if (StartMachineControl(context, machine) == ControlStart::Connected) return ControlStart::Connected;
        const ConnectChoice choice = choose ? choose(argument) : ConnectChoice::Exit;
        if (choice == ConnectChoice::Exit) return ControlStart::Failed;
        if (choice == ConnectChoice::Simulate) {
            // Stored so that the setting also names machine 0. The attempt that follows is the
            // last one: its result is returned even if it fails.
            WriteSettingInt(context, "Settings", "DefaultMachine", 0);
            return StartMachineControl(context, 0);
        }
    }
}
