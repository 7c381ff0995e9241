/*
 * Checks the fixed pool of command blocks: taking and returning records, cloning them, and what
 * the constructors store. Most tests compare the number of free blocks with kBlockPoolSize, since
 * a block lost or returned twice shows up there. Some blocks own more than their record, such as a
 * nested block or a handler to be told, and freeing must release that as well. The pool is shared
 * by all tests, so the fixture resets it before and after each one.
 */
#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class BlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override { FreeBlockPool(); }
    void TearDown() override { FreeBlockPool(); }
};

TEST_F(BlockPoolTest, ExhaustedPoolGivesNullAndAFreedRecordComesBackNext)
{
    std::vector<CommandBlock*> taken;
    for (int i = 0; i < kBlockPoolSize; ++i) {
        CommandBlock* b = AllocBlock(BlockDwell);
        ASSERT_NE(b, nullptr) << "allocation " << i;
        taken.push_back(b);
    }
    EXPECT_EQ(GetFreeBlockCount(), 0);
    EXPECT_EQ(AllocBlock(BlockDwell), nullptr);

    // With the pool empty, this is the only record that can be handed out, so the next allocation
    // must return the same address with its new kind.
    CommandBlock* freed = taken[57];
    FreeBlock(freed);
    EXPECT_EQ(GetFreeBlockCount(), 1);
    CommandBlock* again = AllocBlock(BlockGoto);
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->kind, BlockGoto);
    EXPECT_EQ(AllocBlock(BlockDwell), nullptr);
}

TEST_F(BlockPoolTest, FreedRecordIsFoundFirstEvenWithOthersFree)
{
    CommandBlock* a = AllocBlock(BlockDwell);
    CommandBlock* b = AllocBlock(BlockDwell);
    // The third block stays in use, and many records were never taken; the one freed last, b, must
    // still come first.
    AllocBlock(BlockDwell);
    FreeBlock(a);
    FreeBlock(b);
    EXPECT_EQ(AllocBlock(BlockDwell), b);
}

TEST_F(BlockPoolTest, AllocationZeroesTheRecord)
{
    CommandBlock* b = NewMessageBlock(kMessageWait, "left over", 7);
    // Leaves old data in the flags and the text. The record freed last is reused first, so the
    // next allocation gets this same one and must show it cleared.
    b->flags = 0xFF;
    FreeBlock(b);
    CommandBlock* again = AllocBlock(BlockMessage);
    ASSERT_EQ(again, b);
    EXPECT_EQ(again->flags, 0u);
    EXPECT_EQ(again->message.flags, 0);
    EXPECT_STREQ(again->message.text, "");
    EXPECT_EQ(again->next, nullptr);
}

TEST_F(BlockPoolTest, DoubleFreeNullAndForeignBlocksAreIgnored)
{
    CommandBlock* a = AllocBlock(BlockDwell);
    CommandBlock* b = AllocBlock(BlockDwell);
    FreeBlock(a);
    FreeBlock(a);
    FreeBlock(nullptr);
    // A block that is not part of the pool: freeing it must not change the count.
    CommandBlock outside{};
    outside.kind = BlockError;
    FreeBlock(&outside);
    // Only b is still out, so the second free of a did not count twice.
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize - 1);
    EXPECT_EQ(AllocBlock(BlockDwell), a);
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize - 2);
    FreeBlock(b);
}

// Records how a release function was called. The context starts as a non-null marker and the phase
// as -1, so a null context or a phase found later must come from the call.
struct ReleaseLog {
    int calls = 0;
    void* context = reinterpret_cast<void*>(1);
    int phase = -1;
    BlockLink* item = nullptr;
};
// Global because the two functions below are plain callbacks with no parameter for the test's own
// data.
ReleaseLog gRelease;

int RecordStep(void* engine, BlockLink* item)
{
    gRelease.calls++;
    gRelease.context = engine;
    gRelease.item = item;
    return 1;
}

int RecordHandler(void* context, BlockLink* item, int phase)
{
    gRelease.calls++;
    gRelease.context = context;
    gRelease.item = item;
    gRelease.phase = phase;
    return 1;
}

