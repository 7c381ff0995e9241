// The card device as a program reaches it: the one device control and its limits, the other requests, the
// memory windows through start, stop and removal, unit names, and exclusive opening.
#include "driver/Axiscard.h"
#include "driver/StepAction.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Opens the card by name through a device namespace, sends it step-action requests and checks the
// results on two sides: the status and bytes the caller gets back, and the registers of the
// emulated card behind the driver. Most tests share a fixture that holds one started card in its
// own namespace. Those on failed starts, unit numbers and removal build their own driver, and the
// last one uses the process-wide namespace. The virtual clock is never advanced, so results depend
// on the requests alone and not on counting.
constexpr std::uint32_t kInvalidParameter = 0xC000000D;
constexpr std::uint32_t kNotImplemented = 0xC0000002;

// Lays three 32-bit words at offsets 0, 4 and 8 over a 0xEE fill. The limits test also asks for
// sizes of 11 and 0, so Put must tolerate a word that does not fit: at size 11 the third word
// would end one byte past the buffer. At size 16 the last four bytes stay 0xEE.
std::vector<std::byte> Buffer(std::uint32_t action, std::uint32_t offset, std::uint32_t value, std::size_t size = 12)
{
    std::vector<std::byte> b(size, std::byte{0xEE});
    StepActionBuffer::Put(b, 0, action);
    StepActionBuffer::Put(b, 4, offset);
    StepActionBuffer::Put(b, 8, value);
    return b;
}

// Declaration order matters: the driver is built on the namespace, and the rig on the clock and
// the driver. Destruction runs in reverse, so the card goes before the things it was built on.
class CardDevice : public ::testing::Test {
protected:
    plat::VirtualClock clock;
    plat::DeviceNamespace names;
    Axiscard driver{names};
    emu::EmulatedAxiscard rig{clock, driver};

    // The fixed number 0 holds because the rig is the first card added to a fresh driver.
    plat::DeviceHandle Open() { return names.open("\\\\.\\Axiscard0"); }

    // Sends {action, offset, value} through one buffer used as input and output, as the control programs do.
    plat::IoResult Send(plat::DeviceHandle& h, std::uint32_t action, std::uint32_t offset, std::uint32_t& value)
    {
        auto b = Buffer(action, offset, value);
        const auto r = h.control(IOCTL_STEP_ACTION, b);
        // Copied back whatever the status, so a test must check the result before it relies on the
        // value.
        value = StepActionBuffer::Get(b, 8);
        return r;
    }
};

TEST_F(CardDevice, RequestsOutsideTheLimitsFailWithoutData)
{
    struct Case {
        const char* what;
        std::uint32_t code;
        std::uint32_t action;
        std::uint32_t offset;
        std::size_t inLength;
        std::size_t outLength;
        std::uint32_t status;
        std::size_t bytes;
    };
    // The window is 16 registers of 4 bytes, so 60 is the last good offset and 64 the first bad
    // one. 0xFFFFFFFC is a multiple of 4, but adding 4 in 32 bits gives 0, which a plain
    // end-of-access comparison with 64 would let through. Buffers longer than 12 bytes are
    // accepted, yet the count returned stays 12.
    const Case cases[] = {
        {"read of register 12", 0x222000, 0, 48, 12, 12, 0, 12},
        {"write of register 15", 0x222000, 1, 60, 12, 12, 0, 12},
        {"read of register 0", 0x222000, 0, 0, 12, 12, 0, 12},
        {"longer buffers", 0x222000, 0, 4, 16, 16, 0, 12},
        {"another control code", 0x222004, 0, 48, 12, 12, kInvalidParameter, 0},
        {"control code 0", 0, 0, 48, 12, 12, kInvalidParameter, 0},
        {"action 2", 0x222000, 2, 48, 12, 12, kInvalidParameter, 0},
        {"action -1", 0x222000, 0xFFFFFFFF, 48, 12, 12, kInvalidParameter, 0},
        {"input of 11 bytes", 0x222000, 1, 48, 11, 12, kInvalidParameter, 0},
        {"no input", 0x222000, 0, 48, 0, 12, kInvalidParameter, 0},
        {"read into 11 bytes", 0x222000, 0, 48, 12, 11, kInvalidParameter, 0},
        {"offset not a multiple of 4", 0x222000, 0, 2, 12, 12, kInvalidParameter, 0},
        {"offset 61", 0x222000, 1, 61, 12, 12, kInvalidParameter, 0},
        {"offset just past the window", 0x222000, 0, 64, 12, 12, kInvalidParameter, 0},
        {"offset that wraps with +4", 0x222000, 1, 0xFFFFFFFC, 12, 12, kInvalidParameter, 0},
    };
    auto h = Open();
    ASSERT_TRUE(h);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Input and output are separate buffers here, unlike in Send, so that one can be too short
        // while the other is long enough.
        const auto in = Buffer(c.action, c.offset, 0x5A, c.inLength);
        std::vector<std::byte> out(c.outLength, std::byte{0xEE});
        const auto r = h.control(c.code, in, out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.bytes, c.bytes);
        // A refused request must leave the output alone; any byte that is no longer 0xEE was
        // written despite the refusal.
        if (c.bytes == 0) {
            for (auto b : out) EXPECT_EQ(b, std::byte{0xEE});
        }
    }
}

