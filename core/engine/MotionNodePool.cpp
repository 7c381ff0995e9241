/*
 * Hands out queue nodes from a fixed array and takes them back together with their blocks. Taking
 * a node claims its in-use flag and then wipes it; freeing wipes the node, opens the flag and
 * frees the block last. Set-up and shut-down run under gLock, while taking and freeing rely on the
 * atomics alone, so the queues must be idle at shut-down. A reset sends the context's queued and
 * current nodes through phase 8 and back here.
 */
#include "core/engine/MotionNodePool.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

// A node is taken by claiming its in-use flag, without a lock: the engine takes and gives back one for every
// block it runs. The lock keeps the making and freeing of the whole pool (set-up and shut-down) whole.
struct Pool {
    std::array<QueueNode, kQueueNodeCount> nodes{};
    std::array<std::atomic<bool>, kQueueNodeCount> inUse{};
    std::atomic<int> freeCount{kQueueNodeCount};
    std::atomic<int> nextSearch{0};
    bool made = false;  // controller data attached
};

std::mutex gLock;
Pool gPool;

int IndexOf(const QueueNode* node)
{
    if (node < gPool.nodes.data() || node >= gPool.nodes.data() + kQueueNodeCount) return -1;
    return static_cast<int>(node - gPool.nodes.data());
}

void ClearNode(QueueNode& node)
{
    // The controller data is attached once at set-up, so it must survive the wipe; otherwise later
    // users of the node would miss it and shut-down could not release it.
    void* data = node.controllerData;
    node = QueueNode{};
    node.controllerData = data;
}

// Phase 8, the block back to its pool, the node back to the pool.
void ReleaseNode(MachineContext* context, QueueNode* node)
{
    if (!node) return;
    // The handler runs first because FreeMotionNode detaches the block and clears the node.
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
        if (!gPool.inUse[static_cast<size_t>(i)].load()) continue;
        CommandBlock* block = gPool.nodes[static_cast<size_t>(i)].block;
        // Detached before the lock opens, so the node no longer points at a block being freed.
        // gLock is not recursive: a block function that entered set-up or shut-down while it was
        // held would deadlock.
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
    for (std::atomic<bool>& flag : gPool.inUse) flag.store(false);
    gPool.freeCount.store(kQueueNodeCount);
    gPool.nextSearch.store(0);
    gPool.made = false;
}

QueueNode* AllocMotionNode()
{
    int i = gPool.nextSearch.load(std::memory_order_relaxed);
    for (int tried = 0; tried < kQueueNodeCount; ++tried, i = (i + 1) % kQueueNodeCount) {
        std::atomic<bool>& flag = gPool.inUse[static_cast<size_t>(i)];
        // The plain load passes over taken slots cheaply; the exchange decides, since just one of
        // two racing callers gets the old value false.
        if (flag.load(std::memory_order_relaxed) || flag.exchange(true, std::memory_order_acquire)) continue;
        gPool.freeCount.fetch_sub(1, std::memory_order_relaxed);
        gPool.nextSearch.store((i + 1) % kQueueNodeCount, std::memory_order_relaxed);
        QueueNode& node = gPool.nodes[static_cast<size_t>(i)];
        ClearNode(node);
        return &node;
    }
    return nullptr;
}

void FreeMotionNode(QueueNode* node)
{
    const int i = IndexOf(node);
    // Null, a pointer outside the array and a node already free end here.
    if (i < 0 || !gPool.inUse[static_cast<size_t>(i)].load(std::memory_order_acquire)) return;
    CommandBlock* block = node->block;
    // Wiped before the release store below, which pairs with the acquire in AllocMotionNode: the
    // next taker sees the cleared node.
    ClearNode(*node);
    gPool.inUse[static_cast<size_t>(i)].store(false, std::memory_order_release);
    gPool.freeCount.fetch_add(1, std::memory_order_relaxed);
    gPool.nextSearch.store(i, std::memory_order_relaxed);
    // Releasing a block may call its own functions.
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
