#pragma once
// The queue nodes that carry blocks from the engine's output queue through the ready and pending queues to their
// completion, and the one fixed pool of 64 they come from. The pool is made once when the machine context is set
// up (each node then gets the controller's own data through hook 29) and released at shut-down (hook 30); no
// node is ever allocated elsewhere.

#include "core/base/CommandBlock.h"

#include <cstdint>

struct MachineContext;

// Bits of QueueNode::flags.
constexpr int32_t kNodeMotion = 0x1;      // counted in motions in flight
constexpr int32_t kNodePause = 0x4;       // pause before dispatching it
constexpr int32_t kNodeExclusive = 0x20;  // drain the pipeline behind it

// A queue node is linked like a block (the ready and pending queues are BlockLists of nodes).
struct QueueNode : BlockLink {
    CommandBlock* block = nullptr;
    int32_t flags = 0;
    BlockHandler handler = nullptr;   // copied from the handler table; cleared by a handler that needs no more phases
    int32_t stopCode = 0;             // nonzero: the node ends the run when it starts
    void* controllerData = nullptr;   // the controller's own, attached once per node (hook 29)
    int64_t deadline = 0;             // the handlers' own time mark (dwell, spindle delay)
    int32_t shown = -1;               // the handlers' last shown count
};

// A handler\'s view of its queue item.
inline QueueNode* AsNode(BlockLink* item) { return static_cast<QueueNode*>(item); }

constexpr int kQueueNodeCount = 64;

// Gives every node its controller data (hook 29) once; a second call does nothing. 1.
int InitMotionNodePool(MachineContext* context);
// Frees the block of every node still in use, then releases each node's controller data (hook 30).
void FreeMotionNodePool(MachineContext* context);
// A free node (its link fields, block, flags, handler and stop code cleared; its controller data kept), or null
// when all 64 are in use. The search starts where the last one ended.
QueueNode* AllocMotionNode();
// Frees the node's block and returns the node; the freed slot is the next one found.
void FreeMotionNode(QueueNode* node);
int MotionNodesFree();
// Returns every node of the context's ready and pending queues and its current node (phase 8 first), and clears
// the counts of blocks and motions in flight.
void ResetQueueNodes(MachineContext* context);
