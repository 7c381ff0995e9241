#pragma once
// PtrList: a doubly linked list of caller-owned data pointers. The list owns its nodes; deleting a list or
// a node never frees the data.

#include <cstdint>

struct PtrNode {
    PtrNode* previous;
    PtrNode* next;
    void* data;
};

struct PtrList {
    PtrNode* head;
    PtrNode* tail;
    int32_t count;
};

PtrList* ListCreate();                                   // null when memory is exhausted
void ListDelete(PtrList* list);                          // frees the nodes and the list; null accepted
PtrNode* ListAppend(PtrList* list, void* data);          // the new tail node; null (list unchanged) on failure
PtrNode* ListInsertBefore(PtrList* list, PtrNode* node, void* data);   // a null node appends
void ListRemoveHead(PtrList* list);
void ListRemoveTail(PtrList* list);
void ListRemoveNode(PtrList* list, PtrNode* node);
int ListRemove(PtrList* list, void* data);               // the first node holding data; 1 when found
PtrNode* ListFind(const PtrList* list, const void* data);
void ListForEach(const PtrList* list, void (*fn)(void* data));
void ListFreeAll(PtrList* list);                         // frees every node, leaves the list empty
PtrNode* ListHead(const PtrList* list);
void* ListNodeData(const PtrNode* node);
void* ListFirstData(const PtrList* list);