TEST_F(BlockPoolTest, FreeingReleasesWhatTheBlockOwns)
{
    gRelease = {};
    // Freeing a sequence block calls its step function once, with a null engine and the block
    // itself.
    CommandBlock* seq = NewSequenceBlock(4, nullptr, RecordStep);
    FreeBlock(seq);
    EXPECT_EQ(gRelease.calls, 1);
    EXPECT_EQ(gRelease.context, nullptr);
    EXPECT_EQ(gRelease.item, seq);

    gRelease = {};
    CommandBlock* cb = NewCallbackBlock(RecordHandler, nullptr);
    FreeBlock(cb);
    EXPECT_EQ(gRelease.calls, 1);
    // Phase 7 is what the handler receives when its block is freed.
    EXPECT_EQ(gRelease.phase, 7);
    EXPECT_EQ(gRelease.item, cb);

    // Kinds 45 and 21 give their nested block back with them.
    CommandBlock* err = NewErrorBlock(NewRapidMoveBlock(nullptr, nullptr), ErrBadArc, "Bad Arc!");
    CommandBlock* skip = NewSkipMoveBlock(nullptr, nullptr, 10, 3, 1, 0, 0);
    skip->skipMove.nested = NewFeedMoveBlock(nullptr, 10, nullptr);
    // Four records are out: the error block and its rapid, the skip block and its feed move.
    // Freeing only the two outer blocks must bring all four back.
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize - 4);
    FreeBlock(err);
    FreeBlock(skip);
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

TEST_F(BlockPoolTest, CloneOfErrorBlockCopiesItsNestedBlockAndBothFreeCleanly)
{
    AxisVector target{{1, 2, 3, 0}, CoordAbsolute, 0x7};
    CommandBlock* arc = NewArcBlock(BlockArcCw, &target, &target, 0, 5, 20, nullptr, 1);
    CommandBlock* err = NewErrorBlock(arc, ErrBadArc, "Bad Arc!  Unable to continue.");
    BlockList list{};
    BlockListAppend(&list, err);

    CommandBlock* copy = CloneBlock(err);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->previous, nullptr);
    EXPECT_EQ(copy->error.code, ErrBadArc);
    EXPECT_STREQ(copy->error.text, "Bad Arc!  Unable to continue.");
    ASSERT_NE(copy->error.nested, nullptr);
    // The copy needs its own nested block. If both shared one, freeing the first would take it
    // away from the second.
    EXPECT_NE(copy->error.nested, arc);
    EXPECT_EQ(copy->error.nested->kind, BlockArcCw);
    EXPECT_EQ(copy->error.nested->arc.target.values[2], 3);
    // Two originals and two copies are in use.
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize - 4);

    FreeBlockList(&list);
    FreeBlock(copy);
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

TEST_F(BlockPoolTest, CloneWithTooFewBlocksLeavesNothingBehind)
{
    CommandBlock* skip = NewSkipMoveBlock(nullptr, nullptr, 10, 3, 1, 0, 0);
    skip->skipMove.nested = NewFeedMoveBlock(nullptr, 10, nullptr);
    // Filled until a single record is free. The clone needs two, one for the skip block and one
    // for its nested move, so it must fail and give back whatever it took: the count stays at 1.
    std::vector<CommandBlock*> fill;
    while (GetFreeBlockCount() > 1) fill.push_back(AllocBlock(BlockDwell));

    EXPECT_EQ(CloneBlock(skip), nullptr);
    EXPECT_EQ(GetFreeBlockCount(), 1);
}

// A clone is refused, with null, when the block points to a record or name buffer that would then
// have two owners. A chain block whose name buffer is unset has nothing to share and can be
// cloned.
TEST_F(BlockPoolTest, CloneRefusesBlocksWhoseOwnedDataItCannotCopy)
{
    char name[260] = "PART.NC";
    CommandBlock* chainWithName = NewChainBlock(12);
    chainWithName->chain.nameBuffer = name;
    CommandBlock* chainFresh = NewChainBlock(12);
    int record = 0;

    EXPECT_EQ(CloneBlock(NewSequenceBlock(3, &record, nullptr)), nullptr);
    EXPECT_EQ(CloneBlock(NewErrorRecordBlock(&record, 28, "text")), nullptr);
    EXPECT_EQ(CloneBlock(chainWithName), nullptr);
    CommandBlock* copy = CloneBlock(chainFresh);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->chain.line, 12);
    // The name is a local array that is gone by the time TearDown resets the pool, so the block
    // must let go of it first.
    chainWithName->chain.nameBuffer = nullptr;
}

