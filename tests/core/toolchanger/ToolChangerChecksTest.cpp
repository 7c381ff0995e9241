// The checks around a run: the pre-run check's paths, and the chained run, settings and jog hooks.
#include "AtcRig.h"

#include "core/engine/BlockPipeline.h"
#include "core/machine/MachineConfig.h"
#include "core/toolchanger/ToolChangerChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// All four Z values are non-zero, which is what makes the stations count as taught; cases that
// need an untaught one overwrite stationZ after Init. The waits of 300 in the tests outlast both
// delays set here.
constexpr const char* kTaughtMill = "[Settings]\nCapabilities=67\n"
                                    "[ATC]\nZ1=-3\nZ2=-3\nZ3=-3\nZ4=-3\nDelayRaise=200\nDelayRelease=100\n";

// Compared whole against the box, and also used by the table test to pick out the rows whose
// buttons and default answer need checking.
const std::string kUntaught =
    "Error: Some or all of the ATC tool station locations have not been initialized.\nYou must initialize the tool "
    "station locations before using the ATC or you risk tool crashes.\n\nRefer to your user's guide for "
    "instructions on initializing tool station locations.\n\nWould you like to continue, understanding the risks?";

class AtcChecks : public ::testing::Test {
protected:
    // Leaves the changer as a run would want it: board open, stations taught, machine homed. The
    // tables are still unverified, so a test that needs a passing pre-run check sets verified
    // itself.
    void SetUp() override
    {
        rig.AddBoard(0);
        rig.Ini(kTaughtMill);
        ASSERT_EQ(rig.Init(), 1);
        // Init also returns 1 when it finds no board, so the active flag has to be asserted
        // separately.
        ASSERT_EQ(IsAtcActive(), 1);
        SetMachineFlags(&rig.context, kFlagHomed, 1);
    }
    AtcRig rig;
};

// Each row breaks one condition and lists the exact boxes that follow, so an extra or missing
// question fails as well. The rows also pin precedence: with skipPreRunCheck set and the homed
// flag cleared the check returns 1 without a box, so the skip wins over the homing rule. A Z of
// 0.0000005 still counts as untaught, so the comparison with zero has a tolerance.
TEST(AtcPreRunCheck, Paths)
{
    struct Case {
        const char* name;
        std::function<void(AtcRig&)> arrange;
        std::vector<int> answers;
        // Without a value no answer is queued and the configuration dialog ends as cancelled,
        // which makes the check return 0.
        std::optional<AtcConfiguration> configuration;
        int expected;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a station is up", [](AtcRig&) { AccSetStation(2, 1); AccDelay(300); }, {}, {}, 0,
         {"All Tool Stations must first be lowered\nand the Draw Bar must be Clamped."}},
        {"unsafe after a run", [](AtcRig& r) { r.State().unsafeSeen = 1; AccSetDrawbar(1); AccDelay(300); }, {}, {}, 0,
         {"You must restore the ATC Hardware\nto a SAFE STATE before continuing"}},
        {"homing runs", [](AtcRig& r) { r.State().skipPreRunCheck = 1; SetMachineFlags(&r.context, kFlagHomed, 0); },
         {}, {}, 1, {}},
        {"not homed", [](AtcRig& r) { SetMachineFlags(&r.context, kFlagHomed, 0); }, {}, {}, 0,
         {"The Machine must be homed first."}},
        {"untaught station, No by default", [](AtcRig& r) { r.State().stationZ[2] = 0.0000005; }, {}, {}, 0,
         {kUntaught}},
        {"untaught station, Yes", [](AtcRig& r) { r.State().stationZ[0] = 0; r.State().stationZ[3] = 0; r.State().verified = 1; },
         {AnswerYes}, {}, 1, {kUntaught}},
        {"verified", [](AtcRig& r) { r.State().verified = 1; }, {}, {}, 1, {}},
        {"configured", [](AtcRig&) {}, {}, AtcConfiguration{{1, 2, 0, 4}, -1}, 1, {"Please verify the ATC configuration"}},
        {"configuration cancelled", [](AtcRig&) {}, {}, {}, 0, {"Please verify the ATC configuration"}},
    };
    // A new rig for each row keeps flags, queued answers and raised stations from reaching the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtcRig rig;
        rig.AddBoard(0);
        rig.Ini(kTaughtMill);
        ASSERT_EQ(rig.Init(), 1);
        SetMachineFlags(&rig.context, kFlagHomed, 1);
        rig.context.currentTool = 3;
        // Runs after Init and after the homed flag is set, so a row can undo either of them.
        c.arrange(rig);
        for (int a : c.answers) rig.op.QueueAnswer(a);
        if (c.configuration) rig.op.QueueAtcConfiguration(*c.configuration);
        EXPECT_EQ(CheckAtcBeforeRun(&rig.State()), c.expected);
        EXPECT_EQ(rig.BoxTexts(), c.boxes);
        if (!c.boxes.empty() && c.boxes[0] == kUntaught) {
            const MessageBoxRequest ask = rig.op.Boxes()[0];
            EXPECT_EQ(ask.buttons, MsgButtons::YesNo);
            // The index counts from 0, so 1 is the second button of the Yes/No pair. The row that
            // queues no answer relies on this default to be refused.
            EXPECT_EQ(ask.defaultButton, 1) << "No is the default";
        }
    }
}

