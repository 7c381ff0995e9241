#include "core/machine/PortIO.h"

#include "core/machine/HardwareIO.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_mutex;  // open and close; the accesses read the flags atomically
std::atomic<bool> g_open{false};
std::atomic<bool> g_cardMode{false};
std::atomic<std::uint16_t> g_base{0};

// Registers below the base have no place in the window: the offset the request carries then falls
// outside it and the driver refuses the request.
std::uint32_t offsetOf(int reg)
{
    return static_cast<std::uint32_t>(4 * (static_cast<std::int64_t>(reg) - g_base.load()));
}

}  // namespace

int OpenPortIo(int cardMode, std::uint16_t base)
{
    std::lock_guard lock(g_mutex);
    if (g_open)
        return 1;
    if (cardMode) {
        if (OpenCardDevice() != 0)
            return 0;
        g_cardMode = true;
    }
    g_base = base;
    g_open = true;
    return 1;
}

int ClosePortIo()
{
    std::lock_guard lock(g_mutex);
    if (g_open) {
        g_open = false;
        if (g_cardMode)
            CloseCardDevice();
        g_cardMode = false;
    }
    return 1;
}

bool TryWritePortByte(int reg, std::uint8_t value)
{
    if (!g_open || !g_cardMode)
        return false;
    return WriteCardRegister(offsetOf(reg), value) == 0;
}

bool TryReadPortByte(int reg, std::uint8_t& value)
{
    if (!g_open || !g_cardMode)
        return false;
    return ReadCardRegister(offsetOf(reg), &value) == 0;
}

std::uint8_t WritePortByte(int reg, std::uint8_t value)
{
    TryWritePortByte(reg, value);
    return value;
}

std::uint8_t ReadPortByte(int reg)
{
    std::uint8_t value = 0;
    TryReadPortByte(reg, value);
    return value;
}

bool PortIoOpen() { return g_open; }
