// The stepper controller on the emulated card: set-up and the connection failure, the I/O map, the poll's
// fault mapping, jogs and direct moves (split so that no segment loads more than the counters hold).
#include "StepperMachine.h"

#include "core/context/MachineSettingsReader.h"
#include "core/controllers/FixtureController.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a search in it simply finds nothing.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The input set is shared with the switch poll, so the bit is read under the context's I/O lock,
// as is the output set below.
bool InputOn(MachineContext& c, int n)
{
    std::lock_guard lock(c.ioLock);
    return c.inputs.state.TestBit(n);
}

bool OutputOn(MachineContext& c, int n)
{
    std::lock_guard lock(c.ioLock);
    return c.outputs.state.TestBit(n);
}

TEST(StepController, SetsUpTheMachineOnTheCard)
{
    // The sections are appended after the [Settings] text. At 4000 steps an inch the saved 1.5 and
    // -0.25 become the 6000 and -1000 steps checked at the end.
    StepperMachine m(std::string(kMachineIni) + "[Axis0]\nPos=1.5\n[Axis2]\nPos=-0.25\n");
    ASSERT_TRUE(m.started);
    EXPECT_EQ(m.context.hooks, &StepControllerHooks());
    EXPECT_EQ(m.context.controllerType, 1);
    EXPECT_EQ(m.context.codeFile, "stepctl.cod");
    EXPECT_EQ(m.context.blockCapacity, 31);
    EXPECT_EQ(m.context.motionCapacity, 64);
    // The thread ticks every 25 ms; the ramp stays built for "RampUpdateRate".
    EXPECT_EQ(m.Card().ServicePeriodMs(), 25);
    EXPECT_EQ(m.Card().RampPeriodMs(), 50);
    EXPECT_NE(ReadFile(m.ini).find("UsePCI=1"), std::string::npos);
    // The counters start at the saved positions.
    EXPECT_EQ(m.Card().CurrentSteps()[0], 6000);
    EXPECT_EQ(m.Card().CurrentSteps()[2], -1000);
}

// Stands in for the operator's answer: each call takes the next choice off the front of the
// vector. The script must hold one entry for every time the loop asks, since front() on an empty
// vector is undefined.
ConnectChoice Scripted(void* argument)
{
    auto* choices = static_cast<std::vector<ConnectChoice>*>(argument);
    const ConnectChoice c = choices->front();
    choices->erase(choices->begin());
    return c;
}

TEST(StepController, ConnectionFailureIsReturnedAndTheLoopOffersItsChoices)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    ShutdownMachineContext(&m.context);
    // The context is already shut down, so the flag is cleared to keep the destructor of the
    // machine from ending the run and shutting down a second time.
    m.started = false;
    SetStepCardDevice("\\\\.\\Axiscard99");   // no such card
    FixtureController simulation;

    // A second context that only borrows the clock and settings of m; m is declared first and
    // therefore outlives it.
    MachineContext c;
    c.clock = &m.clock;
    c.settings = m.settings.get();
    EXPECT_EQ(StartMachineControl(&c, 1), ControlStart::Failed);
    ASSERT_FALSE(m.op.Boxes().empty());
    EXPECT_EQ(m.op.Boxes().back().text,
              "Unable to connect to PCI Interface card.\nMake sure the driver is installed and there\nis not "
              "another application using the card.");

    std::vector<ConnectChoice> exit{ConnectChoice::Retry, ConnectChoice::Exit};
    EXPECT_EQ(RunConnectionLoop(&c, 1, Scripted, &exit), ControlStart::Failed);
    // An empty script shows that the loop asked twice: Retry led to another failed attempt, and
    // only Exit ended it with the failure.
    EXPECT_TRUE(exit.empty());

    std::vector<ConnectChoice> simulate{ConnectChoice::Simulate};
    EXPECT_EQ(RunConnectionLoop(&c, 1, Scripted, &simulate), ControlStart::Connected);
    EXPECT_EQ(c.hooks, &simulation.hooks);
    // The fallback passed here is 1, so reading 0 means that the choice to simulate was stored in
    // the settings.
    EXPECT_EQ(ReadSettingInt(&c, "Settings", "DefaultMachine", 1), 0);
    ShutdownMachineContext(&c);
    // The context is a local that goes out of scope before m does, so the global pointer is
    // cleared here and not left to the destructor of m.
    SetMachineContext(nullptr);
}

