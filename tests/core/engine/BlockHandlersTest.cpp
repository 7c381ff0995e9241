/*
 * Checks how single blocks are treated at two stages. Some tests pass a block to QueueBlock and
 * read what arrives in the engine's filtered queue, where it may have been dropped, split, given
 * another feed or replaced by an error block. The others fetch a handler with GetBlockHandler and
 * call it directly on a node held on the stack, choosing the phase number themselves, so no run
 * loop is involved. The operator, the machine context and the handler seams are reached through
 * global accessors, so the fixture and the tests put them back before they end.
 */
#include "core/engine/BlockHandlers.h"

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/language/ProgramText.h"
#include "core/testing/RecordingCellModel.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// An engine over a context without a controller: blocks are queued as a producer queues them, and the test
// reads what reached the filtered queue.
struct QueueFixture {
    MachineContext context;
    EngineRecord engine;
    RecordingOperator op;

    // Output 3 and input 2 are the only bits set valid here, under the lock that guards the I/O
    // state. The cases below depend on it: output 3 passes, output 4 is dropped.
    QueueFixture()
    {
        SetOperator(&op);
        SetMachineContext(&context);
        AttachEngine(&engine, &context);
        std::lock_guard<std::mutex> guard(context.ioLock);
        context.outputs.valid.SetBit(3, true);
        context.inputs.valid.SetBit(2, true);
    }
    // The queues are emptied while the context is still installed. The two global pointers are
    // cleared afterwards because they refer to members that end with the fixture.
    ~QueueFixture()
    {
        ResetQueues(&engine);
        SetMachineContext(nullptr);
        SetOperator(nullptr);
    }

    // What left the filtered queue, in the order the engine reads it.
    std::string Filtered() const
    {
        // The walk only reads the links, so the queue stays as it was. Each block prints its
        // numeric kind and a trailing space, which is why the expected strings depend on the
        // enumerator values and an empty queue gives an empty string.
        std::ostringstream s;
        for (BlockLink* l = engine.filtered.head; l; l = l->next) {
            CommandBlock* b = AsBlock(l);
            s << b->kind;
            if (b->kind == BlockFeedMove || b->kind == BlockRapidMove) {
                s << "[";
                // Bit i of the mask selects axis i, and indexing the literal gives its letter:
                // mask 3 prints X and Y only. Values use the stream's default format, so 0.00005
                // appears as 5e-05.
                for (int i = 0; i < 4; ++i)
                    if (b->move.target.mask & (1 << i)) s << "XYZA"[i] << b->move.target.values[i];
                s << " from Z" << b->move.start[2] << "]";
            }
            if (b->kind == BlockError) s << "(" << b->error.code << ")";
            s << " ";
        }
        return s.str();
    }
};

// Both vectors need at least three elements, since they are indexed unchecked. The fourth axis is
// fixed at 0, and mask 7 names X, Y and Z.
CommandBlock* Rapid(std::vector<double> from, std::vector<double> to, unsigned mask)
{
    AxisVector target{{to[0], to[1], to[2], 0}, CoordMachine, static_cast<uint8_t>(mask)};
    double start[kMaxAxes] = {from[0], from[1], from[2], 0};
    return NewRapidMoveBlock(&target, start);
}

}  // namespace

