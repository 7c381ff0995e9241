/*
 * Checks a doubly linked list of untyped pointers that keeps its head, tail and count. One helper
 * reads the contents and checks the links at the same time, so the tests can compare the list with
 * a short string after a change. Null lists and nodes are part of the contract, as is removing
 * from an empty list.
 */
#include "core/base/PtrList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int items[5] = {0, 1, 2, 3, 4};

// Walks forward and backward and expects the same text, which catches a link mended on one side
// alone. The count can be compared with the text length because the items are single digits.
std::string Contents(const PtrList* list)
{
    std::string s, back;
    for (PtrNode* n = list->head; n; n = n->next) s += std::to_string(*static_cast<int*>(n->data));
    for (PtrNode* n = list->tail; n; n = n->previous) back.insert(0, std::to_string(*static_cast<int*>(n->data)));
    EXPECT_EQ(s, back);
    EXPECT_EQ(list->count, static_cast<int>(s.size()));
    return s;
}

TEST(PtrList, SingleNodeIsHeadAndTailAndRemovingItEmptiesTheList)
{
    PtrList* list = ListCreate();
    PtrNode* n = ListAppend(list, &items[1]);
    EXPECT_EQ(list->head, n);
    EXPECT_EQ(list->tail, n);
    EXPECT_EQ(n->previous, nullptr);
    EXPECT_EQ(n->next, nullptr);
    ListRemoveNode(list, n);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    EXPECT_EQ(list->count, 0);
    ListDelete(list);
}

TEST(PtrList, InsertRemoveFindAndWalk)
{
    PtrList* list = ListCreate();
    for (int i : {1, 2, 3}) ListAppend(list, &items[i]);
    ListInsertBefore(list, list->head, &items[0]);
    EXPECT_EQ(Contents(list), "0123");
    ListInsertBefore(list, ListFind(list, &items[3]), &items[4]);
    EXPECT_EQ(Contents(list), "01243");
    // A null position means the end: 01243 becomes 012430.
    ListInsertBefore(list, nullptr, &items[0]);
    EXPECT_EQ(Contents(list), "012430");

    EXPECT_EQ(ListRemove(list, &items[0]), 1);  // the first one only
    EXPECT_EQ(Contents(list), "12430");
    EXPECT_EQ(ListRemove(list, &items[0]), 1);
    EXPECT_EQ(ListRemove(list, &items[0]), 0);
    ListRemoveHead(list);
    ListRemoveTail(list);
    EXPECT_EQ(Contents(list), "24");
    EXPECT_EQ(ListFirstData(list), &items[2]);
    EXPECT_EQ(ListNodeData(ListHead(list)), &items[2]);

    // Static, so that the lambda below can reach it without a capture.
    static std::vector<int> seen;
    seen.clear();
    ListForEach(list, [](void* d) { seen.push_back(*static_cast<int*>(d)); });
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));

    // Frees the nodes and not the data, which here lies in a static array; the list itself stays
    // usable until ListDelete.
    ListFreeAll(list);
    EXPECT_EQ(Contents(list), "");
    ListRemoveHead(list);
    ListRemoveTail(list);
    ListDelete(list);
}

TEST(PtrList, NullListsAndNodesAreAccepted)
{
    ListDelete(nullptr);
    ListForEach(nullptr, [](void*) { FAIL(); });
    ListRemoveNode(nullptr, nullptr);
    EXPECT_EQ(ListHead(nullptr), nullptr);
    EXPECT_EQ(ListNodeData(nullptr), nullptr);
    EXPECT_EQ(ListFirstData(nullptr), nullptr);
    EXPECT_EQ(ListFind(nullptr, &items[0]), nullptr);
    PtrList* list = ListCreate();
    EXPECT_EQ(ListFirstData(list), nullptr);
    ListRemoveNode(list, nullptr);
    ListDelete(list);
}

}  // namespace
