// One 8254 programmable interval timer of the emulated motion card: three 16-bit down counters behind a
// control-word register, with the counter-latch and read-back commands, the status byte and the gate.
//
// The counters run on clock pulses handed in by the card (Clock), not on time: the card turns elapsed virtual
// time into pulses and cascades the rate counters' outputs into the step counters' clocks. A counter counts on the
// falling edge of its clock, like the chip.
//
// Register interface (what the card's data bus sees):
//   WriteControl(byte)          the control-word register: program a counter, latch its count, or read back
//   WriteCounter(n, byte)       the counter's data register: load the count (low/high byte per its access mode)
//   ReadCounter(n)              the counter's data register: a latched status, a latched count, or the live count
#pragma once

#include <array>
#include <cstdint>

namespace emu {

// One counter of the chip.
class Counter8254 {
public:
    // Pulse bookkeeping of one Clock call.
    struct Clocked {
        std::uint64_t falls = 0;      // high-to-low transitions of OUT (a rate generator's output pulses)
        std::uint64_t whileLow = 0;   // clock pulses that arrived while OUT was low (steps a busy step counter let pass)
    };

    void Program(std::uint8_t controlWord);   // a control word addressed to this counter (not a latch command)
    void LatchCount();                        // counter-latch command or read-back with the count selected
    void LatchStatus();                       // read-back with the status selected
    void Write(std::uint8_t value);
    std::uint8_t Read();
    void SetGate(bool level);
    Clocked Clock(std::uint64_t pulses);

    bool Out() const { return out_; }
    bool Gate() const { return gate_; }
    std::uint8_t Mode() const { return mode_; }
    std::uint16_t CountingElement() const { return ce_; }
    std::uint8_t Status() const;

private:
    std::uint32_t Modulus(std::uint16_t value) const;     // 0 means the full range (65536, or 10000 in BCD)
    std::uint32_t ToNumber(std::uint16_t value) const;    // register contents as a number (BCD decoded)
    std::uint16_t FromNumber(std::uint32_t number) const;
    std::uint16_t Decrement(std::uint16_t value, std::uint64_t by) const;
    void CountComplete();
    Clocked ClockOneShot(std::uint64_t pulses);           // modes 0, 1, 4, 5
    Clocked ClockPeriodic(std::uint64_t pulses);          // modes 2, 3

    std::uint8_t programmedMode_ = 0;   // the three mode bits as written (the status echoes them)
    std::uint8_t mode_ = 0;             // the mode in effect (6 and 7 act as 2 and 3)
    std::uint8_t access_ = 3;           // 1 low byte only, 2 high byte only, 3 low then high
    bool bcd_ = false;
    bool out_ = true;
    bool gate_ = true;
    bool nullCount_ = true;
    bool loaded_ = false;               // the counting element holds a count written since the control word
    bool loadPending_ = false;          // the next clock pulse moves the count register into the element
    bool armed_ = false;                // a one-shot count that has not reached its terminal count yet
    bool countingHeld_ = false;         // low byte of a two-byte count written, high byte still due
    bool writeHigh_ = false;            // next data write is the high byte
    bool readHigh_ = false;             // next unlatched or latched read is the high byte
    std::uint16_t cr_ = 0;              // count register
    std::uint16_t ce_ = 0;              // counting element
    bool countLatched_ = false;
    std::uint16_t outputLatch_ = 0;
    bool statusLatched_ = false;
    std::uint8_t statusLatch_ = 0;
    bool strobe_ = false;               // modes 4/5: OUT is in its one-pulse low phase
    bool halfLow_ = false;              // mode 3: OUT is in the low half of its period
    std::uint32_t phaseLeft_ = 0;       // mode 3: pulses left in the current half period
    bool countWritten_ = false;         // a count was written since the control word (a gate edge may start it)
};

// The chip: three counters and the control-word register.
class Timer8254 {
public:
    void WriteControl(std::uint8_t value);
    void WriteCounter(int n, std::uint8_t value) { counters_.at(n).Write(value); }
    std::uint8_t ReadCounter(int n) { return counters_.at(n).Read(); }
    Counter8254& counter(int n) { return counters_.at(n); }
    const Counter8254& counter(int n) const { return counters_.at(n); }

private:
    std::array<Counter8254, 3> counters_;
};

}  // namespace emu
