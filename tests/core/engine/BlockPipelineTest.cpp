#include "core/engine/BlockPipeline.h"

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/EngineRun.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/ProgramFlow.h"
#include "core/language/ProgramText.h"
#include "core/testing/RecordingOperator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The scripted fake controller: every kind's entry of the engine's table is wrapped so that each call is
// recorded as "kind/phase" (with a value for lines, spindle speeds and moves); moves become motions in their
// prepare phase, and a block is done at its first poll unless the script holds the controller.
struct Harness;
Harness* activeHarness = nullptr;

struct Harness {
    MachineContext context;
    EngineRecord engine;
    ProgramText* text = CreateProgramText();
    RecordingOperator op;
    BlockHandler original[kBlockKindCount] = {};
    std::vector<std::string> trace;
    bool holdCompletion = false;
    int barrierAnswers = 1;        // what the pause barrier answers (hook 50)
    int barrierCalls = 0;
    ControllerHooks hooks{};
    std::function<int(EngineRecord*, const char*, int)> producer;
    int maxBlocksInFlight = 0, maxMotionsInFlight = 0, minFreeNodes = kQueueNodeCount;

    explicit Harness(const std::string& program, int blockCapacity = 31, int motionCapacity = 64)
    {
        activeHarness = this;
        SetOperator(&op);
        SetMachineContext(&context);
        context.program = text;
        context.blockCapacity = blockCapacity;
        context.motionCapacity = motionCapacity;
        hooks.mayDispatchPause = [](MachineContext*) {
            ++activeHarness->barrierCalls;
            return activeHarness->barrierAnswers;
        };
        context.hooks = &hooks;
        SetProgramTextString(text, program.c_str());
        AttachEngine(&engine, &context);
        for (int k = 0; k < kBlockKindCount; ++k) {
            original[k] = context.handlerTable[static_cast<size_t>(k)];
            SetBlockHandler(&context, k, Record);
        }
        engine.executor = [](EngineRecord* e, const char* line, int n, void*) {
            return activeHarness->producer ? activeHarness->producer(e, line, n) : 0;
        };
    }
    ~Harness()
    {
        EndRun(&context);
        context.program = nullptr;
        FreeProgramText(text);
        SetMachineContext(nullptr);
        SetOperator(nullptr);
        activeHarness = nullptr;
    }

    static int Record(void* ctx, BlockLink* item, int phase)
    {
        CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
        int kind = block->kind;
        if (phase != 6 && phase != 8) {
            std::ostringstream s;
            s << kind << "/" << phase;
            if (kind == BlockLine && phase == 1) s << " L" << block->line.line;
            if (kind == BlockSpindleSpeed && phase == 1) s << " S" << block->spindleSpeed.speed;
            if ((kind == BlockFeedMove || kind == BlockRapidMove) && phase == 5) {
                s << " m" << int(block->move.target.mask);
                for (int i = 0; i < 3; ++i)
                    if (block->move.target.mask & (1 << i)) s << " " << "XYZ"[i] << block->move.target.values[i];
            }
            if (phase == 1 || phase == 5 || phase == 4) activeHarness->trace.push_back(s.str());
        }
        if (phase == 2 && activeHarness->holdCompletion) return 0;
        int result = activeHarness->original[kind] ? activeHarness->original[kind](ctx, item, phase) : 1;
        if (phase == 4 && (kind == BlockFeedMove || kind == BlockRapidMove)) static_cast<QueueNode*>(item)->flags |= kNodeMotion;
        return result;
    }

    // Runs until the run ends (or the step limit); the operator continues every pause at once.
    int Run(int steps = 5000)
    {
        if (!RunStart(&context)) return -1;
        for (int i = 0; i < steps; ++i) {
            if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
            int r = ExecuteRunStep(&context);
            maxBlocksInFlight = std::max(maxBlocksInFlight, context.blocksInFlight.load());
            maxMotionsInFlight = std::max(maxMotionsInFlight, context.motionsInFlight.load());
            minFreeNodes = std::min(minFreeNodes, MotionNodesFree());
            if (!r) return i;
        }
        return steps;
    }

    // The trace without the phases a test does not look at.
    std::vector<std::string> Only(const std::string& phaseSuffix) const
    {
        std::vector<std::string> out;
        for (const std::string& t : trace)
            if (t.find(phaseSuffix) != std::string::npos) out.push_back(t);
        return out;
    }
};

int Word(const char* line, char letter, int missing)
{
    const char* p = std::strchr(line, letter);
    return p ? std::atoi(p + 1) : missing;
}

