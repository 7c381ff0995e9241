/*
 * Exercises the machine context against a fixture controller whose numbered slots return scripted
 * results and log their calls, so a test can see both what a function returned and whether the
 * controller was reached. Most cases start from a context that InitMachineContext has set up and
 * end with ShutdownMachineContext and a cleared global context pointer. In between they drive
 * outputs, jog limits, offsets, stop codes, flags, motors and published positions, reading results
 * back from the context's atomics or the position server. Output bit sets are touched under
 * ioLock. Tests that replace the global extension points copy them first and put the copy back at
 * the end.
 */
#include "core/context/MachineContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <thread>
#include <vector>

#include "core/base/SupportRoutines.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "core/controllers/FixtureController.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

namespace {

// A context set up with the fixture controller, outputs 0..15 configured.
class MachineContextTest : public ::testing::Test {
protected:
    // SetOutputBit ignores outputs whose valid bit is clear and still returns 1, so without these
    // bits the output tests would see no switching at all. Outputs from 16 up are left as set-up
    // made them, which is why the tests use 100 and 200 as unconfigured ones.
    void SetUp() override {
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        std::lock_guard<std::mutex> guard(context.ioLock);
        for (int i = 0; i < 16; ++i) context.outputs.valid.SetBit(i, true);
    }
    // Set-up made this context the global one, so the pointer is cleared here, before the member
    // it points to is destroyed.
    void TearDown() override {
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    bool OutputOn(int n) { return TestOutputBit(&context, n) != 0; }

    // Declared before the context because context.hooks points into the fixture: members are
    // destroyed in reverse order, so the hooks outlive the context that uses them.
    FixtureController fixture;
    MachineContext context;
};

// Indexes 0 to 5 give G54 to G59; from 6 on the name is U with the index less 5 in two digits, so
// 16 gives U11.
TEST(MachineContextNames, WorkOffsetNameTakesTheZeroBasedIndex) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "G54"}, {1, "G55"}, {5, "G59"}, {6, "U01"}, {7, "U02"}, {16, "U11"}};
    for (const auto& [n, expected] : cases) {
        char buffer[8] = {};
        WorkOffsetName(n, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), expected) << n;
    }
    // Filled with x and no terminator, so the comparison also proves that the function ends the
    // string itself: U01 needs four bytes, and in three it is cut to U0 plus the null.
    char tiny[3] = {'x', 'x', 'x'};
    WorkOffsetName(6, tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), "U0");
}

// Looks at the state straight after SetUp, before anything is published; that is why
// positionsChanged is still 1.
TEST_F(MachineContextTest, InitSetsUpTheContextForTheController) {
    EXPECT_EQ(context.hooks, &fixture.hooks);
    EXPECT_EQ(GetMachineContext(), &context);
    EXPECT_EQ(GetControllerType(), 3);
    EXPECT_EQ(std::string(context.axisLetters), "XYZ");
    EXPECT_EQ(context.activeLengthRegister.load(), -1);
    EXPECT_NE(context.positionServer, nullptr);
    EXPECT_EQ(context.flags.load() & (kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop), 0u);
    EXPECT_TRUE(context.flags.load() & kFlagSoftLimits);  // the default saved flags
    EXPECT_TRUE(context.flags.load() & kFlagFeedOverride);
    EXPECT_EQ(context.feedOverride.load(), 1.0);
    EXPECT_EQ(context.coordSystems.size(), 7u);
    EXPECT_EQ(context.positionsChanged.load(), 1);
    std::lock_guard<std::mutex> guard(context.ioLock);
    EXPECT_TRUE(context.outputs.valid.TestBit(kJogOutput));
}

