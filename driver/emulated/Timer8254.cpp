/*
 * Emulates 8254 counters in bulk: Clock takes a number of pulses and works out the falls of OUT
 * and the pulses spent low by jumping from one event to the next. A control word programs a
 * counter, Write gathers the count in cr_, and a later pulse moves it into the counting element
 * ce_. Writes and gate changes affect only pulses clocked afterwards, so the caller must clock the
 * counters up to the present before touching them. Read returns a latched status first, then a
 * latched count, then the live one.
 */
#include "driver/emulated/Timer8254.h"

#include <algorithm>

namespace emu {

void Counter8254::Program(std::uint8_t controlWord)
{
    access_ = (controlWord >> 4) & 3;
    programmedMode_ = (controlWord >> 1) & 7;
    // Codes 6 and 7 run as modes 2 and 3, while the status keeps the code as written. Control word
    // 0x3C, for example, runs mode 2 and reports 6.
    mode_ = programmedMode_ >= 6 ? programmedMode_ - 4 : programmedMode_;
    bcd_ = (controlWord & 1) != 0;
    // A new mode forgets the count: the counter waits for a new one, with OUT at the mode's idle level.
    out_ = mode_ != 0;
    nullCount_ = true;
    loaded_ = loadPending_ = armed_ = countingHeld_ = false;
    writeHigh_ = readHigh_ = false;
    countLatched_ = statusLatched_ = false;
    strobe_ = halfLow_ = false;
    phaseLeft_ = 0;
    countWritten_ = false;
}

void Counter8254::LatchCount()
{
    // A second latch before the first has been read out is ignored, so the earlier count is the
    // one returned.
    if (!countLatched_) {
        outputLatch_ = ce_;
        countLatched_ = true;
    }
}

void Counter8254::LatchStatus()
{
    if (!statusLatched_) {
        statusLatch_ = Status();
        statusLatched_ = true;
    }
}

std::uint8_t Counter8254::Status() const
{
    // Right after control word 0x30 this gives 0x70: OUT low, null count set, two-byte access,
    // mode 0, binary.
    return static_cast<std::uint8_t>((out_ ? 0x80 : 0) | (nullCount_ ? 0x40 : 0) | (access_ << 4) |
                                     (programmedMode_ << 1) | (bcd_ ? 1 : 0));
}

void Counter8254::Write(std::uint8_t value)
{
    switch (access_) {
    case 1:
        // Single-byte access clears the other half of the count: the low byte here, the high byte
        // in case 2.
        cr_ = value;
        break;
    case 2:
        cr_ = static_cast<std::uint16_t>(value << 8);
        break;
    default:
        if (!writeHigh_) {
            cr_ = static_cast<std::uint16_t>((cr_ & 0xFF00) | value);
            writeHigh_ = true;
            // Mode 0 stops counting between the two bytes, so a half-written count never runs.
            if (mode_ == 0) countingHeld_ = true;
            return;
        }
        cr_ = static_cast<std::uint16_t>((cr_ & 0x00FF) | (value << 8));
        writeHigh_ = false;
        countingHeld_ = false;
        break;
    }
    // The first byte of a pair has already returned, so a count takes effect only when whole.
    CountComplete();
}

void Counter8254::CountComplete()
{
    // Stays set until the count reaches ce_, which tells a reader that the live value is still the
    // old one.
    nullCount_ = true;
    countWritten_ = true;
    switch (mode_) {
    case 0:
        // OUT drops at the write, but loading takes a pulse of its own, so a count of N keeps OUT
        // low for N + 1 pulses.
        out_ = false;
        loadPending_ = true;
        armed_ = true;
        strobe_ = false;
        break;
    case 4:
        loadPending_ = true;
        armed_ = true;
        break;
    case 2:
    case 3:
        // A running generator finishes its period and takes the new count at the reload.
        if (!loaded_) loadPending_ = true;
        break;
    default:
        // Modes 1 and 5 wait for a rising edge on the gate.
        break;
    }
}

void Counter8254::SetGate(bool level)
{
    const bool rising = level && !gate_;
    gate_ = level;
    switch (mode_) {
    case 2:
    case 3:
        // A low gate forces OUT high at once, and the next rising edge restarts the period from
        // cr_. Modes 0 and 4 have no case here because ClockOneShot reads their gate as a level.
        if (!level) {
            out_ = true;
            halfLow_ = false;
        } else if (rising && countWritten_) {
            loadPending_ = true;
        }
        break;
    case 1:
    case 5:
        if (rising && countWritten_) {
            loadPending_ = true;
            armed_ = true;
        }
        break;
    default:
        break;
    }
}

std::uint32_t Counter8254::ToNumber(std::uint16_t value) const
{
    if (!bcd_) return value;
    // Each nibble is a decimal digit: 0x1234 becomes 1234.
    return (value & 0xF) + ((value >> 4) & 0xF) * 10 + ((value >> 8) & 0xF) * 100 + ((value >> 12) & 0xF) * 1000;
}

std::uint16_t Counter8254::FromNumber(std::uint32_t number) const
{
    if (!bcd_) return static_cast<std::uint16_t>(number);
    number %= 10000;
    return static_cast<std::uint16_t>((number % 10) | ((number / 10 % 10) << 4) | ((number / 100 % 10) << 8) |
                                      ((number / 1000) << 12));
}

std::uint32_t Counter8254::Modulus(std::uint16_t value) const
{
    const std::uint32_t n = ToNumber(value) % (bcd_ ? 10000u : 65536u);
    // Zero stands for the full range, 65536 in binary or 10000 in BCD.
    return n != 0 ? n : (bcd_ ? 10000u : 65536u);
}

std::uint16_t Counter8254::Decrement(std::uint16_t value, std::uint64_t by) const
{
    const std::uint32_t range = bcd_ ? 10000u : 65536u;
    const std::uint32_t n = ToNumber(value) % range;
    // Reducing by first and adding range keeps the unsigned subtraction from going negative: 2
    // less 5 in binary wraps to 65533.
    return FromNumber(static_cast<std::uint32_t>((n + range - by % range) % range));
}

Counter8254::Clocked Counter8254::Clock(std::uint64_t pulses)
{
    return (mode_ == 2 || mode_ == 3) ? ClockPeriodic(pulses) : ClockOneShot(pulses);
}

// Each turn handles one event or uses up the remaining pulses. Mode 0 with count 3, gate open and
// 10 pulses: one loads and three count down, so whileLow is 4; OUT rises and the last six wrap ce_
// to 65530.
Counter8254::Clocked Counter8254::ClockOneShot(std::uint64_t n)
{
    Clocked r;
    while (n > 0) {
        if (loadPending_) {
            // The pulse after the count was written moves it into the counting element.
            if (!out_) ++r.whileLow;
            // Loading does not look at the gate, unlike in ClockPeriodic.
            ce_ = cr_;
            loadPending_ = false;
            nullCount_ = false;
            loaded_ = true;
            // Mode 1 drops OUT on the load pulse itself, after the low check above, so a count of
            // N is low for N pulses. A retrigger while OUT is low adds no second fall.
            if (mode_ == 1 && out_) {
                out_ = false;
                ++r.falls;
            }
            --n;
            continue;
        }
        if (strobe_) {
            // Modes 4 and 5 hold OUT low for exactly one pulse after the terminal count.
            ++r.whileLow;
            out_ = true;
            strobe_ = false;
            ce_ = Decrement(ce_, 1);
            --n;
            continue;
        }
        // Modes 1 and 5 need only the gate's edge; its level afterwards does not stop them.
        const bool triggered = mode_ == 1 || mode_ == 5;
        const bool counting = loaded_ && !countingHeld_ && (gate_ || triggered);
        if (!counting) {
            if (!out_) r.whileLow += n;
            break;
        }
        if (!armed_) {
            // Past the terminal count the element wraps on; OUT stays where it is.
            if (!out_) r.whileLow += n;
            ce_ = Decrement(ce_, n);
            break;
        }
        // An armed zero is a full-range count, not one that has already ended.
        const std::uint64_t toZero = ce_ == 0 ? Modulus(0) : ToNumber(ce_);
        if (n < toZero) {
            if (!out_) r.whileLow += n;
            ce_ = Decrement(ce_, n);
            break;
        }
        if (!out_) r.whileLow += toZero;
        n -= toZero;
        ce_ = 0;
        // Disarming makes the terminal count act once per load; later wraps through zero leave OUT
        // alone.
        armed_ = false;
        if (mode_ == 0 || mode_ == 1) {
            out_ = true;
        } else {
            out_ = false;
            strobe_ = true;
            ++r.falls;
        }
    }
    return r;
}

// Mode 2 with count 4 and 9 pulses: one loads, three bring ce_ to 1 and OUT falls, one ends the
// low pulse, and the last four are skipped as a whole period, giving 2 falls and 2 pulses low.
Counter8254::Clocked Counter8254::ClockPeriodic(std::uint64_t n)
{
    Clocked r;
    while (n > 0) {
        // No low pulses are added here because SetGate has already forced OUT high.
        if (!gate_) break;
        if (loadPending_) {
            ce_ = cr_;
            loadPending_ = false;
            nullCount_ = false;
            loaded_ = true;
            out_ = true;
            halfLow_ = false;
            // The high half takes the odd clock: a count of 5 is high for 3 and low for 2.
            phaseLeft_ = (Modulus(ce_) + 1) / 2;
            --n;
            continue;
        }
        if (!loaded_) break;
        if (mode_ == 2) {
            if (!out_) {
                // The low pulse lasts one clock; its end reloads the period from the count register.
                ++r.whileLow;
                ce_ = cr_;
                nullCount_ = false;
                out_ = true;
                --n;
                // Whole periods are skipped by division, which leaves OUT high and ce_ freshly
                // loaded. The minimum of 2 matches toOne below, which gives at least one high
                // clock before the low one.
                const std::uint64_t period = std::max<std::uint32_t>(Modulus(cr_), 2);
                if (n >= period) {
                    const std::uint64_t whole = n / period;
                    r.falls += whole;
                    r.whileLow += whole;
                    n -= whole * period;
                }
                continue;
            }
            const std::uint32_t value = ce_ == 0 ? Modulus(0) : ToNumber(ce_);
            const std::uint64_t toOne = value > 1 ? value - 1 : 1;
            if (n < toOne) {
                ce_ = Decrement(ce_, n);
                break;
            }
            n -= toOne;
            ce_ = FromNumber(1);
            out_ = false;
            ++r.falls;
            continue;
        }
        // Mode 3: a square wave, high for the larger half of the period.
        if (n < phaseLeft_) {
            phaseLeft_ -= static_cast<std::uint32_t>(n);
            if (!out_) r.whileLow += n;
            break;
        }
        if (!out_) r.whileLow += phaseLeft_;
        n -= phaseLeft_;
        if (out_) {
            out_ = false;
            halfLow_ = true;
            ++r.falls;
            // In mode 3 phaseLeft_ carries the progress and ce_ keeps the count of the current
            // period, so a count rewritten meanwhile does not alter this low half.
            phaseLeft_ = std::max<std::uint32_t>(Modulus(ce_) / 2, 1);
        } else {
            out_ = true;
            halfLow_ = false;
            ce_ = cr_;
            nullCount_ = false;
            phaseLeft_ = (Modulus(ce_) + 1) / 2;
        }
    }
    return r;
}

std::uint8_t Counter8254::Read()
{
    if (statusLatched_) {
        statusLatched_ = false;
        return statusLatch_;
    }
    // Latching first guarantees that both bytes of a two-byte read come from the same count.
    const std::uint16_t v = countLatched_ ? outputLatch_ : ce_;
    switch (access_) {
    case 1:
        countLatched_ = false;
        return static_cast<std::uint8_t>(v & 0xFF);
    case 2:
        countLatched_ = false;
        return static_cast<std::uint8_t>(v >> 8);
    default:
        if (!readHigh_) {
            readHigh_ = true;
            return static_cast<std::uint8_t>(v & 0xFF);
        }
        readHigh_ = false;
        // The latch is released only with the high byte; releasing it after the low one would mix
        // in the live count.
        countLatched_ = false;
        return static_cast<std::uint8_t>(v >> 8);
    }
}

void Timer8254::WriteControl(std::uint8_t value)
{
    const int select = value >> 6;
    if (select == 3) {
        // Read-back: bit 5 clear latches the counts, bit 4 clear the status, bits 1 to 3 pick the counters.
        const bool count = (value & 0x20) == 0;
        const bool status = (value & 0x10) == 0;
        for (int n = 0; n < 3; ++n) {
            // Bits 1 to 3 stand for counters 0 to 2. The value 0xC2 latches both status and count
            // of counter 0, and Read then returns the status first.
            if ((value & (2 << n)) == 0) continue;
            if (status) counters_[n].LatchStatus();
            if (count) counters_[n].LatchCount();
        }
        return;
    }
    // Zero access bits make this a latch command that leaves the mode alone: 0x40 latches counter
    // 1, while 0x70 programs it for mode 0 with two-byte access.
    if (((value >> 4) & 3) == 0)
        counters_[select].LatchCount();
    else
        counters_[select].Program(value);
}

}  // namespace emu
