#include "core/base/BlockPool.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct Pool {
    std::array<CommandBlock, kBlockPoolSize> blocks;
    std::array<int32_t, kBlockPoolSize> inUse;
    int freeCount = kBlockPoolSize;
    int searchIndex = 0;
};

// The run thread owns the pool while a program runs; the lock only keeps the bookkeeping whole when the
// user-interface thread touches it at set-up and reset.
std::mutex gPoolMutex;
std::unique_ptr<Pool> gPool;
// The pool's free count, changed under the lock and read without it (the engine asks several times a step).
std::atomic<int> gFreeCount{kBlockPoolSize};

int IndexOf(const Pool& pool, const CommandBlock* block)
{
    if (block < pool.blocks.data() || block >= pool.blocks.data() + kBlockPoolSize) return -1;
    return static_cast<int>(block - pool.blocks.data());
}

bool InUse(const CommandBlock* block)
{
    std::lock_guard lock(gPoolMutex);
    if (!gPool) return false;
    int i = IndexOf(*gPool, block);
    return i >= 0 && gPool->inUse[i];
}

}  // namespace

CommandBlock* AllocBlock(int kind)
{
    std::lock_guard lock(gPoolMutex);
    if (!gPool) {
        gPool.reset(new (std::nothrow) Pool{});
        if (!gPool) return nullptr;
    }
    Pool& pool = *gPool;
    int i = pool.searchIndex;
    do {
        if (!pool.inUse[i]) {
            pool.inUse[i] = 1;
            pool.searchIndex = (i + 1) % kBlockPoolSize;
            pool.freeCount--;
            gFreeCount.store(pool.freeCount, std::memory_order_relaxed);
            CommandBlock* block = &pool.blocks[i];
            std::memset(static_cast<void*>(block), 0, sizeof(CommandBlock));
            block->kind = kind;
            return block;
        }
        i = (i + 1) % kBlockPoolSize;
    } while (i != pool.searchIndex);
    return nullptr;
}

void FreeBlock(CommandBlock* block)
{
    if (!block || !InUse(block)) return;
    // Release actions run without the lock: they may free further blocks.
    switch (block->kind) {
    case BlockSequence:
        if (block->sequence.step) block->sequence.step(nullptr, block);
        break;
    case BlockCallback:
        if (block->callback.function) block->callback.function(nullptr, block, 7);
        break;
    case BlockError: {
        CommandBlock* nested = block->error.nested;
        block->error.nested = nullptr;
        FreeBlock(nested);
        break;
    }
    case BlockErrorRecord:
        if (block->errorRecord.release && block->errorRecord.record) block->errorRecord.release(block->errorRecord.record);
        block->errorRecord.record = nullptr;
        block->errorRecord.release = nullptr;
        break;
    case BlockSkipMove: {
        CommandBlock* nested = block->skipMove.nested;
        block->skipMove.nested = nullptr;
        FreeBlock(nested);
        break;
    }
    default:
        break;
    }
    std::lock_guard lock(gPoolMutex);
    if (!gPool) return;
    int i = IndexOf(*gPool, block);
    if (i < 0 || !gPool->inUse[i]) return;
    gPool->inUse[i] = 0;
    gPool->freeCount++;
    gFreeCount.store(gPool->freeCount, std::memory_order_relaxed);
    gPool->searchIndex = i;
}

int GetFreeBlockCount() { return gFreeCount.load(std::memory_order_relaxed); }

void FreeBlockPool()
{
    std::lock_guard lock(gPoolMutex);
    gPool.reset();
    gFreeCount.store(kBlockPoolSize, std::memory_order_relaxed);
}

CommandBlock* CloneBlock(const CommandBlock* block)
{
    if (!block) return nullptr;
    switch (block->kind) {
    case BlockSequence:       // the step function's record has no copy operation
    case BlockErrorRecord:    // the message record belongs to its producer
        return nullptr;
    case BlockChain:
        if (block->chain.nameBuffer) return nullptr;
        break;
    default:
        break;
    }
    CommandBlock* copy = AllocBlock(block->kind);
    if (!copy) return nullptr;
    *copy = *block;  // a plain record: the copy takes every field, then leaves the original's lists
    copy->next = nullptr;
    copy->previous = nullptr;

    CommandBlock** nested = nullptr;
    if (block->kind == BlockError) nested = &copy->error.nested;
    if (block->kind == BlockSkipMove) nested = &copy->skipMove.nested;
    if (nested && *nested) {
        CommandBlock* inner = CloneBlock(*nested);
        *nested = inner;
        if (!inner) {
            FreeBlock(copy);
            return nullptr;
        }
    }
    return copy;
}
