#pragma once
// A lathe set up the way the lathe programs set it up: the lathe engine over the core's layers, the lathe tool
// library read from a program INI of its own, and the simulated controller or the stepper controller over an
// emulated card; on a virtual clock that jumps over every sleep, with a recording operator. The run thread's engine
// steps, the card's service step, the clock and the position reading of the machine poll are driven here tick by
// tick, and every block that starts is kept (blocks, Moves()).

#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/TestController.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/Interpreter.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheEngine.h"
#include "lathe/LatheTools.h"
#include "lathe/TurretState.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Z and X with room on both sides, four tools: 1 and 2 with offsets, 3 on station 2, 4 without a station.
inline constexpr const char* kLatheIni =
    "[Settings]\nRampSteps=5\nRampTable=2 5 10 20 40\nRapidFeed=40\n"
    "[Axis0]\nID=Z\nSoftLimNeg=-8\nSoftLimPos=8\n[Axis1]\nID=X\nSoftLimNeg=-8\nSoftLimPos=8\n"
    "[LatheTools]\nCount=6\n"
    "[LatheTool01]\nName=Turning\nOffsetZ=0.125\nOffsetX=-0.25\nStation=1\n"
    "[LatheTool02]\nName=Facing\nOffsetZ=-0.5\nOffsetX=0.75\nStation=3\n"
    "[LatheTool03]\nName=Threading\nStation=2\n"
    "[LatheTool04]\nName=Parting\n";

// One block as it started: its kind, flags and end point.
struct StartedBlock {
    int kind = 0;
    std::uint32_t flags = 0;
    unsigned mask = 0;
    double end[4] = {};
    std::string text;   // a message's
};

struct LatheMachine {
    explicit LatheMachine(int controller, const std::string& iniText = kLatheIni,
                          const LatheModel& model = ZorlatheModel())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wkav-lathe-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        ini = folder / "ZORLATHE.INI";
        std::ofstream(ini, std::ios::binary) << iniText;
        plat::Profile::Forget(ini);
        settings = std::make_unique<ProfileSettingsReader>(ini);

        savedExtensions = GetContextExtensions();
        RegisterMachineConfig();
        RegisterInterpreterExtensions();
        RegisterRunControl();
        InstallLatheEngine(model);
        StartLatheToolLibrary(tools, ini);
        SetLatheToolLibrary(&tools);
        SetStepCardDevice(rig.Name());
        SetStepServiceThread(false);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) savedDirectory = cwd;
        if (chdir(WKAV_SOURCE_DIR "/resources") != 0) return;
        context.clock = &clock;
        context.settings = settings.get();
        started = InitMachineContext(&context, controller) != 0;
        if (started) Emu().ResetStepCounts();
        ResetRunListeners();
        current = this;
        SetProgramViewListener(Record);
    }

    ~LatheMachine()
    {
        SetProgramViewListener(nullptr);
        ResetRunListeners();
        current = nullptr;
        if (started) {
            EndRun(&context);
            ShutdownMachineContext(&context);
        }
        SetMachineContext(nullptr);
        SetStepServiceThread(true);
        SetStepCardDevice(CStepperCard::kDeviceName);
        RemoveLatheEngine();
        GetContextExtensions() = savedExtensions;
        if (!savedDirectory.empty()) (void)chdir(savedDirectory.c_str());
        plat::Profile::Forget(ini);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void Record(MachineContext* context, int event, const std::string*)
    {
        if (event != kRunNewBlock || !current || !context->currentNode || !context->currentNode->block) return;
        CommandBlock* block = context->currentNode->block;
        StartedBlock s;
        s.kind = block->kind;
        s.flags = block->flags;
        if (block->kind == BlockMessage) s.text = block->message.text;
        if (const AxisVector* end = GetBlockEndPoint(block)) {
            s.mask = end->mask & 0xFu;
            for (int i = 0; i < 4; ++i) s.end[i] = end->values[i];
        }
        current->blocks.push_back(s);
    }

    EngineRecord& Engine() { return *EngineOf(&context); }
    CStepperCard* Card() { return StepCard(&context); }
    emu::EmulatedCard& Emu() { return rig.Card(); }
    TurretState& Turret() { return *context.turret; }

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

    // One service period: the run thread's engine steps, the card's service step, the clock.
    bool Tick(int engineSteps = 12)
    {
        bool going = true;
        for (int i = 0; i < engineSteps && going; ++i) {
            if (context.flags.load() & kFlagPaused) break;
            going = ExecuteRunStep(&context) != 0;
        }
        if (CStepperCard* card = Card()) card->ServiceStep();
        clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
        // What the machine poll does: the simulated machine moves as its positions are read.
        UpdateMachinePosition(&context);
        return going;
    }

    // Runs the program to its end (or the tick limit), continuing every pause; the stop code it ended with, -1
    // when it did not start.
    int Run(const std::string& nc, int maxTicks = 40000)
    {
        Load(nc);
        if (!Begin()) return -1;
        for (int ticks = 0; ticks < maxTicks; ++ticks) {
            if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
            if (!Tick()) break;
        }
        const int code = context.stopCode.load();
        EndRun(&context);
        SetMachineFlags(&context, kFlagRunning, 0);
        return code;
    }

    // The moves among the started blocks (kinds 3 and 4), as "R Z.. X.." or "F Z.. X..": the pass list.
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> out;
        for (const StartedBlock& b : blocks) {
            if (b.kind != 3 && b.kind != 4) continue;
            std::string line = b.kind == 4 ? "R" : ((b.flags & kBlockFlagThreading) ? "T" : "F");
            char value[32];
            for (int axis = 0; axis < 2; ++axis) {
                if (!(b.mask & (1u << axis))) continue;
                std::snprintf(value, sizeof value, " %c%.4f", axis == 0 ? 'Z' : 'X', b.end[axis] + 0.0);
                line += value;
            }
            out.push_back(line);
        }
        return out;
    }

    double Pos(int axis) { return context.axes[static_cast<size_t>(axis)].position.load(); }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const StartedBlock& b : blocks)
            if (b.kind == BlockMessage) out.push_back(b.text);
        return out;
    }

    static inline LatheMachine* current = nullptr;
    std::filesystem::path folder;
    std::filesystem::path ini;
    std::unique_ptr<ProfileSettingsReader> settings;
    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    emu::EmulatedAxiscard rig{clock};
    RecordingOperator op;
    ScopedOperator useOp{op};
    std::shared_ptr<plat::RecordingTraceSink> trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink useTrace{trace};
    CTToolLibrary tools;
    MachineContext context;
    ContextExtensions savedExtensions;
    std::string savedDirectory;
    std::vector<StartedBlock> blocks;
    bool started = false;
};
