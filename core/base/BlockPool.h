#pragma once
// The one pool of 128 command blocks. Producers take blocks here and the engine gives them back; no block is
// ever allocated elsewhere. A freed record is the next one found, so allocation is usually immediate.

#include "core/base/CommandBlock.h"

constexpr int kBlockPoolSize = 128;

// A free block, zeroed, with its kind set; null when all 128 are in use.
CommandBlock* AllocBlock(int kind);
// Releases what the block owns (kind 43: its step function with no engine; kind 42: its function with phase 7;
// kinds 21 and 45: their nested block; kind 49: its record while it owns one), then gives it back. Null, foreign and free blocks are ignored.
void FreeBlock(CommandBlock* block);
int GetFreeBlockCount();
// The block's place in the pool (0 to 127), for records kept beside a block; -1 for a block not from the pool.
int BlockPoolIndex(const CommandBlock* block);
// Gives every block back at once (at shut-down); the next AllocBlock starts from a fresh pool.
void FreeBlockPool();
// A new block with a copy of the given one, not linked into any list. The nested block of kinds 21 and 45 is
// copied too. Null when the pool runs short (nothing is left half-copied), and for blocks whose owned data
// cannot be copied: kinds 43 and 49, and a chain block (20) whose name buffer is allocated.
CommandBlock* CloneBlock(const CommandBlock* block);
