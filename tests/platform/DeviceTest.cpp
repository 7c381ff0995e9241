/*
 * Drives device lookup, open, control, close and removal through two fake devices: one keeps a
 * small register file behind a single control code, the other counts its opens and closes and can
 * refuse to open. Each test registers a fake in a namespace object of its own, opens it by name to
 * get a handle, then checks what the handle reports. Several tests also keep a shared_ptr to the
 * fake, so they can inspect what reached it even after the handle has closed or the name is gone.
 * The last test races four threads for one exclusive device.
 */
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A register file behind one device control, like the motion card's: request {action, offset,
// value} as three 32-bit words; action 0 reads, 1 writes.
class RegisterDevice : public plat::Device {
public:
    static constexpr std::uint32_t kCode = 0x222000;
    bool exclusive() const override { return true; }
    plat::IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) override
    {
        // Both spans must hold the full 12 bytes, because the reply is the request echoed back
        // with its value word filled in. A refusal leaves the output untouched.
        if (code != kCode || in.size() < 12 || out.size() < 12)
            return {plat::status::kInvalidParameter, 0};
        std::uint32_t req[3];
        std::memcpy(req, in.data(), 12);
        // The offset counts bytes, so 20 selects register 5. An offset between registers rounds
        // down (22 also gives 5), and 64 or more is refused by the next check.
        const std::uint32_t index = req[1] / 4;
        if (index >= regs.size() || req[0] > 1)
            return {plat::status::kInvalidParameter, 0};
        if (req[0] == 1)
            regs[index] = req[2];
        else
            req[2] = regs[index];
        // The request was copied to req before this write, so in and out may be the same memory.
        std::memcpy(out.data(), req, 12);
        return {plat::status::kSuccess, 12};
    }
    std::array<std::uint32_t, 16> regs{};
};

std::array<std::byte, 12> request(std::uint32_t action, std::uint32_t offset, std::uint32_t value)
{
    std::array<std::byte, 12> b;
    const std::uint32_t w[3] = {action, offset, value};
    std::memcpy(b.data(), w, 12);
    return b;
}

// i counts words, not bytes, and must be 0 to 2: word(b, 2) copies bytes 8 to 11, the value word.
std::uint32_t word(const std::array<std::byte, 12>& b, int i)
{
    std::uint32_t w;
    std::memcpy(&w, b.data() + 4 * i, 4);
    return w;
}

}  // namespace

TEST(Device, ControlRoundTripThroughSharedBuffer)
{
    plat::DeviceNamespace ns;
    auto dev = std::make_shared<RegisterDevice>();
    ASSERT_TRUE(ns.add("Axiscard0", dev));
    plat::DeviceHandle h = ns.open("\\\\.\\Axiscard0");
    ASSERT_TRUE(h);

    auto w = request(1, 4 * 5, 0xA5);
    plat::IoResult r = h.control(RegisterDevice::kCode, w);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 12u);
    EXPECT_EQ(dev->regs[5], 0xA5u);

    // The value word goes in as 0, so the 0xA5 found afterwards can only have come from the
    // device.
    auto rd = request(0, 4 * 5, 0);
    r = h.control(RegisterDevice::kCode, rd);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(word(rd, 2), 0xA5u);

    // Offset 0 is in range, so action 7 is the sole reason for the refusal.
    auto bad = request(7, 0, 0);
    r = h.control(RegisterDevice::kCode, bad);
    EXPECT_EQ(r.status, plat::status::kInvalidParameter);
    EXPECT_EQ(r.bytes, 0u);
}

TEST(Device, ExclusiveDeviceRefusesSecondOpenUntilClosed)
{
    plat::DeviceNamespace ns;
    ASSERT_TRUE(ns.add("Axiscard0", std::make_shared<RegisterDevice>()));
    plat::DeviceHandle first = ns.open("AXISCARD0");
    ASSERT_TRUE(first);
    // Prefix and letter case differ from the registered name, yet this has to find the same
    // device: a failed lookup would give kObjectNameNotFound instead of the sharing violation.
    plat::DeviceHandle second = ns.open("\\\\.\\axiscard0");
    EXPECT_FALSE(second);
    EXPECT_EQ(second.openStatus(), plat::status::kSharingViolation);
    first.close();
    EXPECT_TRUE(ns.open("Axiscard0"));
}

namespace {

// Counts its opens and closes; refuses opens while "not started".
class CountingDevice : public plat::Device {
public:
    explicit CountingDevice(bool exclusive) : exclusive_(exclusive) {}
    bool exclusive() const override { return exclusive_; }
    std::uint32_t open() override
    {
        // Returning before the count keeps opens to the successful ones, so it can be compared
        // with closes.
        if (!started)
            return plat::status::kDeviceNotReady;
        ++opens;
        return plat::status::kSuccess;
    }
    void close() override { ++closes; }
    plat::IoResult control(std::uint32_t, std::span<const std::byte>, std::span<std::byte> out) override
    {
        // Claims more than it was given: the handle never reports more than the out buffer.
        return {plat::status::kSuccess, out.size() + 100};
    }
    std::atomic<bool> started{true};
    // The counters are atomic because the threaded test opens and closes from four threads.
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};

private:
    bool exclusive_;
};

}  // namespace