TEST(BlockHandlers, QueueTimeEdgeCases)
{
    struct Case {
        std::string name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. It also
        // delays creating the block until the fixture of its case exists.
        CommandBlock* (*make)();
        uint32_t flags;
        std::string filtered;
    };
    // In the expected text 3 is a feed move, 4 a rapid, 14 an output switched on, 63 an option and
    // 45 an error with its code in brackets. A split rapid gives two blocks, and the second starts
    // where the first ended: rising from Z0 to Z1, the X1Y2 part reads "from Z1"; falling, Z moves
    // last and X1Y2 still starts at the old height.
    const std::vector<Case> cases = {
        {"output 300 is dropped", [] { return NewOutputBlock(BlockOutputOn, 300); }, 0, ""},
        {"an output that is not configured is dropped", [] { return NewOutputBlock(BlockOutputOn, 4); }, 0, ""},
        {"a configured output stays", [] { return NewOutputBlock(BlockOutputOn, 3); }, 0, "14 "},
        {"input wait on an unknown input", [] { return NewInputWaitBlock(BlockInputWaitOn, -1); }, 0, ""},
        {"rising rapid: Z first", [] { return Rapid({0, 0, 0}, {1, 2, 1}, 7); }, kFlagSplitRapids,
         "4[Z1 from Z0] 4[X1Y2 from Z1] "},
        {"falling rapid: Z last", [] { return Rapid({0, 0, 1}, {1, 2, 0}, 7); }, kFlagSplitRapids,
         "4[X1Y2 from Z1] 4[Z0 from Z1] "},
        {"no split below MinDist", [] { return Rapid({0, 0, 0}, {1, 2, 0.00005}, 7); }, kFlagSplitRapids,
         "4[X1Y2Z5e-05 from Z0] "},
        {"no split without the flag", [] { return Rapid({0, 0, 0}, {1, 2, 1}, 7); }, 0, "4[X1Y2Z1 from Z0] "},
        {"a feed move below the tolerance waits for the check against the sent position",
         [] {
             // The target is 1e-7 from the start, yet the block is expected to stay in the queue
             // with its value unchanged.
             AxisVector t{{0.0000001, 0, 0, 0}, CoordAbsolute, 0x1};
             double s[kMaxAxes] = {};
             return NewFeedMoveBlock(&t, 10, s);
         },
         0, "3[X1e-07 from Z0] "},
        {"outside the soft limits: error 25", [] { return Rapid({0, 0, 0}, {1, 0, 3}, 7); }, kFlagSoftLimits,
         "45(25) "},
        {"G10 L5 H2 with a run option", [] { return NewOptionBlock(5, 1, 1, 1, 2, 1, 0x1000000); }, 0, "63 "},
        {"G10 L5 H2 may not set homed", [] { return NewOptionBlock(5, 1, 1, 1, 2, 1, 0x800000); }, 0, "45(1054) "},
        {"G10 L5 H2 may not clear running", [] { return NewOptionBlock(5, 1, 1, 1, 2, 0, 0x4000); }, 0, "45(1054) "},
        {"G10 L5 H2 may not touch soft limits", [] { return NewOptionBlock(5, 1, 1, 1, 2, 0, 0x4); }, 0, "45(1054) "},
        {"G10 L5 H2 with a negative R", [] { return NewOptionBlock(5, 1, 1, 1, 2, 1, -2); }, 0, "45(1054) "},
        {"G10 L5 H2 with a fraction", [] { return NewOptionBlock(5, 1, 1, 1, 2, 1, 2.5); }, 0, "45(1054) "},
        {"G10 L5 H2 above 32 bits", [] { return NewOptionBlock(5, 1, 1, 1, 2, 1, 4294967296.0); }, 0, "45(1054) "},
        {"G10 L5 H2 without R", [] { return NewOptionBlock(5, 1, 1, 0, 2, 1, 0); }, 0, "45(1054) "},
        {"G10 L4", [] { return NewOptionBlock(4, 1, 1, 0, 1, 1, 0); }, 0, "45(1054) "},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps flags and queued blocks from reaching the next one.
        QueueFixture f;
        f.context.flags.store(c.flags);
        // Z may run from -5 to 2, X and Y from -10 to 10. The limit case asks for Z3, one above
        // the maximum, and becomes error 25.
        f.engine.softLimits[2][0] = -5;
        f.engine.softLimits[2][1] = 2;
        f.engine.softLimits[0][0] = f.engine.softLimits[1][0] = -10;
        f.engine.softLimits[0][1] = f.engine.softLimits[1][1] = 10;
        QueueBlock(&f.engine, c.make());
        EXPECT_EQ(f.Filtered(), c.filtered) << c.name;
    }
}

