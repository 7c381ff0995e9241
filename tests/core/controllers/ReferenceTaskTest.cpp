/*
 * Runs reference blocks through an engine on the test controller and checks which blocks start,
 * where the axes end up, what becomes of the offsets and whether the homed flag is set. A test
 * builds a Rig from a program text, prepares the positions and a producer, and calls Run; the
 * engine's executor passes line numbers to the producer, which queues a reference block through
 * Queue. The blocks that follow go through Record, which notes them and hands them to the handler
 * it replaced. Executor and handlers reach the rig through one global pointer, so two rigs must
 * not live at the same time.
 */
#include "core/engine/ReferenceTask.h"

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/TestController.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/language/InterpreterState.h"
#include "core/language/ProgramText.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Rig;
// The executor and Record are plain functions that cannot carry a rig, so they find it here; set
// before the handlers are replaced and cleared last in the destructor.
Rig* rig = nullptr;

// The simulated machine with an engine whose program lines are made by a test producer; every started block of
// the kinds the reference task makes is traced. The clock moves 100 ms per engine step, and the positions are read
// as the machine poll reads them.
struct Rig {
    RecordingOperator op;
    // Declared ahead of the context, which holds a pointer to it, so it is destroyed after the
    // context.
    plat::VirtualClock clock;
    MachineContext context;
    EngineRecord engine;
    ProgramText* text = CreateProgramText();
    // Indexed by block kind and filled just for the kinds the constructor replaces; Record must
    // not be installed for a kind without saving its handler here.
    BlockHandler original[kBlockKindCount] = {};
    std::vector<std::string> trace;
    std::function<void(int line)> producer;

    explicit Rig(const std::string& program)
    {
        rig = this;
        SetOperator(&op);
        RegisterTestController();
        context.clock = &clock;
        EXPECT_EQ(InitMachineContext(&context, kControllerTest), 1);
        for (auto& axis : context.axes) {
            axis.stroke = 20;
            axis.softLimitNeg = -20;
            axis.softLimitPos = 20;
        }
        engine.interpreter = NewInterpreterState();
        InterpSetAxisCount(*engine.interpreter, 3);
        context.program = text;
        SetProgramTextString(text, program.c_str());
        AttachEngine(&engine, &context);
        BlockHandler* table = engine.handlers;
        for (int k : {BlockFeedMove, BlockRapidMove, BlockMessage, BlockCallback, BlockLimitOverride, BlockOffset}) {
            original[k] = table[k];
            table[k] = Record;
        }
        // The text of a line is ignored: what a line does depends on its number, counted from 0,
        // and on the producer. The program strings therefore mainly supply the number of lines.
        engine.executor = [](EngineRecord*, const char*, int line, void*) {
            if (rig->producer) rig->producer(line);
            return 0;
        };
    }
    ~Rig()
    {
        // The run ends before anything it uses is freed, and the context lets go of the text
        // before that is freed, so the shut-down meets no dangling pointer.
        EndRun(&context);
        context.program = nullptr;
        FreeProgramText(text);
        FreeInterpreterState(engine.interpreter);
        engine.interpreter = nullptr;
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
        SetOperator(nullptr);
        rig = nullptr;
    }

    static int Record(void* ctx, BlockLink* item, int phase)
    {
        // In phase 6 the item is the block itself, in the other phases a queue node that points to
        // it.
        CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
        if (phase == 1) {
            std::ostringstream s;
            s << block->kind;
            if (block->kind == BlockFeedMove || block->kind == BlockRapidMove) {
                // Only axes whose mask bit is set are written: mask 0x3 with the values 1 and 2
                // gives " X1 Y2".
                for (int i = 0; i < 4; ++i)
                    if (block->move.target.mask & (1 << i)) s << " " << "XYZA"[i] << block->move.target.values[i];
                if (block->kind == BlockFeedMove) s << " F" << block->feedMove.feed;
            }
            if (block->kind == BlockMessage) s << " '" << block->message.text << "'";
            if (block->kind == BlockLimitOverride) s << " " << block->onOff.on;
            rig->trace.push_back(s.str());
        }
        return rig->original[block->kind](ctx, item, phase);
    }

    // Both masks have bit 0 for X, bit 1 for Y and so on; via 0 means no intermediate point. Mode
    // 1 sets the reference, mode 0 only checks it. The start comes from the interpreter at the
    // moment of queuing, so a test must have set that position before.
    void Queue(int mode, unsigned via, const double viaValues[kMaxAxes], unsigned axes)
    {
        AxisVector target{};
        SetAxisVector(&target, viaValues, via, CoordMachine);
        double start[kMaxAxes];
        InterpGetPosition(*engine.interpreter, start);
        QueueBlock(&engine, NewReferenceBlock(mode, &target, start, static_cast<int>(axes), 0));
    }

    // Runs to the end; false when it did not end within the steps.
    bool Run(int steps = 20000)
    {
        // A run that does not start also gives false. The default limit of 20000 steps of 100 ms
        // allows 2000 s of simulated time.
        if (!RunStart(&context)) return false;
        SetMachineFlags(&context, kFlagRunning, 1);
        for (int i = 0; i < steps; ++i) {
            if (!ExecuteRunStep(&context)) return true;
            clock.advance(100ms);
            // Read after the clock has moved, so the next engine step sees the axes where the new
            // time puts them.
            UpdateMachinePosition(&context);
        }
        return false;
    }
    double Pos(int axis) { return context.axes[static_cast<size_t>(axis)].position.load(); }
};

