// The accessory board protocol on the emulated board: input lines, the exchange of an output, the
// safety lock's opening, the actuators whose sensors do not follow.
#include "BoardRig.h"

#include "core/toolchanger/AccessoryBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Event = emu::EmulatedAccessoryBoard::Event;

TEST(AccessoryBoard, InputsSelectTheirGroupAndReadTheirLine)
{
    BoardRig rig;
    ASSERT_EQ(AccOpen(0), 1);
    std::vector<int> selected;
    std::uint8_t status = 0;
    // Stands in for the status lines: it notes the data byte present at each read and answers with
    // the current value of status, which the loop sets before each call.
    rig.port.SetStatusSource([&](std::uint8_t data) {
        selected.push_back(data);
        return status;
    });
    struct Case {
        int input;
        std::uint8_t select;
        std::uint8_t status;
        int expected;
    } cases[] = {
        {0, 0x00, 0x40, 1},   // line 0: mask 0x40
        {0, 0x00, 0xBF, 0},
        {5, 0x01, 0x80, 0},   // line 1 reads inverted
        {5, 0x01, 0x00, 1},
        {6, 0x01, 0x20, 1},   // line 2: mask 0x20
        {17, 0x04, 0x80, 0},  // group 4, mask 0x80, inverted
        {17, 0x04, 0x7F, 1},
        {23, 0x05, 0x10, 1},  // line 3: mask 0x10
        {23, 0x05, 0xEF, 0},
    };
    for (const Case& c : cases) {
        selected.clear();
        status = c.status;
        EXPECT_EQ(AccReadInput(c.input), c.expected) << "input " << c.input << " status " << int(c.status);
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0], c.select) << "input " << c.input;
    }

    // The drawbar decides the tool-in-spindle answer: unclamped gives 2 without reading input 0.
    selected.clear();
    status = 0x40;  // group 5 line 0: drawbar unclamped
    // The drawbar sensor is input 20, so only group 5 is selected.
    EXPECT_EQ(AccToolInSpindle(), 2);
    EXPECT_EQ(selected, std::vector<int>{0x05});
}

TEST(AccessoryBoard, AnOutputIsDataThenClockOnThenOffFiveMillisecondsApart)
{
    BoardRig rig;
    ASSERT_EQ(AccOpen(0), 1);
    // Drops the writes made while opening, so the log holds just this exchange.
    rig.board.ClearLog();
    const plat::TimePoint start = rig.clock.now();
    AccSetOutput(7, 1);
    const std::vector<Event> log = rig.board.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].flags, 1);
    // The output number is in the low bits and 0x80 means on: 0x80 + 7.
    EXPECT_EQ(log[0].data, 0x87);
    EXPECT_EQ(log[1].control & 1, 1);
    EXPECT_EQ(log[2].control & 1, 0);
    EXPECT_EQ(log[0].time, start);
    EXPECT_EQ(log[1].time - log[0].time, 5ms);
    EXPECT_EQ(log[2].time - log[1].time, 5ms);
    // There is also a wait after the clock goes off, so one output takes 15 ms in all.
    EXPECT_EQ(rig.clock.now() - log[2].time, 5ms);
    EXPECT_TRUE(rig.board.Output(7));
}

TEST(AccessoryBoard, OpensAGoodBoardThroughTheLockTwice)
{
    BoardRig rig;
    ASSERT_TRUE(rig.board.Locked());
    EXPECT_EQ(AccOpen(0), 1);
    EXPECT_FALSE(rig.board.Locked());
    EXPECT_EQ(rig.port.Data(), 0) << "the last write leaves the data lines at 0";
    for (int o = 0; o < kAccOutputs; ++o)
        EXPECT_FALSE(rig.board.Output(o)) << o;
    // Unlocked, reset (locked again) and unlocked a second time: two status texts.
    const auto texts = rig.op.CallsOf("status");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Unlocked in 6 clocks");
    EXPECT_EQ(texts[1].text, "Unlocked in 7 clocks");
    // 17 clocks: the 6 and 7 named in the texts, and 4 in between that no text reports.
    EXPECT_EQ(rig.board.LockClocks(), 6 + 4 + 7);
    // Going through the lock twice does not open the port twice.
    EXPECT_EQ(rig.port.OpenCount(), 1);

    AccRelease();
    EXPECT_TRUE(rig.board.Locked());
    EXPECT_EQ(rig.port.OpenCount(), 0) << "a released board that locked closes its port";
}