TEST_F(CardDevice, ReadsWritesAndOtherRequestsAreNotImplemented)
{
    auto h = Open();
    ASSERT_TRUE(h);
    std::array<std::byte, 12> data{};
    EXPECT_EQ(h.read(data).status, kNotImplemented);
    EXPECT_EQ(h.read(data).bytes, 0u);
    EXPECT_EQ(h.write(data).status, kNotImplemented);

    // These requests go straight to the device's dispatch entry instead of through the handle.
    for (auto major : {kern::Major::FlushBuffers, kern::Major::QueryInformation, kern::Major::SystemControl}) {
        kern::Request r;
        r.major = major;
        EXPECT_EQ(rig.Device().Dispatch(r), kNotImplemented);
        EXPECT_EQ(r.information, 0u);
    }
}

TEST_F(CardDevice, RegisterKLivesAtByteOffset4K)
{
    auto h = Open();
    ASSERT_TRUE(h);
    std::uint32_t v = 0x21;
    ASSERT_TRUE(Send(h, StepWriteActionData, 48, v).ok());   // register 12: port A
    EXPECT_EQ(rig.Card().PortA(), 0x21);
    v = 0x7F;
    ASSERT_TRUE(Send(h, StepWriteActionData, 60, v).ok());   // register 15: spindle
    EXPECT_EQ(rig.Card().Spindle(), 0x7F);
    v = 0x0B;
    ASSERT_TRUE(Send(h, StepWriteActionData, 32, v).ok());   // register 8: port C
    EXPECT_EQ(rig.Card().PortC(), 0x0B);
    // Port A is checked again after the writes at 60 and 32, so a write that also landed on
    // register 12 would show.
    EXPECT_EQ(rig.Card().PortA(), 0x21);
}

TEST_F(CardDevice, OnlyTheLowByteOfARegisterCarriesData)
{
    auto h = Open();
    ASSERT_TRUE(h);
    // The card takes bits 0-7 of a write; a read brings the whole bus word, whose upper 24 bits float.
    std::uint32_t v = 0xABCDEF5A;
    ASSERT_TRUE(Send(h, StepWriteActionData, 60, v).ok());
    EXPECT_EQ(rig.Card().Spindle(), 0x5A);
    // Cleared first, so that the non-zero upper bits checked below can only have come from the
    // read.
    v = 0;
    const auto r = Send(h, StepReadActionData, 60, v);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 12u);
    EXPECT_EQ(v & 0xFF, 0x5Au);
    EXPECT_NE(v >> 8, 0u);
    // Register 12 reads the inputs, not what was written there.
    v = 0x01;
    ASSERT_TRUE(Send(h, StepWriteActionData, 48, v).ok());
    ASSERT_TRUE(Send(h, StepReadActionData, 48, v).ok());
    // 0x9F is the input level with nothing injected; an echo of the write would give 0x01 instead.
    EXPECT_EQ(v & 0xFF, 0x9Fu);
}

