/*
 * Simulates the motion card's registers, its two chains of 8254 counters and the machine around
 * it. No thread runs: register accesses and the step queries first call CatchUpLocked, which feeds
 * the counters the clock ticks since the last call and adds up the resulting steps. The rate
 * counters clock the step counters, and port A gives direction and gate. Inputs are worked out
 * from set bits and from switches tied to the step positions. One mutex guards the state, and
 * methods ending in Locked expect it to be held.
 */
#include "driver/emulated/EmulatedCard.h"

#include "platform/Clock.h"

#include <stdexcept>

namespace emu {

namespace {

constexpr int kRegRateControl = 3;
constexpr int kRegStepControl = 7;
constexpr int kRegPortC = 8;
constexpr int kRegPortB = 10;
constexpr int kRegPortA = 12;
constexpr int kRegSpindle = 15;
constexpr std::uint8_t kGateBit = 0x01;
constexpr std::array<std::uint8_t, 3> kDirectionBits{0x20, 0x10, 0x08};
// Only bits 0 to 7 carry a register; the upper 24 bits of a 32-bit read come back as ones.
constexpr std::uint32_t kFloatingHigh = 0xFFFFFF00u;
constexpr int kRegThreadArm = 11;
constexpr std::uint8_t kThreadStrobeBit = 0x04;
constexpr std::uint8_t kSpindleOnBit = 0x08;

}  // namespace

EmulatedCard::EmulatedCard(TimeSource now) : now_(std::move(now))
{
    if (!now_) throw std::invalid_argument("EmulatedCard needs a time source");
    baseNs_ = now_();
    // Power-up: the rate counters wait for a count, the step counters hold OUT high, so nothing steps.
    for (int n = 0; n < 3; ++n) {
        // An 8254 control word: the counter number in bits 7 and 6, then low byte followed by high
        // byte, mode 2, binary count.
        rate_.WriteControl(static_cast<std::uint8_t>(n << 6 | 0x34));
        step_.WriteControl(static_cast<std::uint8_t>(n << 6 | 0x38));   // mode 4 idles with OUT high
    }
    // The gates stay shut until a write to port A sets the gate bit.
    for (int n = 0; n < 3; ++n) rate_.counter(n).SetGate(false);
}

EmulatedCard::EmulatedCard(plat::Clock& clock)
    : EmulatedCard([&clock] { return static_cast<std::int64_t>(clock.now().time_since_epoch().count()); })
{
}

std::uint32_t EmulatedCard::CounterClockHzLocked() const
{
    // The low two bits of port B choose a divisor of 128, 64, 32 or 16.
    return oscillatorHz_ / (128u >> (portB_ & 3));
}

// Starts a new time base for a changed clock rate. Call CatchUpLocked first, or the time since the
// last catch-up is lost.
void EmulatedCard::Rebase()
{
    baseNs_ = now_();
    ticksDone_ = 0;
}

void EmulatedCard::CatchUpLocked()
{
    const std::int64_t now = now_();
    // A gate waiting for the spindle's index pulse opens on the pulse: the counters count up to it first.
    if (gateWaiting_ && gateAtNs_ >= 0 && gateAtNs_ <= now) {
        // Ticks up to the pulse are counted with the gate still shut, and the rest of the interval
        // with it open, so the result does not depend on when the card is next accessed.
        CountUntilLocked(gateAtNs_);
        gateWaiting_ = false;
        gateAtNs_ = -1;
        SetRateGatesLocked(true);
    }
    CountUntilLocked(now);
}

void EmulatedCard::CountUntilLocked(std::int64_t ns)
{
    // A clock that stands still or runs backwards adds nothing.
    if (ns <= baseNs_) return;
    const unsigned __int128 elapsed = static_cast<std::uint64_t>(ns - baseNs_);
    // Whole ticks of oscillator / divisor since the base, without rounding the divided frequency.
    const std::uint64_t divisor = 128u >> (portB_ & 3);
    // Counting from the base rather than the last call keeps fractions of a tick. At 10 MHz and
    // divisor 128 a tick lasts 12,800 ns: a call at 20,000 ns sees 1 tick, one at 30,000 ns sees 2
    // and passes on 1. The 128-bit product cannot overflow.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(elapsed * oscillatorHz_ / (divisor * 1'000'000'000u));
    if (ticks <= ticksDone_) return;
    const std::uint64_t delta = ticks - ticksDone_;
    ticksDone_ = ticks;
    for (int axis = 0; axis < kAxes; ++axis) {
        // Each fall of a rate counter's output is one clock for the step counter of the same axis,
        // and the clocks that pass while that counter's output is low are the steps emitted.
        const auto rate = rate_.counter(axis).Clock(delta);
        if (rate.falls == 0) continue;
        const auto steps = step_.counter(axis).Clock(rate.falls);
        if (steps.whileLow == 0) continue;
        emitted_[axis] += steps.whileLow;
        // One direction holds for the whole interval, because WriteRegister catches up before it
        // changes port A.
        const bool negative = (portA_ & kDirectionBits[axis]) != 0;
        position_[axis] += negative ? -static_cast<std::int64_t>(steps.whileLow)
                                    : static_cast<std::int64_t>(steps.whileLow);
    }
}

std::int64_t EmulatedCard::NextIndexPulseLocked(std::int64_t afterNs) const
{
    // -1 means no pulse is coming; a waiting gate then stays shut until the spindle runs.
    if (!(portC_ & kSpindleOnBit) || !(spindleRpm_ > 0)) return -1;
    const auto period = static_cast<std::int64_t>(60e9 / spindleRpm_);
    if (period <= 0) return -1;
    // Gives the first pulse strictly after afterNs. At 600 rpm a turn takes 100 ms: 250 ms after
    // the start gives 250 / 100 + 1 = 3, so the pulse at 300 ms, and exactly 300 ms gives the one
    // at 400 ms.
    const std::int64_t turns = afterNs < spindleStartNs_ ? 0 : (afterNs - spindleStartNs_) / period + 1;
    return spindleStartNs_ + turns * period;
}

void EmulatedCard::SetRateGatesLocked(bool open)
{
    for (int n = 0; n < 3; ++n) rate_.counter(n).SetGate(open);
}

std::uint8_t EmulatedCard::InputByteLocked() const
{
    // Here a set bit means active, whatever the input's polarity; the levels are formed only on
    // return.
    std::uint8_t active = activeInputs_;
    for (const auto& s : switches_) {
        const std::int64_t p = position_[s.axis];
        if (s.period > 0) {
            std::int64_t past = (p - s.position) % s.period;
            // The remainder of a negative number is negative in C++, so it is moved into 0 to
            // period - 1. With position 100, width 50 and period 1000, axis position -880 gives
            // -980, then 20, which is active.
            if (past < 0) past += s.period;
            if (past < s.width) active |= s.mask;
        } else if (s.atOrBelow ? p <= s.position : p >= s.position) {
            active |= s.mask;
        }
    }
    // Active-low inputs read 0 when active; the others read 1.
    return static_cast<std::uint8_t>((kActiveLowInputs & ~active) | (~kActiveLowInputs & active));
}

std::uint8_t EmulatedCard::ReadCounterLocked(Chip chip, int n)
{
    Timer8254& t = chip == Chip::Rate ? rate_ : step_;
    std::uint8_t v = t.ReadCounter(n);
    // A broken echo loses bit 0 of each byte read, while the counter itself goes on unharmed; a
    // byte that is already even reads the same.
    if (echoBroken_[chip == Chip::Rate ? 0 : 1]) v &= 0xFE;
    return v;
}

std::uint8_t EmulatedCard::ReadRegister(int reg)
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
    const std::uint8_t value = ReadRegisterLocked(reg);
    if (logging_) log_.push_back({now_(), false, reg, value});
    return value;
}