// A producer that makes spindle-speed blocks from S words in the order they stand on the line.
int SpindleProducer(EngineRecord* e, const char* line, int)
{
    for (const char* p = line; (p = std::strchr(p, 'S')) != nullptr; ++p) QueueBlock(e, NewSpindleSpeedBlock(std::atoi(p + 1)));
    return 0;
}

}  // namespace

TEST(BlockPipeline, BlocksOfOneProducerRunInReverseOrder)
{
    Harness h("S1 S2 S3\n");
    h.producer = SpindleProducer;
    h.Run();
    // The line's blocks come out last queued first, and before the line block that was queued ahead of them.
    EXPECT_EQ(h.Only("/1"), (std::vector<std::string>{"8/1 S3", "8/1 S2", "8/1 S1", "46/1 L0", "46/1 L1"}));
    EXPECT_EQ(h.context.stopCode.load(), 1);
}

TEST(BlockPipeline, ProgramWithoutEndCodeEndsWithEndOfText)
{
    Harness h("S5\nS6\n");
    h.producer = SpindleProducer;
    h.Run();
    std::vector<std::string> starts = h.Only("/1");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(h.context.stopCode.load(), 1);  // "Normal Program Stop"
    EXPECT_EQ(h.Only("1/4"), std::vector<std::string>{"1/4"});
    EXPECT_EQ(h.Only("1/1"), std::vector<std::string>{});  // the end node stops the run instead of starting
}

TEST(BlockPipeline, ErrorBecomesStop28WithLineAndColumn)
{
    Harness h("S1\nS2 BAD\nS3\n");
    h.producer = [&](EngineRecord* e, const char* line, int) {
        if (std::strstr(line, "BAD")) {
            h.context.errorColumn = 4;
            return 1030;
        }
        return SpindleProducer(e, line, 0);
    };
    h.Run();
    EXPECT_EQ(h.context.stopCode.load(), 28);
    auto* record = static_cast<RunErrorRecord*>(h.context.errorRecord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, 1030);
    EXPECT_EQ(record->line, 1);
    EXPECT_EQ(record->column, 4);
    for (const std::string& t : h.trace) EXPECT_NE(t, "8/1 S3");  // nothing after the failed line is read
}

TEST(BlockPipeline, CapacitiesAndReadAhead)
{
    std::string program;
    for (int i = 0; i < 150; ++i) program += "G1 X" + std::to_string(i + 1) + "\n";
    struct Case { int blockCapacity, motionCapacity, blocks, motions; };
    // Lines alternate a move and its line block; with room in the controller the 64 queue nodes are the limit
    // (a node is made only while more than 7 are free).
    for (const Case& c : {Case{31, 64, 31, 16}, Case{100, 10, 19, 10}, Case{1, 1, 1, 1}, Case{100, 64, 57, 29}}) {
        Harness h(program, c.blockCapacity, c.motionCapacity);
        h.holdCompletion = true;  // the controller never finishes: the pipeline fills up to its limits
        double x = 0;
        h.producer = [&](EngineRecord* e, const char*, int) {
            double start[kMaxAxes] = {x, 0, 0, 0};
            AxisVector target{{x + 1, 0, 0, 0}, CoordAbsolute, 0x1};
            x += 1;
            QueueBlock(e, NewFeedMoveBlock(&target, 10, start));
            return 0;
        };
        h.Run(400);
        EXPECT_EQ(h.maxBlocksInFlight, c.blocks) << c.blockCapacity;
        EXPECT_EQ(h.maxMotionsInFlight, c.motions) << c.blockCapacity;
        EXPECT_GE(h.minFreeNodes, 7);
        EXPECT_EQ(h.context.stopCode.load(), 0);
    }
}

TEST(BlockPipeline, PipelineHasRoomNeedsTenBlocksAndEightNodes)
{
    Harness h("S1\n");
    ASSERT_TRUE(RunStart(&h.context));
    EXPECT_EQ(PipelineHasRoom(&h.context), 1);
    std::vector<CommandBlock*> taken;
    while (GetFreeBlockCount() > 9) taken.push_back(AllocBlock(BlockDwell));
    EXPECT_EQ(PipelineHasRoom(&h.context), 0);
    FreeBlock(taken.back());
    taken.pop_back();
    EXPECT_EQ(PipelineHasRoom(&h.context), 1);
    for (CommandBlock* b : taken) FreeBlock(b);
    SetMachineFlags(&h.context, kFlagWaiting, 1);
    EXPECT_EQ(PipelineHasRoom(&h.context), 0);
}

