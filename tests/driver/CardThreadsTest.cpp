// The card device used from several threads at once, as the control program's service, poll and user-interface
// threads do, while the card is stopped and started and the virtual clock runs.
#include "driver/Axiscard.h"
#include "driver/StepAction.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(CardThreads, RequestsStopStartAndCountingRunTogether)
{
    plat::VirtualClock clock;
    plat::DeviceNamespace names;
    Axiscard driver(names);
    emu::EmulatedAxiscard rig(clock, driver);
    auto h = names.open(rig.Name());
    ASSERT_TRUE(h);

    // Rate counter 0 runs freely so the card counts while the threads work.
    auto write = [&](std::uint32_t reg, std::uint32_t value) {
        auto b = StepActionBuffer{StepWriteActionData, reg * 4, value}.Encode();
        return h.control(IOCTL_STEP_ACTION, b);
    };
    ASSERT_TRUE(write(10, 3).ok());
    ASSERT_TRUE(write(3, 0x34).ok());
    ASSERT_TRUE(write(7, 0x30).ok());
    ASSERT_TRUE(write(0, 100).ok());
    ASSERT_TRUE(write(0, 0).ok());
    ASSERT_TRUE(write(12, 1).ok());

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                auto b = StepActionBuffer{t == 0 ? StepWriteActionData : StepReadActionData,
                                          static_cast<std::uint32_t>(t == 0 ? 60 : (t == 1 ? 48 : 16)),
                                          static_cast<std::uint32_t>(i & 0xFF)}
                             .Encode();
                const auto r = h.control(IOCTL_STEP_ACTION, b);
                // Either served whole or refused whole (while stopped); never a part.
                if (!((r.ok() && r.bytes == 12) || (r.status == 0xC000000D && r.bytes == 0))) ++bad;
            }
        });
    }
    threads.emplace_back([&] {
        while (!stop) {
            rig.Device().Stop();
            rig.Device().Start();
        }
    });
    threads.emplace_back([&] {
        while (!stop) {
            clock.advance(1ms);
            rig.Card().StepPosition(0);
        }
    });
    for (int t = 0; t < 3; ++t) threads[t].join();
    stop = true;
    for (std::size_t t = 3; t < threads.size(); ++t) threads[t].join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_TRUE(rig.Device().Started());
}

}  // namespace
