// The simulated accessory board: under the simulated controller the ports drive sensor bytes computed
// from the cell model and the machine context instead of a device.
#include "core/context/MachineContext.h"
#include "core/machine/HardwareIO.h"
#include "core/testing/RecordingCellModel.h"
#include "driver/emulated/EmulatedParallelPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets up simulation with no tool or station near the spindle, so a sensor bit appears only when a
// test causes it.
class SimulatedPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        LptResetAll();
        ClearSimulatedSensorBytes();
        SetSimulatedSensorsAllowed(true);
        context = std::make_unique<MachineContext>();
        // Type 3 selects simulation, so LptOpen succeeds below with no device registered.
        context->controllerType = 3;
        SetMachineContext(context.get());
        ASSERT_EQ(LptOpen(0), 1);
        ASSERT_TRUE(LptSimulation());
        // Spindle marker at the origin; stations far away unless a test moves one under it.
        model.SetVertex(500, 1, {0, 0, 0});
        // Vertices 311 to 314 stand for stations 0 to 3, placed 10 to 13 away from the marker.
        for (int s = 0; s < 4; ++s)
            model.SetVertex(311 + s, 1, {10.0 + s, 0, 0});
    }
    void TearDown() override
    {
        LptResetAll();
        ClearSimulatedSensorBytes();
        // The permission and the sensor bytes are shared by the process, so they are put back for
        // tests that do not expect simulation.
        SetSimulatedSensorsAllowed(false);
        SetMachineContext(nullptr);
    }
    std::unique_ptr<MachineContext> context;
    RecordingCellModel model;
    // Declared after the model, so it is destroyed first and the model is no longer installed when
    // it goes.
    ScopedCellModel use{&model};
};

TEST_F(SimulatedPort, StationOutputsRaiseTheirSensorsStationOneInverted)
{
    // The low four bits, 6 to 9, pick station 0 to 3 and bit 7 switches it. The group bits are
    // 0x40, 0x80, 0x20 and 0x10 in station order. The rows build on each other: 0x07 switches
    // station 1 off, and its inverted sensor turns 0x30 into 0xB0.
    struct Case {
        std::uint8_t byte;
        std::uint8_t group4;
    } cases[] = {
        {0x86, 0x40},   // station 0 on
        {0x87, 0x40},   // station 1 on: its sensor is inverted
        {0x88, 0x60},   // station 2 on
        {0x89, 0x70},   // station 3 on
        {0x06, 0x30},   // station 0 off
        {0x07, 0xB0},   // station 1 off
        {0x08, 0x90},
        {0x09, 0x80},
    };
    for (const Case& c : cases) {
        LptWriteData(0, c.byte, -1);
        EXPECT_EQ(GetSimulatedSensorByte(4), c.group4) << std::hex << int(c.byte);
    }
    LptWriteData(0, 0x04, -1);   // select input group 4
    // The status read returns the byte of the selected group, where only station 1's inverted bit
    // is left.
    EXPECT_EQ(LptReadStatus(0), 0x80);
    LptWriteData(0, 0x88, -1);
    // The output write changed the low four bits to 8, so group 4 has to be selected again before
    // its status is tested.
    LptWriteData(0, 0x04, -1);
    EXPECT_EQ(LptTestStatusBit(0, 5), 1) << "station output 2 on raises bit 0x20 of group 4";
}

TEST_F(SimulatedPort, DrawbarFollowsBitSevenAndSingleBitChangesWriteTheShadow)
{
    LptWriteData(0, 0x0A, -1);
    EXPECT_EQ(GetSimulatedSensorByte(5), 0x00);
    // The bit change sends the whole shadow, 0x0A | 0x80 = 0x8A. The low four bits stay 10, so the
    // write still addresses the drawbar.
    LptSetDataBit(0, 7, true);
    EXPECT_EQ(LptDataShadow(0), 0x8A);
    EXPECT_EQ(GetSimulatedSensorByte(5), 0x40);
    LptSetDataBit(0, 7, false);
    EXPECT_EQ(GetSimulatedSensorByte(5), 0x00);
    LptSetControlBit(0, 1, true);
    EXPECT_EQ(LptControlShadow(0), 0x02);
}

