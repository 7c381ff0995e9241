// The operator's side of the tool changer: the station table against the tool library, "Configure ATC",
// the reference tool by hand and the waits.
#include "AtcRig.h"

#include "core/toolchanger/ToolChangerOperator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class AtcOperator : public ::testing::Test {
protected:
    void SetUp() override
    {
        emu::EmulatedAccessoryBoard::Settings quick;
        // Short delays keep the polling tests quick; the waits of 50 in the tests still outlast
        // the draw bar's 20 ms.
        quick.stationDelay = 0ms;
        quick.drawbarDelay = 20ms;
        rig.AddBoard(0, quick);
        rig.Ini("[Settings]\nCapabilities=67\n[ATC]\nDelayRelease=100\n");
        ASSERT_EQ(rig.Init(), 1);
        ASSERT_EQ(IsAtcActive(), 1);
    }
    AtcState& S() { return rig.State(); }
    AtcRig rig;
};

// A slot keeps its tool only while the library names that slot's station for it. With tool 2 in
// slot index 1 and the library now saying station 3, the slot is emptied; the spindle pointed at
// that slot, so its station becomes unknown and the current tool 0. If the slots are fine but the
// spindle's slot holds tool 3 while tool 1 is current, only the spindle station is given up and
// tool 1 stays.
TEST_F(AtcOperator, ValidationClearsWhatTheLibraryNoLongerAllows)
{
    struct Case {
        const char* name;
        std::array<int, 4> tools;
        int spindle;
        int current;
        // Applied after the library is back at its defaults, so a row states only its difference.
        std::function<void()> library;
        std::array<int, 4> expectedTools;
        int expectedSpindle;
        int expectedCurrent;
        // Serves three checks: the return value, the verified flag afterwards, and, when 0,
        // exactly one "atc" post to the operator.
        int expected;
    } cases[] = {
        {"all in their stations", {1, 2, 0, 4}, 1, 2, [] {}, {1, 2, 0, 4}, 1, 2, 1},
        {"no tool in the spindle", {1, 0, 0, 0}, kAtcNoStation, 0, [] {}, {1, 0, 0, 0}, kAtcNoStation, 0, 1},
        {"tool 2 moved to station 3", {1, 2, 0, 0}, 1, 2, [] { AtcRig::stations()[2] = 3; }, {1, 0, 0, 0},
         kAtcUnknownStation, 0, 0},
        {"tool 4 undefined now", {0, 0, 0, 9}, 0, 0, [] {}, {0, 0, 0, 0}, kAtcUnknownStation, 0, 0},
        {"spindle holds another tool", {1, 2, 3, 4}, 2, 1, [] {}, {1, 2, 3, 4}, kAtcUnknownStation, 1, 0},
        {"unknown spindle stays unknown", {1, 2, 3, 4}, kAtcUnknownStation, 1, [] {}, {1, 2, 3, 4},
         kAtcUnknownStation, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The station table is static and shared by all rigs, so a change made by one row would
        // otherwise still hold in the next.
        for (int n = 0; n <= 20; ++n) AtcRig::stations()[static_cast<std::size_t>(n)] = RigToolStation(n);
        c.library();
        for (int i = 0; i < 4; ++i) S().stationTool[static_cast<std::size_t>(i)] = c.tools[static_cast<std::size_t>(i)];
        S().spindleStation = c.spindle;
        // Set beforehand, so that a 0 afterwards shows that the validation withdrew it.
        S().verified = 1;
        rig.context.currentTool = c.current;
        // The operator's record grows over the whole test, so each row compares against its own
        // starting count.
        const size_t posted = rig.op.CallsOf("atc").size();
        EXPECT_EQ(ValidateAtcStations(&rig.context), c.expected);
        std::array<int, 4> now{};
        for (int i = 0; i < 4; ++i) now[static_cast<std::size_t>(i)] = S().stationTool[static_cast<std::size_t>(i)];
        EXPECT_EQ(now, c.expectedTools);
        EXPECT_EQ(S().spindleStation.load(), c.expectedSpindle);
        EXPECT_EQ(rig.context.currentTool.load(), c.expectedCurrent);
        EXPECT_EQ(S().verified.load(), c.expected);
        EXPECT_EQ(rig.op.CallsOf("atc").size() - posted, c.expected ? 0u : 1u);
    }
    // Puts the shared table back for the tests that run after this one.
    for (int n = 0; n <= 20; ++n) AtcRig::stations()[static_cast<std::size_t>(n)] = RigToolStation(n);
}

int g_placed = 0;

// An accepted answer replaces the station table, sets verified and places the tool models once.
// The slot in use gives the current tool: index 2 of {1, 2, 3, 0} is tool 3. A choice of -1, or a
// sensor that reports an empty spindle, gives no station and tool 0. Cancelling leaves station
// index 0 and tool 4 as they were.
TEST_F(AtcOperator, ConfigureStoresTheOperatorsAnswer)
{
    SetPlaceToolModels([](MachineContext*) { ++g_placed; });
    struct Case {
        const char* name;
        bool toolInSpindle;
        std::optional<AtcConfiguration> answer;
        int expected, spindle, current;
    } cases[] = {
        {"station 3 in use", true, AtcConfiguration{{1, 2, 3, 0}, 2}, 1, 2, 3},
        {"the tool plug", true, AtcConfiguration{{1, 2, 3, 0}, -1}, 1, kAtcNoStation, 0},
        {"an empty spindle ignores a stale choice", false, AtcConfiguration{{1, 2, 3, 0}, 1}, 1, kAtcNoStation, 0},
        {"cancelled", true, std::nullopt, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Board().SetToolInSpindle(c.toolInSpindle);
        // Each row starts from tool 4 in slot 0 and in the spindle, since an accepted row before
        // it has overwritten the table.
        for (auto& t : S().stationTool) t = 0;
        S().stationTool[0] = 4;
        S().spindleStation = 0;
        S().verified = 0;
        rig.context.currentTool = 4;
        g_placed = 0;
        if (c.answer) rig.op.QueueAtcConfiguration(*c.answer);
        EXPECT_EQ(RunConfigureAtcDialog(), c.expected);
        // The dialog opens on the table as it stands, even in the row with an empty spindle; the
        // sensor counts only when the answer is taken over.
        EXPECT_EQ(rig.op.ConfigurationsShown().back(), (AtcConfiguration{{4, 0, 0, 0}, 0}));
        EXPECT_EQ(S().spindleStation.load(), c.spindle);
        EXPECT_EQ(rig.context.currentTool.load(), c.current);
        EXPECT_EQ(S().verified.load(), c.expected);
        EXPECT_EQ(g_placed, c.expected);
        if (c.answer) {
            EXPECT_EQ(S().stationTool[2].load(), 3);
        }
    }
    SetPlaceToolModels(nullptr);
}

// The second argument of the prompt chooses the direction: 1 inserts the reference tool, 0 removes
// it. Inserting takes two dialogs, the first needing the E-stop pressed before the draw bar
// clamps, the second needing it released and the door closed.
TEST_F(AtcOperator, ReferenceToolInsertWaitsForTheEStopThenClampsAndContinues)
{
    // The E-stop is pressed at the fourth poll; the door is left open.
    rig.op.OnAtcPoll([&](int poll) {
        // Polls count from 0, so 3 is the fourth. Bit 0x1 is the pressed E-stop and 0x2 the open
        // door.
        if (poll == 3) rig.context.switchState = 0x1 | 0x2;
    });
    rig.Board().SetToolInSpindle(false);
    AccSetDrawbar(1);
    AccDelay(50);
    // A value that neither outcome produces: a cancelled prompt leaves 2, a completed one 0.
    rig.context.stopCode = 7;
    rig.op.QueueAtcDialog(AtcDialogContinue);
    rig.op.QueueAtcDialog(AtcDialogContinue, 3);   // the door stays open: Continue never comes
    EXPECT_EQ(PromptReferenceToolChange(&rig.context, 1), 0);
    EXPECT_EQ(rig.context.stopCode.load(), 2);
    EXPECT_EQ(AccDrawbarUnclamped(), 0) << "clamped on the reference tool after the first dialog";
    const auto dialogs = rig.op.CallsOf("atc-dialog");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].text, "Press the machine's E-Stop and open the door.\nThen, insert the Reference Tool into the "
                               "spindle and hold firmly.\nWhen you have done this, press Continue to clamp the draw bar "
                               "on the Reference Tool.");
    EXPECT_EQ(dialogs[0].value, 4) << "enabled at the fourth poll, once the E-stop was pressed";
    EXPECT_EQ(dialogs[1].text, "Once the Reference Tool has been Inserted:\n    -> Close the door, and\n    -> Release "
                               "the machine's E-Stop.");
    EXPECT_LT(dialogs[1].value, 0) << "cancelled";

    // Door open is fine when the door does not matter; the E-stop released enables Continue.
    rig.op.OnAtcPoll(nullptr);
    rig.context.switchState = 0x1;
    rig.op.QueueAtcDialog(AtcDialogContinue);
    rig.op.OnAtcPoll([&](int poll) {
        if (poll == 1) rig.context.switchState = 0x2;
    });
    // With this flag set the door bit, still on after the E-stop is released, no longer holds
    // Continue back as it did in the first half.
    SetExtraFlags(&rig.context, 0x200, 1);
    rig.Fixture().ClearCalls();
    EXPECT_EQ(PromptReferenceToolChange(&rig.context, 0), 1);
    EXPECT_EQ(rig.context.stopCode.load(), 0) << "Continue clears the stop";
    EXPECT_EQ(AccDrawbarUnclamped(), 1) << "released for the removal";
    EXPECT_TRUE(rig.Fixture().WasCalled(4)) << "the drives are switched on";
    EXPECT_NE(rig.op.CallsOf("atc-dialog").back().text.find("Removed"), std::string::npos);
}

