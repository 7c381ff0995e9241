/*
 * Swaps a context's hooks and block tables for ones that carry out a verification without driving
 * the machine, and puts the old ones back afterwards. BeginVerifySwap installs the tables; the
 * run-start hook in them then saves the machine state, and either the run-end hook or
 * EndVerifySwap restores it, whichever comes first. All of this lives in one process-wide
 * SwapState, so one swap can be in place at a time. Where both locks are needed, the swap's own
 * lock is taken before the context's hooksLock.
 */
#include "core/engine/VerifySwap.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#include "core/context/MachineContext.h"
#include "core/engine/ArcSegmentBatch.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRecord.h"

namespace {

// What the verify table's run-start hook saves and its run-end hook restores.
struct SavedMachineState {
    // Set by the run-start hook and cleared by the restore, so the state goes back once although
    // two callers may ask for it.
    bool saved = false;
    // Where the machine stands: the verification moves the readout along its path, and the simulated machine
    // keeps its position nowhere but here.
    std::array<double, kMaxAxes> positions{};
    uint8_t axisCount = 0;
    uint32_t capabilities = 0;
    uint8_t ioCapabilities = 0;
    int32_t motionCapacity = 0;
    int32_t currentTool = 0;
    Vector4 activeOffset{};
    Vector4 g92Offset{};
    uint32_t flags = 0;
    double spindleSpeed = 0;
    int32_t blockCapacity = 0;
    int32_t coordSystem = 0;
};

// What BeginVerifySwap replaced, kept until EndVerifySwap. The end reset at the bottom is a
// registration, not part of a swap, and stays from one verification to the next.
struct SwapState {
    std::mutex lock;
    bool active = false;
    const ControllerHooks* hooks = nullptr;
    bool tablesReplaced = false;          // the handler and filter tables in force before are kept here
    BlockHandlerTable handlers{};
    BlockFilterTable filters{};
    int32_t blockCapacity = 0;
    SavedMachineState machine;
    int endResetType = -1;
    void (*endReset)(MachineContext*) = nullptr;
};

SwapState& Swap()
{
    static SwapState state;
    return state;
}

// --- the verify table's hooks --------------------------------------------------------------------

int SaveMachineState(MachineContext* c, int)
{
    std::lock_guard<std::mutex> hooks(c->hooksLock);
    SavedMachineState& s = Swap().machine;
    s.axisCount = c->axisCount;
    s.capabilities = c->capabilities;
    s.ioCapabilities = c->ioCapabilities;
    s.motionCapacity = c->motionCapacity;
    s.currentTool = c->currentTool.load();
    s.activeOffset = c->activeOffset;
    s.g92Offset = c->g92Offset;
    s.flags = c->flags.load();
    s.spindleSpeed = c->spindleSpeed;
    s.blockCapacity = c->blockCapacity;
    s.coordSystem = c->currentCoordSystem.load();
    for (size_t i = 0; i < s.positions.size(); ++i) s.positions[i] = c->axes[i].position.load();
    s.saved = true;
    // Changed only after the originals are saved: a machine with four axes keeps 4 in the saved
    // state and verifies with 3.
    c->flags.fetch_and(~static_cast<uint32_t>(kFlagSoftLimits));
    c->axisCount = std::min<uint8_t>(c->axisCount, 3);
    return 1;
}

// Expects the caller to hold hooksLock. EndVerifySwap already holds it and therefore calls this
// directly; going through RestoreHook would lock the same std::mutex twice.
void RestoreMachineState(MachineContext* c)
{
    SavedMachineState& s = Swap().machine;
    if (!s.saved) return;
    c->axisCount = s.axisCount;
    c->capabilities = s.capabilities;
    c->ioCapabilities = s.ioCapabilities;
    c->motionCapacity = s.motionCapacity;
    c->currentTool.store(s.currentTool);
    c->activeOffset = s.activeOffset;
    c->g92Offset = s.g92Offset;
    c->flags.store(s.flags);
    c->spindleSpeed = s.spindleSpeed;
    c->blockCapacity = s.blockCapacity;
    c->currentCoordSystem.store(s.coordSystem);
    // The machine is where it stood when the verification began: the readout, the next jog and the next
    // run start from there, not from the end of the verified path.
    for (size_t i = 0; i < s.positions.size(); ++i) c->axes[i].position.store(s.positions[i]);
    // All axes are marked, not just those the verified path moved, since every position was stored
    // again; for four axes the mask is 15.
    MarkAxesChanged(c, (1u << kMaxAxes) - 1);
    c->positionsChanged.store(1);
    s.saved = false;
}

int RestoreHook(MachineContext* c)
{
    std::lock_guard<std::mutex> hooks(c->hooksLock);
    RestoreMachineState(c);
    return 1;
}

int ClearOutputs(MachineContext* c)
{
    {
        std::lock_guard<std::mutex> guard(c->ioLock);
        c->outputs.state.Clear();
    }
    // Raised after the set has changed, so whoever sees the mark finds the new outputs.
    c->outputsChanged.store(1);
    return 1;
}

int SetOutputInSet(MachineContext* c, int output, int on)
{
    // A number outside the 256 outputs is ignored but still answered with 1, like a switched
    // output.
    if (output < 0 || output > 255) return 1;
    {
        std::lock_guard<std::mutex> guard(c->ioLock);
        c->outputs.state.SetBit(output, on != 0);
    }
    c->outputsChanged.store(1);
    return 1;
}

// These hooks ignore their arguments and give a fixed answer; there are several because the
// table's fields differ in signature.
int NoOutput(MachineContext*, int, int) { return 1; }
int ReturnZeroMask(MachineContext*, uint32_t) { return 0; }
int ReturnOneInt(MachineContext*, int) { return 1; }
int ReturnOneValues(MachineContext*, const double*) { return 1; }
int ReturnOneDouble(MachineContext*, double) { return 1; }
int ReturnOneBlock(MachineContext*, CommandBlock*) { return 1; }
int ReturnOneNodes(MachineContext*, QueueNode*, QueueNode*) { return 1; }
int ReturnOneNode(MachineContext*, QueueNode*) { return 1; }
intptr_t ReturnOneInternal(MachineContext*, intptr_t, intptr_t) { return 1; }
int ErrorText(MachineContext* c, char* buffer, size_t size)
{
    if (buffer && size) buffer[0] = 0;
    c->stopCode.store(10);
    return 0;
}
double AxisPosition(MachineContext* c, int axis)
{
    // Checked against the axis count as well as the array size: while the run-start hook holds the
    // count at 3 or less, the fourth axis reads 0.
    if (axis < 0 || axis >= c->axisCount || axis >= kMaxAxes) return 0.0;
    return c->axes[static_cast<size_t>(axis)].position.load();
}

// The two variants differ only in the four hooks that touch outputs: for an estimate these leave
// the context's output set and its change mark alone.
ControllerHooks MakeVerifyHooks(bool estimate)
{
    ControllerHooks h;
    h.updatePosition = HookReturnOne;
    h.halt = estimate ? HookReturnOne : ClearOutputs;
    h.abortMotion = HookReturnOne;
    h.motorsOn = HookReturnOne;
    h.motorsOff = HookReturnOne;
    h.resetOutputs = estimate ? HookReturnOne : ClearOutputs;
    h.movingAxes = ReturnZeroMask;
    h.unitsChanged = ReturnOneInt;
    h.unitsChanged2 = ReturnOneInt;
    h.setMachinePosition = ReturnOneValues;
    h.internal17 = ReturnOneInternal;
    h.internal18 = ReturnOneInternal;
    h.readInputs = HookReturnOne;
    h.readOutputs = HookReturnOne;
    h.setOutput = estimate ? NoOutput : SetOutputInSet;
    h.allOutputsOff = estimate ? HookReturnOne : ClearOutputs;
    h.deriveLimits = HookReturnOne;
    h.nodeCreated = ReturnOneNodes;
    h.poll = HookReturnOne;
    h.unhandledBlockDone = ReturnOneBlock;
    h.internal27 = ReturnOneInternal;
    h.dispatchUnhandled = ReturnOneBlock;
    h.attachNodeData = ReturnOneNode;
    h.releaseNodeData = ReturnOneNode;
    h.runStart = SaveMachineState;
    h.endRun = RestoreHook;
    h.internal33 = ReturnOneInternal;
    h.internal35 = ReturnOneInternal;
    h.errorText = ErrorText;
    h.setSpindleSpeed = ReturnOneDouble;
    h.internal39 = ReturnOneInternal;
    h.internal41 = ReturnOneInternal;
    h.checkConnection = ReturnOneInt;
    h.connectionCheckDue = HookReturnZero;
    h.mayContinue = HookReturnZero;
    h.stopAtRunEnd = HookReturnOne;
    h.feedOverrideEnabled = ReturnOneInt;
    h.axisPosition = AxisPosition;
    h.mayDispatchPause = HookReturnOne;
    h.homedChanged = ReturnOneInt;
    h.isHomed = HookHomedFromFlag;
    h.currentBlockDone = ReturnOneBlock;
    return h;
}

const ControllerHooks kVerifyHooks = MakeVerifyHooks(false);
const ControllerHooks kVerifyEstimateHooks = MakeVerifyHooks(true);

// A move of a verification completes as it starts; the last segment of an arc first runs the segments it
// carries (core/engine/ArcSegmentBatch.h).
int CompleteAtOnce(void* context, BlockLink* item, int phase)
{
    if (phase == 1) RunArcBatch(static_cast<MachineContext*>(context), AsNode(item));
    return 1;
}

}  // namespace

