// The card path: opening the card device (and the second card family), register requests by offset and by
// register number, and failures reported as 0x80004005.
#include "core/machine/HardwareIO.h"
#include "core/machine/PortIO.h"
#include "driver/StepAction.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A card of either family as a program sees it: it records the requests and answers reads with a byte whose
// upper 24 bits are noise.
class ScriptedCard : public plat::Device {
public:
    // Refused requests return before they are recorded, so the list holds accepted ones only. A
    // read is recorded before its answer is filled in, which keeps the value as it was sent. With
    // the default byte the answer is 0xA5C3E15A. The caller's output span must have room for a
    // whole encoded buffer, as the copy doesn't check it.
    plat::IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) override
    {
        std::lock_guard lock(mutex);
        if (failing || code != IOCTL_STEP_ACTION || in.size() != StepActionBuffer::kSize)
            return {plat::status::kInvalidParameter, 0};
        StepActionBuffer b = StepActionBuffer::Decode(in);
        requests.push_back(b);
        if (b.action == StepReadActionData)
            b.value = 0xA5C3E100u | readByte;
        auto bytes = b.Encode();
        std::copy(bytes.begin(), bytes.end(), out.begin());
        return {plat::status::kSuccess, StepActionBuffer::kSize};
    }
    std::mutex mutex;
    std::vector<StepActionBuffer> requests;
    std::uint8_t readByte = 0x5A;
    bool failing = false;
};

// Registers a device for the length of a test.
struct Registered {
    // The check in the constructor doesn't stop the test when the name can't be added. Some tests
    // remove the name early, and the destructor then asks for its removal a second time.
    Registered(std::string n, std::shared_ptr<plat::Device> d) : name(std::move(n))
    {
        EXPECT_TRUE(plat::DeviceNamespace::global().add(name, std::move(d)));
    }
    ~Registered() { plat::DeviceNamespace::global().remove(name); }
    std::string name;
};

class CardPath : public ::testing::Test {
protected:
    // The open port and card are global state that would leak into the next test. The lister is
    // reset as well because one test installs a lambda that refers to its own local counter.
    void TearDown() override
    {
        ClosePortIo();
        CloseCardDevice();
        SetCardInterfaceLister(nullptr);
    }
};

TEST_F(CardPath, RegisterNumbersBecomeWindowOffsetsAndReadsKeepTheLowByte)
{
    auto card = std::make_shared<ScriptedCard>();
    Registered reg("\\\\.\\Axiscard0", card);
    // The device is registered here with the "\\.\" prefix and elsewhere without it; opening finds
    // it under both spellings.
    ASSERT_EQ(OpenPortIo(1, 0), 1);

    struct Case {
        int reg;
        std::uint32_t offset;
    } cases[] = {{0, 0}, {12, 48}, {15, 60}, {7, 28}};
    // Registers are four bytes apart, so the offset is the register number times 4: register 12
    // goes to 48 and register 15 to 60. The list is cleared for each case so that request 0 is its
    // write and request 1 its read.
    for (const Case& c : cases) {
        card->requests.clear();
        EXPECT_EQ(WritePortByte(c.reg, 0x81), 0x81);
        EXPECT_EQ(ReadPortByte(c.reg), 0x5A) << "the upper 24 bits of the answer are not part of the byte";
        ASSERT_EQ(card->requests.size(), 2u);
        EXPECT_EQ(card->requests[0].action, StepWriteActionData);
        EXPECT_EQ(card->requests[0].offset, c.offset) << "register " << c.reg;
        EXPECT_EQ(card->requests[0].value, 0x81u);
        EXPECT_EQ(card->requests[1].action, StepReadActionData);
        EXPECT_EQ(card->requests[1].offset, c.offset);
        EXPECT_EQ(card->requests[1].value, 0u);
    }

    card->requests.clear();
    // This lower call takes a byte offset, not a register number, and returns 0 on success where
    // OpenPortIo returns 1.
    EXPECT_EQ(WriteCardRegister(8, 0x1234), 0u);
    ASSERT_EQ(card->requests.size(), 1u);
    EXPECT_EQ(card->requests[0].value, 0x34u) << "only the byte goes to the card";
}

TEST_F(CardPath, OpenTwiceOpensOnceAndCloseForgetsTheCard)
{
    auto card = std::make_shared<ScriptedCard>();
    Registered reg("Axiscard0", card);
    ASSERT_EQ(OpenPortIo(1, 0), 1);
    // With the name gone a new open would fail, so the 1 below can only come from the card that is
    // still open.
    plat::DeviceNamespace::global().remove("Axiscard0");
    EXPECT_EQ(OpenPortIo(1, 0), 1) << "already open: nothing is opened again";
    EXPECT_TRUE(CardDeviceOpen());
    EXPECT_EQ(ClosePortIo(), 1);
    EXPECT_FALSE(CardDeviceOpen());
    // Closing with nothing open also counts as success.
    EXPECT_EQ(ClosePortIo(), 1);
    EXPECT_EQ(OpenPortIo(1, 0), 0) << "the card is gone now";
    EXPECT_FALSE(PortIoOpen());
}