// The input is held through both prompts, so the difference comes from the E-stop alone: the input
// can press Continue only where the operator could, and is ignored while the button is disabled.
TEST_F(AtcOperator, InputThirtyTwoPressesContinueOnceItIsEnabled)
{
    {
        // The lock is released at the end of the block, before the prompt runs. A std::mutex is
        // not recursive, so holding it across the call would hang as soon as the prompt took it on
        // this thread.
        std::lock_guard<std::mutex> guard(rig.context.ioLock);
        rig.context.inputs.state.SetBit(32, true);
    }
    rig.op.QueueAtcDialog(AtcDialogContinue, 1);
    EXPECT_EQ(PromptReferenceToolChange(&rig.context, 1), 0);
    EXPECT_FALSE(rig.op.LastAtcDialogState().continueEnabled) << "without the E-stop Continue stays off";
    EXPECT_FALSE(rig.op.LastAtcDialogState().pressContinue);

    rig.context.switchState = 0x1;
    rig.op.QueueAtcDialog(AtcDialogContinue, 1);
    rig.op.QueueAtcDialog(AtcDialogCancel);
    PromptReferenceToolChange(&rig.context, 1);
    EXPECT_TRUE(rig.op.LastAtcDialogState().pressContinue);
}

TEST_F(AtcOperator, ReferenceToolStopsWhenTheDrawbarDoesNotFollow)
{
    rig.context.switchState = 0x1;
    // Sensor 20 reports the draw bar. With it failed the removal cannot confirm the release, so
    // the prompt gives up with stop code 2 instead of asking to continue.
    rig.Board().FailSensor(20, true);
    EXPECT_EQ(PromptReferenceToolChange(&rig.context, 0), 0);
    EXPECT_EQ(rig.context.stopCode.load(), 2);
    EXPECT_EQ(rig.op.CallsOf("atc-dialog").size(), 1u) << "no continue dialog";

    rig.op.QueueAtcDialog(AtcDialogCancel);
    // Cleared so that the 2 below must come from the cancelled insertion and not from the failed
    // removal before it.
    rig.context.stopCode = 0;
    EXPECT_EQ(PromptReferenceToolChange(&rig.context, 1), 0);
    EXPECT_EQ(rig.context.stopCode.load(), 2);
}

