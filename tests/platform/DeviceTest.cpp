#include "platform/Device.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// A register file behind one device control, like the motion card's: request {action, offset,
// value} as three 32-bit words; action 0 reads, 1 writes.
class RegisterDevice : public plat::Device {
public:
    static constexpr std::uint32_t kCode = 0x222000;
    bool exclusive() const override { return true; }
    plat::IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) override
    {
        if (code != kCode || in.size() < 12 || out.size() < 12)
            return {plat::status::kInvalidParameter, 0};
        std::uint32_t req[3];
        std::memcpy(req, in.data(), 12);
        const std::uint32_t index = req[1] / 4;
        if (index >= regs.size() || req[0] > 1)
            return {plat::status::kInvalidParameter, 0};
        if (req[0] == 1)
            regs[index] = req[2];
        else
            req[2] = regs[index];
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

    auto rd = request(0, 4 * 5, 0);
    r = h.control(RegisterDevice::kCode, rd);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(word(rd, 2), 0xA5u);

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
    plat::DeviceHandle second = ns.open("\\\\.\\axiscard0");
    EXPECT_FALSE(second);
    EXPECT_EQ(second.openStatus(), plat::status::kSharingViolation);
    first.close();
    EXPECT_TRUE(ns.open("Axiscard0"));
}
