#include "lathe/TurretJog.h"

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/controllers/CStepperCard.h"
#include "core/controllers/StepperController.h"
#include "core/engine/MotionNodePool.h"
#include "core/run/RunControl.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"

#include <atomic>

namespace {

std::atomic<void (*)(MachineContext*, int)> g_stepTurret{nullptr};

}  // namespace

bool TurretJog::Start(MachineContext* context, IndexMove move)
{
    if (node_ || !context || !context->turret || !IsTurretEnabled() || IsRunInProgress()) return false;
    TurretState& state = *context->turret;
    const int current = state.currentStation.load();
    const int start = IsTurretStation(current) ? current : 0;
    // "+" turns towards the home station; "-" backs up by the smallest step.
    CommandBlock* block = NewIndexBlock(static_cast<int>(move), start, move == IndexMove::Advance ? 0 : start);
    if (!block) return false;
    QueueNode* node = AllocMotionNode();
    if (!node) {
        FreeBlock(block);
        return false;
    }
    node->block = block;
    node->handler = TurretIndexStep;
    state.homed.store(0);
    context_ = context;
    node_ = node;
    move_ = move;
    moving_ = StartNodeNow(context, node) != 0;
    return true;
}

bool TurretJog::Poll()
{
    if (!node_ || !moving_) return false;
    // Phase 2: done once the card no longer runs it; a homing advance is cut short at the switch.
    if (node_->handler && node_->handler(context_, node_, 2)) moving_ = false;
    return moving_;
}

void TurretJog::Stop()
{
    if (!node_) return;
    if (node_->handler) node_->handler(context_, node_, 8);
    // What follows is planned from where the turret stopped.
    if (CStepperCard* card = StepCard(context_)) card->SyncPlannedSteps();
    FreeMotionNode(node_);
    node_ = nullptr;
    moving_ = false;
    context_ = nullptr;
}

void SetTurretStepSeam(void (*step)(MachineContext*, int)) { g_stepTurret.store(step); }

void StepTurret3D(MachineContext* context, int direction)
{
    if (auto step = g_stepTurret.load()) step(context, direction);
}
