/*
 * Supplies a test controller whose hooks log their slot number and answer with a preset result.
 * The constructor fills the hook table, makes the fixture current and registers its driver; SetUp
 * then hands the table to a machine context. From there a hook finds the fixture through
 * g_current, logs the call and returns the result for its slot, and a few also move a simulated
 * position or switch outputs. The fixture must outlive use of the context's hooks, because the
 * context holds pointers into it.
 */
#include "core/controllers/FixtureController.h"

#include <algorithm>
#include <atomic>

#include "core/context/MachineContext.h"

namespace {
std::atomic<FixtureController*> g_current{nullptr};
}

// The hooks reach the fixture through the current instance: slots carry only the context.
struct FixtureHooks {
    // There is no null check: hooks may run only while a fixture is current.
    static FixtureController& F() { return *g_current.load(); }
    // The call is logged even when the preset result makes it fail, so a test can see refused
    // calls too.
    static int Plain(MachineContext*, int slot) {
        F().Record(slot);
        return F().Result(slot);
    }
    // The hook signatures have no slot parameter, so the number is compiled in: P<4> logs 4 and
    // returns result 4. The variants below differ only in the arguments they accept and ignore.
    template <int Slot>
    static int P(MachineContext* c) { return Plain(c, Slot); }
    template <int Slot>
    static int I(MachineContext* c, int) { return Plain(c, Slot); }
    template <int Slot>
    static int D(MachineContext* c, double) { return Plain(c, Slot); }
    template <int Slot>
    static int B(MachineContext* c, CommandBlock*) { return Plain(c, Slot); }
    template <int Slot>
    static int Bits(MachineContext* c, uint32_t, int) { return Plain(c, Slot); }
    template <int Slot>
    static intptr_t Internal(MachineContext* c, intptr_t, intptr_t) { return Plain(c, Slot); }

    // Publishes the simulated position to the context. Moves change machinePosition only, so the
    // context's axes show them after this hook has run.
    static int ReadPosition(MachineContext* c) {
        for (int i = 0; i < 4; ++i) {
            c->axes[i].position.store(F().machinePosition[i]);
            c->axes[i].positionChanged.store(1);
        }
        return Plain(c, 1);
    }
    static int ClearOutputs(MachineContext* c, int slot) {
        {
            // The lock covers just the clearing and is released before the call is logged. Outputs
            // are cleared whatever the preset result.
            std::lock_guard<std::mutex> guard(c->ioLock);
            c->outputs.state.Clear();
        }
        return Plain(c, slot);
    }
    static int Reset6(MachineContext* c) { return ClearOutputs(c, 6); }
    static int Reset22(MachineContext* c) { return ClearOutputs(c, 22); }
    static int Moving(MachineContext* c, uint32_t mask) {
        // The preset result serves as the set of moving axes: result 0x5 asked with mask 0x3 gives
        // 0x1. The default of 0 means that nothing moves.
        return static_cast<int>(static_cast<uint32_t>(Plain(c, 7)) & mask);
    }
    static int Jog(MachineContext* c, uint32_t mask, uint32_t directions) {
        F().lastJogMask = mask;
        F().lastJogDirections = directions;
        return Plain(c, 8);
    }
    static int SetPosition(MachineContext* c, const double* values) {
        // A move is complete at once: the four values become the machine position even if the
        // preset result reports failure. values must hold at least four numbers.
        std::copy_n(values, 4, F().machinePosition.begin());
        return Plain(c, 12);
    }
    static int RapidTo(MachineContext* c, const double* values) {
        std::copy_n(values, 4, F().machinePosition.begin());
        return Plain(c, 13);
    }
    static int FeedTo(MachineContext* c, const double* values, double) {
        std::copy_n(values, 4, F().machinePosition.begin());
        return Plain(c, 14);
    }
    static CommandBlock* TakeNode(MachineContext* c) {
        Plain(c, 15);
        // The queue always looks empty to the caller; the preset result for slot 15 has no effect.
        return nullptr;
    }
    static int SetOutput(MachineContext* c, int output, int on) {
        F().lastOutput = output;
        F().lastOutputOn = on;
        const int result = Plain(c, 21);
        // A result of 0 for slot 21 plays a refused output: the request stays visible in
        // lastOutput and lastOutputOn, but the context's state does not change.
        if (result) {
            std::lock_guard<std::mutex> guard(c->ioLock);
            c->outputs.state.SetBit(output, on != 0);
        }
        return result;
    }
    static int NodeCreated(MachineContext* c, QueueNode*, QueueNode*) { return Plain(c, 24); }
    static int NodeData29(MachineContext* c, QueueNode*) { return Plain(c, 29); }
    static int NodeData30(MachineContext* c, QueueNode*) { return Plain(c, 30); }
    static int ErrorText(MachineContext* c, char* buffer, size_t size) {
        // Leaves an empty string, and accepts a null buffer or zero size.
        if (buffer && size) buffer[0] = 0;
        return Plain(c, 36);
    }
    static int RunStartAt(MachineContext* c, int, int*) { return Plain(c, 55); }
    static int Backlash(MachineContext* c, const double*, double) { return Plain(c, 57); }
    static int RestoreOutputs(MachineContext* c, const BitSet256&) { return Plain(c, 64); }

