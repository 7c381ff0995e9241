// The run thread and run control with the simulated machine: the end of a run, the operator's commands, line
// lists, estimates and the verify swap. Every run goes through the real run thread and the machine poll, on a
// virtual clock the test moves.
#include "SimRunRig.h"

#include "core/base/StopCodes.h"
#include "core/context/PositionServer.h"
#include "core/engine/Interpreter.h"
#include "core/engine/VerifySwap.h"
#include "core/language/CodeTable.h"
#include "core/run/RuntimeEstimate.h"

#include <atomic>
#include <memory>
#include <cstdio>
#include <fstream>
#include <future>

namespace {

using namespace std::chrono_literals;

const char* const kLongMove = "feed 10 0 0 1\n";  // ten minutes at 1 inch per minute

TEST(RunControlThreads, ARunEndsOnceWithItsStopTextEvenWithoutAMessageBar)
{
    SimRunRig rig("rapid 1 2 0\nfeed 1 2 -0.5 10\n");
    ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
    EXPECT_TRUE(rig.document.InUse());
    EXPECT_EQ(StartDocumentRun(&rig.context, &rig.document), 0);  // the document is in use
    ASSERT_TRUE(rig.RunEnds());
    EXPECT_EQ(rig.document.Calls(), (std::vector<std::string>{"save", "in-use 1", "in-use 0"}));
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Normal Program Stop"}));
    EXPECT_EQ(rig.op.CallsOf("run-ended").size(), 1u);
    EXPECT_FALSE(rig.context.flags.load() & kFlagRunning);
    EXPECT_EQ(rig.Pos(0), 1.0);
    EXPECT_EQ(rig.Pos(1), 2.0);
    EXPECT_EQ(rig.Pos(2), -0.5);
    EXPECT_EQ(CurrentRunMode(), 0);
}

// The message bar ends the run on its own thread as the run thread's end message arrives; the run thread
// may find nothing left to do or race it: the end still happens once.
class MessageBarOperator : public RecordingOperator {
public:
    explicit MessageBarOperator(MachineContext* context, bool async) : context_(context), async_(async) {}
    void SendRunEnded() override
    {
        RecordingOperator::SendRunEnded();
        if (async_)
            pending_ = std::async(std::launch::async, [this] { EndProgramRun(context_); });
        else
            EndProgramRun(context_);
    }
    ~MessageBarOperator() override
    {
        if (pending_.valid()) pending_.wait();
    }

private:
    MachineContext* context_;
    bool async_;
    std::future<void> pending_;
};

TEST(RunControlThreads, TheMessageBarsEndAndTheRunThreadsNeverBothRun)
{
    for (bool async : {false, true}) {
        SimRunRig rig("rapid 1 0 0\n");
        MessageBarOperator bar(&rig.context, async);
        SetOperator(&bar);
        std::atomic<int> ends{0};
        static std::atomic<int>* counter = nullptr;
        counter = &ends;
        ASSERT_EQ(BeginProgramRun(&rig.context, [](MachineContext*, int failed, void*) {
            EXPECT_EQ(failed, 0);
            counter->fetch_add(1);
        }, nullptr), 1);
        EXPECT_EQ(BeginProgramRun(&rig.context, nullptr, nullptr), 0);  // one run at a time
        EXPECT_EQ(RunLineList(&rig.context, {"rapid 0 0 0"}, false), 0);
        EXPECT_EQ(StartRuntimeEstimate(&rig.context, &rig.document), 0);
        ASSERT_TRUE(rig.RunEnds());
        EXPECT_EQ(ends.load(), 1) << async;
        EXPECT_EQ(bar.Boxes().size(), 1u) << async;
        SetOperator(&rig.op);
    }
}

TEST(RunControlThreads, StopAndCtrlSpaceHaltTheMachineWithCodeTwo)
{
    for (bool keys : {false, true}) {
        SimRunRig rig(kLongMove);
        ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
        // A minute of move: larger clock steps keep the real time short on a loaded machine.
        ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.Pos(0) > 1; }, std::chrono::minutes(60), 500ms));
        if (keys)
            rig.op.SetKeyState(kKeyCtrlSpace);
        else
            StopRun(&rig.context);
        ASSERT_TRUE(rig.RunEnds());
        rig.op.SetKeyState(0);
        EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Operator Requested Stop"})) << keys;
        EXPECT_LT(rig.Pos(0), 10.0);
        EXPECT_FALSE(GetSimAxisMotion(0).moving);
        // The editor is sent to where the run stopped.
        EXPECT_EQ(rig.document.Calls().back(), "error-position 0 0");
    }
}