std::uint8_t EmulatedCard::ReadRegisterLocked(int reg)
{
    switch (reg) {
    case 0: case 1: case 2:
        return ReadCounterLocked(Chip::Rate, reg);
    case 4: case 5: case 6:
        return ReadCounterLocked(Chip::Step, reg - 4);
    case kRegRateControl:
    case kRegStepControl:
        return 0xFF;   // the control-word register cannot be read
    case kRegPortC:
        return portC_;
    case kRegPortB:
        threadMode_ = false;   // the strobe that ends thread mode
        return portB_;
    case kRegPortA: {
        std::uint8_t v = InputByteLocked();
        // Each read of this register uses up one flicker; InputRegister shows the flicker without
        // using it up.
        if (flickerReads_ > 0) {
            v ^= flickerMask_;
            --flickerReads_;
        }
        return v;
    }
    case kRegSpindle:
        return spindle_;
    default:
        // Reading this register arms thread mode; the next write to port B enters it if the strobe
        // bit is set, and disarms either way.
        if (reg == kRegThreadArm) threadArmed_ = true;
        if (reg < 0 || reg >= kRegisterCount) return 0xFF;
        return plain_[reg];
    }
}

void EmulatedCard::WriteRegister(int reg, std::uint8_t value)
{
    std::lock_guard lock(mutex_);
    // The time up to now must be counted under the old registers, before the write changes
    // divisor, direction, gate or counts.
    CatchUpLocked();
    if (logging_) log_.push_back({now_(), true, reg, value});
    switch (reg) {
    case 0: case 1: case 2:
        rate_.WriteCounter(reg, value);
        break;
    case kRegRateControl:
        rate_.WriteControl(value);
        break;
    case 4: case 5: case 6:
        step_.WriteCounter(reg - 4, value);
        break;
    case kRegStepControl:
        step_.WriteControl(value);
        break;
    case kRegPortC: {
        // Only switching on from off starts a new series of turns; writing the port again with the
        // bit still set keeps the index phase.
        const bool started = (value & kSpindleOnBit) && !(portC_ & kSpindleOnBit);
        portC_ = value;
        if (started) spindleStartNs_ = now_();
        // Aims a waiting gate again, since this write may have started or stopped the spindle.
        if (gateWaiting_) gateAtNs_ = NextIndexPulseLocked(now_());
        break;
    }
    case kRegPortB:
        // Ticks already counted belong to the old divisor, so a new one needs a new base. An
        // unchanged divisor keeps the base, and with it the fraction of a tick.
        if ((value & 3) != (portB_ & 3)) {
            portB_ = value;
            Rebase();
        }
        portB_ = value;
        if ((value & kThreadStrobeBit) && threadArmed_) threadMode_ = true;
        threadArmed_ = false;
        break;
    case kRegPortA: {
        const bool wasOpen = (portA_ & kGateBit) != 0;
        const bool open = (value & kGateBit) != 0;
        portA_ = value;
        if (!open) {
            // Closing the gate also cancels a wait for the index pulse, which would otherwise open
            // it later.
            gateWaiting_ = false;
            gateAtNs_ = -1;
            SetRateGatesLocked(false);
        } else if (!wasOpen && threadMode_) {
            // Spindle-synchronised: the counters start with the spindle's next revolution.
            gateWaiting_ = true;
            gateAtNs_ = NextIndexPulseLocked(now_());
        } else if (!gateWaiting_) {
            SetRateGatesLocked(true);
        }
        break;
    }
    case kRegSpindle:
        spindle_ = value;
        break;
    default:
        if (reg >= 0 && reg < kRegisterCount) plain_[reg] = value;
        break;
    }
}

