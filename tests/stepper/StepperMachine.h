#pragma once
// A machine context set up with the stepper controller over an emulated card, on a virtual clock that jumps
// over every sleep, with a program INI of its own, a recording operator and an engine. The service step and
// the run thread are driven here tick by tick: Tick() runs the run thread's engine steps for one service
// period, then one service step, then moves the clock on by the period.
//
// Programs are given as one list of block makers per line (the interpreter is not needed to test what the
// controller does with blocks); the line's text is what the line block carries.

#include "core/BlockPipeline.h"
#include "core/BlockPool.h"
#include "core/EngineRecord.h"
#include "core/MachineConfig.h"
#include "core/MachineContext.h"
#include "core/MachineContextSetup.h"
#include "core/ProfileSettingsReader.h"
#include "core/ProgramText.h"
#include "core/StepperController.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kMachineIni =
    "[Settings]\n"
    "RampSteps=5\n"
    "RampTable=2 5 10 20 40\n"
    "RapidFeed=40\n";

// One block maker of a program line; it queues its blocks (last one first, as producers do).
using LineMaker = std::function<void(EngineRecord*)>;

struct StepperMachine {
    explicit StepperMachine(const std::string& iniText = kMachineIni)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wkav-stepper-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        ini = folder / "ZORMILL.INI";
        std::ofstream(ini, std::ios::binary) << iniText;
        plat::Profile::Forget(ini);
        settings = std::make_unique<ProfileSettingsReader>(ini);

        RegisterMachineConfig();
        RegisterStepController();
        SetStepCardDevice(rig.Name());
        SetStepServiceThread(false);
        context.clock = &clock;
        context.settings = settings.get();
        started = InitMachineContext(&context, kControllerStepper) != 0;
        if (!started) return;
        AttachEngine(&engine, &context);
        program = CreateProgramText();
        context.program = program;
        engine.executor = [](EngineRecord* e, const char*, int line, void* self) {
            auto* m = static_cast<StepperMachine*>(self);
            if (line >= 0 && line < static_cast<int>(m->lines.size()))
                // Last one first, as producers queue: the blocks then run in the order of the list.
                for (auto make = m->lines[static_cast<std::size_t>(line)].rbegin();
                     make != m->lines[static_cast<std::size_t>(line)].rend(); ++make)
                    (*make)(e);
            return 0;
        };
        engine.executorArgument = this;
        Emu().ResetStepCounts();
    }

    ~StepperMachine()
    {
        if (started) {
            EndRun(&context);
            ShutdownMachineContext(&context);
        }
        context.program = nullptr;
        if (program) FreeProgramText(program);
        SetMachineContext(nullptr);
        SetStepServiceThread(true);
        plat::Profile::Forget(ini);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    CStepperCard& Card() { return *StepCard(&context); }
    emu::EmulatedCard& Emu() { return rig.Card(); }

    // The program: one list of block makers per line.
    void Load(std::vector<std::vector<LineMaker>> program_)
    {
        lines = std::move(program_);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\nN" : "N") + std::to_string(i);
        SetProgramTextString(program, text.c_str());
    }

    bool Begin()
    {
        SetMachineFlags(&context, kFlagRunning, 1);
        return RunStart(&context) != 0;
    }

    // One service period: the run thread's engine steps, the service step, the clock. False once the run
    // thread would have ended the run.
    bool Tick(int engineSteps = 12)
    {
        bool going = true;
        for (int i = 0; i < engineSteps && going; ++i) {
            if (context.flags.load() & kFlagPaused) break;
            going = ExecuteRunStep(&context) != 0;
        }
        Card().ServiceStep();
        clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
        return going;
    }

    // Runs until the run ends (or the tick limit); every pause is continued at once unless told not to.
    int Run(int maxTicks = 20000, bool continuePauses = true)
    {
        if (!Begin()) return -1;
        int ticks = 0;
        for (; ticks < maxTicks; ++ticks) {
            if (continuePauses && (context.flags.load() & kFlagPaused)) ResumeAfterWait(&context);
            if (!Tick()) break;
        }
        Finish();
        return ticks;
    }

    void Finish()
    {
        EndRun(&context);
        SetMachineFlags(&context, kFlagRunning, 0);
    }

    // Service ticks without the run thread (motion outside a program).
    void Idle(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            Card().ServiceStep();
            clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
        }
    }

    std::filesystem::path folder;
    std::filesystem::path ini;
    std::unique_ptr<ProfileSettingsReader> settings;
    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    emu::EmulatedAxiscard rig{clock};
    RecordingOperator op;
    ScopedOperator useOp{op};
    std::shared_ptr<plat::RecordingTraceSink> trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink useTrace{trace};
    MachineContext context;
    EngineRecord engine;
    ProgramText* program = nullptr;
    std::vector<std::vector<LineMaker>> lines;
    bool started = false;
};

// Block makers for the programs of the tests (machine coordinates, inches).
struct Moves {
    double at[kMaxAxes] = {};                   // where the last move made ends
    std::vector<std::array<double, 3>> points;  // every move's end, in program order

    LineMaker Rapid(double x, double y, double z)
    {
        return Make(BlockRapidMove, {x, y, z}, 0, 0);
    }
    LineMaker Feed(double x, double y, double z, double f, std::uint32_t flags = 0)
    {
        return Make(BlockFeedMove, {x, y, z}, f, flags);
    }
    // A counter-clockwise arc in XY about (cx, cy) to the angle `to` (radians), as the segments an arc is
    // broken into (each a feed move marked as an arc segment), `n` of them.
    std::vector<LineMaker> Arc(double cx, double cy, double to, int n, double f)
    {
        std::vector<LineMaker> out;
        const double r = std::hypot(at[0] - cx, at[1] - cy);
        const double from = std::atan2(at[1] - cy, at[0] - cx);
        for (int i = 1; i <= n; ++i) {
            const double a = from + (to - from) * i / n;
            out.push_back(Feed(cx + r * std::cos(a), cy + r * std::sin(a), at[2], f, kBlockFlagArcSegment));
        }
        return out;
    }

private:
    LineMaker Make(int kind, std::array<double, 3> to, double f, std::uint32_t flags)
    {
        double start[kMaxAxes] = {at[0], at[1], at[2], 0};
        double end[kMaxAxes] = {to[0], to[1], to[2], 0};
        for (int i = 0; i < 3; ++i) at[i] = to[static_cast<std::size_t>(i)];
        points.push_back(to);
        return [=](EngineRecord* e) {
            AxisVector v{};
            SetAxisVector(&v, end, 0x7, CoordMachine);
            CommandBlock* b = kind == BlockRapidMove ? NewRapidMoveBlock(&v, start) : NewFeedMoveBlock(&v, f, start);
            if (!b) {
                ADD_FAILURE() << "the block pool ran dry";
                return;
            }
            b->flags |= flags;
            QueueBlock(e, b);
        };
    }
};

inline LineMaker Spindle(int on)
{
    return [on](EngineRecord* e) { QueueBlock(e, NewSpindleWaitBlock(on)); };
}

inline LineMaker Output(int output, bool on)
{
    return [=](EngineRecord* e) { QueueBlock(e, NewOutputBlock(on ? BlockOutputOn : BlockOutputOff, output)); };
}
