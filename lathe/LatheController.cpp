#include "lathe/LatheController.h"

#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/controllers/StepperHandlers.h"
#include "core/controllers/TestController.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/HandToolChange.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/ThreadingMove.h"
#include "core/language/InterpreterState.h"
#include "lathe/LatheAxes.h"
#include "lathe/LatheStepperCard.h"
#include "lathe/Turret.h"


namespace {

LatheModel g_model;
const ControllerDriver* g_coreStepper = nullptr;
const ControllerDriver* g_coreSimulated = nullptr;
ControllerHooks g_stepperHooks;

// QueueNode::deadline of a threading move: what its start changed, for its end to put back.
constexpr std::int64_t kHeldPausePoint = 0x1;   // it set machine flag 0x8000 (pauses are ignored meanwhile)
constexpr std::int64_t kHeldFeedhold = 0x2;     // it cleared capability 0x10 (a feedhold does not wait for it)

std::unique_ptr<CStepperCard> MakeLatheCard(MachineContext* context, const StepperSettings& settings,
                                            plat::Clock& clock, const std::string& device)
{
    const double multiplier = ReadSettingDouble(context, "Settings", "ThreadFeedMultiplier", 1);
    if (g_model.makeCard) return g_model.makeCard(context, settings, clock, device, g_model.threadBase, multiplier);
    return std::make_unique<CLatheStepperCard>(settings, clock, device, g_model.threadBase, multiplier);
}

int StepperSetUp(MachineContext* context)
{
    if (!g_coreStepper || !g_coreStepper->setUp) return 0;
    SetStepCardFactory(MakeLatheCard);
    const int result = g_coreStepper->setUp(context);
    SetStepCardFactory(nullptr);
    return result;
}

int StepperSecondSetUp(MachineContext* context)
{
    if (!g_coreStepper || !g_coreStepper->secondSetUp || !g_coreStepper->secondSetUp(context)) return 0;
    for (int kind : {BlockFeedMove, BlockRapidMove}) SetBlockHandler(context, kind, LatheMoveHandler);
    SetBlockHandler(context, BlockToolChange, LatheToolChangeStep);
    g_stepperHooks = context->hooks ? *context->hooks : ControllerHooks{};
    g_stepperHooks.jogAxes = LatheJogHook;
    g_stepperHooks.deriveLimits = LatheLimitHook;
    if (g_model.stepperSetUp) g_model.stepperSetUp(context, g_stepperHooks);
    context->hooks = &g_stepperHooks;
    return 1;
}

ControllerDriver g_stepperDriver{"lathe stepper", 1, StepperSetUp, StepperSecondSetUp};



bool InputOn(MachineContext* c, int n)
{
    std::lock_guard lock(c->ioLock);
    return c->inputs.state.TestBit(n);
}

// The spindle's turns a minute a threading pass is cut at (ThreadingSpindleSpeed), with the operator's spindle
// override.
double TurningSpindleSpeed(MachineContext* c) { return ThreadingSpindleSpeed(c) * c->spindleOverride.load(); }

// The simulated lathe moves a threading pass as the spindle would carry the carriage: the pass's F is its lead
// (inches or millimetres a turn), so the feed is the lead times the spindle's speed. Taken as a feed a minute,
// the samples' 20 threads an inch would take half an hour to simulate.
int SimulatedLatheMoveHandler(void* context, BlockLink* item, int phase)
{
    QueueNode* node = AsNode(item);
    if (phase != 4 || !IsThreadingMove(node->block)) return SimMoveHandler(context, item, phase);
    const double lead = node->block->feedMove.feed;
    const double rpm = TurningSpindleSpeed(AsContext(context));
    // Without a spindle speed there is nothing to follow: the lead is taken as the feed, as a mill would.
    if (rpm > 0) node->block->feedMove.feed = lead * rpm;
    const int result = SimMoveHandler(context, item, phase);
    node->block->feedMove.feed = lead;
    return result;
}

int SimulatedSetUp(MachineContext* context)
{
    return g_coreSimulated && g_coreSimulated->setUp ? g_coreSimulated->setUp(context) : 0;
}

int SimulatedSecondSetUp(MachineContext* context)
{
    if (!g_coreSimulated || (g_coreSimulated->secondSetUp && !g_coreSimulated->secondSetUp(context))) return 0;
    SetBlockHandler(context, BlockFeedMove, SimulatedLatheMoveHandler);
    return 1;
}

ControllerDriver g_simulatedDriver{"lathe simulation", 3, SimulatedSetUp, SimulatedSecondSetUp};

}  // namespace

