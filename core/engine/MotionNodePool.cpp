#include "core/engine/MotionNodePool.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

struct Pool {
    std::array<QueueNode, kQueueNodeCount> nodes{};
    std::array<bool, kQueueNodeCount> inUse{};
    // Changed under the lock, read without it: the engine asks for it several times a step.
    std::atomic<int> freeCount{kQueueNodeCount};
    int nextSearch = 0;
    bool made = false;  // controller data attached
};

// The run thread owns the nodes while a program runs; the lock keeps the bookkeeping whole when the
// user-interface thread resets the queues between runs.
std::mutex gLock;
Pool gPool;

int IndexOf(const QueueNode* node)
{
    if (node < gPool.nodes.data() || node >= gPool.nodes.data() + kQueueNodeCount) return -1;
    return static_cast<int>(node - gPool.nodes.data());
}

void ClearNode(QueueNode& node)
{
    void* data = node.controllerData;
    node = QueueNode{};
    node.controllerData = data;
}

// Phase 8, the block back to its pool, the node back to the pool.
void ReleaseNode(MachineContext* context, QueueNode* node)
{
    if (!node) return;
    if (node->handler) node->handler(context, node, 8);
    FreeMotionNode(node);
}

void ReleaseList(MachineContext* context, BlockList* list)
{
    while (BlockLink* link = BlockListPopFront(list)) ReleaseNode(context, static_cast<QueueNode*>(link));
}

}  // namespace

int InitMotionNodePool(MachineContext* context)
{
    std::lock_guard lock(gLock);
    if (gPool.made) return 1;
    gPool.made = true;
    for (QueueNode& node : gPool.nodes) {
        ClearNode(node);
        if (context && context->hooks && context->hooks->attachNodeData) context->hooks->attachNodeData(context, &node);
    }
    return 1;
}

void FreeMotionNodePool(MachineContext* context)
{
    std::unique_lock lock(gLock);
    for (int i = 0; i < kQueueNodeCount; ++i) {
        if (!gPool.inUse[static_cast<size_t>(i)]) continue;
        CommandBlock* block = gPool.nodes[static_cast<size_t>(i)].block;
        gPool.nodes[static_cast<size_t>(i)].block = nullptr;
        lock.unlock();
        FreeBlock(block);
        lock.lock();
    }
    for (QueueNode& node : gPool.nodes) {
        if (gPool.made && context && context->hooks && context->hooks->releaseNodeData)
            context->hooks->releaseNodeData(context, &node);
        node = QueueNode{};
    }
    gPool.inUse.fill(false);
    gPool.freeCount.store(kQueueNodeCount);
    gPool.nextSearch = 0;
    gPool.made = false;
}

QueueNode* AllocMotionNode()
{
    std::lock_guard lock(gLock);
    int i = gPool.nextSearch;
    for (int tried = 0; tried < kQueueNodeCount; ++tried, i = (i + 1) % kQueueNodeCount) {
        if (gPool.inUse[static_cast<size_t>(i)]) continue;
        gPool.inUse[static_cast<size_t>(i)] = true;
        --gPool.freeCount;
        gPool.nextSearch = (i + 1) % kQueueNodeCount;
        QueueNode& node = gPool.nodes[static_cast<size_t>(i)];
        ClearNode(node);
        return &node;
    }
    return nullptr;
}

void FreeMotionNode(QueueNode* node)
{
    CommandBlock* block = nullptr;
    {
        std::lock_guard lock(gLock);
        const int i = IndexOf(node);
        if (i < 0 || !gPool.inUse[static_cast<size_t>(i)]) return;
        block = node->block;
        ClearNode(*node);
        gPool.inUse[static_cast<size_t>(i)] = false;
        ++gPool.freeCount;
        gPool.nextSearch = i;
    }
    // Without the lock: releasing a block may call its own functions.
    FreeBlock(block);
}

int MotionNodesFree() { return gPool.freeCount.load(std::memory_order_relaxed); }

void ResetQueueNodes(MachineContext* context)
{
    ReleaseList(context, &context->readyQueue);
    ReleaseList(context, &context->pendingQueue);
    if (QueueNode* current = context->currentNode) {
        context->currentNode = nullptr;
        ReleaseNode(context, current);
    }
    context->lastNode = nullptr;
    context->blocksInFlight.store(0);
    context->motionsInFlight.store(0);
}
