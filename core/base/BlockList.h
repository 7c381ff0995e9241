#pragma once
// BlockList: the doubly linked list of every queue of blocks (and of queue nodes, which share the two link
// fields). A member belongs to one list at a time; the list never allocates per member.

#include "core/base/CommandBlock.h"

#include <cstdint>

struct BlockList {
    BlockLink* head;
    BlockLink* tail;
    int32_t count;
};

BlockList* NewBlockList();                     // an empty list on the heap; null when memory is exhausted
void DeleteBlockList(BlockList* list);         // frees the list record only (members stay as they are)
void BlockListInit(BlockList* list);           // empty, without touching former members
int BlockListAppend(BlockList* list, BlockLink* member);              // 0 when either is null
void BlockListAppendList(BlockList* list, BlockList* other);          // moves all of other to the tail
int BlockListContains(const BlockList* list, const BlockLink* member);
// Unlinks a member of the list and returns the member that followed it; null (list unchanged) otherwise.
BlockLink* BlockListRemove(BlockList* list, BlockLink* member);
BlockLink* BlockListDropFront(BlockList* list);                       // unlinks the head; the new head
BlockList* BlockListPushFront(BlockList* list, BlockLink* member);
BlockLink* BlockListPopFront(BlockList* list);                        // the unlinked head; null when empty
// Inserts before a member of the list; appends when before is not in the list.
void BlockListInsertBefore(BlockList* list, BlockLink* before, BlockLink* member);
void FreeBlockList(BlockList* list);           // FreeBlock on every member (blocks only), then empty

inline int AddBlockToList(BlockList* list, CommandBlock* block) { return BlockListAppend(list, block); }