TEST(RunControlThreads, PauseHoldsAtTheEndOfTheMoveInProgressAndContinues)
{
    // Forty moves of 6 s each, to and fro; the interpreter reads ahead of the machine.
    std::string program;
    for (int i = 0; i < 40; ++i) program += "feed " + std::to_string((i + 1) % 2) + " 0 0 10\n";
    SimRunRig rig(program);
    ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.Pos(0) > 0.1; }));
    const int64_t moveEnds = GetSimAxisMotion(0).end;  // on the simulated machine's clock
    RequestPause(&rig.context);
    // Pending while the first move goes on: shown, and the machine still moving.
    auto pending = [&] {
        for (const auto& call : rig.op.CallsOf("run-status"))
            if (call.text == kPausePendingText) return true;
        return false;
    };
    ASSERT_TRUE(rig.AdvanceUntil(pending, 1s, 10ms));
    EXPECT_TRUE(rig.context.flags.load() & kFlagAtPausePoint);
    EXPECT_FALSE(rig.Paused());
    EXPECT_NE(GetMovingAxes(&rig.context, 0x7), 0);

    // Held where the first move ends, not after the moves read ahead: no other move was started.
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.Paused(); }, std::chrono::minutes(60), 10ms));
    EXPECT_EQ(GetSimAxisMotion(0).end, moveEnds);
    EXPECT_TRUE(rig.context.flags.load() & kFlagRunning);
    EXPECT_EQ(rig.op.CallsOf("prompt").back().text, "Program Paused");
    EXPECT_EQ(GetMovingAxes(&rig.context, 0x7), 0);
    EXPECT_EQ(rig.Pos(0), 1.0);
    EXPECT_EQ(rig.op.CallsOf("run-status").back().text,
              "Pause at Line " + std::to_string(rig.context.currentLine.load() + 1));
    EXPECT_EQ(rig.context.currentLine.load(), 0);
    RequestPause(&rig.context);  // already at the pause point: nothing more
    rig.clock.advance(10min);
    rig.poll.PollOnce();
    EXPECT_EQ(rig.Pos(0), 1.0);
    EXPECT_TRUE(rig.Paused());
    EXPECT_EQ(ContinueAfterPause(&rig.context), 1);
    ASSERT_TRUE(rig.AdvanceUntil([] { return !RunThread().Busy(); }, std::chrono::minutes(60), 500ms));
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Normal Program Stop"}));
    EXPECT_EQ(rig.Pos(0), 0.0);
}

TEST(RunControlThreads, FeedholdFreezesTheMoveAndContinuingEndsItOnTarget)
{
    SimRunRig rig(kLongMove);
    RequestFeedhold(&rig.context);  // nothing runs: nothing happens
    EXPECT_EQ(rig.context.flags.load() & (kFlagPauseRequested | kFlagFeedhold), 0u);

    rig.context.capabilities |= kCapFeedholdFlag;
    ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.Pos(0) > 1; }, std::chrono::minutes(60), 500ms));
    RequestFeedhold(&rig.context);
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.Paused(); }));
    bool shown = false;
    for (const auto& call : rig.op.CallsOf("run-status")) shown |= call.text == "Feedhold at Line 1";
    EXPECT_TRUE(shown);
    rig.poll.PollOnce();  // the positions as they were when the clock stopped
    const double held = rig.Pos(0);
    EXPECT_GT(held, 1.0);
    EXPECT_LT(held, 10.0);
    rig.clock.advance(30min);
    rig.poll.PollOnce();
    EXPECT_EQ(rig.Pos(0), held);
    RequestFeedhold(&rig.context);  // a second feedhold while held continues
    // Nine minutes of move are left: larger clock steps keep the real time short on a loaded machine.
    ASSERT_TRUE(rig.AdvanceUntil([] { return !RunThread().Busy(); }, std::chrono::minutes(60),
                                 std::chrono::milliseconds(500)));
    EXPECT_EQ(rig.Pos(0), 10.0);
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Normal Program Stop"}));
}