// Covers an unknown controller type and then each of the two set-up steps failing. The first
// failure is switched off again before the second is switched on, otherwise the second step would
// never be reached.
TEST(MachineContextSetup, InitFailsWithoutAWorkingController) {
    MachineContext context;
    EXPECT_EQ(InitMachineContext(&context, 2), 0);  // no such controller
    {
        FixtureController fixture;
        fixture.failSetUp = true;
        EXPECT_EQ(InitMachineContext(&context, kControllerTest), 0);
        fixture.failSetUp = false;
        fixture.failSecondSetUp = true;
        EXPECT_EQ(InitMachineContext(&context, kControllerTest), 0);
    }
    SetMachineContext(nullptr);
}

TEST(MachineContextSetup, ExtensionPointsRunInStartUpAndShutDownOrder) {
    // Static storage lets the lambdas below append to it without capturing anything. It survives
    // between runs of the test in one process, hence the clear.
    static std::vector<std::string> order;
    order.clear();
    ContextExtensions& ext = GetContextExtensions();
    // The extension points are global to the process, so the originals are kept here and restored
    // once the order has been recorded.
    const ContextExtensions saved = ext;
    ext.readMachineDescription = [](MachineContext* c) { c->axisCount = 3; order.push_back("description"); return 1; };
    ext.createInterpreter = [](MachineContext*) { order.push_back("interpreter"); return 1; };
    ext.createMotionPool = [](MachineContext*) { order.push_back("motion pool"); return 1; };
    ext.setUpToolChanger = [](MachineContext*, int port) { order.push_back("changer " + std::to_string(port)); return 1; };
    // Records whether the position server exists at this moment: start-up has to create it before
    // the program text. The matching freeProgramText hook shows the other end, where the server is
    // already gone when the text is freed.
    ext.createProgramText = [](MachineContext* c) {
        order.push_back(c->positionServer ? "program text after server" : "program text");
        return 1;
    };
    ext.loadExtensionModules = [](MachineContext*) { order.push_back("modules"); return 1; };
    ext.writeMachineSettings = [](MachineContext*) { order.push_back("write settings"); return 1; };
    ext.unloadExtensionModules = [](MachineContext*) { order.push_back("unload modules"); };
    ext.freeProgramText = [](MachineContext* c) { order.push_back(c->positionServer ? "free text" : "free text, server gone"); };
    ext.freeMotionPool = [](MachineContext*) { order.push_back("free motion pool"); };
    ext.freeBlockPool = [](MachineContext*) { order.push_back("free block pool"); };
    ext.freeInterpreter = [](MachineContext*) { order.push_back("free interpreter"); };
    {
        FixtureController fixture;
        MachineContext context;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        order.push_back("run");
        // Drops the calls made during start-up, so that the first recorded call below belongs to
        // the shutdown.
        fixture.ClearCalls();
        fixture.SetResult(0, 7);
        // The result of slot 0 is passed through as the return value of the shutdown, so 7 comes
        // back rather than a plain 1.
        EXPECT_EQ(ShutdownMachineContext(&context), 7);
        EXPECT_EQ(fixture.Calls().front(), 2);  // halted first
        EXPECT_TRUE(fixture.WasCalled(0));
        SetMachineContext(nullptr);
    }
    ext = saved;
    // Shutdown is not a mirror image of start-up: modules are unloaded before the settings are
    // written, and the interpreter, created early, is freed last, after both pools.
    const std::vector<std::string> expected = {
        "description", "interpreter", "motion pool", "changer 0", "program text after server", "modules", "run",
        "unload modules", "write settings", "free text, server gone", "free motion pool", "free block pool",
        "free interpreter"};
    EXPECT_EQ(order, expected);
}

// Reset also drops the hooks, and TearDown then still calls ShutdownMachineContext on this
// context, so shutdown has to cope with null hooks.
TEST_F(MachineContextTest, ResetKeepsOnlyTheAxisCount) {
    context.axisCount = 2;
    context.flags.store(kFlagRunning);
    context.stopCode.store(9);
    context.g92Offset[0] = 3;
    context.Reset();
    EXPECT_EQ(context.axisCount, 2);
    EXPECT_EQ(context.flags.load(), 0u);
    EXPECT_EQ(context.stopCode.load(), 0);
    EXPECT_EQ(context.g92Offset[0], 0.0);
    EXPECT_EQ(context.hooks, nullptr);
}

