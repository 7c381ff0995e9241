/*
 * Plans and runs the turret's index moves as callback blocks. A move and its two stations are
 * packed into the block's argument, and TurretIndexStep unpacks them at each phase it handles,
 * plans the distance at phase 4 and leaves the ordinary stepping to StepMoveHandler. Only a homing
 * advance differs: it holds the interpreter from phase 6 to phase 3 and can end early at the home
 * switch.
 */
#include "lathe/TurretIndex.h"

#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/StepperHandlers.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/MotionNodePool.h"
#include "lathe/TurretState.h"
#include "platform/Clock.h"

#include <chrono>

namespace {

// The callback's argument: the move and its two stations.
std::intptr_t PackIndex(int move, int start, int target)
{
    // Four bits of move, then 13 each for start and target; Unpack must use the same layout. Move
    // 0 from station 2 to 5 gives 0 + 32 + 655360 = 655392.
    return static_cast<std::intptr_t>((move & 0xF) | ((start & 0x1FFF) << 4) | ((target & 0x1FFF) << 17));
}

struct IndexArgument {
    IndexMove move;
    int start;
    int target;
};

IndexArgument Unpack(const CommandBlock* block)
{
    const auto value = reinterpret_cast<std::intptr_t>(block->callback.argument);
    return {static_cast<IndexMove>(value & 0xF), static_cast<int>((value >> 4) & 0x1FFF),
            static_cast<int>((value >> 17) & 0x1FFF)};
}

}  // namespace

IndexPlan PlanIndexMove(const TurretState& s, IndexMove move, int start, int target)
{
    IndexPlan plan;
    plan.homing = move == IndexMove::Advance && target == 0;
    switch (move) {
    case IndexMove::Advance: {
        // The mask wraps the difference round the eight stations, so the advance is always
        // forwards: from 6 to 1, -5 & 7 is 3, and the default settings give 3 x 1500 + 300 = 4800
        // steps. Homing plans a full turn whatever the start, 12300 steps, as an upper limit.
        const int stations = target == 0 ? kTurretStationCount : (target - start) & 7;
        plan.steps = static_cast<std::int64_t>(stations) * s.distPerTool + s.extraDist;
        plan.feed = s.advanceFeed;
        plan.forwards = true;
        break;
    }
    case IndexMove::BackUp:
        plan.steps = target == 0 ? s.t1BackupDist : s.backupDist;
        plan.feed = s.backupFeed;
        plan.forwards = false;
        break;
    case IndexMove::ExtraBackUp:
        plan.steps = s.extraBackupDist;
        plan.feed = s.extraBackupFeed;
        plan.forwards = false;
        break;
    }
    return plan;
}

CommandBlock* NewIndexBlock(int move, int start, int target)
{
    return NewCallbackBlock(TurretIndexStep, reinterpret_cast<void*>(PackIndex(move, start, target)));
}

int TurretIndexStep(void* context, BlockLink* item, int phase)
{
    if (phase == 7) return 1;
    // At phase 6 the item is the block itself and the context an engine record; at the other
    // phases they are a queue node and the machine context.
    const CommandBlock* block = phase == 6 ? AsBlock(item) : AsNode(item)->block;
    const IndexArgument argument = Unpack(block);
    const bool homing = argument.move == IndexMove::Advance && argument.target == 0;
    MachineContext* c = phase == 6 ? static_cast<EngineRecord*>(context)->context : AsContext(context);
    // Where a homing advance stops is known only once it stopped: nothing is read ahead of it.
    if (phase == 6) {
        if (homing) SetMachineFlags(c, kFlagWaiting, 1);
        return 1;
    }
    // Stands before the card test because the flag is raised without a card too; the interpreter
    // would otherwise go on waiting under the simulated controller.
    if (phase == 3 && homing) SetMachineFlags(c, kFlagWaiting, 0);
    CStepperCard* card = StepCard(c);
    if (!card || !c->turret) {
        // The simulated turret turns in no time the program could see.
        ContextClock(c).sleepFor(std::chrono::milliseconds(10));
        return 1;
    }
    QueueNode* node = AsNode(item);
    auto* segment = static_cast<StepSegment*>(node->controllerData);
    if (phase == 4) {
        if (!segment) {
            AttachStepSegment(c, node);
            segment = static_cast<StepSegment*>(node->controllerData);
        }
        const IndexPlan plan = PlanIndexMove(*c->turret, argument.move, argument.start, argument.target);
        const std::array<std::int64_t, 4> from = card->GetSavedPosition();
        std::array<double, 3> target{};
        const double spu = card->AxisStepsPerUnit()[kTurretChannel];
        const std::int64_t to = from[kTurretChannel] + (plan.forwards ? plan.steps : -plan.steps);
        // The plan counts steps but the segment takes units: at 8000 steps per unit, 4800 steps
        // from 0 become 0.6.
        target[kTurretChannel] = static_cast<double>(to) / spu;
        card->InitSegment(*segment, target, kTurretChannelMask, plan.feed, false);
        segment->kind = kSegmentConstantRate;
        if (segment->axisMask)
            node->flags |= kNodeMotion;
        else
            node->flags &= ~kNodeMotion;
        return 1;
    }
    // Dropping the segment acts on the card, so it is tried last, once the switch input is seen.
    // If the segment is not the current one, the ordinary handler below decides.
    if (phase == 2 && homing && segment && (card->LastInputs() & kTurretHomeInput) &&
        card->DropSegmentIfCurrent(segment)) {
        // The switch: the turret stands at home. What follows is planned from where it stopped.
        card->SyncPlannedSteps();
        return 1;
    }
    return StepMoveHandler(context, item, phase);
}