    static int SetUp(MachineContext* c) {
        // The context gets a pointer to the table, not a copy, so a slot enabled later takes
        // effect at once. Both pointers are set even when failSetUp makes the call report failure.
        c->hooks = &F().hooks;
        c->card = &F();
        return F().failSetUp ? 0 : 1;
    }
    static int SecondSetUp(MachineContext* c) {
        c->codeFile = "testctl.cod";
        c->blockCapacity = 1;
        return F().failSecondSetUp ? 0 : 1;
    }
};

FixtureController::FixtureController(int type) : type_(type) {
    // Success is the default answer; the exceptions below are slots where 1 would mean something
    // else.
    results_.fill(1);
    results_[7] = 0;   // nothing moves
    results_[36] = 0;  // no controller text
    results_[43] = 0;  // no link check due
    results_[46] = 0;  // a stop code ends the run

    using H = FixtureHooks;
    hooks.shutdown = H::P<0>;
    hooks.updatePosition = H::ReadPosition;
    hooks.halt = H::P<2>;
    hooks.abortMotion = H::P<3>;
    hooks.motorsOn = H::P<4>;
    hooks.motorsOff = H::P<5>;
    hooks.resetOutputs = H::Reset6;
    hooks.movingAxes = H::Moving;
    hooks.jogAxes = H::Jog;
    hooks.unitsChanged = H::I<9>;
    hooks.unitsChanged2 = H::I<10>;
    hooks.jogModeChanged = H::P<11>;
    hooks.setMachinePosition = H::SetPosition;
    hooks.rapidTo = H::RapidTo;
    hooks.feedTo = H::FeedTo;
    hooks.takeQueueNode = H::TakeNode;
    hooks.giveBackQueueNode = H::B<16>;
    hooks.internal17 = H::Internal<17>;
    hooks.internal18 = H::Internal<18>;
    hooks.readInputs = H::P<19>;
    hooks.readOutputs = H::P<20>;
    hooks.setOutput = H::SetOutput;
    hooks.allOutputsOff = H::Reset22;
    hooks.deriveLimits = H::P<23>;
    hooks.nodeCreated = H::NodeCreated;
    hooks.poll = H::P<25>;
    hooks.unhandledBlockDone = H::B<26>;
    hooks.internal27 = H::Internal<27>;
    hooks.dispatchUnhandled = H::B<28>;
    hooks.attachNodeData = H::NodeData29;
    hooks.releaseNodeData = H::NodeData30;
    hooks.runStart = H::I<31>;
    hooks.endRun = H::P<32>;
    hooks.internal33 = H::Internal<33>;
    hooks.stopAndReread = H::P<34>;
    hooks.internal35 = H::Internal<35>;
    hooks.errorText = H::ErrorText;
    hooks.internal39 = H::Internal<39>;
    hooks.internal41 = H::Internal<41>;
    hooks.checkConnection = H::I<42>;
    hooks.connectionCheckDue = H::P<43>;
    hooks.jogSessionBegin = H::P<44>;
    hooks.jogSessionEnd = H::P<45>;
    hooks.mayContinue = H::P<46>;
    hooks.stopAtRunEnd = H::P<47>;
    hooks.feedOverrideEnabled = H::I<48>;
    hooks.mayDispatchPause = H::P<50>;
    hooks.homedChanged = H::I<51>;
    hooks.isHomed = HookHomedFromFlag;
    hooks.currentBlockDone = H::B<53>;
    hooks.pauseRequest = H::P<56>;
    hooks.feedOverride = H::D<60>;
    hooks.resumeAfterWait = H::P<63>;
    // Slots the test controller leaves empty stay null here too, so the wrappers' defaults show;
    // a test fills them with EnableSlot when it wants to see them.

    driver_.name = "fixture";
    driver_.typeByte = type == kControllerStepper ? 1 : 3;
    driver_.setUp = H::SetUp;
    driver_.secondSetUp = H::SecondSetUp;
    // The earlier driver must be fetched before this one is registered, or the destructor would
    // have nothing to put back. g_current is set first because SetUp needs it as soon as the
    // driver can be found.
    previous_ = FindController(type);
    g_current.store(this);
    RegisterController(type, &driver_);
}