// A refused switch still returns 1, so callers cannot tell it from a real one by the result. The
// test therefore judges by whether slot 21 was called and whether the output bit changed.
TEST_F(MachineContextTest, SetOutputBitIgnoresWhatIsNotConfiguredAndGuardsTheSpindle) {
    struct Case {
        const char* what;
        int output;
        uint32_t flags;         // set before the call
        uint8_t limitAxes;
        uint32_t switchState;
        uint32_t extraFlags;
        int result;
        // Also the expected state of the output afterwards, as an output turns on here exactly
        // when the controller was asked to switch it.
        bool reachesSlot21;
    };
    const std::vector<Case> cases = {
        {"output 256", 256, 0, 0, 0, 0, 1, false},
        {"negative output", -1, 0, 0, 0, 0, 1, false},
        {"not configured", 100, 0, 0, 0, 0, 1, false},
        {"plain output", 5, 0, 0, 0, 0, 1, true},
        {"spindle", 0, 0, 0, 0, 0, 1, true},
        {"spindle under DS", 0, kFlagNoSpindle, 0, 0, 0, 1, false},
        {"spindle on a limit", 0, 0, 0x4, 0, 0, 1, false},
        {"spindle under jog lock", 0, 0, 0, 0x1, 0, 1, false},
        {"spindle with input 1", 0, 0, 0, 0x2, 0, 1, false},
        {"spindle with input 1 allowed", 0, 0, 0, 0x2, kExtraSpindleWithInput1, 1, true},
    };
    for (const auto& c : cases) {
        // The plain spindle case leaves output 0 on; without switching it off first, the refused
        // cases after it would read it as on. The no-spindle flag is cleared separately because
        // setting flags only adds bits, so it would carry over from the case that sets it.
        SetOutputBit(&context, 0, 0);
        SetMachineFlags(&context, kFlagNoSpindle, 0);
        SetMachineFlags(&context, c.flags, 1);
        context.limitAxes.store(c.limitAxes);
        context.switchState.store(c.switchState);
        context.extraFlags.store(c.extraFlags);
        fixture.ClearCalls();
        EXPECT_EQ(SetOutputBit(&context, c.output, 1), c.result) << c.what;
        EXPECT_EQ(fixture.WasCalled(21), c.reachesSlot21) << c.what;
        // The state is read back only for numbers inside the 256-bit set; 256 and -1 have no bit
        // to read.
        if (c.output >= 0 && c.output < 256) {
            EXPECT_EQ(OutputOn(c.output), c.reachesSlot21) << c.what;
        }
    }
}

// Output 3 is off and wanted, output 4 is on and not wanted, output 200 is wanted but not valid.
// That makes two differences to act on, hence exactly two calls of slot 21.
TEST_F(MachineContextTest, SetOutputBitsSwitchesOnlyDifferingValidOutputs) {
    BitSet256 wanted;
    wanted.SetBit(3, true);
    wanted.SetBit(200, true);  // not configured
    SetOutputBit(&context, 4, 1);
    fixture.ClearCalls();
    EXPECT_EQ(SetOutputBits(&context, wanted), 1);
    EXPECT_TRUE(OutputOn(3));
    EXPECT_FALSE(OutputOn(4));
    EXPECT_FALSE(OutputOn(200));
    EXPECT_EQ(fixture.Calls(), (std::vector<int>{21, 21}));
    // After the first call 3 is on and 4 is off, so the newly wanted output 5 is the one
    // difference left, and its failed switch makes the whole call return 0.
    fixture.SetResult(21, 0);
    wanted.SetBit(5, true);
    EXPECT_EQ(SetOutputBits(&context, wanted), 0);
}