// The mask names all four axes in every case, so what moves follows from the distance between
// target and the all-zero start. With feed mode 1, a feed of 10 over a distance of 3 gives 30;
// with mode 0, the 3-4 move of length 5 keeps its 10.
TEST(BlockHandlers, RotaryAloneKeepsItsFeed)
{
    struct Case { std::vector<double> to; int feedMode; double feed; };
    const Case cases[] = {
        {{0, 0, 0, 90}, 0, 10},     // rotary alone: the programmed feed
        {{3, 4, 0, 0}, 0, 10},      // linear alone: unchanged
        {{3, 0, 0, 0}, 1, 30},      // inverse time: feed times the distance
    };
    for (const Case& c : cases) {
        QueueFixture f;
        f.context.axisCount = 4;
        EngineSwitches(&f.engine).feedMode = c.feedMode;
        EngineSwitches(&f.engine).rotaryFeed = 1;
        AxisVector t{{c.to[0], c.to[1], c.to[2], c.to[3]}, CoordAbsolute, 0xF};
        double s[kMaxAxes] = {};
        QueueBlock(&f.engine, NewFeedMoveBlock(&t, 10, s));
        // Stops the test here if nothing was queued, because the next line dereferences the head.
        ASSERT_NE(f.engine.filtered.head, nullptr);
        EXPECT_DOUBLE_EQ(AsBlock(f.engine.filtered.head)->feedMove.feed, c.feed);
    }
}

TEST(BlockHandlers, ProgramMaySetOnlyRunOptions)
{
    QueueFixture f;
    QueueNode node;
    // This node never enters a queue, so the test keeps the block and frees it itself.
    node.block = NewOptionBlock(5, 1, 1, 1, 2, 1, 0x1000000 | 0x2);
    node.handler = GetBlockHandler(&f.engine, BlockOption);
    node.handler(&f.context, &node, 1);
    EXPECT_EQ(f.context.flags.load(), 0x1000000u | 0x2u);
    FreeBlock(node.block);
    // A zero intersection shows that none of these four bits can be set by a program, whatever the
    // handler is given.
    EXPECT_EQ(kProgramSettableFlags & (0x800000u | 0x4000u | 0x4u | 0x2000000u), 0u);
}

TEST(BlockHandlers, ZeroDwellIsDoneAtItsFirstPoll)
{
    QueueFixture f;
    QueueNode node;
    node.block = NewDwellBlock(0);
    BlockHandler h = GetBlockHandler(&f.engine, BlockDwell);
    // Phase 1 starts the block and phase 2 polls it, where 1 means done and 0 means still busy.
    // With no time to wait, the first poll already answers 1.
    EXPECT_EQ(h(&f.context, &node, 1), 1);
    EXPECT_EQ(h(&f.context, &node, 2), 1);
    FreeBlock(node.block);
}

TEST(BlockHandlers, ToolBlockGoesThroughThe3DChannel)
{
    QueueFixture f;
    // Static storage lets the captureless lambdas below reach the list. It outlives one pass
    // through the test, hence the clear before use.
    static std::vector<std::string> sent;
    sent.clear();
    Seams().render3D = [](MachineContext*, const char* command, int value) {
        sent.push_back(std::string(command) + " " + std::to_string(value));
    };
    Seams().rebuildToolModel = [](MachineContext*, int tool) { sent.push_back("tool " + std::to_string(tool)); };
    QueueNode node;
    node.block = NewToolBlock(4);
    GetBlockHandler(&f.engine, BlockTool)(&f.context, &node, 1);
    // The order matters: rendering is switched off before the tool model is rebuilt and switched
    // on again after it.
    EXPECT_EQ(sent, (std::vector<std::string>{"SETRENDER 0", "tool 4", "SETRENDER 1"}));
    EXPECT_EQ(f.context.currentTool.load(), 4);
    f.context.flags.store(kFlagVerify);
    GetBlockHandler(&f.engine, BlockTool)(&f.context, &node, 1);
    EXPECT_EQ(sent.size(), 3u);  // not during a verification
    // Removes both recording seams. Otherwise the next call would still go to the lambdas and the
    // cell model would record nothing.
    Seams() = HandlerSeams{};
    // Without a seam of its own the command goes to the cell model the 3D control installed.
    RecordingCellModel cell;
    {
        ScopedCellModel installed(&cell);
        f.context.flags.store(0);
        GetBlockHandler(&f.engine, BlockTool)(&f.context, &node, 1);
    }
    EXPECT_EQ(cell.Calls(), (std::vector<std::string>{"SETRENDER 0", "SETRENDER 1"}));
    FreeBlock(node.block);
}