TEST(BlockPipeline, ProgramStopWaitsForThePauseBarrier)
{
    Harness h("S1\nM0\nS2\n");
    h.producer = [&](EngineRecord* e, const char* line, int n) {
        if (std::strstr(line, "M0")) {
            CommandBlock* stop = AllocBlock(BlockProgramStop);
            return QueueBlock(e, stop) ? 0 : 8;
        }
        return SpindleProducer(e, line, n);
    };
    h.barrierAnswers = 0;
    ASSERT_TRUE(RunStart(&h.context));
    for (int i = 0; i < 60; ++i) ExecuteRunStep(&h.context);
    EXPECT_GT(h.barrierCalls, 0);
    EXPECT_EQ(h.Only("13/5"), std::vector<std::string>{});  // held back at the barrier
    EXPECT_EQ(h.Only("8/1"), std::vector<std::string>{"8/1 S1"});
    h.barrierAnswers = 1;
    for (int i = 0; i < 200 && h.context.stopCode.load() == 0; ++i) {
        if (h.context.flags.load() & kFlagPaused) ResumeAfterWait(&h.context);
        ExecuteRunStep(&h.context);
    }
    EXPECT_EQ(h.Only("13/5"), std::vector<std::string>{"13/5"});
    EXPECT_EQ(h.Only("8/1"), (std::vector<std::string>{"8/1 S1", "8/1 S2"}));
    ASSERT_FALSE(h.op.CallsOf("prompt").empty());
    EXPECT_EQ(h.op.CallsOf("prompt")[0].text, "Program Paused");
}

TEST(BlockPipeline, PendingPauseDroppedWhileDraining)
{
    Harness h("S1\n");
    ASSERT_TRUE(RunStart(&h.context));
    SetMachineFlags(&h.context, kFlagDraining, 1);
    h.context.pausePending.store(1);
    h.barrierAnswers = 0;
    EXPECT_EQ(CanDispatch(&h.context), 0);
    EXPECT_EQ(h.context.pausePending.load(), 0);
    EXPECT_EQ(h.barrierCalls, 0);
}

// The operator's Pause with every queue node taken: nothing is marked until the pause node exists, so the request
// stays and the first step with a free node pauses the run.
TEST(BlockPipeline, PauseWithAFullNodePoolWaitsForANode)
{
    Harness h("S1\n");
    ASSERT_TRUE(RunStart(&h.context));
    std::vector<QueueNode*> taken;
    while (QueueNode* node = AllocMotionNode()) taken.push_back(node);
    SetMachineFlags(&h.context, kFlagPauseRequested, 1);
    EXPECT_EQ(QueuePausePoint(&h.context), 0);
    EXPECT_EQ(h.context.flags.load() & (kFlagPauseRequested | kFlagAtPausePoint), kFlagPauseRequested);
    FreeMotionNode(taken.back());
    taken.pop_back();
    ExecuteRunStep(&h.context);
    EXPECT_EQ(h.context.flags.load() & (kFlagPauseRequested | kFlagAtPausePoint), kFlagAtPausePoint);
    for (int i = 0; i < 20 && !(h.context.flags.load() & kFlagPaused); ++i) ExecuteRunStep(&h.context);
    EXPECT_TRUE(h.context.flags.load() & kFlagPaused);
    for (QueueNode* node : taken) FreeMotionNode(node);
}

// The operator's Pause holds the run once the block in progress is done, ahead of every block already read
// ahead, and says so until then.
TEST(BlockPipeline, PauseComesRightAfterTheBlockInProgress)
{
    Harness h("S1\nS2\nS3\nS4\nS5\nS6\n", 1);
    h.producer = SpindleProducer;
    ASSERT_TRUE(RunStart(&h.context));
    h.holdCompletion = true;
    for (int i = 0; i < 200; ++i) ExecuteRunStep(&h.context);
    ASSERT_EQ(h.Only("8/1"), std::vector<std::string>{"8/1 S1"});
    ASSERT_GE(h.context.readyQueue.count, 4);  // the rest is read ahead

    SetMachineFlags(&h.context, kFlagPauseRequested, 1);
    ExecuteRunStep(&h.context);
    // Pending: marked, shown, and the machine not yet held.
    EXPECT_EQ(h.context.flags.load() & (kFlagPauseRequested | kFlagAtPausePoint | kFlagPaused), kFlagAtPausePoint);
    const auto status = h.op.CallsOf("run-status");
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().text, kPausePendingText);
    EXPECT_EQ(status.back().value, kPausePendingColour);

    h.holdCompletion = false;
    for (int i = 0; i < 50 && !(h.context.flags.load() & kFlagPaused); ++i) ExecuteRunStep(&h.context);
    ASSERT_TRUE(h.context.flags.load() & kFlagPaused);
    EXPECT_EQ(h.Only("8/1"), std::vector<std::string>{"8/1 S1"});
    EXPECT_EQ(h.op.CallsOf("run-status").back().text, "Pause at Line 1");
    EXPECT_EQ(h.op.CallsOf("prompt").back().text, "Program Paused");

    // Continued, the rest runs in order.
    for (int i = 0; i < 500 && h.context.stopCode.load() == 0; ++i) {
        if (h.context.flags.load() & kFlagPaused) ResumeAfterWait(&h.context);
        ExecuteRunStep(&h.context);
    }
    EXPECT_EQ(h.context.stopCode.load(), 1);
    EXPECT_EQ(h.Only("8/1"), (std::vector<std::string>{"8/1 S1", "8/1 S2", "8/1 S3", "8/1 S4", "8/1 S5", "8/1 S6"}));
}

