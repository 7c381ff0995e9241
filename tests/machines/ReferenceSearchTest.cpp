// The reference-switch search on the stepper controller over the emulated card, whose switches close at set
// positions: the blocks it makes, step by step, and what setting and checking leave behind.
#include "machines/pelrouter/ReferenceSearchTask.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/StepperController.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/Interpreter.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every axis homes towards its negative end over a stroke of 6; the approaches run at 0.3 in/min (a step every
// 50 ms, two service periods), so that the card's switch stops them on the step it closes on.
constexpr const char* kHomingIni =
    "[Settings]\nRampSteps=5\nRampTable=2 5 10 20 40\nRapidFeed=40\n"
    "[Homing]\nFeedIn1=0.3\nFeedIn2=0.3\n"
    "[Axis0]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n"
    "[Axis1]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n"
    "[Axis2]\nHomeNegDir=1\nSoftLimNeg=-1\nSoftLimPos=1\n";

// The switches: X at -0.5 in, Y at -0.25, Z at -0.75 (4000 steps an inch).
constexpr std::int64_t kSwitchSteps[3] = {-2000, -1000, -3000};

struct Started {
    int kind;
    int on;            // kinds 55 and 65: on or off
    unsigned mask;
    double end[4];
    std::string text;
};

struct HomingMachine {
    explicit HomingMachine(const std::string& extraIni = "")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wkav-homing-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        ini = folder / "TVR.INI";
        std::ofstream(ini, std::ios::binary) << kHomingIni << extraIni;
        plat::Profile::Forget(ini);
        settings = std::make_unique<ProfileSettingsReader>(ini);
        saved = GetContextExtensions();
        RegisterMachineConfig();
        RegisterInterpreterExtensions();
        InstallReferenceSearch();
        SetStepCardDevice(rig.Name());
        SetStepServiceThread(false);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) savedDirectory = cwd;
        if (chdir(WKAV_SOURCE_DIR "/resources") != 0) return;
        context.clock = &clock;
        context.settings = settings.get();
        started = InitMachineContext(&context, kControllerStepper) != 0;
        rig.Card().ResetStepCounts();
        for (int axis = 0; axis < 3; ++axis)
            rig.Card().AddPositionSwitch(axis, emu::EmulatedCard::kInNegativeLimit, kSwitchSteps[axis], true);
        ResetRunListeners();
        current = this;
        SetProgramViewListener(Record);
    }
    ~HomingMachine()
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
        RemoveReferenceSearch();
        GetContextExtensions() = saved;
        if (!savedDirectory.empty()) (void)chdir(savedDirectory.c_str());
        plat::Profile::Forget(ini);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void Record(MachineContext* context, int event, const std::string*)
    {
        if (event != kRunNewBlock || !current || !context->currentNode || !context->currentNode->block) return;
        const CommandBlock* b = context->currentNode->block;
        Started s{b->kind, 0, 0, {}, {}};
        if (b->kind == BlockLimitOverride || b->kind == BlockFeedOverride) s.on = b->onOff.on;
        if (b->kind == BlockMessage) s.text = b->message.text;
        if (const AxisVector* end = GetBlockEndPoint(const_cast<CommandBlock*>(b))) {
            s.mask = end->mask & 0xFu;
            for (int i = 0; i < 4; ++i) s.end[i] = end->values[i];
        }
        current->blocks.push_back(s);
    }

    // Runs the lines to their end (or, stopAfter ticks in, stops them as the operator's Stop would); the stop code.
    int Run(const std::string& nc, int stopAfter = -1)
    {
        blocks.clear();
        SetProgramTextString(context.program, nc.c_str());
        SetMachineFlags(&context, kFlagRunning, 1);
        if (!RunStart(&context)) return -1;
        SetUpRunListeners(&context);
        for (int ticks = 0; ticks < 200000; ++ticks) {
            if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
            bool going = true;
            for (int i = 0; i < 12 && going; ++i) {
                if (context.flags.load() & kFlagPaused) break;
                going = ExecuteRunStep(&context) != 0;
            }
            StepCard(&context)->ServiceStep();
            clock.advance(std::chrono::milliseconds(CStepper::kServicePeriodMs));
            if (!going) break;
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

    // The feed moves of one axis, as its targets.
    std::vector<double> AxisFeeds(int axis) const
    {
        std::vector<double> out;
        for (const Started& s : blocks)
            if (s.kind == BlockFeedMove && s.mask == (1u << axis)) out.push_back(s.end[axis]);
        return out;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const Started& s : blocks)
            if (s.kind == BlockMessage) out.push_back(s.text);
        return out;
    }
    double Pos(int axis) { return context.axes[static_cast<std::size_t>(axis)].position.load(); }

    static inline HomingMachine* current = nullptr;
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
    ContextExtensions saved;
    std::string savedDirectory;
    std::vector<Started> blocks;
    bool started = false;
};