const ControllerHooks& VerifyHooks() { return kVerifyHooks; }
const ControllerHooks& VerifyEstimateHooks() { return kVerifyEstimateHooks; }

// There is one slot, so a later registration replaces an earlier one, whatever its controller
// type.
void SetVerifyEndReset(int controllerType, void (*reset)(MachineContext* context))
{
    SwapState& s = Swap();
    std::lock_guard<std::mutex> guard(s.lock);
    s.endResetType = controllerType;
    s.endReset = reset;
}

bool VerifySwapActive()
{
    std::lock_guard<std::mutex> guard(Swap().lock);
    return Swap().active;
}

int BeginVerifySwap(MachineContext* context)
{
    SwapState& s = Swap();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.active) return 0;
    std::lock_guard<std::mutex> hooks(context->hooksLock);
    s.active = true;
    // Starts with saved false, so that ending a run whose start hook never ran restores nothing
    // left from an earlier verification.
    s.machine = SavedMachineState{};
    s.hooks = context->hooks;
    context->hooks = (context->flags.load() & kFlagEstimate) ? &kVerifyEstimateHooks : &kVerifyHooks;
    // With a table override the tables in force stay, and the flag tells EndVerifySwap not to
    // write back copies that were never taken.
    s.tablesReplaced = !context->tableOverride;
    if (s.tablesReplaced) {
        s.handlers = context->handlerTable;
        s.filters = context->filterTable;
        BlockHandlerTable table = BuiltInBlockHandlers();
        for (int kind : {BlockFeedMove, BlockRapidMove, BlockLengthOffsetPlus, BlockLengthOffsetMinus, BlockTool})
            table[static_cast<size_t>(kind)] = CompleteAtOnce;
        context->handlerTable = table;  // in place: the engine reads the context's tables
        context->filterTable = BuiltInBlockFilters();
        SetArcBatchVerifyHandler(CompleteAtOnce, &kVerifyHooks);
    }
    // Kept apart from the saved machine state because the run-start hook comes later and saves the
    // 1 set here. With a capacity of 20, RestoreMachineState gives back 1, and only the later
    // store in EndVerifySwap brings back 20.
    s.blockCapacity = context->blockCapacity;
    context->blockCapacity = 1;
    context->switchState.fetch_and(~0x3u);
    return 1;
}

