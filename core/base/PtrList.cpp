/*
 * Maintains a doubly linked list whose head, tail and count change together with every insertion
 * and removal. Appending is inserting before a null node, and removal by end or by data goes
 * through ListRemoveNode, so the linking rules live in two functions.
 */
#include "core/base/PtrList.h"

#include <new>

PtrList* ListCreate() { return new (std::nothrow) PtrList{nullptr, nullptr, 0}; }

void ListDelete(PtrList* list)
{
    if (!list) return;
    // The nodes go first, as deleting the list struct alone would leak them.
    ListFreeAll(list);
    delete list;
}

PtrNode* ListAppend(PtrList* list, void* data) { return ListInsertBefore(list, nullptr, data); }

PtrNode* ListInsertBefore(PtrList* list, PtrNode* node, void* data)
{
    if (!list) return nullptr;
    // Allocated before any link is touched, so a failure leaves the list as it was.
    auto* n = new (std::nothrow) PtrNode{nullptr, nullptr, data};
    if (!n) return nullptr;
    if (!node) {
        n->previous = list->tail;
        if (list->tail)
            list->tail->next = n;
        else
            list->head = n;
        list->tail = n;
    } else {
        n->next = node;
        // Must be read before node->previous is overwritten below, or the node in front would be
        // lost.
        n->previous = node->previous;
        if (node->previous)
            node->previous->next = n;
        else
            list->head = n;
        node->previous = n;
    }
    list->count++;
    return n;
}

void ListRemoveNode(PtrList* list, PtrNode* node)
{
    // The null test also covers removing an end of an empty list. The node must belong to this
    // list, which is not checked.
    if (!list || !node) return;
    if (node->previous)
        node->previous->next = node->next;
    else
        list->head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        list->tail = node->previous;
    list->count--;
    delete node;
}

void ListRemoveHead(PtrList* list)
{
    if (list) ListRemoveNode(list, list->head);
}

void ListRemoveTail(PtrList* list)
{
    if (list) ListRemoveNode(list, list->tail);
}

PtrNode* ListFind(const PtrList* list, const void* data)
{
    if (!list) return nullptr;
    for (PtrNode* n = list->head; n; n = n->next)
        if (n->data == data) return n;
    return nullptr;
}

// With data A, B, A only the first A goes, leaving B, A.
int ListRemove(PtrList* list, void* data)
{
    PtrNode* n = ListFind(list, data);
    if (!n) return 0;
    ListRemoveNode(list, n);
    return 1;
}

void ListForEach(const PtrList* list, void (*fn)(void* data))
{
    if (!list || !fn) return;
    for (PtrNode* n = list->head; n;) {
        // Removing the following node from fn would leave this pointer dangling.
        PtrNode* next = n->next;  // fn may remove the node it is given
        fn(n->data);
        n = next;
    }
}

void ListFreeAll(PtrList* list)
{
    if (!list) return;
    for (PtrNode* n = list->head; n;) {
        PtrNode* next = n->next;
        delete n;
        n = next;
    }
    list->head = list->tail = nullptr;
    list->count = 0;
}

PtrNode* ListHead(const PtrList* list) { return list ? list->head : nullptr; }
void* ListNodeData(const PtrNode* node) { return node ? node->data : nullptr; }
// Null means an empty list or a first node that holds null; ListHead tells them apart.
void* ListFirstData(const PtrList* list) { return list && list->head ? list->head->data : nullptr; }