void InstallLatheControllers(const LatheModel& model)
{
    g_model = model;
    // The simulated lathe is the core's simulated controller: the build's tables carry the lathe's entries.
    SetBuildBlockHandler(BlockToolChange, LatheToolChangeStep);
    RegisterTestController();
    g_coreSimulated = FindController(kControllerTest);
    RegisterController(kControllerTest, &g_simulatedDriver);
    RegisterStepController();
    g_coreStepper = FindController(kControllerStepper);
    RegisterController(kControllerStepper, &g_stepperDriver);
}

const LatheModel& CurrentLatheModel() { return g_model; }

int LatheJogHook(MachineContext* context, std::uint32_t mask, std::uint32_t directions)
{
    return StepJog(context, mask & kLatheAxisMask, directions & kLatheAxisMask, g_model.jogFeedLimitInWizard);
}

int LatheLimitHook(MachineContext* c)
{
    const bool positive = InputOn(c, 2);
    const bool negative = InputOn(c, 3);
    if (g_model.turretLimitInputs && IsTurretEnabled()) {
        // The turret's machine: one switch for each axis.
        if (negative) {
            c->limitAxes.fetch_or(0x2);
            c->limitDirections.fetch_or(0x2);
        }
        if (positive) c->limitAxes.fetch_or(0x1);
        return 1;
    }
    const auto every = static_cast<std::uint8_t>((1u << c->axisCount) - 1);
    if (positive || negative) c->limitAxes.fetch_or(every);
    if (negative) c->limitDirections.fetch_or(every);
    return 1;
}

int LatheMoveHandler(void* context, BlockLink* item, int phase)
{
    if (phase == 6 || phase == 7) return StepMoveHandler(context, item, phase);
    QueueNode* node = AsNode(item);
    MachineContext* c = AsContext(context);
    const bool threading = IsThreadingMove(node->block);
    switch (phase) {
    case 4: {
        const int result = StepMoveHandler(context, item, phase);
        auto* segment = static_cast<StepSegment*>(node->controllerData);
        auto* card = dynamic_cast<CLatheStepperCard*>(StepCard(c));
        if (threading && segment && card && segment->axisMask) {
            // Spindle-synchronised, at the thread base times the programmed feed, without a ramp.
            segment->kind = kSegmentThreading;
            segment->feed = card->ThreadBase() * node->block->feedMove.feed;
            segment->planned = segment->plannedOnce = false;
        }
        return result;
    }
    case 1:
        if (c->flags.load() & kFlagRunning) {
            node->deadline = 0;
            if (threading) {
                if (!(c->flags.load() & kFlagAtPausePoint)) {
                    node->deadline |= kHeldPausePoint;
                    SetMachineFlags(c, kFlagAtPausePoint, 1);
                }
                if (c->capabilities.load() & kCapFeedholdFlag) {
                    node->deadline |= kHeldFeedhold;
                    c->capabilities.fetch_and(~std::uint32_t{kCapFeedholdFlag});
                }
            }
        }
        return StepMoveHandler(context, item, phase);
    case 3: {
        const int result = StepMoveHandler(context, item, phase);
        if (node->deadline & kHeldPausePoint) SetMachineFlags(c, kFlagAtPausePoint, 0);
        if (node->deadline & kHeldFeedhold) c->capabilities.fetch_or(kCapFeedholdFlag);
        node->deadline = 0;
        return result;
    }
    default:
        return StepMoveHandler(context, item, phase);
    }
}

namespace {

// The lathe's change by hand makes no moves away: from where the line began to its end point (the interpreter took
// that end point with the line) once the tool is in.
SequenceStateResult LatheMoveBack(EngineRecord& engine, ToolChangeData& d)
{
    SequenceStateResult made;
    made.wanted = (d.target.mask & kLatheAxisMask) != 0;
    if (!made.wanted) return made;
    AxisVector to = d.target;
    to.mask = static_cast<std::uint8_t>(to.mask & kLatheAxisMask);
    made.block = NewFeedMoveBlock(&to, InterpGetFeed(*engine.interpreter), d.startPosition);
    return made;
}

constexpr HandToolChangeMoves kLatheMoves{nullptr, LatheMoveBack};

}  // namespace

int LatheToolChangeStep(void* engine, BlockLink* item, int)
{
    return HandToolChangeStep(engine, item, kLatheMoves);
}