std::uint32_t EmulatedCard::Read32(std::uint32_t byteOffset)
{
    // Registers lie 4 bytes apart, so byte offset 0x20 is register 8.
    return kFloatingHigh | ReadRegister(static_cast<int>(byteOffset / 4));
}

void EmulatedCard::Write32(std::uint32_t byteOffset, std::uint32_t value)
{
    WriteRegister(static_cast<int>(byteOffset / 4), static_cast<std::uint8_t>(value & 0xFF));
}

std::int64_t EmulatedCard::StepPosition(int axis)
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
    // at() throws std::out_of_range for an axis that does not exist.
    return position_.at(axis);
}

std::uint64_t EmulatedCard::StepsEmitted(int axis)
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
    return emitted_.at(axis);
}

void EmulatedCard::ResetStepCounts()
{
    std::lock_guard lock(mutex_);
    // Without this, steps due before the reset would be counted after it.
    CatchUpLocked();
    position_.fill(0);
    emitted_.fill(0);
}

std::uint8_t EmulatedCard::PortA()
{
    // Only writes change this value, so no catch-up is needed.
    std::lock_guard lock(mutex_);
    return portA_;
}

std::uint8_t EmulatedCard::PortB()
{
    std::lock_guard lock(mutex_);
    return portB_;
}

std::uint8_t EmulatedCard::PortC()
{
    std::lock_guard lock(mutex_);
    return portC_;
}

std::uint8_t EmulatedCard::Spindle()
{
    std::lock_guard lock(mutex_);
    return spindle_;
}