TEST(RunControlThreads, EstimateGivesItsTextAndMovesNothing)
{
    // 1 minute of feed (10 in at 10 in/min) and 0.1 minute of rapid (8 in at 80 in/min).
    SimRunRig rig("feed 10 0 0 10\nrapid 10 8 0\n");
    rig.context.rapidFeed = 80;
    ASSERT_EQ(StartRuntimeEstimate(&rig.context, &rig.document), 1);
    EXPECT_EQ(CurrentRunMode(), 2);
    ASSERT_TRUE(rig.RunEnds());
    EXPECT_EQ(rig.BoxTexts(),
              (std::vector<std::string>{"Estimated Time (HH:MM:SS):\t00:01:06\nEstimated Distance (in):\t18"}));
    EXPECT_EQ(rig.Pos(0), 0.0);
    EXPECT_EQ(rig.context.stopCode.load(), 0);
    EXPECT_FALSE(rig.context.flags.load() & (kFlagVerify | kFlagEstimate));
    EXPECT_EQ(rig.context.hooks, &TestControllerHooks());
    EXPECT_EQ(rig.engine.handlers[BlockFeedMove], &SimMoveHandler);
    EXPECT_FALSE(rig.op.DialogShown());
    EXPECT_EQ(rig.op.CallsOf("create").at(0).text, "Estimating Runtime...");
}

// The operator presses the progress dialog's button as soon as it shows.
class CancellingOperator : public RecordingOperator {
public:
    int CreateProgressDialog(const std::string& message, bool allowCancel) override
    {
        const int id = RecordingOperator::CreateProgressDialog(message, allowCancel);
        PressProgressStop();
        return id;
    }
};