// The check corrects the tables before it shows the dialog: station index 2 and tool 3 are dropped
// because the spindle is empty, so the configuration shown has -1 in use. Cancelling afterwards
// returns 0 but does not bring the old values back.
TEST_F(AtcChecks, AnUnverifiedCheckWithAnEmptySpindleEmptiesTheToolTable)
{
    rig.context.currentTool = 3;
    rig.State().spindleStation = 2;
    EXPECT_EQ(CheckAtcBeforeRun(&rig.State()), 0);
    EXPECT_EQ(rig.State().spindleStation.load(), kAtcNoStation);
    EXPECT_EQ(rig.context.currentTool.load(), 0);
    ASSERT_EQ(rig.op.ConfigurationsShown().size(), 1u);
    EXPECT_EQ(rig.op.ConfigurationsShown()[0].inUse, -1);
}

// The steps build on each other: a normal start, a start after a power reset, and a board that
// stays locked. The locked state left by the third step is needed by the verification at the end.
TEST_F(AtcChecks, RunStartCopiesTheTablesToThePlanAndReopensAResetBoard)
{
    AtcState& s = rig.State();
    s.spindleStation = 1;
    s.stationTool[0] = 5;
    s.stationTool[3] = 7;
    s.m06Skipped = 1;
    // Drops the calls recorded during set-up, so that the single 31 below can only come from this
    // run start.
    rig.Fixture().ClearCalls();
    EXPECT_EQ(rig.context.hooks->runStart(&rig.context, 0), 1);
    EXPECT_EQ(s.plannedSpindleStation, 1);
    EXPECT_EQ(s.plannedStationTool, (std::array<int, 4>{5, 0, 0, 7}));
    EXPECT_EQ(s.m06Skipped, 0);
    EXPECT_EQ(rig.Fixture().Calls(), std::vector<int>{31});

    // A reset locks the board again. The run start unlocks it, warns once and still lets the run
    // go on.
    rig.Board().PowerReset();
    EXPECT_EQ(rig.context.hooks->runStart(&rig.context, 0), 1);
    EXPECT_FALSE(rig.Board().Locked());
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"WARNING: ATC Hardware has reset.\nIt will now be reinitialized."});

    rig.Board().SetNeverUnlocks(true);
    rig.Board().PowerReset();
    rig.Fixture().ClearCalls();
    EXPECT_EQ(rig.context.hooks->runStart(&rig.context, 0), 0);
    EXPECT_EQ(BeginJogSession(&rig.context), 0) << "a continuous jog is refused as well";
    EXPECT_EQ(rig.BoxTexts().back(),
              "ERROR: ATC Hardware is not responding.\nTurn the control off and back on\nand restart the software.");
    // The refusal comes before the chain: neither the controller's run start (31) nor its jog
    // entry (44) may be reached while the board does not answer.
    EXPECT_FALSE(rig.Fixture().WasCalled(31));
    EXPECT_FALSE(rig.Fixture().WasCalled(44));

    SetMachineFlags(&rig.context, kFlagVerify, 1);
    EXPECT_EQ(rig.context.hooks->runStart(&rig.context, 0), 1) << "a verification does not need the board";
}