// G28: Z, then X, then Y; each axis 6 towards its switch, 0.035 back, 0.07 towards it again and 0.05 back, and
// then it stands at its reference position; the machine is homed. Limits are overridden from the task's second
// block to its last, the feed override off from its first to the one before the last.
TEST(ReferenceSearch, SettingTheReferenceThroughTheSwitches)
{
    HomingMachine m;
    ASSERT_TRUE(m.started);
    EXPECT_EQ(m.Run("G28\nM2\n"), 1);
    const std::vector<std::string> messages = {"Setting Z-Axis Reference Position", "Setting X-Axis Reference Position",
                                               "Setting Y-Axis Reference Position", "Setting Y-Axis Reference Position",
                                               ""};
    EXPECT_EQ(m.Messages(), messages);
    for (int axis : {2, 0, 1}) {
        SCOPED_TRACE(axis);
        const std::vector<double> feeds = m.AxisFeeds(axis);
        ASSERT_EQ(feeds.size(), 4u);
        const double switchAt = kSwitchSteps[axis] / 4000.0;
        EXPECT_DOUBLE_EQ(feeds[0], -6);
        EXPECT_NEAR(feeds[1], switchAt + 0.035, 1e-9);
        EXPECT_NEAR(feeds[2] - feeds[1], -0.07, 1e-9);
        EXPECT_NEAR(feeds[3], switchAt + 0.05, 1e-9);
        EXPECT_EQ(m.Pos(axis), 0) << "RefPtPos";
        EXPECT_EQ(m.rig.Card().StepPosition(axis), kSwitchSteps[axis] + 200) << "0.05 above the switch";
    }
    EXPECT_NE(m.context.flags.load() & kFlagHomed, 0u);

    // The overrides' blocks in their order: feed override off, limits off, ..., feed override on, limits on.
    std::vector<std::pair<int, int>> switches;
    for (const Started& s : m.blocks)
        if (s.kind == BlockLimitOverride || s.kind == BlockFeedOverride) switches.push_back({s.kind, s.on});
    const std::vector<std::pair<int, int>> expected = {
        {BlockFeedOverride, 0}, {BlockLimitOverride, 1}, {BlockFeedOverride, 1}, {BlockLimitOverride, 0}};
    EXPECT_EQ(switches, expected);
    EXPECT_EQ(m.context.limitOverride.load(), 0);
}

// G27 after G28: X found 0.0004 off its reference position with a tolerance of 0.001 passes, the deviations shown
// with the last axis's message for "RefptDelay"; 0.002 off stops the program.
TEST(ReferenceSearch, CheckingAgainstTheReference)
{
    struct Case {
        double xDeviation;
        bool metric;
        int stop;
        std::string last;
    };
    const std::vector<Case> cases = {
        {0.0004, false, 1, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.0004 Y=0 "},
        {0.0004, true, 1, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.01016 Y=0 "},
        {0.002, false, 28, "Checking Y-Axis Reference Position\nErrors: Z=0 X=0.002 Y=0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        HomingMachine m;
        ASSERT_EQ(m.Run("G28\nM2\n"), 1);
        m.context.refPointPos[0] = -c.xDeviation;
        const std::int64_t before = m.clock.now().time_since_epoch().count();
        EXPECT_EQ(m.Run(std::string(c.metric ? "G21\n" : "") + "G27\nM2\n"), c.stop);
        const std::vector<std::string> messages = m.Messages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[messages.size() - 2], c.last) << "the last axis's message, before it is cleared";
        if (c.stop == 1) {
            EXPECT_EQ(m.context.referenceErrors.load(), 0);
            EXPECT_GE(m.clock.now().time_since_epoch().count() - before, 3'000'000'000) << "shown for RefptDelay";
        } else {
            EXPECT_EQ(m.context.referenceErrors.load(), 0x1) << "X";
            ASSERT_NE(m.context.errorRecord, nullptr);
            EXPECT_EQ(static_cast<RunErrorRecord*>(m.context.errorRecord)->text, "Reference Point Check Failed: X ");
        }
    }
}

// A run stopped while the task searches lets go of the reference-run flag the task took, and of the overrides.
TEST(ReferenceSearch, AStoppedSearchLeavesNoFlagBehind)
{
    HomingMachine m;
    EXPECT_EQ(m.Run("G28\nM2\n", 200), 2);
    ResetQueues(EngineOf(&m.context));
    EXPECT_EQ(StepIoMap(&m.context)->referenceMark.load(), 0);
    EXPECT_EQ(m.context.limitOverride.load(), 0);
    EXPECT_EQ(m.context.flags.load() & kFlagHomed, 0u);
}

}  // namespace
