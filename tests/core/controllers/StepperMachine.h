#pragma once
// A machine context set up the way the application sets it up, with the stepper controller over an emulated card:
// the machine description from a program INI of its own, the interpreter with its engine from "stepctl.cod",
// the motion node pool; on a virtual clock that jumps over every sleep, with a recording operator. The service
// step and the run thread are driven here tick by tick: Tick() runs the run thread's engine steps for one
// service period, then one service step, then moves the clock on by the period.

#include "core/base/BlockPool.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/language/ProgramText.h"
#include "tests/support/EmulatedMachineParts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

inline constexpr const char* kMachineIni =
    "[Settings]\n"
    "RampSteps=5\n"
    "RampTable=2 5 10 20 40\n"
    "RapidFeed=40\n";

struct StepperMachine : EmulatedMachineParts {
    explicit StepperMachine(const std::string& iniText = kMachineIni) : EmulatedMachineParts("ZORMILL.INI", iniText)
    {
        RegisterStepController();
        if (!EnterDataFolder()) return;
        started = InitMachineContext(&context, kControllerStepper) != 0;
        if (started) Emu().ResetStepCounts();
    }

    ~StepperMachine()
    {
        if (started) {
            EndRun(&context);
            ShutdownMachineContext(&context);
        }
        SetMachineContext(nullptr);
    }

    EngineRecord& Engine() { return *EngineOf(&context); }
    CStepperCard& Card() { return *StepCard(&context); }

    void Load(const std::string& nc) { SetProgramTextString(context.program, nc.c_str()); }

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
};