// The hook passes on the controller's result, here forced to 0, whatever it notes itself. A safe
// changer keeps verified at 1; a raised station with an open draw bar clears it and sets
// unsafeSeen, so the next pre-run check cannot pass on the old verification.
TEST_F(AtcChecks, RunEndNotesAnUnsafeChangerAndAnOpenDrawbar)
{
    rig.State().verified = 1;
    rig.Fixture().SetResult(32, 0);
    EXPECT_EQ(rig.context.hooks->endRun(&rig.context), 0) << "the controller's answer";
    EXPECT_EQ(rig.State().unsafeSeen.load(), 0);
    EXPECT_EQ(rig.State().verified.load(), 1);

    AccSetStation(3, 1);
    AccSetDrawbar(1);
    AccDelay(300);
    rig.context.hooks->endRun(&rig.context);
    EXPECT_EQ(rig.State().unsafeSeen.load(), 1);
    EXPECT_EQ(rig.State().verified.load(), 0);
}

// Stays null. Handing it back at the end of a test removes the counting handler, which is not tied
// to the rig and would otherwise outlive it.
void (*g_exit)() = nullptr;
// At namespace scope so that the lambdas can count without a capture and still convert to a plain
// function pointer.
int g_exits = 0;

TEST_F(AtcChecks, AfterFiveWarningsAboutAnUnsafeChangerTheProgramEnds)
{
    g_exits = 0;
    SetAtcExitRequest([] { ++g_exits; });
    AccSetStation(1, 1);
    AccDelay(300);
    rig.Fixture().ClearCalls();
    EXPECT_EQ(SaveMachineSettings(&rig.context), 1) << "writing the settings warns";
    // Starts at 1 because the settings written above were already the first warning; three more
    // make four, one short of the limit.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(rig.context.hooks->internal41(&rig.context, 0, 0), 0) << i;
    EXPECT_EQ(rig.op.Boxes().size(), 4u) << "the safe-state message each time";
    EXPECT_EQ(g_exits, 0);
    EXPECT_TRUE(rig.Board().Output(7));

    EXPECT_EQ(rig.context.hooks->internal41(&rig.context, 0, 0), 1);
    EXPECT_EQ(rig.BoxTexts().back(), "You've been warned 5 times.\nThe software will now exit.\nAll stations will lower "
                                     "and the draw bar\nwill clamp.  Please stand clear");
    EXPECT_FALSE(rig.Board().Output(7)) << "the station is lowered";
    // Across all five attempts the controller's store entry is reached just once.
    EXPECT_EQ(rig.Fixture().Calls(), std::vector<int>{41});
    EXPECT_EQ(g_exits, 1);
    SetAtcExitRequest(g_exit);
}