TEST_F(MachineContextTest, JogTowardsALimitIsRefusedAwayFromItAllowed) {
    // Axis 2 (bit 0x4) stands on its limit in the positive direction (direction bit set).
    context.limitAxes.store(0x4);
    // An axis on its limit is refused when its requested direction bit equals its bit here. With
    // mask 0x7 and directions 0x7, axis 2 matches and drops out, leaving 0x3.
    context.limitDirections.store(0x4);
    struct Case {
        uint32_t mask, directions, allowed;
    };
    const std::vector<Case> cases = {
        {0x4, 0x4, 0x0},  // towards the limit
        {0x4, 0x0, 0x4},  // away from it
        {0x7, 0x7, 0x3},  // other axes stay free
        {0x3, 0x0, 0x3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllowedJogAxes(&context, c.mask, c.directions), c.allowed) << c.mask << "/" << c.directions;
    }
    // The lock overrides the limit logic: the same request, mask 0x3 with directions 0, was
    // allowed in full a moment ago.
    context.switchState.store(0x1);  // jog lock
    EXPECT_EQ(AllowedJogAxes(&context, 0x3, 0), 0u);
}

// The active offset becomes machine position minus typed value, and G92 takes what the coordinate
// system's row does not cover. For X that is 2.0 - 1.0 = 1.0, less the row's 0.5, so G92 gets 0.5;
// for Z it is -1.0 - 0.25 = -1.25, so G92 gets -1.75.
TEST_F(MachineContextTest, SetAxisPositionsMovesTheChangeIntoTheG92Offset) {
    fixture.machinePosition = {2.0, 3.0, -1.0, 0.0};
    context.coordSystems[1] = {0.5, 0.5, 0.5, 0};
    context.currentCoordSystem.store(1);
    ApplyActiveOffsets(&context);
    const double values[4] = {1.0, 0.0, 0.25, 0.0};
    ASSERT_EQ(SetAxisPositions(&context, values), 1);
    const Vector4 active = context.activeOffset;
    const Vector4 g92 = context.g92Offset;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(fixture.machinePosition[i] - active[i], values[i]) << i;
        EXPECT_DOUBLE_EQ(active[i], 0.5 + g92[i]) << i;  // the system's row stays, G92 carries the rest
    }
    EXPECT_EQ(context.positionServer->GetValues().offsets, active);
    // Typing the same values again must change nothing: the offset is worked out afresh from the
    // machine position, not added to the previous G92 value.
    ASSERT_EQ(SetAxisPositions(&context, values), 1);
    EXPECT_EQ(context.activeOffset, active);
    EXPECT_EQ(context.g92Offset, g92);

    // The machine standing where the typed value is, its place carrying the round-off of its steps: the new zero
    // lies exactly there, also when the offsets are applied again, so a move to Z 0 stays at the top of the travel.
    fixture.machinePosition[2] = std::nextafter(-4.1, 0.0);
    const double corner[4] = {1.0, 0.0, -4.1, 0.0};
    ASSERT_EQ(SetAxisPositions(&context, corner), 1);
    // Compared exactly on purpose. A plain subtraction would leave the last-bit difference between
    // the machine position and -4.1 in the offset. G92 has to hold -0.5 exactly, so that adding
    // the row's 0.5 again in ApplyActiveOffsets still gives 0.
    EXPECT_EQ(context.activeOffset[2], 0.0);
    ApplyActiveOffsets(&context);
    EXPECT_EQ(context.activeOffset[2], 0.0);

    fixture.SetResult(1, 0);
    EXPECT_EQ(SetAxisPositions(&context, values), 0);
}