TEST_F(AtcOperator, WaitsEndWhenTheConditionComesOrTheOperatorStops)
{
    rig.Board().SetAirPressureOk(false);
    // The pressure comes at poll number 4, the fifth poll counted from 0, which is why the
    // dialog's recorded value is 5.
    rig.op.OnAtcPoll([&](int poll) { rig.Board().SetAirPressureOk(poll >= 4); });
    EXPECT_EQ(WaitForAirPressure(&rig.context), 1);
    EXPECT_EQ(rig.op.CallsOf("atc-dialog").back().text, "Waiting for Sufficient Air Pressure...");
    EXPECT_EQ(rig.op.CallsOf("atc-dialog").back().value, 5);

    rig.op.OnAtcPoll(nullptr);
    rig.Board().SetSpindleRotating(true);
    rig.op.QueueAtcDialog(AtcDialogCancel);
    EXPECT_EQ(WaitForSpindleStop(&rig.context), 0);
    EXPECT_EQ(rig.op.CallsOf("atc-dialog").back().text, "Waiting for Spindle to Stop Rotating...");

    // The "TD" debug bits skip both waits.
    rig.Args({"zormill", "-TDA"});
    ParseAtcOptions(&rig.context);
    // The spindle is still set rotating from above, so both conditions are unmet and only the
    // debug bits can make the two waits return 1 without a dialog.
    rig.Board().SetAirPressureOk(false);
    const size_t dialogs = rig.op.CallsOf("atc-dialog").size();
    EXPECT_EQ(WaitForAirPressure(&rig.context), 1);
    EXPECT_EQ(WaitForSpindleStop(&rig.context), 1);
    EXPECT_EQ(rig.op.CallsOf("atc-dialog").size(), dialogs);
}

}  // namespace