void EndVerifySwap(MachineContext* context)
{
    SwapState& s = Swap();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Without a swap nothing below runs either, neither the position update nor the switching
        // of the verify flag.
        if (!s.active) return;
        std::lock_guard<std::mutex> hooks(context->hooksLock);
        // A run refused after its start hook: the run-end hook never ran.
        RestoreMachineState(context);
        // Called after the positions are back, so the reset finds the machine where it stands.
        // Both locks are held here: the function must not call VerifySwapActive or
        // SetVerifyEndReset, nor lock hooksLock, or it would wait for itself.
        if (s.endReset && context->controllerType == s.endResetType) s.endReset(context);
        context->hooks = s.hooks;
        if (s.tablesReplaced) {
            context->handlerTable = s.handlers;
            context->filterTable = s.filters;
        }
        context->blockCapacity = s.blockCapacity;
        SetArcBatchVerifyHandler(nullptr, nullptr);
        s.active = false;
        s.hooks = nullptr;
        s.tablesReplaced = false;
    }
    // Read after the restore, which may have put the flags back. The verify flag is on during the
    // position update in either case, and is turned off afterwards only if it was off here.
    const bool verifying = context->flags.load() & kFlagVerify;
    SetMachineFlags(context, kFlagVerify, 1);
    UpdateMachinePosition(context);
    if (!verifying) SetMachineFlags(context, kFlagVerify, 0);
}
