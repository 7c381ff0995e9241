#pragma once
// A machine context set up as a control program sets it up, from a program INI of its own, on the stepper
// controller over an emulated card (or on the simulated controller), on a virtual clock that jumps over every
// sleep, with a recording operator. Ticks drive what the program's threads would: the run thread's engine steps,
// the card's service step, the clock, and the machine poll's reading of the positions. Every block that starts is
// kept (blocks, Messages()).
//
//   struct MyMachine : TickedMachine {
//       MyMachine() : TickedMachine("ZORLATHE.INI", ini) { InstallMyLayers(); SetUp(kControllerStepper); }
//       ~MyMachine() { ShutDown(); RemoveMyLayers(); }   // then the process's layers as they were
//   };

#include "core/base/CommandBlock.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"
#include "core/run/RunControl.h"
#include "tests/support/EmulatedMachineParts.h"

#include <chrono>
#include <string>
#include <vector>

// One block as it started: its kind, flags, switch value (kinds 16, 55 and 65), end point and message text.
struct StartedBlock {
    int kind = 0;
    std::uint32_t flags = 0;
    int on = 0;
    unsigned mask = 0;
    double end[4] = {};
    double feed = 0;   // a feed move's (kind 3)
    std::string text;
};

struct TickedMachine : EmulatedMachineParts {
    TickedMachine(const std::string& iniName, const std::string& iniText) : EmulatedMachineParts(iniName, iniText)
    {
        RegisterRunControl();
    }
    ~TickedMachine() { ShutDown(); }

    // The machine context, once the rig's own layers are installed.
    void SetUp(int controller)
    {
        if (!EnterDataFolder()) return;
        started = InitMachineContext(&context, controller) != 0;
        rig.Card().ResetStepCounts();
        ResetRunListeners();
        current = this;
        SetProgramViewListener(Record);
    }
    // The context shut down (before the rig's own layers are removed); once.
    void ShutDown()
    {
        SetProgramViewListener(nullptr);
        ResetRunListeners();
        current = nullptr;
        if (started) {
            EndRun(&context);
            ShutdownMachineContext(&context);
            started = false;
        }
        SetMachineContext(nullptr);
        LeaveDataFolder();
    }

    static void Record(MachineContext* context, int event, const std::string*)
    {
        if (event != kRunNewBlock || !current || !context->currentNode || !context->currentNode->block) return;
        CommandBlock* block = context->currentNode->block;
        StartedBlock s;
        s.kind = block->kind;
        s.flags = block->flags;
        if (block->kind == BlockLimitOverride || block->kind == BlockFeedOverride) s.on = block->onOff.on;
        if (block->kind == BlockSpindleWait) s.on = block->spindleWait.on;
        if (block->kind == BlockMessage) s.text = block->message.text;
        if (block->kind == BlockFeedMove) s.feed = block->feedMove.feed;
        if (const AxisVector* end = GetBlockEndPoint(block)) {
            s.mask = end->mask & 0xFu;
            for (int i = 0; i < 4; ++i) s.end[i] = end->values[i];
        }
        current->blocks.push_back(s);
    }

    CStepperCard* Card() { return StepCard(&context); }
    EngineRecord& Engine() { return *EngineOf(&context); }
    double Pos(int axis) { return context.axes[static_cast<size_t>(axis)].position.load(); }

    void Load(const std::string& nc) { SetProgramTextString(context.program, nc.c_str()); }

    bool Begin()
    {
        blocks.clear();
        SetMachineFlags(&context, kFlagRunning, 1);
        if (!RunStart(&context)) {
            SetMachineFlags(&context, kFlagRunning, 0);
            return false;
        }
        SetUpRunListeners(&context);
        return true;
    }

    // One service period. False once the run thread would have ended the run.
    bool Tick(int engineSteps = 12)
    {
        bool going = true;
        for (int i = 0; i < engineSteps && going; ++i) {
            if (context.flags.load() & kFlagPaused) break;
            going = ExecuteRunStep(&context) != 0;
        }
        if (CStepperCard* card = Card()) card->ServiceStep();
        clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
        UpdateMachinePosition(&context);   // the simulated machine moves as its positions are read
        return going;
    }

    // Runs the program to its end, continuing every pause (stopAfter ticks in, stopped as by the operator's Stop);
    // the stop code it ended with, -1 when it did not start.
    int Run(const std::string& nc, int stopAfter = -1, int maxTicks = 200000)
    {
        Load(nc);
        if (!Begin()) return -1;
        for (int ticks = 0; ticks < maxTicks; ++ticks) {
            if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
            if (!Tick()) break;
            if (ticks == stopAfter) {
                context.stopCode.store(2);
                HaltMachine(&context);
            }
        }
        const int code = context.stopCode.load();
        EndRun(&context);
        SetMachineFlags(&context, kFlagRunning, 0);
        return code;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const StartedBlock& b : blocks)
            if (b.kind == BlockMessage) out.push_back(b.text);
        return out;
    }

    static inline TickedMachine* current = nullptr;
    std::vector<StartedBlock> blocks;
};