TEST_F(CardPath, FailuresAreReportedAndAFailedReadLeavesTheByte)
{
    std::uint8_t byte = 0x77;
    EXPECT_EQ(WriteCardRegister(0, 1), kHardwareFailure) << "no card open";
    EXPECT_EQ(ReadCardRegister(0, &byte), kHardwareFailure);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(OpenCardDevice(), kHardwareFailure) << "no card of either family";
    EXPECT_EQ(OpenPortIo(1, 0), 0);

    auto card = std::make_shared<ScriptedCard>();
    Registered reg("Axiscard0", card);
    ASSERT_EQ(OpenPortIo(1, 0), 1);
    card->failing = true;
    EXPECT_EQ(WriteCardRegister(0, 1), kHardwareFailure);
    EXPECT_EQ(ReadCardRegister(0, &byte), kHardwareFailure);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(ReadPortByte(3), 0) << "the register layer reads a failure as 0";
    // ReadPortByte can't tell a failure from a byte that is 0. The Try calls return the outcome
    // separately and leave the variable alone on failure, hence the odd start value 9.
    std::uint8_t value = 9;
    EXPECT_FALSE(TryReadPortByte(3, value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(TryWritePortByte(3, 1));
    card->failing = false;
    EXPECT_TRUE(TryWritePortByte(3, 1));
    EXPECT_TRUE(TryReadPortByte(3, value));
    EXPECT_EQ(value, 0x5A);
}

TEST_F(CardPath, BaseRegisterShiftsTheOffsets)
{
    auto card = std::make_shared<ScriptedCard>();
    Registered reg("Axiscard0", card);
    ASSERT_EQ(OpenPortIo(1, 0x10), 1);
    // The base is taken off before scaling: 0x1C - 0x10 = 12, and 12 * 4 = 48.
    WritePortByte(0x1C, 1);
    ASSERT_EQ(card->requests.size(), 1u);
    EXPECT_EQ(card->requests[0].offset, 48u);
}

TEST_F(CardPath, SecondFamilyIsTriedOnlyWithoutTheFirstCard)
{
    auto first = std::make_shared<ScriptedCard>();
    auto second = std::make_shared<ScriptedCard>();
    auto listed = std::make_shared<ScriptedCard>();
    int listings = 0;
    // Counts its calls, so the test can tell a card opened by its numbered name from one found by
    // enumeration.
    SetCardInterfaceLister([&] {
        ++listings;
        return std::vector<std::string>{"\\\\.\\listedcard-a"};
    });

    {
        Registered a("Axiscard0", first);
        Registered b("Morvix030", second);
        ASSERT_EQ(OpenCardDevice(), 0u);
        WriteCardRegister(4, 1);
        EXPECT_EQ(first->requests.size(), 1u);
        EXPECT_TRUE(second->requests.empty()) << "the first card present: the second family is never tried";
        CloseCardDevice();

        // Only the second family's numbered name is left now. At the end of this block that goes
        // too, and enumeration is the last way to a card.
        plat::DeviceNamespace::global().remove("Axiscard0");
        ASSERT_EQ(OpenCardDevice(), 0u);
        WriteCardRegister(4, 1);
        EXPECT_EQ(second->requests.size(), 1u);
        EXPECT_EQ(listings, 0) << "the numbered name exists: no enumeration";
        CloseCardDevice();
    }

    Registered c("listedcard-a", listed);
    ASSERT_EQ(OpenCardDevice(), 0u) << "the enumerated interface of unit 0";
    WriteCardRegister(4, 1);
    EXPECT_EQ(listed->requests.size(), 1u);
    EXPECT_EQ(listings, 1);
    // The unit number is an index into the lister's result, which has one entry here.
    EXPECT_FALSE(OpenSecondCardDevice(1)) << "no interface entry for unit 1";

    SetCardInterfaceLister([] { return std::vector<std::string>{std::string(300, 'x')}; });
    EXPECT_FALSE(OpenSecondCardDevice(0)) << "a path cut at 259 characters names no device";
    // A device named by exactly the first 259 characters makes the same call succeed, which shows
    // that the path is cut and not refused for its length.
    Registered d(std::string(259, 'x'), std::make_shared<ScriptedCard>());
    EXPECT_TRUE(OpenSecondCardDevice(0));
}

TEST_F(CardPath, RegistersOfTheEmulatedCard)
{
    plat::VirtualClock clock;
    // The rig takes the clock, so the clock is declared first and destroyed last. No Registered is
    // needed: the card can be opened while the rig exists.
    emu::EmulatedAxiscard rig(clock);
    ASSERT_EQ(OpenPortIo(1, 0), 1);

    WritePortByte(15, 0x9C);
    EXPECT_EQ(rig.Card().Spindle(), 0x9C);
    WritePortByte(12, 0x21);
    EXPECT_EQ(rig.Card().PortA(), 0x21);
    WritePortByte(9, 0x3E);
    EXPECT_EQ(ReadPortByte(9), 0x3E) << "the card's undriven upper lines read as ones and are dropped";

    rig.Card().SetFailing(true);
    std::uint8_t byte = 0x11;
    // Offset 36 is register 9 (9 * 4), written above. That it still reads 0x3E afterwards shows
    // that the refused write of 1 changed nothing.
    EXPECT_EQ(ReadCardRegister(36, &byte), kHardwareFailure);
    EXPECT_EQ(byte, 0x11);
    EXPECT_EQ(WriteCardRegister(36, 1), kHardwareFailure);
    rig.Card().SetFailing(false);
    EXPECT_EQ(ReadCardRegister(36, &byte), 0u);
    EXPECT_EQ(byte, 0x3E);
    // Registers 0 to 15 take the offsets 0 to 60, so 64 is the first one past them.
    EXPECT_EQ(ReadCardRegister(64, &byte), kHardwareFailure) << "beyond the register window";
}

}  // namespace
