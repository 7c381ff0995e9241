// Setting the tool changer up: the board on the configured port or another, the boxes when there is none,
// the debugging mode, the chained hooks and what closing leaves.
#include "AtcRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names only some of the keys, so the test can check both values that are read and values that are
// filled in.
constexpr const char* kAtcMill = "[Settings]\nCapabilities=67\nATCPort=0\n"
                                 "[ATC]\nX1=-1\nY1=-2\nZ1=-3.5\nDX=0.75\nDZ=1.25\nDelayRaise=300\n";

TEST(ToolChangerSetup, OpensTheBoardReadsItsSettingsAndChainsItsHooks)
{
    AtcRig rig;
    rig.AddBoard(0);
    rig.Ini(kAtcMill);
    ASSERT_EQ(rig.Init(), 1);
    EXPECT_EQ(IsAtcActive(), 1);
    EXPECT_FALSE(rig.Board().Locked());
    AtcState& s = rig.State();
    EXPECT_EQ(s.stationX[0], -1);
    EXPECT_EQ(s.stationZ[0], -3.5);
    EXPECT_EQ(s.DX, 0.75);
    EXPECT_EQ(s.DelayRaise, 300);
    // Neither this nor the safe margin is in the settings text: 25 and 2 are what a missing key
    // gives.
    EXPECT_EQ(s.MaxUnlockAttempts, 25);
    EXPECT_EQ(s.ATCSafeMargin, 2);
    // Set-up does not assume a spindle station; it stays unknown until the tables are configured.
    EXPECT_EQ(s.spindleStation.load(), kAtcUnknownStation);
    EXPECT_TRUE(rig.op.Boxes().empty());

    // The table in force is the tool changer's copy; each chained entry ends in the controller's.
    ASSERT_NE(rig.context.hooks, &rig.Fixture().hooks);
    rig.Fixture().ClearCalls();
    EXPECT_EQ(BeginJogSession(&rig.context), 1);
    char text[16];
    ControllerErrorText(&rig.context, text, sizeof text);
    rig.context.hooks->internal41(&rig.context, 0, 0);
    // The order matters as well as the set: each call above must reach the controller's entry
    // once, the jog session adding its output 21 before 44.
    EXPECT_EQ(rig.Fixture().Calls(), (std::vector<int>{21, 44, 36, 41})) << "21 is the jog output of the session";
}

// Opening a port is not enough; a board that stays locked is passed over like a missing one. Port
// 1 is the first that unlocks, and it is written back in place of 2 so that the next start begins
// there.
TEST(ToolChangerSetup, FallsBackToAnotherPortAndRemembersIt)
{
    AtcRig rig;
    rig.AddBoard(2).SetNeverUnlocks(true);   // the configured port answers but its board never unlocks
    rig.AddBoard(1);                         // port 0 has no device at all
    rig.Ini("[Settings]\nCapabilities=67\nATCPort=2\n");
    ASSERT_EQ(rig.Init(), 1);
    EXPECT_EQ(IsAtcActive(), 1);
    EXPECT_EQ(AtcPort(), 1);
    EXPECT_NE(rig.IniText().find("ATCPort=1"), std::string::npos);
    EXPECT_FALSE(rig.Board(1).Locked());
}

// A missing board does not fail the set-up: Init returns 1, so callers must ask IsAtcActive. The
// controller's own hook table stays in force.
TEST(ToolChangerSetup, WithoutABoardTheToolChangerStaysOffAndNothingIsChained)
{
    AtcRig rig;
    rig.Ini("[Settings]\nCapabilities=67\n");
    EXPECT_EQ(rig.Init(), 1) << "the context's set-up goes on without its tool changer";
    EXPECT_EQ(IsAtcActive(), 0);
    EXPECT_EQ(rig.context.hooks, &rig.Fixture().hooks);
    EXPECT_NE(rig.context.toolChanger, nullptr) << "the state is there all the same";
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"Error Initializing ATC Hardware.\nATC Not Enabled"});
    EXPECT_EQ(InitToolChanger(&rig.context, 0), 1) << "inactive now: only the state is made";
}

// The second parse replaces the bits rather than adding to them: 255 combined with 9 would still
// be 255, but the result is 9. Both "/" and "-" introduce the option.
TEST(ToolChangerSetup, DebuggingModeTellsBothThingsAndSucceeds)
{
    AtcRig rig;
    rig.Ini("[Settings]\nCapabilities=67\n");
    rig.Args({"zormill", "/TDA"});
    ASSERT_EQ(rig.Init(), 1);
    EXPECT_EQ(AtcDebugBits(), 255);
    EXPECT_EQ(IsAtcActive(), 0);
    EXPECT_EQ(rig.context.hooks, &rig.Fixture().hooks);
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{
                                  "Error Initializing ATC Hardware.\nATC Not Enabled",
                                  "The software will be put in ATC Debugging Mode.\nYou should not RUN a program or "
                                  "INSERT/REMOVE a\nTOOL in this mode.  Use only the OPERATE ATC dialog"}));
    rig.Args({"zormill", "-TD9"});
    ParseAtcOptions(&rig.context);
    EXPECT_EQ(AtcDebugBits(), 9);
    EXPECT_EQ(IsAtcDebugMode(), 1);
}

TEST(ToolChangerSetup, SimulatedChangerNeedsOnlyTheOptionAndTouchesNoDevice)
{
    AtcRig rig;
    // 3 is the 67 of the other tests without the 64, which leaves the changer off until the option
    // is given.
    rig.Ini("[Settings]\nCapabilities=3\n");
    ASSERT_EQ(rig.Init(true), 1);
    EXPECT_EQ(IsAtcActive(), 0) << "no capability, no option";

    rig.Args({"zormill", "-SIMATC"});
    ParseAtcOptions(&rig.context);
    // Parsing the option does not activate anything by itself, so the set-up has to run again.
    ASSERT_EQ(InitToolChanger(&rig.context, 0), 1);
    EXPECT_EQ(IsAtcActive(), 1);
    EXPECT_EQ(GetSimulatedSensorByte(4), 0x80) << "station 2's raised line reads inverted: lowered";
    EXPECT_EQ(AccStationRaised(1), 0);
    EXPECT_NE(rig.context.hooks, &rig.Fixture().hooks);
}

// The sensor is forced before Init, because the no-spindle flag is expected as soon as set-up
// ends. Closing then frees the state, locks the board, closes the port and still reaches the
// controller's own close, entry 0.
TEST(ToolChangerSetup, AnOpenDrawbarKeepsTheSpindleOffAndClosingReleasesEverything)
{
    AtcRig rig;
    rig.AddBoard(0).ForceSensor(20, 1);
    rig.Ini(kAtcMill);
    ASSERT_EQ(rig.Init(), 1);
    EXPECT_TRUE(rig.context.flags.load() & kFlagNoSpindle);

    rig.Fixture().ClearCalls();
    ShutdownMachineContext(&rig.context);
    EXPECT_EQ(rig.context.toolChanger, nullptr);
    EXPECT_TRUE(rig.Board().Locked()) << "released: the lock is reset";
    EXPECT_EQ(rig.Port().OpenCount(), 0);
    EXPECT_TRUE(rig.Fixture().WasCalled(0)) << "then the controller's own close";
}

}  // namespace