TEST(StepController, InputMapAndLimitSummary)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    m.Emu().SetNegativeLimit(true);
    m.Idle(3);   // a change is accepted after two equal reads
    ClearLimitState(&m.context);
    PollSwitches(&m.context);
    EXPECT_TRUE(InputOn(m.context, 3));
    EXPECT_FALSE(InputOn(m.context, 2));
    // One negative limit signal marks all three axes (bits 0 to 2), and a set direction bit means
    // negative. That is why the X jog below is allowed with direction 0 and refused with direction
    // 1.
    EXPECT_EQ(m.context.limitAxes.load(), 0x7);
    EXPECT_EQ(m.context.limitDirections.load(), 0x7);
    // Jogging away from the negative limit stays allowed.
    EXPECT_EQ(AllowedJogAxes(&m.context, 0x1, 0x0), 0x1u);
    EXPECT_EQ(AllowedJogAxes(&m.context, 0x1, 0x1), 0x0u);

    m.Emu().SetNegativeLimit(false);
    m.Emu().SetShieldOpen(true);
    m.Idle(3);
    // The poll with the limit on may have left a stop code and limit marks, so both are cleared
    // before the shield is looked at alone.
    m.context.stopCode.store(0);
    ClearLimitState(&m.context);
    PollSwitches(&m.context);
    EXPECT_FALSE(InputOn(m.context, 3));
    EXPECT_TRUE(InputOn(m.context, 1));
    EXPECT_EQ(m.context.switchState.load() & 0x3, 0x2u);
    EXPECT_EQ(m.context.limitAxes.load(), 0);
}

TEST(StepController, OutputsOfTheCardAndBeyondIt)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    // NumOutputs 5: output 7 lives in the set only; output 1 is the card's bit 0x04.
    EXPECT_EQ(SetOutputBit(&m.context, 7, 1), 1);   // not configured: ignored by the context
    // Calling the hook directly goes past the context's check of configured outputs. The bit must
    // then show up in the set while the card's port stays 0.
    EXPECT_EQ(m.context.hooks->setOutput(&m.context, 7, 1), 1);
    EXPECT_TRUE(OutputOn(m.context, 7));
    EXPECT_EQ(m.Emu().PortC(), 0);
    EXPECT_EQ(m.context.hooks->setOutput(&m.context, 1, 1), 1);
    EXPECT_EQ(m.Emu().PortC(), 0x04);
    EXPECT_TRUE(OutputOn(m.context, 1));
    // Reading the card's outputs leaves the outputs beyond the card alone.
    m.context.hooks->readOutputs(&m.context);
    EXPECT_TRUE(OutputOn(m.context, 7));
    SwitchOutputsOff(&m.context);
    EXPECT_EQ(m.Emu().PortC(), 0);
    EXPECT_FALSE(OutputOn(m.context, 1));
}

TEST(StepController, MoreCardInputsThanTheCardHasAreHeldToEight)
{
    // The base text ends inside [Settings], so the added keys land in that section. Both counts
    // exceed the card's eight lines and are cut to 8, with a trace line for the inputs.
    StepperMachine m(std::string(kMachineIni) + "NumInputs=12\nNumOutputs=11\n");
    ASSERT_TRUE(m.started);
    EXPECT_EQ(StepIoMap(&m.context)->inputCount, 8);
    EXPECT_EQ(StepIoMap(&m.context)->outputCount, 8);
    EXPECT_TRUE(m.trace->contains("IOMap: 12 inputs configured; the card has 8"));
}