// Codes 6 and 7 are cleared and the run goes on when the limit override is set; without it they
// stay and stop the run. Code 2 goes on when slot 46 answers 1, but the code is kept. The
// remaining codes stop the run.
TEST_F(MachineContextTest, CheckStopCodeLetsTheRunGoOnOnlyWhereAllowed) {
    struct Case {
        uint8_t code;
        bool subPrograms;
        int limitOverride;
        int slot46;
        int result;
        uint8_t codeAfter;
    };
    std::vector<Case> cases = {
        {6, false, 1, 0, 1, 0},  {7, false, 1, 0, 1, 0},   {6, false, 0, 0, 0, 6},
        {12, false, 0, 0, 0, 12}, {21, false, 0, 0, 0, 21}, {2, false, 0, 1, 1, 2},
    };
    // With subprograms disabled, codes 13 to 20 are replaced by the code that says so; with them
    // enabled the code is kept, and the run stops either way. Codes 12 and 21 in the table above
    // pin the two ends of this range, as they stay unchanged with the flag off.
    for (uint8_t code = 13; code <= 20; ++code) {
        cases.push_back({code, false, 0, 0, 0, kStopSubProgramsDisabled});
        cases.push_back({code, true, 0, 0, 0, code});
    }
    for (const auto& c : cases) {
        SetMachineFlags(&context, kFlagSubPrograms, c.subPrograms);
        context.limitOverride.store(c.limitOverride);
        fixture.SetResult(46, c.slot46);
        context.stopCode.store(c.code);
        EXPECT_EQ(CheckStopCode(&context), c.result) << int(c.code);
        EXPECT_EQ(context.stopCode.load(), c.codeAfter) << int(c.code);
    }
}

// The controller can veto a change: a 0 from slot 58 leaves the flags untouched and is returned to
// the caller. Once allowed, several bits can be set in one call, and clearing one leaves the
// others alone.
TEST_F(MachineContextTest, FlagChangesAskSlot58First) {
    fixture.EnableSlot(58);
    const uint32_t before = context.flags.load();
    fixture.SetResult(58, 0);
    EXPECT_EQ(SetMachineFlags(&context, kFlagPauseRequested, 1), 0);
    EXPECT_EQ(context.flags.load(), before);
    fixture.SetResult(58, 1);
    EXPECT_EQ(SetMachineFlags(&context, kFlagPauseRequested | kFlagFeedhold, 1), 1);
    EXPECT_EQ(context.flags.load(), before | kFlagPauseRequested | kFlagFeedhold);
    EXPECT_EQ(SetMachineFlags(&context, kFlagPauseRequested, 0), 1);
    EXPECT_EQ(context.flags.load(), before | kFlagFeedhold);

    // The second flag word has its own veto in slot 66. SetExtraFlags differs from both in
    // returning the resulting word instead of success: setting 0x6 gives 0x6, then clearing 0x2
    // leaves 0x4.
    fixture.EnableSlot(66);
    fixture.SetResult(66, 0);
    EXPECT_EQ(SetFlags2(&context, 0x8, 1), 0);
    EXPECT_EQ(context.flags2.load(), 0u);
    EXPECT_EQ(SetExtraFlags(&context, 0x6, 1), 0x6u);
    EXPECT_EQ(SetExtraFlags(&context, 0x2, 0), 0x4u);
}

TEST_F(MachineContextTest, EnableMotorsFollowsTheDrives) {
    fixture.ClearCalls();
    EXPECT_EQ(EnableMotors(&context, 1), 1);
    EXPECT_EQ(EnableMotors(&context, 1), 1);  // already on: the controller is not asked again
    EXPECT_EQ(fixture.Calls(), (std::vector<int>{4}));
    EXPECT_TRUE(context.stopMarks.load() & kStopMarkDrivesEnabled);
    // Halting swaps the marks: the drives mark goes and the stop request appears. ResumeAfterStop
    // then takes the stop request away again.
    EXPECT_EQ(HaltMachine(&context), 1);
    EXPECT_FALSE(context.stopMarks.load() & kStopMarkDrivesEnabled);
    EXPECT_TRUE(context.stopMarks.load() & kStopMarkStopRequested);
    ResumeAfterStop(&context);
    EXPECT_FALSE(context.stopMarks.load() & kStopMarkStopRequested);
    // The halt removed the drives mark, so this call has to ask slot 4 again and meets the
    // failure. Had the mark stayed, the call would have returned 1 without asking, as the second
    // call above did.
    fixture.SetResult(4, 0);
    EXPECT_EQ(EnableMotors(&context, 1), 0);
    EXPECT_FALSE(context.stopMarks.load() & kStopMarkDrivesEnabled);
}