TEST(RunControlThreads, CancelledEstimateStopsWithCodeTwoAndNoResult)
{
    std::string program;
    for (int i = 0; i < 50; ++i) program += "feed " + std::to_string(i % 2) + " 0 0 10\n";
    SimRunRig rig(program);
    CancellingOperator op;
    SetOperator(&op);
    ASSERT_EQ(StartRuntimeEstimate(&rig.context, &rig.document), 1);
    ASSERT_TRUE(rig.RunEnds());
    std::vector<std::string> boxes;
    for (const auto& box : op.Boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Operator Requested Stop"}));
    EXPECT_EQ(LastRunStopCode(), kStopOperator);
    SetOperator(&rig.op);
}

TEST(RunControlThreads, LineListHomesQuietlyAndPutsTheProgramBack)
{
    SimRunRig rig("rapid 1 1 1\n");
    ProgramText* operatorText = rig.context.program;
    const int lines = GetProgramLineCount(operatorText);
    ProgramText* spare = CreateProgramText();
    rig.context.spareProgram = spare;
    SetMachineFlags(&rig.context, kFlagOptionalStop | kFlagOptionalSkip, 1);
    SetMachineFlags(&rig.context, kFlagHomed | kFlagSingleStep, 0);
    const uint32_t before = rig.context.flags.load();

    ASSERT_EQ(RunLineList(&rig.context, {"G28"}, false), 1);
    EXPECT_EQ(rig.context.program, spare);
    ASSERT_TRUE(rig.RunEnds());
    EXPECT_TRUE(rig.BoxTexts().empty());
    EXPECT_EQ(rig.context.program, operatorText);
    EXPECT_EQ(GetProgramLineCount(rig.context.program), lines);
    EXPECT_EQ(rig.context.spareProgram, spare);
    EXPECT_EQ(rig.context.stopCode.load(), 0);
    EXPECT_TRUE(rig.context.flags.load() & kFlagHomed);
    const uint32_t restored = kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop | 0x40 | kFlagFeedOverride |
                              kFlagEstimate;
    EXPECT_EQ(rig.context.flags.load() & restored, before & restored);
    EXPECT_EQ(LastRunStopCode(), kStopNormal);
}

TEST(RunControlThreads, VerifyRunPutsBackEveryFieldItSaved)
{
    SimRunRig rig("tool 3\nspeed 2000\ng92 1 2 3\ncs 2\nout 4\nfeed 5 5 -1 20\n");
    MachineContext& c = rig.context;
    {
        std::lock_guard<std::mutex> pollOut(c.hooksLock);  // the poll reads the axis count
        c.axisCount = 4;
    }
    c.capabilities = 0x47;
    c.ioCapabilities = 0x3;
    c.motionCapacity = 5;
    c.currentTool.store(1);
    // The active offset as the end of every run makes it again: coordinate system 1, G92 and tool 1 (none).
    if (c.coordSystems.size() < 3) c.coordSystems.resize(3);
    c.coordSystems[1] = {0.375, 0.25, 0, 0};
    c.g92Offset = {0.125, 0, 0, 0};
    c.activeOffset = {0.5, 0.25, 0, 0};
    c.spindleSpeed = 1000;
    c.currentCoordSystem.store(1);
    c.blockCapacity = 5;
    SetMachineFlags(&c, kFlagSoftLimits | kFlagVerify, 1);
    const ControllerHooks* hooks = c.hooks;
    const BlockHandlerTable handlers = c.handlerTable;
    const BlockFilterTable filters = c.filterTable;
    const uint32_t flags = c.flags.load();

    static std::vector<std::string> seen;
    seen.clear();
    SetProgramViewListener([](MachineContext* context, int event, const std::string*) {
        if (event != kRunNewBlock) return;
        std::ostringstream s;
        s << (context->hooks == &VerifyHooks()) << int(context->axisCount) << ((context->flags.load() & 4) != 0)
          << context->blockCapacity;
        seen.push_back(s.str());
    });
    ASSERT_EQ(StartDocumentRun(&c, &rig.document), 1);
    EXPECT_EQ(CurrentRunMode(), 3);
    ASSERT_TRUE(rig.RunEnds());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "1301");
    EXPECT_EQ(rig.Pos(0), 0.0);  // nothing moved

    EXPECT_EQ(c.hooks, hooks);
    EXPECT_TRUE(c.handlerTable == handlers);
    EXPECT_TRUE(c.filterTable == filters);
    EXPECT_EQ(rig.engine.handlers, c.handlerTable.data());
    EXPECT_EQ(c.blockCapacity, 5);
    EXPECT_EQ(c.axisCount, 4);
    EXPECT_EQ(c.capabilities, 0x47u);
    EXPECT_EQ(c.ioCapabilities, 0x3);
    EXPECT_EQ(c.motionCapacity, 5);
    EXPECT_EQ(c.currentTool.load(), 1);
    EXPECT_EQ(c.activeOffset, (Vector4{0.5, 0.25, 0, 0}));
    EXPECT_EQ(c.g92Offset, (Vector4{0.125, 0, 0, 0}));
    EXPECT_EQ(c.spindleSpeed, 1000);
    EXPECT_EQ(c.currentCoordSystem.load(), 1);
    const uint32_t runState = kFlagVerify | kFlagSetupHold | kFlagWaiting;  // what a run's end leaves
    EXPECT_EQ(c.flags.load() & ~runState, flags & ~runState);
    EXPECT_TRUE(c.flags.load() & kFlagSoftLimits);
    EXPECT_FALSE(c.flags.load() & kFlagVerify);  // the document's completion took the verification off
    EXPECT_TRUE(TestOutputBit(&c, 4) == 0);       // the program's output was kept in the set only
    EXPECT_FALSE(VerifySwapActive());
    SetProgramViewListener(nullptr);
}

