/*
 * Links, unlinks and moves members by rewriting their own next and previous fields. Each change
 * keeps head, tail and count in step: an empty list has both ends null and a count of 0. Nothing
 * here locks, so callers must not change one list from two threads at once.
 */
#include "core/base/BlockList.h"

#include "core/base/BlockPool.h"

#include <new>

BlockList* NewBlockList()
{
    return new (std::nothrow) BlockList{nullptr, nullptr, 0};
}

void DeleteBlockList(BlockList* list) { delete list; }

void BlockListInit(BlockList* list)
{
    if (!list) return;
    list->head = list->tail = nullptr;
    list->count = 0;
}

int BlockListAppend(BlockList* list, BlockLink* member)
{
    if (!list || !member) return 0;
    member->next = nullptr;
    member->previous = list->tail;
    if (list->tail)
        list->tail->next = member;
    else
        list->head = member;
    list->tail = member;
    list->count++;
    return 1;
}

void BlockListAppendList(BlockList* list, BlockList* other)
{
    // Appending a list to itself would tie its tail to its own head and then empty it.
    if (!list || !other || list == other || !other->head) return;
    other->head->previous = list->tail;
    if (list->tail)
        list->tail->next = other->head;
    else
        list->head = other->head;
    list->tail = other->tail;
    list->count += other->count;
    // The members now belong to list, so other must forget them.
    BlockListInit(other);
}

// Walks from the head and compares addresses, so BlockListRemove and BlockListInsertBefore take
// longer as the list grows.
int BlockListContains(const BlockList* list, const BlockLink* member)
{
    if (!list || !member) return 0;
    for (const BlockLink* p = list->head; p; p = p->next)
        if (p == member) return 1;
    return 0;
}

BlockLink* BlockListRemove(BlockList* list, BlockLink* member)
{
    // A member of another list must not get past here: its neighbours would be relinked while this
    // list's count changed.
    if (!BlockListContains(list, member)) return nullptr;
    BlockLink* following = member->next;
    if (member->previous)
        member->previous->next = following;
    else
        list->head = following;
    if (following)
        following->previous = member->previous;
    else
        list->tail = member->previous;
    member->next = member->previous = nullptr;
    list->count--;
    return following;
}

BlockLink* BlockListDropFront(BlockList* list)
{
    if (!list || !list->head) return nullptr;
    BlockListRemove(list, list->head);
    // Null here means the list is now empty, whether or not a member was dropped.
    return list->head;
}

BlockList* BlockListPushFront(BlockList* list, BlockLink* member)
{
    if (!list || !member) return list;
    member->previous = nullptr;
    member->next = list->head;
    if (list->head)
        list->head->previous = member;
    else
        list->tail = member;
    list->head = member;
    list->count++;
    return list;
}

BlockLink* BlockListPopFront(BlockList* list)
{
    if (!list || !list->head) return nullptr;
    BlockLink* head = list->head;
    list->head = head->next;
    if (list->head)
        list->head->previous = nullptr;
    else
        list->tail = nullptr;
    head->next = head->previous = nullptr;
    list->count--;
    return head;
}

void BlockListInsertBefore(BlockList* list, BlockLink* before, BlockLink* member)
{
    if (!list || !member) return;
    // A null before is never found, so it appends too.
    if (!BlockListContains(list, before)) {
        BlockListAppend(list, member);
        return;
    }
    member->next = before;
    member->previous = before->previous;
    if (before->previous)
        before->previous->next = member;
    else
        list->head = member;
    before->previous = member;
    list->count++;
}

// Each member is unlinked before it is freed, because FreeBlock returns it to the pool, where
// another thread may take and clear it at once.
void FreeBlockList(BlockList* list)
{
    if (!list) return;
    while (BlockLink* member = BlockListPopFront(list)) FreeBlock(AsBlock(member));
}