TEST_F(BlockPoolTest, FreeBlockListGivesEveryMemberBack)
{
    BlockList* list = NewBlockList();
    for (int i = 0; i < 5; ++i) BlockListAppend(list, NewDwellBlock(i));
    FreeBlockList(list);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
    // FreeBlockList returns the members but leaves the list object usable, as the checks above
    // show; the object itself is given up here.
    DeleteBlockList(list);
}

TEST_F(BlockPoolTest, ConstructorsCutTextsAndForceCoordinateKinds)
{
    std::string longText(300, 'x');
    CommandBlock* msg = NewMessageBlock(kMessageWait | kMessageKeep, longText.c_str(), 2);
    EXPECT_EQ(std::strlen(msg->message.text), 127u);
    EXPECT_EQ(msg->message.flags, kMessageWait | kMessageKeep);
    EXPECT_STREQ(NewTextBlock(nullptr)->text.text, "");

    // Kind and mask both carry extra meaning: the constructors replace the coordinate part of the
    // kind but keep the 0x30 bits, and the axis mask 0x5 is copied into the block's flags.
    AxisVector v{{1, 2, 3, 4}, CoordIncremental | 0x30, 0x5};
    EXPECT_EQ(NewOffsetBlock(&v, nullptr, nullptr)->offset.target.kind, 0x30);
    EXPECT_EQ(NewMachineRapidBlock(&v, nullptr)->move.target.kind, CoordMachine | 0x30);
    EXPECT_EQ(NewFeedMoveBlock(&v, 5, nullptr)->flags & kBlockFlagAxisMask, 0x5u);
    EXPECT_EQ(NewOutputSyncBlock(1)->kind, BlockOutputSyncOn);
    EXPECT_EQ(NewOutputSyncBlock(0)->kind, BlockOutputSyncOff);
    // The constructor accepts only arc kinds and returns null for a feed move.
    EXPECT_EQ(NewArcBlock(BlockFeedMove, &v, &v, 0, 0, 0, nullptr, 0), nullptr);
}

// Every kind with a text field keeps the first 127 characters of a longer text, terminated.
TEST_F(BlockPoolTest, TextFieldsOfEveryKindKeep127Characters)
{
    const std::string longText(300, 't');
    const char* t = longText.c_str();
    struct Case {
        int kind;
        CommandBlock* block;
        // Each kind keeps its text in a different member, so every row brings its own accessor.
        const char* (*field)(const CommandBlock*);
    };
    // All six blocks are allocated together as the table is built; the loop frees them one by one,
    // so the final count is full only if none was lost.
    const Case cases[] = {
        {BlockRunLog, NewRunLogBlock(t, 0), [](const CommandBlock* b) { return b->runLog.text; }},
        {BlockText, NewTextBlock(t), [](const CommandBlock* b) { return b->text.text; }},
        {BlockMessage, NewMessageBlock(0, t, 1), [](const CommandBlock* b) { return b->message.text; }},
        {BlockError, NewErrorBlock(nullptr, 1030, t), [](const CommandBlock* b) { return b->error.text; }},
        {BlockLine, NewLineBlock(t, 3, 1), [](const CommandBlock* b) { return b->line.text; }},
        {BlockErrorRecord, NewErrorRecordBlock(nullptr, 1030, t), [](const CommandBlock* b) { return b->errorRecord.text; }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.block, nullptr) << c.kind;
        EXPECT_EQ(c.block->kind, c.kind);
        EXPECT_EQ(std::string(c.field(c.block)), longText.substr(0, 127)) << c.kind;
        FreeBlock(c.block);
    }
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

}  // namespace
