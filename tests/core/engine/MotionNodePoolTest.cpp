#include "core/engine/MotionNodePool.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"

// 64 nodes and no more; a freed node gives its block back and is the next one found.
TEST(MotionNodePool, SixtyFourNodesAndTheFreedOneNext)
{
    std::vector<QueueNode*> taken;
    while (QueueNode* node = AllocMotionNode()) taken.push_back(node);
    ASSERT_EQ(taken.size(), static_cast<size_t>(kQueueNodeCount));
    EXPECT_EQ(MotionNodesFree(), 0);
    taken[10]->block = AllocBlock(BlockDwell);
    const int blocksFree = GetFreeBlockCount();
    FreeMotionNode(taken[10]);
    EXPECT_EQ(GetFreeBlockCount(), blocksFree + 1);
    EXPECT_EQ(MotionNodesFree(), 1);
    QueueNode* again = AllocMotionNode();
    EXPECT_EQ(again, taken[10]);
    EXPECT_EQ(again->block, nullptr);
    FreeMotionNode(again);
    FreeMotionNode(again);  // a second free changes nothing
    EXPECT_EQ(MotionNodesFree(), 1);
    for (QueueNode* node : taken)
        if (node != taken[10]) FreeMotionNode(node);
    EXPECT_EQ(MotionNodesFree(), kQueueNodeCount);
}

namespace {
int attached = 0, released = 0;
}

// The controller's data is attached once per node when the pool is made, kept while nodes come and go, and
// released when the pool is freed.
TEST(MotionNodePool, ControllerDataOncePerNode)
{
    ControllerHooks hooks{};
    hooks.attachNodeData = [](MachineContext*, QueueNode* node) {
        node->controllerData = &attached;
        return ++attached;
    };
    hooks.releaseNodeData = [](MachineContext*, QueueNode* node) {
        node->controllerData = nullptr;
        return ++released;
    };
    MachineContext context;
    context.hooks = &hooks;
    attached = released = 0;
    ASSERT_EQ(InitMotionNodePool(&context), 1);
    ASSERT_EQ(InitMotionNodePool(&context), 1);
    EXPECT_EQ(attached, kQueueNodeCount);
    QueueNode* node = AllocMotionNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->controllerData, &attached);
    node->block = AllocBlock(BlockDwell);
    const int blocksFree = GetFreeBlockCount();
    FreeMotionNodePool(&context);  // a node still in use gives its block back too
    EXPECT_EQ(released, kQueueNodeCount);
    EXPECT_EQ(GetFreeBlockCount(), blocksFree + 1);
    EXPECT_EQ(MotionNodesFree(), kQueueNodeCount);
}

// The run's queues give every node back, with the blocks they carry.
TEST(MotionNodePool, ResetQueueNodesEmptiesTheContextsQueues)
{
    MachineContext context;
    const int blocksFree = GetFreeBlockCount();
    for (BlockList* list : {&context.readyQueue, &context.pendingQueue}) {
        QueueNode* node = AllocMotionNode();
        node->block = AllocBlock(BlockDwell);
        BlockListAppend(list, node);
    }
    context.currentNode = AllocMotionNode();
    context.currentNode->block = AllocBlock(BlockDwell);
    context.blocksInFlight.store(2);
    context.motionsInFlight.store(1);
    ResetQueueNodes(&context);
    EXPECT_EQ(context.readyQueue.count, 0);
    EXPECT_EQ(context.pendingQueue.count, 0);
    EXPECT_EQ(context.currentNode, nullptr);
    EXPECT_EQ(context.blocksInFlight.load(), 0);
    EXPECT_EQ(context.motionsInFlight.load(), 0);
    EXPECT_EQ(MotionNodesFree(), kQueueNodeCount);
    EXPECT_EQ(GetFreeBlockCount(), blocksFree);
}
