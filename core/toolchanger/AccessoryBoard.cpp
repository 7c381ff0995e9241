/*
 * Reads the sensors and drives the outputs of a tool changer's accessory board over a parallel
 * port. An input is read by writing its group to the data lines and testing one status line; an
 * output is written as number plus level and then strobed with control bit 0. Each such exchange
 * holds the board's lock from start to end, so that threads cannot mix their data. AccOpen chooses
 * the port and comes first; on a real board it also has to see the hardware lock open, close and
 * open again. AccRelease is its counterpart.
 */
#include "core/toolchanger/AccessoryBoard.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AtcState.h"
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

constexpr std::uint8_t kLineMask[4] = {0x40, 0x80, 0x20, 0x10};
constexpr int kExchangeMs = 5;

constexpr int kToolInSpindleInput = 0;
constexpr int kRotatingInput = 4;
constexpr int kInPositionInput = 5;
constexpr int kAirInput = 6;
constexpr int kFirstRaisedInput = 16;
constexpr int kDrawbarInput = 20;
constexpr int kLockedInput = 23;

struct Board {
    std::mutex lock;
    // Atomic because AccPort and AccRelease read it without taking the lock.
    std::atomic<int> port{0};
    std::uint8_t outputShadow = 0;  // bits 4..6 go into every output write
    std::uint8_t inputShadow = 0;   // bits 4..7 go into every input select
};

Board g_board;

bool Simulated() { return GetControllerType() == 3; }

}  // namespace

void AccDelay(int milliseconds)
{
    if (Simulated() || milliseconds <= 0)
        return;
    MachineContext* context = GetMachineContext();
    plat::Clock& clock = context && context->clock ? *context->clock : plat::SystemClock::instance();
    clock.sleepFor(std::chrono::milliseconds(milliseconds));
}

int AccReadInput(int number)
{
    if (number < 0 || number >= 32)
        return 0;
    std::lock_guard lock(g_board.lock);
    const int port = g_board.port.load();
    const auto select = static_cast<std::uint8_t>((g_board.inputShadow & 0xF0) | (number / 4));
    LptWriteData(port, select, number);
    AccDelay(kExchangeMs);
    const std::uint8_t status = LptReadStatus(port);
    const int line = number % 4;
    const bool on = (status & kLineMask[line]) != 0;
    return (line == 1 ? !on : on) ? 1 : 0;
}

// Returns 1 on every path, even for an output out of range, so the result says nothing about
// success. Callers that need to know read a sensor afterwards, as AccSetStation does.
int AccSetOutput(int output, int value)
{
    if (output < 0 || output >= kAccOutputs)
        return 1;
    {
        std::lock_guard lock(g_board.lock);
        const int port = g_board.port.load();
        // The level travels in bit 7 and the output number in the low bits. With the shadow bits
        // zero, output 2 is 0x82 when on and 0x02 when off.
        const auto data = static_cast<std::uint8_t>((g_board.outputShadow & 0x70) | (value ? 0x80 : 0) | output);
        LptWriteData(port, data, -1);
        AccDelay(kExchangeMs);
        LptSetControlBit(port, 0, true);
        AccDelay(kExchangeMs);
        LptSetControlBit(port, 0, false);
        AccDelay(kExchangeMs);
    }
    // Outside the lock: the animation is served by the user-interface thread, which may itself be
    // waiting for the board.
    AnimateAccessoryOutput(output, value);
    return 1;
}

void AccClockBit(int bit)
{
    std::lock_guard lock(g_board.lock);
    const int port = g_board.port.load();
    LptWriteData(port, 0x0F, -1);
    LptSetDataBit(port, 7, bit != 0);
    AccDelay(kExchangeMs);
    LptSetControlBit(port, 0, true);
    AccDelay(kExchangeMs);
    LptSetControlBit(port, 0, false);
    AccDelay(kExchangeMs);
    LptSetDataBit(port, 7, bit != 0);
    AccDelay(kExchangeMs);
}

void AccClockReset()
{
    std::lock_guard lock(g_board.lock);
    const int port = g_board.port.load();
    LptWriteData(port, 0x0F, -1);
    AccDelay(kExchangeMs);
    for (int i = 0; i < 4; ++i) {
        LptSetControlBit(port, 0, true);
        AccDelay(kExchangeMs);
        LptSetControlBit(port, 0, false);
        AccDelay(kExchangeMs);
    }
}