TEST_F(MachineContextTest, PublishingChangedAxesGivesOnlyTheirChangeBits) {
    auto* client = new CPosClient;
    ASSERT_EQ(context.positionServer->AddClient(client, 0, 0, {}, {}, {}, {}), 1);
    PublishChangedPositions(&context);  // publishes whatever set-up left marked
    // Taking the changes also clears them, so this empties the client of what set-up published,
    // and the next check sees this test's changes alone.
    client->TakeChanges();
    context.axes[0].position.store(1.5);
    context.axes[2].position.store(-2.5);
    // Mask 0x5 marks axes 0 and 2. The positionsChanged flag is raised as well before publishing,
    // and the client then gets the same two bits, 0x1 and 0x4.
    MarkAxesChanged(&context, 0x5);
    context.positionsChanged.store(1);
    PublishChangedPositions(&context);
    EXPECT_EQ(client->TakeChanges(), 0x1u | 0x4u);
    EXPECT_EQ(context.positionServer->GetValues().positions[2], -2.5);
    PublishChangedPositions(&context);  // nothing marked any more
    EXPECT_EQ(client->TakeChanges(), 0u);

    // A units change reaches the client without a publish call and has its own bit, 0x100, apart
    // from the axis bits. Argument 1 selects the non-inch units, which the server holds as 0.
    SetUnits(&context, 1);
    EXPECT_EQ(client->TakeChanges(), 0x100u);
    EXPECT_EQ(context.positionServer->GetValues().units, 0);
    EXPECT_EQ(IsInchUnits(), 0);
}

// The link check asks slot 42. A good answer removes a communication error left from earlier, so
// the stop code does not outlast the fault; a 0 is reported as failure.
TEST_F(MachineContextTest, CheckControllerConnectionClearsTheStopCodeOnAGoodLink) {
    context.stopCode.store(kStopCommError);
    EXPECT_EQ(CheckControllerConnection(&context), 1);
    EXPECT_EQ(context.stopCode.load(), 0);
    fixture.SetResult(42, 0);
    context.stopCode.store(kStopCommError);
    EXPECT_EQ(CheckControllerConnection(&context), 0);
}

TEST(MachineContextSetup, DsOptionKeepsTheSpindleOffAndReportsSuccess) {
    FixtureController fixture;
    MachineContext context;
    // The option is read from the stored arguments during InitMachineContext, so they must be in
    // place before it. They are emptied right after, which lets the second context below start
    // without the option.
    StoreArgs(std::vector<std::string>{"zormill", "/ds"});
    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    StoreArgs(std::vector<std::string>{});
    EXPECT_TRUE(context.flags.load() & kFlagNoSpindle);
    {
        std::lock_guard<std::mutex> guard(context.ioLock);
        // Makes the spindle output valid, since an unconfigured output is ignored anyway and the
        // checks below would then prove nothing about the flag.
        context.outputs.valid.SetBit(kSpindleOutput, true);
    }
    fixture.ClearCalls();
    EXPECT_EQ(SetOutputBit(&context, kSpindleOutput, 1), 1);
    EXPECT_EQ(TestOutputBit(&context, kSpindleOutput), 0);
    EXPECT_FALSE(fixture.WasCalled(21));

    MachineContext plain;
    ASSERT_EQ(InitMachineContext(&plain, kControllerTest), 1);
    EXPECT_FALSE(plain.flags.load() & kFlagNoSpindle);
    SetMachineContext(nullptr);
}