// Each case gets its own machine with the spindle on and a move under way, so that the halt has
// something to stop. The fault passes from the emulated card through the service ticks to the card
// object, and the poll turns it into the stop code.
TEST(StepController, PollTurnsCardFaultsIntoStopCodesAndHalts)
{
    struct Case {
        const char* what;
        std::function<void(emu::EmulatedCard&)> inject;
        int code;
    };
    const Case cases[] = {
        {"emergency stop", [](emu::EmulatedCard& e) { e.SetEmergencyStop(true); }, 3},
        {"positive limit", [](emu::EmulatedCard& e) { e.SetPositiveLimit(true); }, 6},
        {"negative limit", [](emu::EmulatedCard& e) { e.SetNegativeLimit(true); }, 7},
        {"shield open", [](emu::EmulatedCard& e) { e.SetShieldOpen(true); }, 23},
        {"failing device", [](emu::EmulatedCard& e) { e.SetFailing(true); }, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperMachine m;
        ASSERT_TRUE(m.started);
        SetOutputBit(&m.context, kSpindleOutput, 1);
        ASSERT_EQ(m.Emu().PortC() & 0x08, 0x08);
        // Three inches are 12,000 steps, far more than four service ticks can run, so the fault
        // arrives in mid-move.
        const double far[3] = {3, 0, 0};
        ASSERT_EQ(MoveAxesNow(&m.context, far, false, 20), 1);
        m.Idle(4);
        c.inject(m.Emu());
        m.Idle(3);
        PollSwitches(&m.context);
        EXPECT_EQ(m.context.stopCode.load(), c.code);
        // Halted: nothing moves any more and the outputs are off.
        EXPECT_FALSE(m.Card().HasCurrentSegment());
        EXPECT_EQ(m.Card().FaultBits(), 0u);
        EXPECT_TRUE(m.context.stopMarks.load() & kStopMarkStopRequested);
        // A device that fails cannot be told to switch its outputs off, so the port and the step
        // position are compared only for the other faults.
        if (c.code != 22) {
            EXPECT_EQ(m.Emu().PortC() & 0x08, 0);
            EXPECT_EQ(m.Card().CurrentSteps()[0], m.Emu().StepPosition(0));
        }
        // The card must answer again before the destructor of the machine shuts the controller
        // down.
        m.Emu().SetFailing(false);
    }
}

TEST(StepController, FaultDuringARunKeepsAnEarlierStopCode)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    // The flag alone makes the poll believe that a program is running; none is loaded. Stop code 2
    // is already set, and the emergency stop, which would give 3, must not replace it.
    SetMachineFlags(&m.context, kFlagRunning, 1);
    m.context.stopCode.store(2);
    m.Emu().SetEmergencyStop(true);
    m.Idle(3);
    PollSwitches(&m.context);
    EXPECT_EQ(m.context.stopCode.load(), 2);
    EXPECT_EQ(m.Card().FaultBits(), 0u);   // cleared in any case
    SetMachineFlags(&m.context, kFlagRunning, 0);
}

TEST(StepController, CutOffAtSpeedClearsHomedWithOneBox)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    SetHomed(&m.context, 1);
    const double far[3] = {3, 0, 0};
    ASSERT_EQ(MoveAxesNow(&m.context, far, false, 30), 1);
    m.Idle(6);
    // A level above 0 is the condition for this test: cutting the pulses off at that speed can
    // lose steps, whereas a stop at the first level would not show it.
    ASSERT_GT(m.Card().CurrentSegment()->level, 0);
    m.Card().Stop(true);   // cut off above the first level
    PollSwitches(&m.context);
    // The second poll proves that the loss is reported once: the box and the beep must not be
    // repeated.
    PollSwitches(&m.context);
    EXPECT_FALSE(m.context.flags.load() & kFlagHomed);
    int boxes = 0;
    for (const auto& box : m.op.Boxes())
        boxes += box.text == "The machine has probably lost position.  You must home it again." ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(m.op.CallsOf("beep").size(), 1u);

    // A decelerating stop keeps the homed state.
    SetHomed(&m.context, 1);
    ASSERT_EQ(MoveAxesNow(&m.context, far, false, 30), 1);
    m.Idle(6);
    HaltMachine(&m.context);
    PollSwitches(&m.context);
    EXPECT_TRUE(m.context.flags.load() & kFlagHomed);
    EXPECT_EQ(m.Card().CurrentSteps()[0], m.Emu().StepPosition(0));
}

// Successive step jogs build on the planned end of the one before: two of 0.01 inch give 0.02, or
// 80 steps, although the second is asked for before the first has run.
TEST(StepController, StepJogsAddUpAndRestartFromTheMachineAfterAStop)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    m.context.jogMode = 1;
    m.context.jogStep = 0.01;
    ASSERT_EQ(JogAxes(&m.context, 0x1, 0), 1);
    ASSERT_EQ(JogAxes(&m.context, 0x1, 0), 1);   // before the first has finished
    EXPECT_DOUBLE_EQ(m.context.resumePosition[0], 0.02);
    m.Idle(20);
    EXPECT_EQ(m.Emu().StepPosition(0), 80);

    m.context.jogStep = 1;
    ASSERT_EQ(JogAxes(&m.context, 0x2, 0x2), 1);   // Y negative
    m.Idle(5);
    AbortMotion(&m.context);
    const std::int64_t stoppedAt = m.Emu().StepPosition(1);
    ASSERT_LT(stoppedAt, 0);
    // The one-inch jog would end at -4000, so a position between that and 0 shows that the abort
    // caught it on the way.
    ASSERT_GT(stoppedAt, -4000);
    m.context.jogStep = 0.01;
    ASSERT_EQ(JogAxes(&m.context, 0x2, 0), 1);
    m.Idle(20);
    // The new jog of 0.01 inch adds 40 steps to where the axis really stopped. Building on the
    // abandoned target of -4000 would end elsewhere.
    EXPECT_EQ(m.Emu().StepPosition(1), stoppedAt + 40);
    EXPECT_EQ(m.Card().CurrentSteps()[1], stoppedAt + 40);
}

