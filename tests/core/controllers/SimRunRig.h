#pragma once
// A simulated machine ready to run programs on the real run thread: the test controller on a manual virtual
// clock, an engine whose lines are read by a small scripted producer (below), the machine poll on its own
// thread, a recording operator and a recording document. The test moves the clock (AdvanceUntil), each step
// only once the run thread and the poll have finished with the time before it, so that however late the
// scheduler lets them run they act at the moment of the simulated machine the test meant.
//
// Program lines of the producer (machine coordinates, one command a line):
//   rapid X Y Z | feed X Y Z F | msg TEXT | keep TEXT (a message that stays) | stop (M0) | G28 | G27
//   tool N | speed S | g92 X Y Z | cs N | out N | log (M22 text) | change (a tool change begins: the soft limits
//   are not tested at queue time until the run ends)
// Anything else makes no block; "bad" fails the line with NC error 1027 at column 3.

#include "PacedClock.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/TestController.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/engine/ManualToolChange.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"
#include "core/run/CRunThread.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingDocument.h"
#include "core/testing/RecordingOperator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

struct SimRunRig {
    explicit SimRunRig(const std::string& program = "")
    {
        SetOperator(&op);
        ResetRunListeners();
        RegisterTestController();
        context.clock = &clock;
        EXPECT_EQ(InitMachineContext(&context, kControllerTest), 1);
        for (auto& axis : context.axes) {
            axis.stroke = 50;
            axis.softLimitNeg = -50;
            axis.softLimitPos = 50;
        }
        {
            std::lock_guard<std::mutex> guard(context.ioLock);
            for (int i = 0; i < 8; ++i) context.outputs.valid.SetBit(i, true);
        }
        context.program = text;
        Load(program);
        AttachEngine(&engine, &context);
        engine.executor = Produce;
        engine.executorArgument = this;
        poll.Start();
    }
    ~SimRunRig()
    {
        if (context.flags.load() & kFlagRunning) StopRun(&context);
        EXPECT_TRUE(RunEnds());
        poll.Stop();
        ResetQueues(&engine);
        context.engine = nullptr;
        context.program = nullptr;
        FreeProgramText(text);
        // A spare text handed to the context (line lists take it and give it back) belongs to the rig too.
        FreeProgramText(context.spareProgram);
        context.spareProgram = nullptr;
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
        ResetRunListeners();
        SetOperator(nullptr);
    }

    void Load(const std::string& program) { SetProgramTextString(text, program.c_str()); }

    // Moves the clock on in steps until the predicate holds (false when it did not within the simulated time).
    // The poll follows the clock, and so does the run thread while it has a run.
    bool AdvanceUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(60),
                      std::chrono::milliseconds step = std::chrono::milliseconds(50))
    {
        return clock.AdvanceUntil(done, FollowingThreads, limit, step);
    }
    static std::size_t FollowingThreads() { return RunThread().Busy() ? 2 : 1; }
    bool RunEnds() { return AdvanceUntil([] { return !RunThread().Busy(); }); }
    bool Paused() { return (context.flags.load() & kFlagPaused) != 0; }
    double Pos(int axis) { return context.axes[static_cast<size_t>(axis)].position.load(); }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> out;
        for (const auto& box : op.Boxes()) out.push_back(box.text);
        return out;
    }

    static int Produce(EngineRecord* engine, const char* line, int number, void* argument)
    {
        auto* rig = static_cast<SimRunRig*>(argument);
        std::istringstream in(line);
        std::string word;
        in >> word;
        auto target = [&](unsigned mask) {
            double v[kMaxAxes] = {rig->at[0], rig->at[1], rig->at[2], rig->at[3]};
            for (int i = 0; i < 3; ++i)
                if (mask & (1u << i)) in >> v[i];
            AxisVector t{};
            SetAxisVector(&t, v, mask, CoordMachine);
            return t;
        };
        CommandBlock* block = nullptr;
        if (word == "rapid" || word == "feed") {
            double from[kMaxAxes] = {rig->at[0], rig->at[1], rig->at[2], rig->at[3]};
            AxisVector t = target(0x7);
            double feed = 10;
            in >> feed;
            block = word == "rapid" ? NewRapidMoveBlock(&t, from) : NewFeedMoveBlock(&t, feed, from);
            for (int i = 0; i < 3; ++i) rig->at[i] = t.values[i];
        } else if (word == "msg" || word == "keep") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            block = NewMessageBlock(word == "keep" ? kMessageKeep : 0, rest.c_str(), 0);
        } else if (word == "stop") {
            block = AllocBlock(BlockProgramStop);
        } else if (word == "G28" || word == "G27") {
            AxisVector none{};
            block = NewReferenceBlock(word == "G28" ? 1 : 0, &none, rig->at, 0x7, 0);
            for (int i = 0; i < 3; ++i) rig->at[i] = 0;
        } else if (word == "tool") {
            int n = 0;
            in >> n;
            block = NewToolBlock(n);
        } else if (word == "speed") {
            double s = 0;
            in >> s;
            block = NewSpindleSpeedBlock(s);
        } else if (word == "g92") {
            AxisVector t = target(0x7);
            double offsets[kMaxAxes] = {t.values[0], t.values[1], t.values[2], 0};
            block = NewOffsetBlock(&t, rig->at, offsets);
        } else if (word == "cs") {
            int n = 0;
            in >> n;
            const double offsets[kMaxAxes] = {1, 1, 1, 0};
            block = NewCoordSystemBlock(n, offsets);
        } else if (word == "out") {
            int n = 0;
            in >> n;
            block = NewOutputBlock(BlockOutputOn, n);
        } else if (word == "log") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            block = NewRunLogBlock(rest.c_str(), 0);
        } else if (word == "change") {
            block = NewCallbackBlock(ToolChangeMarkCallback, nullptr);
        } else if (word == "bad") {
            rig->context.errorColumn = 3;
            return ErrUnknownCode;
        }
        (void)number;
        if (block) QueueBlock(engine, block);
        return 0;
    }

    RecordingOperator op;
    RecordingDocument document;
    PacedClock clock;
    MachineContext context;
    EngineRecord engine;
    ProgramText* text = CreateProgramText();
    MachinePoll poll{&context};
    double at[kMaxAxes] = {};
};