TEST(Device, OpenFailuresCarryTheirStatus)
{
    plat::DeviceNamespace ns;
    auto notStarted = std::make_shared<CountingDevice>(true);
    notStarted->started = false;
    ASSERT_TRUE(ns.add("\\\\.\\TVCLPT1", notStarted));
    EXPECT_FALSE(ns.add("tvclpt1", std::make_shared<CountingDevice>(false)));  // same name
    EXPECT_FALSE(ns.add("", std::make_shared<CountingDevice>(false)));
    EXPECT_FALSE(ns.add("\\\\.\\", std::make_shared<CountingDevice>(false)));

    struct Case {
        const char* name;
        std::uint32_t status;
    };
    // An unknown name, a device whose own open refuses, and an empty name. The second shows that
    // the status returned by the device's open() reaches the handle unchanged.
    const Case cases[] = {
        {"\\\\.\\Axiscard0", plat::status::kObjectNameNotFound},
        {"TVCLPT1", plat::status::kDeviceNotReady},
        {"", plat::status::kObjectNameNotFound},
    };
    for (const Case& c : cases) {
        plat::DeviceHandle h = ns.open(c.name);
        EXPECT_FALSE(h) << c.name;
        EXPECT_EQ(h.openStatus(), c.status) << c.name;
        std::byte buf[4]{};
        EXPECT_EQ(h.control(1, buf).status, plat::status::kInvalidHandle);
        EXPECT_EQ(h.read(buf).status, plat::status::kInvalidHandle);
        EXPECT_EQ(h.write(buf).status, plat::status::kInvalidHandle);
    }
    // A refused open is not counted: once started, the exclusive device opens.
    notStarted->started = true;
    // The handle is a temporary that closes at the end of this statement, which accounts for the
    // single close expected next.
    EXPECT_TRUE(ns.open("TVCLPT1"));
    EXPECT_EQ(notStarted->closes.load(), 1);
}

TEST(Device, HandlesCloseOnceAndOutliveRemoval)
{
    plat::DeviceNamespace ns;
    auto dev = std::make_shared<CountingDevice>(false);
    ASSERT_TRUE(ns.add("COM1", dev));
    {
        plat::DeviceHandle a = ns.open("com1");
        plat::DeviceHandle b = ns.open("\\\\.\\COM1");  // not exclusive: both open
        ASSERT_TRUE(a && b);
        plat::DeviceHandle moved = std::move(a);
        EXPECT_FALSE(a);
        b = std::move(moved);  // closes b's own open
        EXPECT_EQ(dev->closes.load(), 1);

        // Removal takes away the name only: b stays open, and its control call below still reaches
        // the device.
        ASSERT_TRUE(ns.remove("COM1"));
        EXPECT_FALSE(ns.contains("COM1"));
        EXPECT_EQ(ns.open("COM1").openStatus(), plat::status::kObjectNameNotFound);
        std::byte out[8];
        // The device claims 8 + 100 = 108 bytes, and the handle must cut that to 8.
        const plat::IoResult r = b.control(5, std::span<const std::byte>{}, out);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.bytes, sizeof out);
        // Read and write are not offered by this device.
        EXPECT_EQ(b.read(out).status, plat::status::kNotSupported);
        EXPECT_EQ(b.write(out).status, plat::status::kNotSupported);
        b.close();
        // A repeated close must do nothing, and so must b's destructor after it, or closes would
        // pass 2.
        b.close();
    }
    EXPECT_EQ(dev->opens.load(), 2);
    EXPECT_EQ(dev->closes.load(), 2);
    EXPECT_FALSE(ns.remove("COM1"));
}

TEST(DeviceThreads, ExclusiveDeviceHasOneOpenAtATime)
{
    plat::DeviceNamespace ns;
    auto dev = std::make_shared<CountingDevice>(true);
    ASSERT_TRUE(ns.add("Axiscard0", dev));
    std::atomic<int> open{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                plat::DeviceHandle h = ns.open("Axiscard0");
                // Losing the race is normal here, so the number of successful opens varies from
                // run to run. That is why the end compares opens with closes and not with a fixed
                // number.
                if (!h)
                    continue;
                // fetch_add returns the count before adding, so anything but 0 means another
                // thread holds a handle too.
                if (open.fetch_add(1) != 0)
                    overlap = true;
                // This has to run before h is destroyed at the end of the loop body. After the
                // close, another thread could open first and be reported as a false overlap.
                open.fetch_sub(1);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(dev->opens.load(), dev->closes.load());
}