// The scoped operator stands in for the real one while it is in scope, so the prompt is recorded
// instead of waiting for a person.
TEST_F(MachineContextTest, ShowProgramPausedPromptsTheOperator) {
    RecordingOperator op;
    ScopedOperator scoped(op);
    ShowProgramPaused(&context);
    const auto prompts = op.CallsOf("prompt");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Program Paused");
}

// The spindle switched on right after it was switched off waits out the cycle delay on the context's
// clock, showing the progress dialog; the operator's stop button fails the switch.
TEST(SpindleDelayThreads, CycleDelayIsWaitedOutOrCancelled) {
    // Time moves only as the test tells it to, so the five-second delay costs no real waiting and
    // the progress figures come out exact.
    plat::VirtualClock clock;
    RecordingOperator op;
    ScopedOperator scoped(op);
    FixtureController fixture;
    MachineContext context;
    context.clock = &clock;
    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    context.cycleDelayMs = 5000;
    {
        std::lock_guard<std::mutex> guard(context.ioLock);
        context.outputs.valid.SetBit(kSpindleOutput, true);
    }
    ASSERT_EQ(SetOutputBit(&context, kSpindleOutput, 1), 1);  // never switched before: no wait
    // Switching off sets the ready time to now plus the delay: 5000 ms is 5000000000 ns on the
    // context's clock.
    ASSERT_EQ(SetOutputBit(&context, kSpindleOutput, 0), 1);  // restarts the delay
    EXPECT_EQ(context.spindleReadyNs.load(), clock.now().time_since_epoch().count() + 5000000000LL);

    // Cancelled: the dialog shows after its second of grace, then the operator presses its button.
    int result = -1;
    // The switch blocks until the delay is over or cancelled, so it runs on its own thread while
    // this one moves the clock.
    std::thread run([&] { result = SetOutputBit(&context, kSpindleOutput, 1); });
    // The clock may move only once the other thread is waiting on it; advancing sooner could put
    // the 1.2 s before the wait began.
    clock.awaitBlocked(1);
    clock.advance(std::chrono::milliseconds(1200));
    while (!op.DialogShown()) std::this_thread::yield();
    clock.awaitBlocked(1);
    op.PressProgressStop();
    // Lets the waiting thread wake and notice the button. Only 1.3 s of the 5 s have passed by
    // then, so the failure below comes from the button and not from the delay running out.
    clock.advance(std::chrono::milliseconds(100));
    // The result is a plain int written by the other thread; joining first orders that write
    // before the read below.
    run.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TestOutputBit(&context, kSpindleOutput), 0);
    EXPECT_FALSE(op.DialogShown());
    ASSERT_FALSE(op.CallsOf("create").empty());
    EXPECT_EQ(op.CallsOf("create")[0].text, "Waiting for Spindle to Start...");
    const auto positions = op.CallsOf("position");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions[0].value, 24);  // 1.2 s of 5 s

    // Waited out: the switch happens once the clock reaches the ready time.
    clock.setMode(plat::VirtualClock::Mode::AutoAdvance);
    // Read before the call because it is the moment the switch must not precede. With the clock
    // now advancing by itself, the call can block on this thread without anyone driving it.
    const auto readyNs = context.spindleReadyNs.load();
    EXPECT_EQ(SetOutputBit(&context, kSpindleOutput, 1), 1);
    EXPECT_GE(clock.now().time_since_epoch().count(), readyNs);
    EXPECT_EQ(TestOutputBit(&context, kSpindleOutput), 1);
    EXPECT_GT(op.CallsOf("position").back().value, 90);
    EXPECT_LE(op.CallsOf("position").back().value, 100);
    ShutdownMachineContext(&context);
    SetMachineContext(nullptr);
}

