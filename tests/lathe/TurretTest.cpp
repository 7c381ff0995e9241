// The tool turret on the stepper controller over the emulated card: its index moves as steps of the card's third
// channel, homing against the switch, the M6 hook's answers, the pre-run check and the configuration.
#include "tests/lathe/LatheRig.h"

#include "core/base/EngineErrors.h"
#include "core/engine/EngineRun.h"
#include "lathe/Turret.h"
#include "lathe/TurretIndex.h"

#include <array>
#include <string>
#include <vector>

namespace {

std::string TurretIni()
{
    std::string text = kLatheIni;
    text.replace(0, std::string("[Settings]\n").size(), "[Settings]\nEnableATC=1\n");
    return text;
}

// Stations 1 to 3 hold tools 1, 3 and 2 (index 0, 1, 2); the turret stands homed at station 3 with tool 2.
struct TurretMachine : LatheMachine {
    explicit TurretMachine(int controller = kControllerStepper) : LatheMachine(controller, TurretIni())
    {
        if (!started) return;
        Turret().currentStation.store(2);
        ApplyTurretConfiguration(&context, {1, 3, 2, 0, 0, 0, 0, 0});
        Turret().homed.store(1);
        // The home switch: 300 steps of every revolution of 12,000, 5000 steps on from where the channel stands.
        Emu().AddRotarySwitch(kTurretChannel, kTurretHomeInput, 5000, 300, 12000);
    }
    // The step counts loaded into the turret channel's counter (register 6), one per segment.
    std::vector<int> ChannelLoads(const std::vector<emu::EmulatedCard::Access>& log)
    {
        std::vector<int> loads;
        for (std::size_t i = 0; i + 1 < log.size(); ++i)
            if (log[i].write && log[i].reg == 6 && log[i + 1].write && log[i + 1].reg == 6) {
                loads.push_back((log[i].value | (log[i + 1].value << 8)) + 1);
                ++i;
            }
        return loads;
    }
    int Kinds(int kind) const
    {
        int n = 0;
        for (const StartedBlock& b : blocks) n += b.kind == kind;
        return n;
    }
};

// From station index 2 to index 1 (stations 3 and 2) the turret advances (1 - 2) AND 7 = 7 stations:
// 7 x 1500 + 300 = 10,800 steps, then backs up 400 and 10.
TEST(Turret, IndexStepsFromStation3ToStation2)
{
    TurretMachine m;
    ASSERT_TRUE(m.started);
    m.Emu().SetAccessLog(true);
    EXPECT_EQ(m.Run("M6 T3\nM2\n"), 1);
    EXPECT_EQ(m.ChannelLoads(m.Emu().TakeAccessLog()), (std::vector<int>{10800, 400, 10}));
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), 11210u);
    EXPECT_EQ(m.Emu().StepPosition(kTurretChannel), 10390);
    EXPECT_EQ(m.Turret().currentStation.load(), 1);
    EXPECT_EQ(m.Turret().homed.load(), 1);
    EXPECT_EQ(m.context.currentTool.load(), 3);
    EXPECT_EQ(m.Kinds(BlockFeedOverride), 2) << "the override off for the change and on again";
}

// To station 0 the advance is 8 x 1500 + 300 = 12,300 steps, stopped where the home switch closes; then 1000 back
// (T1BackupDist) and 10.
TEST(Turret, HomingStopsAtTheSwitch)
{
    TurretMachine m;
    m.Emu().SetAccessLog(true);
    EXPECT_EQ(m.Run("M6 T0\nG0 Z0.1\nM2\n"), 1);
    const std::vector<emu::EmulatedCard::Access> log = m.Emu().TakeAccessLog();
    EXPECT_EQ(m.ChannelLoads(log), (std::vector<int>{12300, 1000, 10}));
    // The advance cut short: the channel's rate counter is programmed again (mode 2, low then high byte).
    bool reprogrammed = false;
    for (const emu::EmulatedCard::Access& a : log) reprogrammed |= a.write && a.reg == 3 && a.value == 2 * 64 + 0x34;
    EXPECT_TRUE(reprogrammed);
    const std::int64_t advanced = m.Emu().StepPosition(kTurretChannel) + 1010;
    EXPECT_GE(advanced, 5000);
    EXPECT_LT(advanced, 5300) << "stopped on the switch";
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), static_cast<std::uint64_t>(advanced + 1010));
    EXPECT_EQ(m.Turret().currentStation.load(), 0);
    EXPECT_EQ(m.context.currentTool.load(), 0);
    EXPECT_EQ(m.Moves(), (std::vector<std::string>{"R Z0.1000"})) << "the read-ahead held for the homing goes on";
}

// A change to the station the turret stands on moves nothing: the override goes off and on again.
TEST(Turret, TheSameStationOnlySwitchesTheOverride)
{
    TurretMachine m;
    EXPECT_EQ(m.Run("M6 T2\nM2\n"), 1);
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), 0u);
    EXPECT_EQ(m.Kinds(BlockFeedOverride), 2);
    EXPECT_EQ(m.Kinds(BlockCallback), 0);
}