TEST(BlockPipeline, StartAtLine)
{
    struct Case { double z; std::vector<std::string> moves; };
    const Case cases[] = {
        // Z must rise: Z alone first, then the other axes.
        {1, {"4/5 m4 Z1", "4/5 m3 X5 Y6", "3/5 m1 X4"}},
        // Z must fall: the other axes first, Z last.
        {-1, {"4/5 m3 X5 Y6", "4/5 m4 Z-1", "3/5 m1 X4"}},
    };
    for (const Case& c : cases) {
        Harness h("G1 X1\nG1 X2\nG1 X3\nG1 X4\n");
        h.context.startLine = 3;
        static double wantedZ;
        wantedZ = c.z;
        h.engine.startPosition = [](EngineRecord*, double out[4]) {
            out[0] = 5;
            out[1] = 6;
            out[2] = wantedZ;
            return 1;
        };
        h.producer = [](EngineRecord* e, const char* line, int) {
            if (!std::strchr(line, 'X')) return 0;
            double start[kMaxAxes] = {};
            AxisVector target{{double(Word(line, 'X', 0)), 0, 0, 0}, CoordAbsolute, 0x1};
            QueueBlock(e, NewFeedMoveBlock(&target, 10, start));
            return 0;
        };
        h.Run();
        EXPECT_EQ(h.Only("/5 m"), c.moves) << c.z;
        auto statuses = h.op.CallsOf("run-status");
        bool asked = false;
        for (const auto& s : statuses) asked |= s.text.find("wrong position to start") != std::string::npos;
        EXPECT_TRUE(asked);
    }
}

TEST(BlockPipeline, SubProgramTraces)
{
    struct Case { std::string name, program; bool scan; int stop; std::vector<std::string> lines; };
    const std::vector<Case> cases = {
        // The end block of line 1 leaves before that line's own line block (reverse order) and ends the run.
        {"M98 P L2", "M98 P7 L2\nM2\nO7\nS1\nM99\n", true, 1, {"L0", "L2", "L3", "L4", "L2", "L3", "L4"}},
        {"M99 P jumps", "M99 P3\nS1\nS2\nN3 S3\n", true, 1, {"L0", "L3", "L4"}},
        // The jump runs at queue time: the run stops before its line starts.
        {"sub-programs off", "M99 P3\nS1\nN3 S3\n", false, 21, {}},
        {"missing O", "M98 P9\nM2\n", false, 21, {}},
    };
    for (const Case& c : cases) {
        Harness h(c.program);
        h.producer = [](EngineRecord* e, const char* line, int n) {
            if (std::strstr(line, "M98")) return QueueBlock(e, NewSubCallBlock(n, Word(line, 'P', -1), Word(line, 'L', 1))) ? 0 : 8;
            if (std::strstr(line, "M99") && std::strchr(line, 'P')) return QueueBlock(e, NewGotoBlock(Word(line, 'P', -1))) ? 0 : 8;
            if (std::strstr(line, "M99")) return QueueBlock(e, AllocBlock(BlockSubReturn)) ? 0 : 8;
            if (std::strstr(line, "M2")) {
                activeHarness->engine.flags |= kEngineTextFinished;
                return QueueBlock(e, AllocBlock(BlockEndOfText)) ? 0 : 8;
            }
            return 0;
        };
        if (c.scan) SetMachineFlags(&h.context, kFlagSubPrograms, 1);
        ASSERT_TRUE(RunStart(&h.context));
        if (c.scan) {
            ASSERT_EQ(ScanSubPrograms(&h.engine), 0) << c.name;
        }
        for (int i = 0; i < 500; ++i) {
            if (h.context.flags.load() & kFlagPaused) ResumeAfterWait(&h.context);
            if (!ExecuteRunStep(&h.context)) break;
        }
        std::vector<std::string> lines;
        for (const std::string& t : h.Only("46/1")) lines.push_back(t.substr(5));
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(h.context.stopCode.load(), c.stop) << c.name;
    }
}