TEST_F(SimulatedPort, ToolInSpindleFromTheHolderOrTheStationUnderIt)
{
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x00) << "empty holder, no station under the spindle";

    model.Attach(100, 900);
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x40) << "a tool attached to the holder";
    // With the holder empty again, the results below depend on the station alone.
    model.Detach(100, 900);

    // Vertex 313 is station 2, now 0.003 from the marker.
    model.SetVertex(313, 1, {0.003, 0.0, 0.0});   // station 2 within 0.005
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x00) << "station 2 under the spindle holds no tool";
    model.Attach(303, 103);
    // Clears the log so that the last call checked below belongs to this write.
    model.ClearCalls();
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x40);
    const auto calls = model.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "holds 303 103");

    // The tool is still attached at station 2; only the distance has passed the 0.005 limit.
    model.SetVertex(313, 1, {0.006, 0.0, 0.0});
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x00) << "0.006 away is not under the spindle";
}

TEST_F(SimulatedPort, GroupOneSensorsBySensorNumber)
{
    {
        // The outputs are guarded by ioLock. The block releases it before the port write, which
        // looks at the same output.
        std::lock_guard lock(context->ioLock);
        context->outputs.state.SetBit(0, true);
    }
    // The third argument is the sensor number within group 1: 4 refreshes bit 0x40 from output 0,
    // and 5 refreshes bit 0x80 from the stations.
    LptWriteData(0, 0x01, 4);
    EXPECT_EQ(GetSimulatedSensorByte(1), 0x40) << "spindle turning with output 0";
    LptWriteData(0, 0x01, 5);
    EXPECT_EQ(GetSimulatedSensorByte(1), 0x40) << "no station in position";
    model.SetVertex(314, 1, {0.0, 0.004, 0.0});
    LptWriteData(0, 0x01, 5);
    // Station 3 is 0.004 away, so 0x80 joins the 0x40 already there.
    EXPECT_EQ(GetSimulatedSensorByte(1), 0xC0);
    LptWriteData(0, 0x01, 3);   // other sensor numbers change nothing
    EXPECT_EQ(GetSimulatedSensorByte(1), 0xC0);
    {
        std::lock_guard lock(context->ioLock);
        context->outputs.state.SetBit(0, false);
    }
    LptWriteData(0, 0x01, 4);
    // Sensor 4 clears only its own bit; the station bit keeps its value until sensor 5 is asked
    // for again.
    EXPECT_EQ(GetSimulatedSensorByte(1), 0x80);
}

TEST_F(SimulatedPort, NothingChangesWithoutTheEditionOrTheModel)
{
    SetSimulatedSensorsAllowed(false);
    // This byte would raise the drawbar bit in group 5 if simulated sensors were allowed.
    LptWriteData(0, 0x8A, -1);
    EXPECT_EQ(GetSimulatedSensorByte(5), 0x00);
    EXPECT_EQ(LptDataShadow(0), 0x8A) << "the shadow still follows";

    SetSimulatedSensorsAllowed(true);
    SetCellModel(nullptr);
    // The bit is set beforehand, so the 0 below shows that the write computed the sensor again
    // rather than left it alone.
    SetSimulatedSensorByte(0, 0x40);
    LptWriteData(0, 0x00, 0);
    EXPECT_EQ(GetSimulatedSensorByte(0), 0x00) << "without a cell model no tool is seen";
    for (std::uint8_t select : {2, 3, 4, 5, 11, 15}) {
        LptWriteData(0, static_cast<std::uint8_t>(0x80 | select), -1);
    }
    for (int g = 0; g < kSimulatedSensorGroups; ++g)
        EXPECT_EQ(GetSimulatedSensorByte(g), 0) << "group " << g;
    // A group number outside the range reads as 0.
    EXPECT_EQ(GetSimulatedSensorByte(16), 0);
    EXPECT_EQ(GetSimulatedSensorByte(-1), 0);
}

TEST_F(SimulatedPort, NoDeviceIsOpenedInSimulation)
{
    // The emulated port is registered under the name, so an open that went to the device would be
    // counted. LptOpen still reports 1.
    emu::EmulatedParallelPort port(1);
    ASSERT_EQ(LptOpen(1), 1);
    EXPECT_EQ(port.OpenCount(), 0);
    LptWriteData(1, 0x55, -1);
    LptSetControlBit(1, 0, true);
    EXPECT_TRUE(port.Writes().empty());
}

}  // namespace