// The tool changer's state exists whether it runs the changes or not: only an active one keeps the tool block
// from refreshing the 3D tool model.
TEST(BlockHandlers, AToolChangerThatIsNotActiveLeavesTheToolModelToTheToolBlock)
{
    QueueFixture f;
    static std::vector<std::string> sent;
    static bool active = false;
    sent.clear();
    Seams().rebuildToolModel = [](MachineContext*, int tool) { sent.push_back("tool " + std::to_string(tool)); };
    Seams().toolChangerActive = [](MachineContext*) { return active; };
    AtcState* state = reinterpret_cast<AtcState*>(&f);  // any state: only its presence is looked at
    f.context.toolChanger = state;
    QueueNode node;
    node.block = NewToolBlock(2);
    // Called once with the changer inactive and once active. Only the first call may add an entry,
    // so a single "tool 2" proves both halves.
    GetBlockHandler(&f.engine, BlockTool)(&f.context, &node, 1);
    active = true;
    GetBlockHandler(&f.engine, BlockTool)(&f.context, &node, 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"tool 2"}));
    // The pointer really refers to the fixture, not to a tool changer, so it is removed before
    // teardown.
    f.context.toolChanger = nullptr;
    Seams() = HandlerSeams{};
    FreeBlock(node.block);
}

// Time moves only through advance, which makes the limits exact. The 250 ms dwell is still busy at
// 200 ms and done at exactly 250 ms.
TEST(BlockHandlers, DwellAndSpindleDelayOnTheVirtualClock)
{
    QueueFixture f;
    plat::VirtualClock clock;
    f.context.clock = &clock;
    {
        QueueNode node;
        node.block = NewDwellBlock(250);
        BlockHandler h = GetBlockHandler(&f.engine, BlockDwell);
        h(&f.context, &node, 1);
        EXPECT_EQ(h(&f.context, &node, 2), 0);
        clock.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(h(&f.context, &node, 2), 0);
        clock.advance(std::chrono::milliseconds(50));
        EXPECT_EQ(h(&f.context, &node, 2), 1);
        auto shown = f.op.CallsOf("run-status");
        ASSERT_GE(shown.size(), 2u);
        // The remaining time is shown with one decimal: 250 ms left reads 0.3, and 50 ms left
        // reads 0.1.
        EXPECT_EQ(shown.front().text, "Programmed Pause...  0.3 Seconds remaining");
        EXPECT_EQ(shown.back().text, "Programmed Pause...  0.1 Seconds remaining");
        FreeBlock(node.block);
    }
    {
        f.context.cycleDelayMs = 500;
        // The ready time is an absolute point on the virtual clock, which the dwell above has
        // already moved, so it is built from now. It lies 500 ms ahead, the same span as the cycle
        // delay.
        f.context.spindleReadyNs.store((clock.now() + std::chrono::milliseconds(500)).time_since_epoch().count());
        QueueNode node;
        node.block = AllocBlock(BlockSpindleWait);
        node.block->spindleWait.on = 1;
        node.handler = GetBlockHandler(&f.engine, BlockSpindleWait);
        node.handler(&f.context, &node, 4);
        // The phase 4 call has to mark the node as a pause before the block is started with phase
        // 1.
        EXPECT_EQ(node.flags & kNodePause, kNodePause);
        EXPECT_EQ(node.handler(&f.context, &node, 1), 1);
        EXPECT_EQ(node.handler(&f.context, &node, 2), 0);
        clock.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(node.handler(&f.context, &node, 2), 1);
        FreeBlock(node.block);
    }
}