FixtureController::~FixtureController() {
    // Restores the driver found at construction, so overlapping fixtures of one type have to be
    // destroyed in reverse order.
    RegisterController(type_, previous_);
    FixtureController* self = this;
    // Clears the pointer only if it still names this fixture; a newer one stays current.
    g_current.compare_exchange_strong(self, nullptr);
}

FixtureController* FixtureController::Current() { return g_current.load(); }

void FixtureController::EnableSlot(int slot) {
    using H = FixtureHooks;
    // Fills one of the optional slots; other numbers are ignored. Until then a slot stays null and
    // its calls are not logged.
    switch (slot) {
    case 38: hooks.setSpindleSpeed = H::D<38>; break;
    case 54: hooks.spindleAllowed = H::P<54>; break;
    case 55: hooks.runStartAt = H::RunStartAt; break;
    case 57: hooks.backlashChanged = H::Backlash; break;
    case 58: hooks.vetoFlags = H::Bits<58>; break;
    case 59: hooks.resetModeBits = H::P<59>; break;
    case 61: hooks.spindleOverride = H::D<61>; break;
    case 62: hooks.settingsStored = H::I<62>; break;
    case 64: hooks.restoreOutputs = H::RestoreOutputs; break;
    case 66: hooks.vetoFlags2 = H::Bits<66>; break;
    default: break;
    }
}

void FixtureController::SetResult(int slot, int result) {
    std::lock_guard<std::mutex> guard(lock_);
    if (slot >= 0 && slot < ControllerHooks::kSlotCount) results_[slot] = result;
}

int FixtureController::Result(int slot) const {
    std::lock_guard<std::mutex> guard(lock_);
    // An unknown slot answers 0, and SetResult ignores it, so neither reaches outside the array.
    return slot >= 0 && slot < ControllerHooks::kSlotCount ? results_[slot] : 0;
}

std::vector<int> FixtureController::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy in call order with repeats kept, so a test can inspect it while hooks go on
    // logging.
    return calls_;
}

bool FixtureController::WasCalled(int slot) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::find(calls_.begin(), calls_.end(), slot) != calls_.end();
}

void FixtureController::ClearCalls() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

void FixtureController::Record(int slot) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(slot);
}