TEST_F(CardDevice, AWriteReturnsItsBufferUnchanged)
{
    auto h = Open();
    ASSERT_TRUE(h);
    auto b = Buffer(StepWriteActionData, 40, 0x1234);
    const auto sent = b;
    const auto r = h.control(IOCTL_STEP_ACTION, b);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 12u);
    // All 12 bytes are compared, so the 0x12 above the low byte must come back too, although the
    // register keeps only 0x34.
    EXPECT_EQ(b, sent);
    std::uint32_t v = 0;
    ASSERT_TRUE(Send(h, StepReadActionData, 40, v).ok());   // register 10 keeps what was written
    EXPECT_EQ(v & 0xFF, 0x34u);
}

TEST_F(CardDevice, AFailingCardFailsItsRequests)
{
    auto h = Open();
    ASSERT_TRUE(h);
    // The fault sits in the card while the device stays started and the handle open. The requests
    // are well formed, so only failure and a zero count are required, not a particular status.
    // Clearing the fault must be enough for the same handle to work again.
    rig.Card().SetFailing(true);
    std::uint32_t v = 0;
    auto r = Send(h, StepReadActionData, 48, v);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.bytes, 0u);
    r = Send(h, StepWriteActionData, 60, v);
    EXPECT_FALSE(r.ok());
    rig.Card().SetFailing(false);
    EXPECT_TRUE(Send(h, StepReadActionData, 48, v).ok());
}

TEST_F(CardDevice, ASecondOpenFailsUntilTheFirstCloses)
{
    auto first = Open();
    ASSERT_TRUE(first);
    auto second = Open();
    EXPECT_FALSE(second);
    EXPECT_EQ(second.openStatus(), plat::status::kSharingViolation);
    // The handle object is still in scope, so it takes this explicit close to release the card for
    // the third open.
    first.close();
    auto third = Open();
    EXPECT_TRUE(third);
}

// LiveMappings is what is mapped now and goes 1, 0, 1 across the stop and start. MapCount adds up
// and goes from 1 to 2, which shows that the windows were really mapped afresh. The handle stays
// open throughout and serves requests again after the start.
TEST_F(CardDevice, StopAndStartRemapTheWindows)
{
    auto h = Open();
    ASSERT_TRUE(h);
    auto& bus = rig.Function();
    for (int bar = 0; bar < 4; ++bar) {
        EXPECT_EQ(bus.LiveMappings(bar), 1);
        EXPECT_EQ(bus.MapCount(bar), 1);
    }
    ASSERT_EQ(rig.Device().Stop(), 0u);
    EXPECT_FALSE(rig.Device().Started());
    for (int bar = 0; bar < 4; ++bar) EXPECT_EQ(bus.LiveMappings(bar), 0);
    std::uint32_t v = 0;
    auto r = Send(h, StepReadActionData, 48, v);
    // A well-formed request to a stopped card gets the same status as a malformed one.
    EXPECT_EQ(r.status, kInvalidParameter);
    EXPECT_EQ(r.bytes, 0u);

    ASSERT_EQ(rig.Device().Start(), 0u);
    for (int bar = 0; bar < 4; ++bar) {
        EXPECT_EQ(bus.LiveMappings(bar), 1);
        EXPECT_EQ(bus.MapCount(bar), 2);
    }
    v = 0x42;
    EXPECT_TRUE(Send(h, StepWriteActionData, 60, v).ok());
    EXPECT_EQ(rig.Card().Spindle(), 0x42);
}