// The verification moves the readout along its path (the verification window's recorder puts each move's end
// into the axis records); once it ends the machine stands where it stood, for the readout and the next jog.
TEST(RunControlThreads, AVerificationGivesTheMachinePositionBack)
{
    SimRunRig rig("rapid 1 2 0\nfeed 3 -2 -1 20\n");
    MachineContext& c = rig.context;
    const double stand[kMaxAxes] = {0.5, -0.25, -0.75, 0};
    ASSERT_EQ(SetMachinePosition(&c, stand), 1);
    static std::atomic<int> followed{0};
    followed = 0;
    SetVerifyWindowListener([](MachineContext* context, int event, const std::string*) {
        QueueNode* node = context->currentNode;
        if (event != kRunNewBlock || !node || !node->block) return;
        if (const AxisVector* end = GetBlockEndPoint(node->block)) {
            for (size_t i = 0; i < 3; ++i)
                if (end->mask & (1u << i)) context->axes[i].position.store(end->values[i]);
            MarkAxesChanged(context, end->mask & 0x7u);
            ++followed;
        }
    });
    SetMachineFlags(&c, kFlagVerify, 1);
    ASSERT_EQ(StartDocumentRun(&c, &rig.document), 1);
    ASSERT_TRUE(rig.RunEnds());
    SetVerifyWindowListener(nullptr);
    EXPECT_EQ(followed.load(), 2);
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Normal Program Stop"}));

    const PositionServer::Values shown = c.positionServer->GetValues();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.Pos(static_cast<int>(i)), stand[i]) << "axis " << i;
        EXPECT_EQ(shown.positions[i], stand[i]) << "axis " << i;
    }
    // The next jog step moves its own axis from there, and nothing else.
    c.jogMode = 1;
    c.jogStep = 0.1;
    ASSERT_EQ(JogAxes(&c, 0x4, 0x4), 1);
    ASSERT_TRUE(rig.AdvanceUntil([&] { return GetMovingAxes(&c, 0x7) == 0 && rig.Pos(2) < -0.75; }));
    EXPECT_EQ(rig.Pos(0), 0.5);
    EXPECT_EQ(rig.Pos(1), -0.25);
    EXPECT_NEAR(rig.Pos(2), -0.85, 1e-9);
}

// The simulated machine's soft limits are its limit switches whether or not "Enable Soft Limits" is ticked. A move
// that passes one is stopped by the switch, saying so: unticked, any move (the check before a move is off); ticked,
// one the check lets through (a tool change's). The next run is refused while the machine stands beyond the limit;
// jogged back inside (the jog away from the limit is let through, the one further on is not), it runs again.
TEST(RunControlThreads, ASoftLimitStopSaysSoAndTheMachineRunsAgainOnceJoggedBack)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        SimRunRig rig(ticked ? "change\nfeed 0 0 1 10\n" : "feed 0 0 1 10\n");
        SetMachineFlags(&rig.context, kFlagSoftLimits, ticked ? 1 : 0);
        rig.context.axes[2].softLimitPos = 0;
        ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
        ASSERT_TRUE(rig.RunEnds());
        EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"Software Limit hit"}));
        EXPECT_GT(rig.Pos(2), 0.0);
        EXPECT_LT(rig.Pos(2), 0.1);

        rig.Load("feed 0 0 -0.5 10\n");
        EXPECT_EQ(StartDocumentRun(&rig.context, &rig.document), 0);
        EXPECT_EQ(rig.BoxTexts().back(), "LIMIT HIT!  Move away before running.");
        EXPECT_EQ(AllowedJogAxes(&rig.context, 0x4, 0), 0u);
        ASSERT_EQ(AllowedJogAxes(&rig.context, 0x4, 0x4), 0x4u);
        rig.context.jogMode = 1;
        rig.context.jogStep = 0.1;
        JogAxes(&rig.context, 0x4, 0x4);
        ASSERT_TRUE(rig.AdvanceUntil([&] { return GetMovingAxes(&rig.context, 0x7) == 0 && rig.Pos(2) < 0; }));
        rig.at[2] = rig.Pos(2);
        ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
        ASSERT_TRUE(rig.RunEnds());
        EXPECT_EQ(rig.BoxTexts().back(), "Normal Program Stop");
        EXPECT_EQ(rig.Pos(2), -0.5);
    }
}