TEST(AccessoryBoard, ABoardThatNeverUnlocksFailsAfterItsClockBits)
{
    BoardRig rig;
    rig.board.SetNeverUnlocks(true);
    const double start = rig.Seconds();
    EXPECT_EQ(AccOpen(0), 0);
    // The attempts are bounded, so a dead board makes AccOpen return 0 rather than hang.
    EXPECT_EQ(rig.board.LockClocks(), 25);
    EXPECT_GE(rig.Seconds() - start, 0.6);
    EXPECT_TRUE(rig.op.CallsOf("status").empty());
    EXPECT_EQ(AccHardwareLocked(), 1);
}

TEST(AccessoryBoard, OpenRefusesBadPortsAndTouchesNoDeviceInSimulation)
{
    BoardRig rig;
    EXPECT_EQ(AccOpen(4), 0);
    EXPECT_EQ(AccOpen(-1), 0);
    rig.port.FailOpen(true);
    EXPECT_EQ(AccOpen(0), 0);

    // Controller type 3 is the simulation. The port is still set to fail, so an attempt to open it
    // would show up as a 0 here.
    rig.context.controllerType = 3;
    const double start = rig.Seconds();
    EXPECT_EQ(AccOpen(1), 1) << "port 1 has no device at all";
    EXPECT_EQ(rig.Seconds(), start) << "no delay runs in simulation";
    EXPECT_TRUE(rig.board.Log().empty());

    // Released, the simulated board lets its port go: a real controller set up next opens the board itself.
    AccRelease();
    rig.port.FailOpen(false);
    rig.context.controllerType = 1;
    EXPECT_EQ(AccOpen(0), 1);
    EXPECT_FALSE(rig.board.Locked());
    EXPECT_EQ(rig.port.OpenCount(), 1);
}

TEST(AccessoryBoard, ActuatorsReportASensorThatDoesNotFollow)
{
    // The actuators compare the sensor right after switching and return 1 when it disagrees. With
    // the usual delays a healthy board would report 1 as well.
    emu::EmulatedAccessoryBoard::Settings instant;
    instant.stationDelay = 0ms;
    instant.drawbarDelay = 0ms;
    BoardRig rig(instant);
    ASSERT_EQ(AccOpen(0), 1);

    EXPECT_EQ(AccSetStation(2, 1), 0);
    EXPECT_EQ(AccStationRaised(2), 1);
    EXPECT_EQ(AccSetDrawbar(1), 0);
    EXPECT_EQ(AccDrawbarUnclamped(), 1);
    EXPECT_EQ(AccToolInSpindle(), 2);
    EXPECT_EQ(AccSetDrawbar(0), 0);
    EXPECT_EQ(AccSetStation(4, 1), 1) << "a station outside 0..3 is refused";
    // Stations start at output 6, so 6 + 4 would switch output 10 and move the drawbar.
    EXPECT_FALSE(rig.board.Output(10)) << "station 4 would have been the drawbar's output";

    // The sensor keeps the state the steps above left it in. Station 2 is still raised, so
    // lowering it is reported as failed; the drawbar was clamped last, so unclamping fails in the
    // same way.
    rig.board.FailSensor(16 + 2, true);   // stuck raised
    EXPECT_EQ(AccSetStation(2, 0), 1);
    rig.board.FailSensor(20, true);       // stuck clamped
    EXPECT_EQ(AccSetDrawbar(1), 1);
}

TEST(AccessoryBoard, NamedSensorsFollowTheBoard)
{
    BoardRig rig;
    ASSERT_EQ(AccOpen(0), 1);
    rig.board.SetAirPressureOk(false);
    rig.board.SetSpindleRotating(true);
    rig.board.SetToolInSpindle(true);
    EXPECT_EQ(AccAirPressureOk(), 0);
    EXPECT_EQ(AccSpindleRotating(), 1);
    // The drawbar is clamped here, so the answer comes from the tool sensor and not from the fixed
    // 2.
    EXPECT_EQ(AccToolInSpindle(), 1);
    EXPECT_EQ(AccToolInPosition(), 0);
    EXPECT_EQ(AccHardwareLocked(), 0);

    // A station's sensor follows after the board's delay; the immediate check sees it still down.
    EXPECT_EQ(AccSetStation(0, 1), 1);
    AccDelay(200);
    EXPECT_EQ(AccStationRaised(0), 1);
    EXPECT_EQ(AccToolInPosition(), 1);

    // Besides locking the board, this drops output 6, which station 0 had kept on until now.
    rig.board.PowerReset();
    EXPECT_EQ(AccHardwareLocked(), 1);
    EXPECT_FALSE(rig.board.Output(6)) << "a reset switches every output off";
}

}  // namespace