TEST(ReferenceTask, HomesThroughTheIntermediatePointInTheHomingOrder)
{
    Rig r("G28\n");
    // Program and machine must start from the same point, so the position is set in the
    // interpreter and in the axes.
    InterpSetPosition(*r.engine.interpreter, std::array<double, 4>{3, 4, 5, 0}.data());
    r.context.axes[0].position.store(3);
    r.context.axes[1].position.store(4);
    r.context.axes[2].position.store(5);
    // The feed of the homing moves, seen as F25 in the trace for all three axes.
    r.context.homingValues[0] = 25;
    r.context.refPointPos = {1.5, -2, 0, 0};
    r.producer = [&](int line) {
        const double via[4] = {1, 2, 0, 0};
        if (line == 0) r.Queue(1, 0x3, via, 0x7);
    };
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.context.stopCode.load(), 1);
    // Z is not in the via mask 0x3, so the rapid move names X and Y alone. The homing then goes Z,
    // X, Y, between the limit override going on and off.
    const std::vector<std::string> expected = {
        "4 X1 Y2",
        "55 1",
        "44 'Setting Z-Axis Reference Position'",
        "3 Z0 F25",
        "44 'Setting X-Axis Reference Position'",
        "3 X1.5 F25",
        "44 'Setting Y-Axis Reference Position'",
        "3 Y-2 F25",
        "44 ''",
        "55 0",
    };
    EXPECT_EQ(r.trace, expected);
    EXPECT_TRUE(r.context.flags.load() & kFlagHomed);
    // Each axis went to its reference position, which the machine and the program then agree it stands at.
    EXPECT_EQ(r.Pos(0), 1.5);
    EXPECT_EQ(r.Pos(1), -2.0);
    EXPECT_EQ(r.Pos(2), 0.0);
    double position[4];
    InterpGetPosition(*r.engine.interpreter, position);
    EXPECT_EQ(position[0], 1.5);  // the reference point is where the axes now stand for the program
    EXPECT_EQ(position[1], -2.0);
    EXPECT_EQ(position[2], 0.0);
}

TEST(ReferenceTask, CheckingHoldsTheProgramUntilTheAxesAreBackAndLeavesHomedAlone)
{
    Rig r("G27\nNEXT\n");
    InterpSetPosition(*r.engine.interpreter, std::array<double, 4>{0, 0, 2, 0}.data());
    r.context.axes[2].position.store(2);
    std::vector<double> zWhenNextRead;
    r.producer = [&](int line) {
        const double none[4] = {};
        if (line == 0) r.Queue(0, 0, none, 0x4);
        // Z starts at 2, so reading 0 here shows that this line was held back until the homing
        // move was over.
        if (line == 1) zWhenNextRead.push_back(r.Pos(2));
    };
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.context.stopCode.load(), 1);
    EXPECT_EQ(r.trace.at(1), "44 'Checking Z-Axis Reference Position'");
    ASSERT_EQ(zWhenNextRead.size(), 1u);
    EXPECT_EQ(zWhenNextRead[0], 0.0);
    EXPECT_FALSE(r.context.flags.load() & kFlagHomed);
}

TEST(ReferenceTask, NoAxisInTheOrderGoesStraightToTheEnd)
{
    Rig r("G28\n");
    r.context.homingOrder = {2, 0, 1};
    r.producer = [&](int line) {
        const double none[4] = {};
        // Mask 0x8 is the fourth axis, which the order above lacks: no axis message and no move
        // result, yet the override is still paired and the homed flag still set.
        if (line == 0) r.Queue(1, 0, none, 0x8);
    };
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.trace, (std::vector<std::string>{"55 1", "44 ''", "55 0"}));
    EXPECT_TRUE(r.context.flags.load() & kFlagHomed);
}

TEST(ReferenceTask, SettingWithExtraFlagBitZeroCancelsTheG92Offset)
{
    Rig r("G28\n");
    r.context.extraFlags.store(0x1);
    InterpreterState& s = *r.engine.interpreter;
    // The run start brings the interpreter's offsets in from the machine's.
    r.context.activeOffset = {3, 1, 2.5, 0};
    r.context.g92Offset = {1, 1, 0.5, 0};
    r.producer = [&](int line) {
        const double none[4] = {};
        if (line == 0) r.Queue(1, 0, none, 0x1);
    };
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(s.g92Offset, (std::array<double, 4>{0, 0, 0, 0}));
    // The total loses just the G92 part: 3 - 1 = 2, 1 - 1 = 0 and 2.5 - 0.5 = 2. Only X is
    // referenced (mask 0x1), but the offset goes for the other axes too.
    EXPECT_EQ(s.totalOffset, (std::array<double, 4>{2, 0, 2, 0}));
    EXPECT_NE(std::find(r.trace.begin(), r.trace.end(), "2"), r.trace.end());
    EXPECT_EQ(r.context.g92Offset[0], 0.0);
    EXPECT_EQ(r.context.g92Offset[2], 0.0);
}

}  // namespace
