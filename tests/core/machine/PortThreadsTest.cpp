// The port layer used from several threads at once, as the run thread, the service thread and the
// user interface do: bit changes on one port never lose another thread's bit, and card requests
// run while the card is closed and opened again.
#include "core/context/MachineContext.h"
#include "core/machine/HardwareIO.h"
#include "core/machine/PortIO.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "driver/emulated/EmulatedParallelPort.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(PortThreads, BitChangesOnOnePortKeepEveryBit)
{
    LptResetAll();
    MachineContext context;
    context.controllerType = 1;
    SetMachineContext(&context);
    emu::EmulatedParallelPort port(0);
    ASSERT_EQ(LptOpen(0), 1);

    std::vector<std::thread> threads;
    for (int bit = 0; bit < 4; ++bit)
        threads.emplace_back([bit] {
            for (int i = 0; i < 200; ++i) {
                LptSetDataBit(0, bit, i % 2 == 0);
                LptSetControlBit(0, bit, i % 2 == 0);
                LptReadStatus(0);
            }
            LptSetDataBit(0, bit, true);
            LptSetControlBit(0, bit, true);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(LptDataShadow(0), 0x0F);
    EXPECT_EQ(port.Data(), 0x0F);
    EXPECT_EQ(port.Control(), 0x0F);
    LptResetAll();
    SetMachineContext(nullptr);
}

TEST(PortThreads, RegisterAccessWhileTheCardIsReopened)
{
    plat::VirtualClock clock;
    emu::EmulatedAxiscard rig(clock);
    ASSERT_EQ(OpenPortIo(1, 0), 1);
    std::atomic<bool> done{false};
    std::thread user([&] {
        std::uint8_t value = 0;
        while (!done) {
            TryWritePortByte(9, 0x42);
            TryReadPortByte(9, value);
            ReadPortByte(12);
        }
    });
    for (int i = 0; i < 50; ++i) {
        ClosePortIo();
        EXPECT_EQ(OpenPortIo(1, 0), 1);
    }
    done = true;
    user.join();
    WritePortByte(9, 0x24);
    EXPECT_EQ(ReadPortByte(9), 0x24) << "the card answers after the last reopen";
    ClosePortIo();
}

}  // namespace
