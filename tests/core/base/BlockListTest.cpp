/*
 * Checks the doubly linked block list by running one operation on a small list and comparing its
 * order, links, count and return value. Links are named by letter, so a list reads as a string
 * such as abc, and that string is built once from the head and once from the tail. A table covers
 * the operations on one list; separate tests cover joining two lists and passing null.
 */
#include "core/base/BlockList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Lists of plain links named by letter, checked in both directions.
struct Fixture {
    // Letters a to f map to these six links by position, so d is nodes[3]. Links not put in the
    // list serve as non-members.
    BlockLink nodes[6]{};
    BlockList list{};
    BlockLink* operator[](char c) { return &nodes[c - 'a']; }
    // Gets the letter from the distance to the first link, so it only works for links of this
    // array; null is shown as a dash.
    char Name(const BlockLink* p) const { return p ? static_cast<char>('a' + (p - nodes)) : '-'; }
    std::string Forward() const
    {
        std::string s;
        for (const BlockLink* p = list.head; p; p = p->next) s += Name(p);
        return s;
    }
    // Follows the previous pointers from the tail but inserts each letter at the front, so the
    // result equals Forward() whenever both directions agree.
    std::string Backward() const
    {
        std::string s;
        for (const BlockLink* p = list.tail; p; p = p->previous) s.insert(s.begin(), Name(p));
        return s;
    }
    void Fill(const std::string& names)
    {
        // Starts from an empty list, then appends in the order of the letters.
        BlockListInit(&list);
        for (char c : names) BlockListAppend(&list, (*this)[c]);
    }
};

struct ListCase {
    const char* what;
    const char* start;
    std::function<char(Fixture&)> op;  // the letter of what the routine returned ('-' for null, '.' for none)
    char result;
    const char* after;
};

TEST(BlockList, OperationsKeepLinksCountAndOrder)
{
    // Append, remove and drop differ in what they return: removing b from abc gives its follower
    // c, dropping the front gives the new head b, and popping gives the old head a. An exclamation
    // mark would show that an append reported failure. An insert whose position is null or not in
    // the list falls back to appending.
    const ListCase cases[] = {
        {"append to empty", "", [](Fixture& f) { return BlockListAppend(&f.list, f['a']) ? '.' : '!'; }, '.', "a"},
        {"remove middle returns follower", "abc", [](Fixture& f) { return f.Name(BlockListRemove(&f.list, f['b'])); },
         'c', "ac"},
        {"remove tail returns null", "abc", [](Fixture& f) { return f.Name(BlockListRemove(&f.list, f['c'])); }, '-',
         "ab"},
        {"remove non-member changes nothing", "abc",
         [](Fixture& f) { return f.Name(BlockListRemove(&f.list, f['d'])); }, '-', "abc"},
        {"insert before head", "abc",
         [](Fixture& f) { BlockListInsertBefore(&f.list, f['a'], f['d']); return '.'; }, '.', "dabc"},
        {"insert before middle", "abc",
         [](Fixture& f) { BlockListInsertBefore(&f.list, f['c'], f['d']); return '.'; }, '.', "abdc"},
        {"insert before non-member appends", "abc",
         [](Fixture& f) { BlockListInsertBefore(&f.list, f['e'], f['d']); return '.'; }, '.', "abcd"},
        {"insert before null appends", "ab",
         [](Fixture& f) { BlockListInsertBefore(&f.list, nullptr, f['d']); return '.'; }, '.', "abd"},
        {"drop front returns new head", "abc", [](Fixture& f) { return f.Name(BlockListDropFront(&f.list)); }, 'b',
         "bc"},
        {"drop front of last member", "a", [](Fixture& f) { return f.Name(BlockListDropFront(&f.list)); }, '-', ""},
        {"drop front of empty", "", [](Fixture& f) { return f.Name(BlockListDropFront(&f.list)); }, '-', ""},
        {"pop front returns head", "abc", [](Fixture& f) { return f.Name(BlockListPopFront(&f.list)); }, 'a', "bc"},
        {"pop front of empty", "", [](Fixture& f) { return f.Name(BlockListPopFront(&f.list)); }, '-', ""},
        {"push front onto empty is head and tail", "",
         [](Fixture& f) { BlockListPushFront(&f.list, f['d']); return '.'; }, '.', "d"},
        {"push front", "ab", [](Fixture& f) { BlockListPushFront(&f.list, f['d']); return '.'; }, '.', "dab"},
        {"contains member", "abc", [](Fixture& f) { return BlockListContains(&f.list, f['c']) ? 'y' : 'n'; }, 'y',
         "abc"},
        {"contains non-member", "abc", [](Fixture& f) { return BlockListContains(&f.list, f['d']) ? 'y' : 'n'; },
         'n', "abc"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row keeps links changed by one operation out of the next.
        Fixture f;
        f.Fill(c.start);
        EXPECT_EQ(c.op(f), c.result);
        EXPECT_EQ(f.Forward(), c.after);
        EXPECT_EQ(f.Backward(), c.after);
        // The count is stored separately from the links, so it can be wrong even when both walks
        // are right.
        EXPECT_EQ(f.list.count, static_cast<int>(std::string(c.after).size()));
    }
}

TEST(BlockList, AppendListMovesEveryMemberAndEmptiesTheOther)
{
    Fixture f;
    f.Fill("ab");
    BlockList other{};
    BlockListAppend(&other, f['c']);
    BlockListAppend(&other, f['d']);
    // The links themselves move and are not copied, so the other list has to end up empty;
    // otherwise two lists would hold c and d.
    BlockListAppendList(&f.list, &other);
    EXPECT_EQ(f.Forward(), "abcd");
    EXPECT_EQ(f.Backward(), "abcd");
    EXPECT_EQ(f.list.count, 4);
    EXPECT_EQ(other.head, nullptr);
    EXPECT_EQ(other.tail, nullptr);
    EXPECT_EQ(other.count, 0);

    BlockList empty{};
    // With an empty destination there is no tail to join to, so head and tail must both be taken
    // over from the source.
    BlockListAppendList(&empty, &f.list);
    EXPECT_EQ(empty.count, 4);
    EXPECT_EQ(empty.head, f['a']);
    EXPECT_EQ(empty.tail, f['d']);
}

// A null list makes the adding and searching calls return 0 and the pop return null.
TEST(BlockList, NullListsAreHarmless)
{
    BlockLink a{};
    EXPECT_EQ(BlockListAppend(nullptr, &a), 0);
    EXPECT_EQ(BlockListPopFront(nullptr), nullptr);
    EXPECT_EQ(BlockListContains(nullptr, &a), 0);
    EXPECT_EQ(AddBlockToList(nullptr, nullptr), 0);
}

}  // namespace
