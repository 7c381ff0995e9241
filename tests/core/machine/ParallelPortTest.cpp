// The parallel-port path: records sent to the port device, the shadow bytes that single-bit changes
// work on, status reads, failures, and the names and host devices the ports map to.
#include "core/context/MachineContext.h"
#include "core/machine/HardwareIO.h"
#include "driver/emulated/EmulatedParallelPort.h"
#include "platform/ParallelPort.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Write = emu::EmulatedParallelPort::Write;

// Port handles, shadow bytes, registered device names and host paths are shared by the whole
// process, so the fixture clears them around a test to keep one from seeing what another left.
class ParallelPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        LptResetAll();
        context = std::make_unique<MachineContext>();
        // Type 1 sends port traffic to a device. Type 3, which the simulated-port fixture sets,
        // answers from computed sensor bytes and opens no device.
        context->controllerType = 1;
        SetMachineContext(context.get());
    }
    void TearDown() override
    {
        LptResetAll();
        // The shared pointer is cleared while the context still exists; the unique_ptr frees it
        // later, when the fixture object goes.
        SetMachineContext(nullptr);
        for (int i = 0; i < plat::kParallelPortCount; ++i) {
            plat::DeviceNamespace::global().remove(plat::ParallelPortDeviceName(i));
            // An empty path drops a host path set by a test, so the port maps to its default
            // device again.
            plat::SetParallelPortPath(i, {});
        }
    }
    std::unique_ptr<MachineContext> context;
};