TEST(CardDeviceStart, AMissingWindowFailsTheStartAndTheOpen)
{
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        plat::VirtualClock clock;
        plat::DeviceNamespace names;
        Axiscard driver(names);
        auto card = std::make_shared<emu::EmulatedCard>(clock);
        auto bus = std::make_shared<emu::EmulatedPciFunction>(card);
        bus->SetWindowMissing(missing, true);
        std::shared_ptr<AxiscardDevice> device;
        EXPECT_FALSE(kern::IsSuccess(driver.AddCard(bus, &device)));
        // The device is handed out even though adding the card reports failure; the later restart
        // needs it.
        ASSERT_TRUE(device);
        EXPECT_FALSE(device->Started());
        // Windows mapped before the missing one was reached must be released again, or a failed
        // start would leak them.
        for (int bar = 0; bar < 4; ++bar) EXPECT_EQ(bus->LiveMappings(bar), 0);
        auto h = names.open("\\\\.\\Axiscard0");
        EXPECT_FALSE(h);
        // The window comes back: a new start succeeds and the card opens.
        bus->SetWindowMissing(missing, false);
        // The same device is started again without a second AddCard, so it keeps its name and
        // number 0.
        EXPECT_EQ(device->Start(), 0u);
        EXPECT_TRUE(names.open("\\\\.\\Axiscard0"));
    }
}

TEST(CardDeviceUnits, CardsAreNumberedInTheOrderTheyAreAdded)
{
    plat::VirtualClock clock;
    plat::DeviceNamespace names;
    Axiscard driver(names);
    // Held by pointer so that the first card can be removed while the second stays.
    auto a = std::make_unique<emu::EmulatedAxiscard>(clock, driver);
    auto b = std::make_unique<emu::EmulatedAxiscard>(clock, driver);
    EXPECT_EQ(a->Name(), "\\\\.\\Axiscard0");
    EXPECT_EQ(b->Name(), "\\\\.\\Axiscard1");
    EXPECT_EQ(a->Device().Name(), "\\Device\\Axiscard0");

    // Each name reaches its own card.
    auto h1 = names.open("\\\\.\\Axiscard1");
    ASSERT_TRUE(h1);
    auto req = Buffer(StepWriteActionData, 60, 0x11);
    ASSERT_TRUE(h1.control(IOCTL_STEP_ACTION, req).ok());
    EXPECT_EQ(b->Card().Spindle(), 0x11);
    EXPECT_EQ(a->Card().Spindle(), 0);
    h1.close();

    // A removed card's name goes; numbers are not reused.
    a.reset();
    EXPECT_FALSE(names.contains("\\\\.\\Axiscard0"));
    EXPECT_EQ(names.open("\\\\.\\Axiscard0").openStatus(), plat::status::kObjectNameNotFound);
    emu::EmulatedAxiscard c(clock, driver);
    // Only card 1 is left at this point, but the next number is 2: numbering follows the cards
    // ever added, not those present.
    EXPECT_EQ(c.Name(), "\\\\.\\Axiscard2");
}

TEST(CardDeviceUnits, AHandleOutlivingItsCardFailsItsRequests)
{
    plat::VirtualClock clock;
    plat::DeviceNamespace names;
    Axiscard driver(names);
    auto rig = std::make_unique<emu::EmulatedAxiscard>(clock, driver);
    auto h = names.open(rig->Name());
    ASSERT_TRUE(h);
    // Removes the card while the handle is still open. The handle object stays usable, and its
    // otherwise valid read must be refused without reaching the destroyed card.
    rig.reset();
    auto req = Buffer(StepReadActionData, 48, 0);
    const auto r = h.control(IOCTL_STEP_ACTION, req);
    EXPECT_EQ(r.status, kInvalidParameter);
    EXPECT_EQ(r.bytes, 0u);
}

TEST(CardDeviceUnits, ACardOnTheProcessDriverIsFoundByTheProgramsName)
{
    plat::VirtualClock clock;
    // With no driver passed, the card joins the process-wide one, whose names are in the global
    // namespace. Since numbers are not reused, the name ending in 0 holds only while this is the
    // first card added to that driver in the process; a test that adds one earlier would shift it.
    emu::EmulatedAxiscard rig(clock);
    auto h = plat::DeviceNamespace::global().open("\\\\.\\Axiscard0");
    ASSERT_TRUE(h);
    auto req = Buffer(StepWriteActionData, 60, 0x33);
    EXPECT_TRUE(h.control(IOCTL_STEP_ACTION, req).ok());
    EXPECT_EQ(rig.Card().Spindle(), 0x33);
}

}  // namespace