TEST(RunControlThreads, AnErrorStopShowsTheBlocksMessageAndPosition)
{
    SimRunRig rig("rapid 1 0 0\nbad\nrapid 2 0 0\n");
    ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
    ASSERT_TRUE(rig.RunEnds());
    ASSERT_EQ(rig.BoxTexts().size(), 1u);
    EXPECT_NE(rig.BoxTexts()[0].find("Unknown"), std::string::npos) << rig.BoxTexts()[0];
    EXPECT_EQ(rig.context.currentLine.load(), 1);
    EXPECT_EQ(rig.context.errorColumn, 3);
    EXPECT_EQ(rig.document.Calls().back(), "error-position 1 2");
    EXPECT_EQ(rig.Pos(0), 1.0);
}

TEST(RunControlThreads, RunLogFilesAreClosedWhenTheRunEnds)
{
    SimRunRig rig("log (runlog-threads.txt) @X\nfeed 1 0 0 10\nlog (runlog-threads.txt) @X\n");
    ASSERT_EQ(StartDocumentRun(&rig.context, &rig.document), 1);
    ASSERT_TRUE(rig.RunEnds());
    EXPECT_EQ(rig.context.runLog, nullptr);
    std::ifstream in("runlog-threads.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), " 0\n 1\n");
    std::remove("runlog-threads.txt");
}

// "G28" read by the interpreter from a line list: the reference filter turns it into the homing sequence.
TEST(RunControlThreads, LineListOfG28ThroughTheInterpreterHomesTheMachine)
{
    const ContextExtensions saved = GetContextExtensions();
    SetCodeTableFolder(std::string(WKAV_SOURCE_DIR) + "/resources");
    RegisterInterpreterExtensions();
    RecordingOperator op;
    SetOperator(&op);
    RegisterTestController();
    RegisterRunControl();
    PacedClock clock;
    auto context = std::make_unique<MachineContext>();
    context->clock = &clock;
    ASSERT_EQ(InitMachineContext(context.get(), kControllerTest), 1);
    ASSERT_NE(context->engine, nullptr);
    const double start[3] = {1, -1, -0.5};
    SetMachinePosition(context.get(), start);
    ProgramText* operatorText = context->program;
    MachinePoll poll(context.get());
    poll.Start();

    ASSERT_EQ(RunReferenceCommand(context.get(), 1, 0), 1);
    EXPECT_TRUE(clock.AdvanceUntil([] { return !RunThread().Busy(); }, SimRunRig::FollowingThreads, 60min, 100ms));
    EXPECT_EQ(LastRunStopCode(), kStopNormal);
    EXPECT_TRUE(op.Boxes().empty());
    EXPECT_TRUE(context->flags.load() & kFlagHomed);
    EXPECT_EQ(context->program, operatorText);
    std::vector<std::string> messages;
    for (const auto& call : op.CallsOf("run-status")) messages.push_back(call.text);
    EXPECT_EQ(messages, (std::vector<std::string>{"Setting Z-Axis Reference Position", "Setting X-Axis Reference Position",
                                                  "Setting Y-Axis Reference Position"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(context->axes[static_cast<size_t>(i)].position.load(), 0.0) << i;

    poll.Stop();
    ShutdownMachineContext(context.get());
    SetMachineContext(nullptr);
    SetOperator(nullptr);
    SetCodeTableFolder("");
    GetContextExtensions() = saved;
}

}  // namespace