TEST_F(ParallelPort, WritesCarryTheShadowSoBitsChangeOneAtATime)
{
    emu::EmulatedParallelPort port(1);
    ASSERT_TRUE(port.Registered());
    ASSERT_EQ(LptOpen(1), 1);
    EXPECT_EQ(LptOpen(1), 1);
    EXPECT_EQ(port.OpenCount(), 1) << "a second open keeps the first handle";

    // The data byte goes 0xA0, then 0xA1 with bit 0 set, 0x21 with bit 7 cleared, and 0x21 again.
    // The third argument, 3, does not show up in the record.
    LptWriteData(1, 0xA0, 3);
    LptSetDataBit(1, 0, true);
    LptSetDataBit(1, 7, false);
    LptSetDataBit(1, 5, true);   // already set: the record repeats the byte
    LptSetControlBit(1, 2, true);
    LptSetControlBit(1, 0, true);
    LptSetControlBit(1, 2, false);

    // A record is flag, data byte, control byte: flag 1 carries data, flag 2 carries control, and
    // the byte not carried is 0. Control starts from 0 and goes 0x04, 0x05, 0x01.
    const std::vector<Write> expected{
        {1, 0xA0, 0}, {1, 0xA1, 0}, {1, 0x21, 0}, {1, 0x21, 0}, {2, 0, 0x04}, {2, 0, 0x05}, {2, 0, 0x01},
    };
    EXPECT_EQ(port.Writes(), expected);
    EXPECT_EQ(port.Data(), 0x21);
    EXPECT_EQ(port.Control(), 0x01);
    EXPECT_EQ(LptDataShadow(1), 0x21);
    EXPECT_EQ(LptControlShadow(1), 0x01);
    EXPECT_EQ(LptDataShadow(0), 0x00) << "each port has its own shadows";

    LptClose(1);
    EXPECT_FALSE(LptIsOpen(1));
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(ParallelPort, StatusComesFromTheSecondByteOfTheRead)
{
    emu::EmulatedParallelPort port(0);
    // The status depends on the data byte last written, so the test can tell a fresh read from a
    // remembered one.
    port.SetStatusSource([](std::uint8_t data) { return static_cast<std::uint8_t>(data == 4 ? 0x90 : 0x01); });
    ASSERT_EQ(LptOpen(0), 1);
    LptWriteData(0, 4, -1);
    EXPECT_EQ(LptReadStatus(0), 0x90);
    // 0x90 is 1001 0000 in binary: bits 7 and 4 are set, bits 0 and 6 are clear.
    struct Case {
        int bit;
        int set;
    } cases[] = {{7, 1}, {4, 1}, {0, 0}, {6, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LptTestStatusBit(0, c.bit) != 0, c.set != 0) << "bit " << c.bit;
    // Data 2 turns the status into 0x01, so bit 0 now reads 1 where it read 0 above: testing a bit
    // reads the port again.
    LptWriteData(0, 2, -1);
    EXPECT_EQ(LptTestStatusBit(0, 0), 1);
}

TEST_F(ParallelPort, FailuresKeepTheShadowAndReadAsZero)
{
    emu::EmulatedParallelPort port(2);
    // With every status bit set on the device, a result of 0 can come only from the failed read.
    port.SetStatus(0xFF);
    ASSERT_EQ(LptOpen(2), 1);
    port.FailWrites(true);
    port.FailReads(true);
    // Both writes fail, yet the shadow becomes 0x0F and then 0x0F | 0x10 = 0x1F.
    LptWriteData(2, 0x0F, 0);
    LptSetDataBit(2, 4, true);
    EXPECT_EQ(LptDataShadow(2), 0x1F) << "the shadow holds what the program meant to write";
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(LptReadStatus(2), 0);
    port.FailWrites(false);
    // 0x1F without bit 0 is 0x1E, so bit 4, whose own write was lost, reaches the device now.
    LptSetDataBit(2, 0, false);
    EXPECT_EQ(port.Data(), 0x1E) << "the next write carries the whole shadow";

    EXPECT_EQ(LptReadStatus(3), 0) << "a port never opened reads 0";
    // Ports run from 0 to 3. An index outside that range is refused on open, ignored on write and
    // reads as 0.
    EXPECT_EQ(LptOpen(4), 0);
    EXPECT_EQ(LptOpen(-1), 0);
    LptWriteData(7, 1, 0);
    EXPECT_EQ(LptReadStatus(-2), 0);
}

TEST_F(ParallelPort, FailedOpenIsTracedAndLeavesThePortClosed)
{
    auto rec = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink use(rec);
    emu::EmulatedParallelPort port(0);
    port.FailOpen(true);
    EXPECT_EQ(LptOpen(0), 0);
    EXPECT_FALSE(LptIsOpen(0));
    EXPECT_TRUE(rec->contains("Unable to open IO Port Access Device for Read: ")) << rec->joined();
    // The refused open must leave no half-open state behind, or this second attempt on the same
    // port would not succeed.
    port.FailOpen(false);
    EXPECT_EQ(LptOpen(0), 1);
}

TEST_F(ParallelPort, NamesAndHostDevices)
{
    // The device name counts from 1 and the host path from 0, so index 3 is TVCLPT4 but
    // /dev/parport3.
    struct Case {
        int index;
        const char* name;
        const char* path;
    } cases[] = {{0, "TVCLPT1", "/dev/parport0"}, {3, "TVCLPT4", "/dev/parport3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ParallelPortDeviceName(c.index), c.name);
        EXPECT_EQ(plat::ParallelPortPath(c.index), c.path);
    }
    EXPECT_EQ(plat::ParallelPortPath(4), "");
    EXPECT_FALSE(plat::SetParallelPortPath(4, "/dev/null"));

    ASSERT_TRUE(plat::SetParallelPortPath(1, "/dev/parport7"));
    EXPECT_EQ(plat::ParallelPortPath(1), "/dev/parport7");
    ASSERT_TRUE(plat::SetParallelPortPath(1, ""));
    EXPECT_EQ(plat::ParallelPortPath(1), "/dev/parport1");

    // An emulated port registered under the name wins over the host device.
    emu::EmulatedParallelPort port(2);
    EXPECT_TRUE(plat::EnsureParallelPortDevice(plat::DeviceNamespace::global(), 2));
    ASSERT_EQ(LptOpen(2), 1);
    LptWriteData(2, 0x33, 0);
    EXPECT_EQ(port.Data(), 0x33);
}

TEST_F(ParallelPort, HostDeviceThatIsNotAPortFailsTheOpen)
{
    const std::string missing = std::string(WKAV_BINARY_DIR) + "/no-such-parport";
    const std::string plain = std::string(WKAV_BINARY_DIR) + "/plain-file-parport";
    // A file left by an earlier run would spoil the missing-device case.
    std::remove(missing.c_str());
    // The temporary stream closes at the end of the statement, so the byte is on disk before the
    // path is opened.
    std::ofstream(plain) << "x";

    ASSERT_TRUE(plat::SetParallelPortPath(0, missing));
    EXPECT_EQ(LptOpen(0), 0);
    // Drops whatever is registered under the name, so the next open cannot meet a device made for
    // the missing path.
    plat::DeviceNamespace::global().remove(plat::ParallelPortDeviceName(0));

    ASSERT_TRUE(plat::SetParallelPortPath(0, plain));
    // Opening the device directly shows its status and error number, which LptOpen reduces to 0.
    auto device = std::make_shared<plat::ParallelPortDevice>(plain);
    EXPECT_NE(device->open(), plat::status::kSuccess) << "an ordinary file cannot be claimed as a port";
    EXPECT_NE(device->LastError(), 0);
    EXPECT_EQ(LptOpen(0), 0);
    std::remove(plain.c_str());
}

TEST_F(ParallelPort, WriteRecordsThatCannotBeCarriedOut)
{
    emu::EmulatedParallelPort port(3);
    // The handle comes straight from the namespace, because the Lpt functions build well-formed
    // records and could not send the bad ones below.
    auto h = plat::DeviceNamespace::global().open(port.Name());
    ASSERT_TRUE(h);
    using B = std::byte;
    // The first byte is a set of flags, 1 for data and 2 for control, followed by exactly one byte
    // for each flag set, data first. Flag 0 alone is a valid record that carries nothing.
    struct Case {
        std::vector<B> record;
        bool ok;
    } cases[] = {
        {{}, false},
        {{B{1}}, false},                      // data flag without the byte
        {{B{3}, B{1}}, false},                // control byte missing
        {{B{1}, B{1}, B{2}}, false},          // a byte too many
        {{B{4}, B{1}}, false},                // unknown flag
        {{B{3}, B{1}, B{2}, B{3}}, false},    // longer than any record
        {{B{0}}, true},
        {{B{2}, B{0x0B}}, true},
        {{B{3}, B{0x55}, B{0x0C}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.write(c.record).ok(), c.ok) << "record of " << c.record.size() << " bytes";
    // The last record, 3 0x55 0x0C, sets both bytes and replaces the 0x0B written just before it.
    EXPECT_EQ(port.Data(), 0x55);
    EXPECT_EQ(port.Control(), 0x0C);
    // An answer is data, status, control, in that order. A buffer of two bytes is refused rather
    // than filled in part.
    std::array<std::byte, 3> answer{};
    port.SetStatus(0x78);
    auto r = h.read(answer);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 3u);
    EXPECT_EQ(answer[0], B{0x55});
    EXPECT_EQ(answer[1], B{0x78});
    EXPECT_EQ(answer[2], B{0x0C});
    std::array<std::byte, 2> tooSmall{};
    EXPECT_FALSE(h.read(tooSmall).ok());
}

}  // namespace
