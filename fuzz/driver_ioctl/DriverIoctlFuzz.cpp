// Device-control requests of any code, length and content against the card device over the emulated card: none
// may crash, touch memory outside the register window, or return data with a failure.
#include "driver/Axiscard.h"
#include "driver/StepAction.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Device.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static plat::VirtualClock clock;
    static plat::DeviceNamespace names;
    static Axiscard driver(names);
    static emu::EmulatedAxiscard rig(clock, driver);
    static plat::DeviceHandle h = names.open(rig.Name());

    // Each request: 1 byte selects the code, 1 byte the input length, 1 byte the output length, then the input.
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint32_t code = data[at] < 200 ? IOCTL_STEP_ACTION : 0x222000u + data[at];
        const std::size_t inLength = data[at + 1] % 32;
        const std::size_t outLength = data[at + 2] % 32;
        at += 3;
        std::vector<std::byte> in(inLength);
        for (std::size_t i = 0; i < inLength && at < size; ++i) in[i] = static_cast<std::byte>(data[at++]);
        std::vector<std::byte> out(outLength);
        const auto r = h.control(code, in, out);
        if (!r.ok() && r.bytes != 0) __builtin_trap();
        if (r.ok() && r.bytes > outLength) __builtin_trap();
        clock.advance(std::chrono::microseconds(data[at - 1]));
    }
    return 0;
}
