// The PCI motion card, emulated at register level for tests and demos.
//
// Registers (byte wide; register k sits at byte offset 4k of the card's third memory window):
//    0- 2  rate counters of axes 0-2 (first 8254)        3  its control word
//    4- 6  step counters of axes 0-2 (second 8254)       7  its control word
//    8     port C: outputs (bit 3 spindle on)           10  port B: bits 0-1 clock divisor code, 6-7 axis modes
//   12     write: port A (bit 0 the step gate, 0x20/0x10/0x08 direction of counters 0/1/2, set = negative)
//          read:  the input register (raw: bits 0-4 and 7 read 0 when active, bits 5 and 6 read 1)
//   15     spindle speed
// Every other register keeps what was written.
//
// Thread mode (the lathes' threading): a read of register 11 followed by a write of register 10 with bit 2 set
// switches it on; a read of register 10 switches it off. While it is on, a step gate that opens does not start the
// rate counters at once: they start at the spindle's next index pulse, which comes once a revolution while the
// spindle turns (port C bit 3 on, a speed set with SetSpindleRpm). Reads carry the byte in bits 0-7; the undriven upper 24 data
// lines read as ones.
//
// Counting: the card's 5 MHz oscillator, divided by 128 >> (port B & 3), clocks the three rate counters, whose
// gates are port A bit 0. Each rate counter's output clocks the step counter of its axis; the axis's driver takes a
// step on each output pulse while that step counter's OUT is low (counting), so a mode 0 step counter loaded with
// N lets exactly N + 1 steps through. Time comes from the time source given at construction (a virtual clock in
// tests); the counters catch up with it whenever the card is touched.
//
// Faults are injected through the setters in the second half; emitted steps are read per axis. Thread-safe.
#pragma once

#include "driver/emulated/Timer8254.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {
class Clock;
}

namespace emu {

class EmulatedCard {
public:
    using TimeSource = std::function<std::int64_t()>;   // monotonic time in nanoseconds

    static constexpr std::uint32_t kNominalClockHz = 5'000'000;
    static constexpr int kRegisterCount = 16;
    static constexpr int kAxes = 3;
    static constexpr std::uint8_t kActiveLowInputs = 0x9F;   // inputs that read 0 when active

    // Input bits of the input register (logical: set = active).
    static constexpr std::uint8_t kInShieldOpen = 0x02;
    static constexpr std::uint8_t kInPositiveLimit = 0x04;
    static constexpr std::uint8_t kInEmergencyStop = 0x08;
    static constexpr std::uint8_t kInNegativeLimit = 0x80;

    enum class Chip { Rate, Step };   // first 8254 (registers 0-3) and second 8254 (registers 4-7)

    // One register access as the card saw it (kept while the access log is on).
    struct Access {
        std::int64_t timeNs;   // the time source's now
        bool write;
        int reg;
        std::uint8_t value;    // written, or read back
        bool operator==(const Access&) const = default;
    };

    explicit EmulatedCard(TimeSource now);
    explicit EmulatedCard(plat::Clock& clock);   // the clock must outlive the card

    // --- The data bus -------------------------------------------------------------------------------------------
    std::uint8_t ReadRegister(int reg);
    void WriteRegister(int reg, std::uint8_t value);
    std::uint32_t Read32(std::uint32_t byteOffset);                   // register byteOffset / 4
    void Write32(std::uint32_t byteOffset, std::uint32_t value);      // bits 8-31 are not wired

    // --- What the machine sees ----------------------------------------------------------------------------------
    std::int64_t StepPosition(int axis);          // net steps taken: + forward, - with the direction bit set
    std::uint64_t StepsEmitted(int axis);         // all steps taken, either direction
    void ResetStepCounts();
    std::uint8_t PortA();
    std::uint8_t PortB();
    std::uint8_t PortC();
    std::uint8_t Spindle();
    std::uint32_t CounterClockHz();               // the rate counters' input clock now
    std::uint8_t InputRegister();                 // what register 12 reads now (a pending flicker is not used up)
    void CatchUp();                               // bring the counters up to the time source's now
    // The access log: every register read and write from now on, for traces of what a program did to the card.
    void SetAccessLog(bool on);
    std::vector<Access> TakeAccessLog();          // the accesses so far; the log starts empty again