TEST(Turret, ChangeHookAnswers)
{
    struct Case {
        std::string program;
        int stop;
        std::string error;
        std::uint64_t steps;
    };
    const std::vector<Case> cases = {
        {"M6 T2 Q1234\n", 1, "", 0},                          // the current tool, to be inserted: nothing to do
        {"T3\nG0 Z0.1\nM6\n", 1, "", 11210},                  // the T of an earlier line
        {"M6\n", 28, "M6 Requires 'T' code.", 0},
        {"M6 T5\n", 28, "Invalid 'T' Code", 0},               // not in the library
        {"M6 T4\n", 28, "Invalid 'T' Code", 0},               // no station on the turret
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TurretMachine m;
        EXPECT_EQ(m.Run(c.program + "M2\n"), c.stop);
        if (!c.error.empty()) {
            ASSERT_NE(m.context.errorRecord, nullptr);
            EXPECT_EQ(static_cast<RunErrorRecord*>(m.context.errorRecord)->text, c.error);
        }
        EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), c.steps);
    }
}

// Verifying, M6 is the change by hand and the turret stays where it is; on the simulated lathe the turret turns
// without steps.
TEST(Turret, VerifyAndSimulationMoveNoChannel)
{
    {
        TurretMachine verify;
        SetMachineFlags(&verify.context, kFlagVerify, 1);
        EXPECT_EQ(verify.Run("M6 T3\nM2\n"), 1);
        EXPECT_EQ(verify.Messages(), (std::vector<std::string>{"\\bInsert Tool 3 now"}));
        EXPECT_EQ(verify.Turret().currentStation.load(), 2);
        EXPECT_EQ(verify.Emu().StepsEmitted(kTurretChannel), 0u);
    }
    TurretMachine simulated(kControllerTest);
    ASSERT_TRUE(simulated.started);
    EXPECT_EQ(simulated.Run("M6 T3\nM2\n"), 1);
    EXPECT_EQ(simulated.Turret().currentStation.load(), 1);
    EXPECT_EQ(simulated.context.currentTool.load(), 3);
}

// An M6 passed over on the way to the start line is made when the run reaches it, with a word to the operator.
TEST(Turret, ASkippedToolChangeIsMadeAtTheStartLine)
{
    TurretMachine m;
    m.context.startLine = 2;
    EXPECT_EQ(m.Run("M6 T3\nG0 Z0.1 X0.5\nG0 Z0.2\nM2\n"), 1);
    EXPECT_EQ(m.Messages(), (std::vector<std::string>{kTurretM6Skipped}));
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), 11210u);
    EXPECT_EQ(m.Turret().currentStation.load(), 1);
}

// With the turret, input 3 is axis 1's switch at its negative end and input 2 axis 0's at its positive end;
// without it (and on the Kavlathe) either input stands for every axis, input 3 in the negative direction.
TEST(Turret, LimitInputsOfTheTurretMachine)
{
    struct Case {
        int input;
        bool turret;
        std::uint8_t axes, directions;
    };
    const Case cases[] = {{3, true, 0x2, 0x2}, {2, true, 0x1, 0x0}, {3, false, 0x3, 0x3}, {2, false, 0x3, 0x0}};
    auto check = [](LatheMachine& m, const Case& c) {
        {
            std::lock_guard lock(m.context.ioLock);
            m.context.inputs.state.SetBit(c.input, true);
        }
        m.context.limitAxes.store(0);
        m.context.limitDirections.store(0);
        ASSERT_EQ(m.context.hooks->deriveLimits(&m.context), 1);
        EXPECT_EQ(m.context.limitAxes.load(), c.axes);
        EXPECT_EQ(m.context.limitDirections.load(), c.directions);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + (c.turret ? " turret" : ""));
        if (c.turret) {
            TurretMachine m;
            check(m, c);
        } else {
            LatheMachine m(kControllerStepper);
            check(m, c);
        }
    }
}

bool g_configured = false;
bool ConfigureAnswer(std::array<int, 8>& tools)
{
    g_configured = true;
    tools = {1, 3, 2, 0, 0, 0, 0, 0};
    return true;
}

// A run waits for a homed turret and a confirmed configuration; the configuration's OK sets the current tool from
// the current station and redraws the station buttons.
TEST(Turret, PreRunCheckAndConfiguration)
{
    TurretMachine m;
    m.Turret().homed.store(0);
    m.Load("M2\n");
    EXPECT_FALSE(m.Begin()) << "not homed, and no dialog to home it";
    ASSERT_FALSE(m.op.Boxes().empty());
    EXPECT_EQ(m.op.Boxes().back().text, kTurretMustBeHomed);

    m.Turret().homed.store(1);
    m.Turret().verified.store(0);
    EXPECT_FALSE(m.Begin()) << "not verified";
    EXPECT_EQ(m.op.Boxes().back().text, kTurretVerify);

    TurretDialogs dialogs;
    dialogs.configureTurret = ConfigureAnswer;
    SetTurretDialogs(dialogs);
    m.op.CallsOf("atc");
    EXPECT_TRUE(m.Begin());
    EXPECT_TRUE(g_configured);
    EXPECT_EQ(m.Turret().verified.load(), 1);
    EXPECT_EQ(m.context.currentTool.load(), 2) << "station 3's tool";
    EXPECT_FALSE(m.op.CallsOf("atc").empty()) << "1235: the station buttons";
    EndRun(&m.context);
    SetMachineFlags(&m.context, kFlagRunning, 0);
    SetTurretDialogs({});
}

}  // namespace
