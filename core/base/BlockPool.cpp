#include "core/base/BlockPool.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A block cleared with 16-byte stores: the string instruction the compiler makes of a memset of this size costs
// more than the stores themselves, and the engine clears a block for every move it runs.
void Clear(CommandBlock* block)
{
    // A block is only 8-byte aligned; the chunks go through memcpy so that the stores are the unaligned kind.
    using Chunk = std::uint64_t __attribute__((vector_size(16)));
    constexpr std::size_t kChunks = sizeof(CommandBlock) / sizeof(Chunk);
    constexpr Chunk kZero{};
    auto* bytes = reinterpret_cast<unsigned char*>(block);
#pragma GCC unroll 32
    for (std::size_t c = 0; c < kChunks; ++c) std::memcpy(bytes + c * sizeof(Chunk), &kZero, sizeof(Chunk));
    for (std::size_t b = kChunks * sizeof(Chunk); b < sizeof(CommandBlock); ++b) bytes[b] = 0;
}

// The pool lives as long as the process. A block is taken by claiming its in-use flag: no lock, so the engine
// (which takes and gives back blocks several times for every move it runs) never waits on one; the user-interface
// thread may take blocks at the same time for the moves it starts itself.
struct Pool {
    std::array<CommandBlock, kBlockPoolSize> blocks{};
    std::array<std::atomic<bool>, kBlockPoolSize> inUse{};
    std::atomic<int> freeCount{kBlockPoolSize};
    std::atomic<int> searchIndex{0};
};

Pool gPool;

int IndexOf(const CommandBlock* block)
{
    if (block < gPool.blocks.data() || block >= gPool.blocks.data() + kBlockPoolSize) return -1;
    return static_cast<int>(block - gPool.blocks.data());
}

bool InUse(const CommandBlock* block)
{
    const int i = IndexOf(block);
    return i >= 0 && gPool.inUse[static_cast<size_t>(i)].load(std::memory_order_acquire);
}

}  // namespace

CommandBlock* AllocBlock(int kind)
{
    const int first = gPool.searchIndex.load(std::memory_order_relaxed);
    for (int n = 0, i = first; n < kBlockPoolSize; ++n, i = (i + 1) % kBlockPoolSize) {
        std::atomic<bool>& flag = gPool.inUse[static_cast<size_t>(i)];
        if (flag.load(std::memory_order_relaxed) || flag.exchange(true, std::memory_order_acquire)) continue;
        gPool.searchIndex.store((i + 1) % kBlockPoolSize, std::memory_order_relaxed);
        gPool.freeCount.fetch_sub(1, std::memory_order_relaxed);
        CommandBlock* block = &gPool.blocks[static_cast<size_t>(i)];
        Clear(block);
        block->kind = kind;
        return block;
    }
    return nullptr;
}

void FreeBlock(CommandBlock* block)
{
    if (!block || !InUse(block)) return;
    // Release actions may free further blocks.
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
    const int i = IndexOf(block);
    // A block belongs to the one thread that frees it: a plain store gives it back (a release action that freed
    // this very block has done so already).
    std::atomic<bool>& flag = gPool.inUse[static_cast<size_t>(i)];
    if (!flag.load(std::memory_order_relaxed)) return;
    flag.store(false, std::memory_order_release);
    gPool.freeCount.fetch_add(1, std::memory_order_relaxed);
    gPool.searchIndex.store(i, std::memory_order_relaxed);
}

int BlockPoolIndex(const CommandBlock* block) { return IndexOf(block); }

int GetFreeBlockCount() { return gPool.freeCount.load(std::memory_order_relaxed); }

void FreeBlockPool()
{
    for (std::atomic<bool>& flag : gPool.inUse) flag.store(false);
    gPool.freeCount.store(kBlockPoolSize);
    gPool.searchIndex.store(0);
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