    // --- Faults -------------------------------------------------------------------------------------------------
    // A stuck data line on one chip: its counter and status reads come back with bit 0 low.
    void BreakEcho(Chip chip, bool broken);
    // The oscillator runs at this frequency instead of the nominal 5 MHz (a slow or fast clock).
    void SetOscillatorHz(std::uint32_t hz);
    void SetEmergencyStop(bool pressed);
    void SetPositiveLimit(bool active);
    void SetNegativeLimit(bool active);
    void SetShieldOpen(bool open);
    void SetInput(std::uint8_t mask, bool active);   // any input bits, by their logical state
    // A switch on an axis: the input bits of mask are active while the axis's step position is at or below
    // (atOrBelow) or at or above the position. Home switches are made of these.
    void AddPositionSwitch(int axis, std::uint8_t mask, std::int64_t position, bool atOrBelow);
    // A switch on a rotating axis (the lathe's turret): active while the step position lies `from` to
    // `from + width - 1` steps past a multiple of `period` steps.
    void AddRotarySwitch(int axis, std::uint8_t mask, std::int64_t from, std::int64_t width, std::int64_t period);
    void ClearPositionSwitches();
    // The spindle's speed while it is on (port C bit 3), which times its index pulse; 0: it stands.
    void SetSpindleRpm(double rpm);
    bool ThreadMode();
    // The next `reads` reads of the input register see the bits of mask inverted (a contact bouncing).
    void FlickerInputs(std::uint8_t mask, int reads);
    // A failing device: every register access through the card's windows fails until cleared.
    void SetFailing(bool failing);
    bool Failing() const;

private:
    struct PositionSwitch {
        int axis;
        std::uint8_t mask;
        std::int64_t position;
        bool atOrBelow;
        std::int64_t width = 0;     // rotary switches: their width and period
        std::int64_t period = 0;
    };

    void CatchUpLocked();
    void CountUntilLocked(std::int64_t ns);        // the counters up to a time (not beyond now)
    std::int64_t NextIndexPulseLocked(std::int64_t afterNs) const;   // -1: the spindle stands
    void SetRateGatesLocked(bool open);
    void Rebase();                                 // restart tick counting at now (clock or divisor changed)
    std::uint32_t CounterClockHzLocked() const;
    std::uint8_t InputByteLocked() const;
    std::uint8_t ReadCounterLocked(Chip chip, int n);
    std::uint8_t ReadRegisterLocked(int reg);

    TimeSource now_;
    mutable std::mutex mutex_;
    Timer8254 rate_;
    Timer8254 step_;
    std::array<std::uint8_t, kRegisterCount> plain_{};
    std::uint8_t portA_ = 0;
    std::uint8_t portB_ = 0;
    std::uint8_t portC_ = 0;
    std::uint8_t spindle_ = 0;
    std::uint32_t oscillatorHz_ = kNominalClockHz;
    std::int64_t baseNs_ = 0;                      // time at which tick counting restarted
    std::uint64_t ticksDone_ = 0;                  // ticks since baseNs_ already given to the counters
    std::array<std::int64_t, kAxes> position_{};
    std::array<std::uint64_t, kAxes> emitted_{};
    std::array<bool, 2> echoBroken_{};
    std::uint8_t activeInputs_ = 0;
    std::vector<PositionSwitch> switches_;
    std::uint8_t flickerMask_ = 0;
    int flickerReads_ = 0;
    bool failing_ = false;
    double spindleRpm_ = 0;
    bool threadMode_ = false;
    bool threadArmed_ = false;                     // register 11 was read: a write of bit 2 of port B switches it on
    bool gateWaiting_ = false;                     // thread mode: the gate opened and waits for the index pulse
    std::int64_t gateAtNs_ = -1;                   // the pulse it waits for (-1: none comes, the spindle stands)
    std::int64_t spindleStartNs_ = 0;              // the spindle's revolutions count from here
    bool logging_ = false;
    std::vector<Access> log_;
};

}  // namespace emu