// Each command is wrapped in a suppress and restore pair. A first argument of 1 runs G28 and 0
// runs G27; the second adds Q1 to G28 but has no effect on G27, as the last call shows.
TEST_F(MachineContextTest, ReferenceCommandsRunTheirLineWithTheChangerCheckSuppressed) {
    static std::vector<std::string> seen;
    seen.clear();
    ContextExtensions& ext = GetContextExtensions();
    const ContextExtensions saved = ext;
    ext.runLineList = [](MachineContext*, const char* line) {
        seen.push_back(line);
        return 1;
    };
    ext.suppressToolChangerCheck = [](MachineContext*, int on) { seen.push_back(on ? "suppress" : "restore"); };
    EXPECT_EQ(RunReferenceCommand(&context, 1, 0), 1);
    EXPECT_EQ(RunReferenceCommand(&context, 1, 1), 1);
    EXPECT_EQ(RunReferenceCommand(&context, 0, 1), 1);
    ext = saved;
    const std::vector<std::string> expected = {"suppress", "G28",   "restore", "suppress", "G28Q1",
                                               "restore",  "suppress", "G27", "restore"};
    EXPECT_EQ(seen, expected);
}

TEST_F(MachineContextTest, ToolLengthOffsetComesFromTheActiveRegisterWhileRunning) {
    ContextExtensions& ext = GetContextExtensions();
    const ContextExtensions saved = ext;
    // Tool 3 gets height 1.5, different from the 1.25 in register 7, so the result tells which
    // source was used.
    ext.toolHeight = [](int n) { return n * 0.5; };
    context.lengthOffsets[7] = 1.25;
    struct Case {
        bool running;
        // The low bits pick the register, 0x100 negates its value and -1 means none is active. So
        // 7 | 0x100 gives -1.25, while outside a run even a plain 7 is ignored in favour of the
        // tool height.
        int32_t reg;
        double offset;
    };
    const std::vector<Case> cases = {
        {false, 7, 1.5},           // not running: the tool's height
        {true, -1, 1.5},           // no register active
        {true, 7, 1.25},
        {true, 7 | 0x100, -1.25},  // negated
        {true, 0, 0.0},            // register 0 is always 0
    };
    for (const auto& c : cases) {
        SetMachineFlags(&context, kFlagRunning, c.running);
        context.activeLengthRegister.store(c.reg);
        EXPECT_DOUBLE_EQ(GetToolLengthOffset(3), c.offset) << c.running << " " << c.reg;
        // Left uninitialised, so the function has to write all four entries: the offset goes into
        // index 2 and the others must be zero.
        double vector[4];
        GetToolOffsetVector(3, vector);
        EXPECT_EQ(vector[0] + vector[1] + vector[3], 0.0);
        EXPECT_DOUBLE_EQ(vector[2], c.offset);
    }
    ext = saved;
}

// The UI thread and the run thread change different flag bits at once: no change is lost.
TEST(MachineContextThreads, ConcurrentFlagChangesAreNotLost) {
    FixtureController fixture;
    MachineContext context;
    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    // Clears the flags that set-up left, so the final comparison can demand exactly the two
    // toggled bits.
    context.flags.store(0);
    constexpr int kRounds = 20000;
    // Each thread flips its own bit and ends by setting it. If a change were a separate read and
    // write, one thread could write back an old word and wipe out the other's bit, leaving a flag
    // missing at the end.
    auto toggler = [&](uint32_t bit) {
        for (int i = 0; i < kRounds; ++i) {
            SetMachineFlags(&context, bit, 1);
            SetMachineFlags(&context, bit, 0);
        }
        SetMachineFlags(&context, bit, 1);
    };
    std::thread a(toggler, kFlagPauseRequested);
    std::thread b(toggler, kFlagFeedhold);
    // Writes the stop code, alternating 0 and 2, while the flags are changing, to show that this
    // neighbouring field does not disturb them.
    std::thread c([&] {
        for (int i = 0; i < kRounds; ++i) context.stopCode.store(static_cast<uint8_t>(i & 1 ? 2 : 0));
    });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(context.flags.load(), kFlagPauseRequested | kFlagFeedhold);
    ShutdownMachineContext(&context);
    SetMachineContext(nullptr);
}

}  // namespace