// Three answers: 2 means the drawbar is unclamped and the tool sensor was not read, so a plain
// truth test would take it for a tool present.
int AccToolInSpindle() { return AccDrawbarUnclamped() ? 2 : AccReadInput(kToolInSpindleInput); }
int AccSpindleRotating() { return AccReadInput(kRotatingInput); }
// This sensor and the air pressure one are reversed: an input that reads 1 gives 0.
int AccToolInPosition() { return AccReadInput(kInPositionInput) ? 0 : 1; }
int AccAirPressureOk() { return AccReadInput(kAirInput) ? 0 : 1; }
int AccStationRaised(int station) { return IsAtcStation(station) ? AccReadInput(kFirstRaisedInput + station) : 0; }
int AccDrawbarUnclamped() { return AccReadInput(kDrawbarInput); }
int AccHardwareLocked() { return AccReadInput(kLockedInput); }

// Returns 0 when the sensor agrees with the request and 1 when it does not or the station is
// invalid. The sensor is read once, with no wait for travel.
int AccSetStation(int station, int raise)
{
    if (!IsAtcStation(station))
        return 1;
    const int on = raise ? 1 : 0;
    AccSetOutput(kAccStationOutput + station, on);
    return AccStationRaised(station) != on ? 1 : 0;
}

int AccSetDrawbar(int unclamp)
{
    const int on = unclamp ? 1 : 0;
    AccSetOutput(kAccDrawbarOutput, on);
    return AccDrawbarUnclamped() != on ? 1 : 0;
}

bool AccSensorsFollowOutputs() { return !Simulated() || SimulatedSensorsAllowed(); }

// The lock is tested before each bit, so one already open reports 0 clocks. A count of 25 allows
// 25 alternating bits, starting with 0, and 26 tests.
int WaitDoorUnlock(long count)
{
    for (long clocks = 0;; ++clocks) {
        if (!AccHardwareLocked()) {
            char text[64];
            std::snprintf(text, sizeof text, "Unlocked in %ld clocks", clocks);
            Operator().SendStatusText(text);
            return 1;
        }
        if (clocks >= count)
            return 0;
        AccClockBit(static_cast<int>(clocks % 2));
    }
}

int AccOpen(int port)
{
    if (port < 0 || port > 3)
        return 0;
    g_board.port.store(port);
    if (!LptOpen(port))
        return 0;
    if (Simulated())
        return 1;
    MachineContext* context = GetMachineContext();
    if (context && context->toolChanger)
        context->toolChanger->verified.store(0);
    LptSetControlBit(port, 0, false);

    // The lock must read closed before unlocking starts; if it does not, one reset is tried.
    if (!AccHardwareLocked()) {
        AccClockReset();
        if (!AccHardwareLocked())
            return 0;
    }
    // The outputs are switched off while the lock is still closed, ahead of the first unlock.
    for (int output = 0; output < kAccOutputs; ++output)
        AccSetOutput(output, 0);
    const long attempts = context ? ReadSettingInt(context, "Settings", "MaxUnlockAttempts", 25) : 25;
    if (!WaitDoorUnlock(attempts))
        return 0;
    // The lock must close again on a reset and open again: a board stuck open is no safety lock.
    AccClockReset();
    if (!AccHardwareLocked() || !WaitDoorUnlock(attempts))
        return 0;
    LptWriteData(port, 0, -1);
    return 1;
}

void AccRelease()
{
    // A simulated board has no lock to close: its port is let go at once, so that a machine set up next in the same
    // process opens its own board.
    if (Simulated()) {
        LptClose(g_board.port.load());
        return;
    }
    AccClockReset();
    // The port is closed only if the lock reads closed after the reset; otherwise it stays open.
    if (AccHardwareLocked())
        LptClose(g_board.port.load());
}

int AccPort() { return g_board.port.load(); }

// Gives a momentary answer that can be out of date on return. A thread already holding the lock
// must not call it.
bool AccBoardBusy()
{
    std::unique_lock lock(g_board.lock, std::try_to_lock);
    return !lock.owns_lock();
}