std::uint32_t EmulatedCard::CounterClockHz()
{
    std::lock_guard lock(mutex_);
    return CounterClockHzLocked();
}

std::uint8_t EmulatedCard::InputRegister()
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
    std::uint8_t v = InputByteLocked();
    if (flickerReads_ > 0) v ^= flickerMask_;
    return v;
}

void EmulatedCard::CatchUp()
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
}

void EmulatedCard::SetAccessLog(bool on)
{
    std::lock_guard lock(mutex_);
    logging_ = on;
}

std::vector<EmulatedCard::Access> EmulatedCard::TakeAccessLog()
{
    std::lock_guard lock(mutex_);
    std::vector<Access> taken;
    // Hands over the entries and leaves the log empty, so each access is returned once.
    taken.swap(log_);
    return taken;
}

void EmulatedCard::BreakEcho(Chip chip, bool broken)
{
    std::lock_guard lock(mutex_);
    echoBroken_[chip == Chip::Rate ? 0 : 1] = broken;
}

void EmulatedCard::SetOscillatorHz(std::uint32_t hz)
{
    std::lock_guard lock(mutex_);
    // Time already passed counts at the old frequency; the new one starts from a fresh base.
    CatchUpLocked();
    oscillatorHz_ = hz;
    Rebase();
}

void EmulatedCard::SetInput(std::uint8_t mask, bool active)
{
    std::lock_guard lock(mutex_);
    CatchUpLocked();
    // The mask names inputs by their active state: an active-low input set active here reads 0 in
    // the register.
    activeInputs_ = static_cast<std::uint8_t>(active ? activeInputs_ | mask : activeInputs_ & ~mask);
}

void EmulatedCard::SetEmergencyStop(bool pressed) { SetInput(kInEmergencyStop, pressed); }
void EmulatedCard::SetPositiveLimit(bool active) { SetInput(kInPositiveLimit, active); }
void EmulatedCard::SetNegativeLimit(bool active) { SetInput(kInNegativeLimit, active); }
void EmulatedCard::SetShieldOpen(bool open) { SetInput(kInShieldOpen, open); }

void EmulatedCard::AddPositionSwitch(int axis, std::uint8_t mask, std::int64_t position, bool atOrBelow)
{
    if (axis < 0 || axis >= kAxes) throw std::out_of_range("EmulatedCard: no such axis");
    std::lock_guard lock(mutex_);
    switches_.push_back({axis, mask, position, atOrBelow});
}

void EmulatedCard::AddRotarySwitch(int axis, std::uint8_t mask, std::int64_t from, std::int64_t width,
                                   std::int64_t period)
{
    if (axis < 0 || axis >= kAxes) throw std::out_of_range("EmulatedCard: no such axis");
    // InputByteLocked tells the two kinds of switch apart by period > 0, so a period of 0 would
    // turn this into a plain position switch, and a width of 0 would never be active.
    if (period <= 0 || width <= 0) throw std::invalid_argument("EmulatedCard: a rotary switch needs a width and a period");
    std::lock_guard lock(mutex_);
    switches_.push_back({axis, mask, from, false, width, period});
}

void EmulatedCard::SetSpindleRpm(double rpm)
{
    std::lock_guard lock(mutex_);
    // A pulse due at the old speed opens its gate before the speed changes.
    CatchUpLocked();
    spindleRpm_ = rpm > 0 ? rpm : 0;
    // Turns are counted from now, so the next index pulse comes one full period later. A speed of
    // 0 or less stops the pulses.
    spindleStartNs_ = now_();
    if (gateWaiting_) gateAtNs_ = NextIndexPulseLocked(now_());
}

bool EmulatedCard::ThreadMode()
{
    std::lock_guard lock(mutex_);
    return threadMode_;
}

void EmulatedCard::ClearPositionSwitches()
{
    std::lock_guard lock(mutex_);
    switches_.clear();
}

void EmulatedCard::FlickerInputs(std::uint8_t mask, int reads)
{
    std::lock_guard lock(mutex_);
    flickerMask_ = mask;
    // A later call replaces the reads still left, and 0 ends the flicker.
    flickerReads_ = reads;
}

void EmulatedCard::SetFailing(bool failing)
{
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

bool EmulatedCard::Failing() const
{
    std::lock_guard lock(mutex_);
    return failing_;
}

}  // namespace emu