// The application asks the exit's warning itself while its main window stands: the settings written at the end
// then pass on without a second box, and the warning counts as one of the five.
TEST_F(AtcChecks, TheExitsWarningIsAskedOnceBeforeTheSettingsAreWritten)
{
    g_exits = 0;
    SetAtcExitRequest([] { ++g_exits; });
    rig.State().unsafeSeen = 1;
    AccSetStation(0, 1);
    AccDelay(300);
    EXPECT_EQ(rig.context.hooks->internal41(&rig.context, 0, 0), 0) << "a store during the session warns";
    rig.Fixture().ClearCalls();
    EXPECT_EQ(WarnAboutAtcAtExit(&rig.context), 0);
    ASSERT_EQ(rig.BoxTexts().size(), 2u);
    EXPECT_EQ(rig.BoxTexts().back(), "You must restore the ATC Hardware\nto a SAFE STATE before continuing");
    EXPECT_EQ(SaveMachineSettings(&rig.context), 1);
    EXPECT_EQ(rig.BoxTexts().size(), 2u) << "the settings written at the end warn again";
    EXPECT_EQ(rig.Fixture().Calls(), std::vector<int>{41}) << "the controller's own entry is still called";
    EXPECT_TRUE(rig.Board().Output(6)) << "two warnings of five: the station stays up";
    EXPECT_EQ(g_exits, 0);

    // The fifth warning falls on the exit: the stations lower there, and the program, ending already, is not asked
    // to end.
    ResetAtcChain();
    // With the count reset, these four stores use up warnings one to four and leave the fifth to
    // the exit.
    for (int i = 1; i < 5; ++i) rig.context.hooks->internal41(&rig.context, 0, 0);
    EXPECT_EQ(WarnAboutAtcAtExit(&rig.context), 0);
    EXPECT_EQ(rig.BoxTexts().back(), "You've been warned 5 times.\nThe software will now exit.\nAll stations will lower "
                                     "and the draw bar\nwill clamp.  Please stand clear");
    EXPECT_FALSE(rig.Board().Output(6));
    EXPECT_EQ(g_exits, 0);
    SetAtcExitRequest(g_exit);
}

// The return value tells the cases apart: 1 when there was nothing to warn about, 0 in the test
// above when a box was shown.
TEST_F(AtcChecks, ASafeChangerGivesNoBoxAtTheExit)
{
    EXPECT_EQ(WarnAboutAtcAtExit(&rig.context), 1);
    EXPECT_TRUE(rig.BoxTexts().empty());
}

// Here there is no count to five: the first store with an open draw bar switches its output 10 off
// and asks for the exit. InitToolChanger is called again because SetUp had already initialised
// without the option.
TEST_F(AtcChecks, TheDebuggingModeEndsAtTheFirstUnsafeStore)
{
    g_exits = 0;
    SetAtcExitRequest([] { ++g_exits; });
    rig.Args({"zormill", "-TD"});
    ParseAtcOptions(&rig.context);
    ASSERT_EQ(InitToolChanger(&rig.context, 0), 1);
    AccSetDrawbar(1);
    AccDelay(300);
    rig.context.hooks->internal41(&rig.context, 0, 0);
    EXPECT_EQ(rig.BoxTexts().back(), "The software will now exit.\nAll ATC outputs will be turned off");
    EXPECT_FALSE(rig.Board().Output(10));
    EXPECT_EQ(g_exits, 1);
    SetAtcExitRequest(g_exit);
}

// X is stored as given, while Z has the reference added: -2 + 0.5 = -1.5. Station index 2 is
// written under the keys ending in 3.
TEST_F(AtcChecks, TaughtStationsAreWrittenAtOnceAndAtTheNextStore)
{
    const double here[3] = {-4.5, -1.25, -2};
    rig.State().ZRef = 0.5;
    SetAtcStation(&rig.State(), 2, here);
    EXPECT_EQ(rig.State().stationZ[2], -1.5);
    EXPECT_EQ(rig.State().dirty, 0);
    const std::string ini = rig.IniText();
    EXPECT_NE(ini.find("X3=-4.5"), std::string::npos);
    EXPECT_NE(ini.find("Z3=-1.5"), std::string::npos);

    rig.State().stationX[0] = 7;
    rig.State().dirty = 1;
    EXPECT_EQ(StoreMachineSettings(&rig.context, 0), 1);
    EXPECT_NE(rig.IniText().find("X1=7"), std::string::npos);
    EXPECT_EQ(rig.State().dirty, 0);
    // Changed without setting dirty, so the store must leave X1 at 7. Code that edits the tables
    // directly has to set dirty, or the change never reaches the settings.
    rig.State().stationX[0] = 8;
    StoreMachineSettings(&rig.context, 0);
    EXPECT_EQ(rig.IniText().find("X1=8"), std::string::npos) << "only a changed table is written";
}

}  // namespace