TEST(StepController, ContinuousJogStopsAtTheSoftLimitWhenHomed)
{
    StepperMachine m;
    ASSERT_TRUE(m.started);
    m.context.linearFeed = 40;
    SetMachineFlags(&m.context, kFlagSoftLimits, 1);
    SetHomed(&m.context, 1);
    m.context.jogMode = 0;
    ASSERT_EQ(JogAxes(&m.context, 0x1, 0), 1);   // X: soft limits 0 .. 6
    EXPECT_TRUE(m.context.stopMarks.load() & kStopMarkStopRequested);
    m.Idle(500);
    // Six inches at 4000 steps an inch: the jog has no target of its own, so the soft limit sets
    // its end. The stop mark tells this case from the unhomed one below, where it stays clear.
    EXPECT_EQ(m.Emu().StepPosition(0), 24000);

    // Unhomed, the same jog goes as far as one segment loads.
    StepperMachine u;
    ASSERT_TRUE(u.started);
    u.context.linearFeed = 40;
    SetMachineFlags(&u.context, kFlagSoftLimits, 1);
    u.context.jogMode = 0;
    ASSERT_EQ(JogAxes(&u.context, 0x1, 0), 1);
    EXPECT_FALSE(u.context.stopMarks.load() & kStopMarkStopRequested);
    u.Idle(1200);
    EXPECT_EQ(u.Emu().StepPosition(0), 65534);
}

// The run thread, the service thread, the poll thread and the user interface at once, ending with an emergency
// stop: no lock is taken out of order (TSan) and the run ends with its stop code.
TEST(StepControllerThreads, RunServicePollAndOperatorTogether)
{
    StepperMachine m(std::string(kMachineIni) + "Flags=0\n");
    ASSERT_TRUE(m.started);
    // The service thread setting has to be in place before the context is initialised, hence the
    // shutdown first. From here on the test makes no service steps itself.
    ShutdownMachineContext(&m.context);   // set up again, now with the service thread
    SetStepServiceThread(true);
    ASSERT_EQ(InitMachineContext(&m.context, kControllerStepper), 1);
    std::string program = "M3\nG1 F30\n";
    // X goes through 0, 0.05, 0.10 and 0.15 over and over, 29,400 steps in all, so the 3000 steps
    // that trigger the emergency stop are passed early in the program.
    for (int i = 0; i < 100; ++i)
        program += "X" + std::to_string(0.05 * (i % 4)) + " Y" + std::to_string(-0.05 * (i % 3)) + "\n";
    m.Load(program);
    ASSERT_TRUE(m.Begin());

    std::atomic<bool> done{false};
    std::thread poll([&] {
        while (!done.load()) {
            PollSwitches(&m.context);
            UpdateMachinePosition(&m.context);
            PublishChangedPositions(&m.context);
            m.clock.sleepFor(10ms);
        }
    });
    std::thread operatorThread([&] {
        for (int i = 0; !done.load(); ++i) {
            SetFeedOverride(&m.context, i % 2 ? 0.5 : 1.2);
            SetSpindleOverride(&m.context, i % 2 ? 0.8 : 1.0);
            if (m.Emu().StepsEmitted(0) > 3000) m.Emu().SetEmergencyStop(true);
            m.clock.sleepFor(5ms);
        }
    });
    int steps = 0;
    while (steps++ < 200000 && ExecuteRunStep(&m.context)) {
        // A paused run would wait for the operator forever, so every pause is continued at once;
        // the step limit ends the loop if the run hangs.
        if (m.context.flags.load() & kFlagPaused) ResumeAfterWait(&m.context);
        m.clock.sleepFor(1ms);
    }
    // Both threads use the context and the clock, so they are joined before Finish() ends the run.
    // No ASSERT may stand between their start and the joins: its early return would destroy a
    // joinable thread and terminate the program.
    done.store(true);
    operatorThread.join();
    poll.join();
    EXPECT_LT(steps, 200000);
    const int code = m.context.stopCode.load();
    // The operator thread is timed by the scheduler, so the program may reach its normal end (1)
    // before the emergency stop (3) takes effect; both are accepted.
    EXPECT_TRUE(code == 3 || code == 1) << code;
    EXPECT_GT(m.Emu().StepsEmitted(0), 3000u);
    m.Finish();
}

}  // namespace
