/*
 * Drives the step card with register requests sent through one device handle. Setters change the
 * shadow bytes portA_, portB_ and portC_, and WriteRegisters_cardlocked sends those that differ
 * from the last bytes written. For a move, ComputeRateDivisors turns a feed into counter divisors,
 * LoadSegment loads them with the step counts and opens the gate, and ReadStepPositions and
 * AxesBusy read the counters back. cardMutex_ guards the handle, the shadows and the counters; it
 * is not recursive, so code that holds it must call the _cardlocked forms. Init has to open the
 * port and program the counters before a segment can run.
 */
#include "core/controllers/CStepperCard.h"

#include "core/base/IOperator.h"
#include "driver/StepAction.h"
#include "platform/Trace.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::uint8_t kGateBit = 0x01;
constexpr std::array<std::uint8_t, 3> kDirectionBit{0x20, 0x10, 0x08};
constexpr std::uint8_t kSpindleOnBit = 0x08;

// Turns an axis mask into the counter-select field of an 8254 read-back command, where bit 1
// selects counter 0. Mask 0x5 (axes 0 and 2) gives 0x02 | 0x08 = 0x0A.
std::uint8_t SelectBits(std::uint8_t mask)
{
    std::uint8_t select = 0;
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) select |= static_cast<std::uint8_t>(0x02 << i);
    return select;
}

}  // namespace

CStepperCard::CStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName)
    : CStepper(settings, clock), deviceName_(std::move(deviceName))
{
    // The code written to port B runs opposite to the division, from 3 for 16 down to 0 for 128.
    // An unlisted setting falls back to 16, so clockDivisor_ and divisorCode_ still agree.
    switch (settings.clockDivisor) {
    case 32: clockDivisor_ = 32; divisorCode_ = 2; break;
    case 64: clockDivisor_ = 64; divisorCode_ = 1; break;
    case 128: clockDivisor_ = 128; divisorCode_ = 0; break;
    default: clockDivisor_ = 16; divisorCode_ = 3; break;
    }
    oldBox_ = settings.oldController;
    // Clock pulses per minute after division: with 16 this is 5,000,000 / 16 * 60 = 18,750,000. An
    // axisSpu_ of 1000 then makes ki_ 18,750, which ComputeRateDivisors divides by the axis rate.
    const double perMinute = static_cast<double>(kClockHz) / clockDivisor_ * 60;
    k_ = perMinute / spu_;
    for (std::size_t i = 0; i < 3; ++i) ki_[i] = perMinute / axisSpu_[i];
    highResDivisor_ = settings.highResFeed > 0 ? static_cast<std::uint32_t>(k_ / settings.highResFeed) : 0;
    lowResDivisor_ = settings.lowResFeed > 0 ? static_cast<std::uint32_t>(k_ / settings.lowResFeed) : 0;
    minSteps_ = 2;
    maxSteps_ = kMaxSegmentSteps;
}

CStepperCard::~CStepperCard()
{
    // The service thread calls the card's operations: it must end before they go.
    JoinServiceThread();
    std::lock_guard lock(cardMutex_);
    port_.close();
}

// --- Register access --------------------------------------------------------------------------------------

bool CStepperCard::OpenPort()
{
    std::lock_guard lock(cardMutex_);
    port_ = plat::DeviceNamespace::global().open(deviceName_);
    return port_.isOpen();
}

void CStepperCard::ClosePort()
{
    std::lock_guard lock(cardMutex_);
    port_.close();
}

bool CStepperCard::IsOpen()
{
    std::lock_guard lock(cardMutex_);
    return port_.isOpen();
}

bool CStepperCard::ProbeCard()
{
    std::uint8_t value = 0;
    bool ok = false;
    {
        std::lock_guard lock(cardMutex_);
        ok = port_.isOpen() && ReadReg(kRegPortA, value);
    }
    // A failed read has already raised the fault inside ReadReg, so only a real answer clears it.
    // A closed port gives false without sending a request.
    if (ok) ClearCommunicationsFault();
    return ok;
}

bool CStepperCard::WriteReg(int reg, std::uint8_t value)
{
    StepActionBuffer request;
    request.action = StepWriteActionData;
    // Registers lie four bytes apart: register 12 becomes offset 48.
    request.offset = static_cast<std::uint32_t>(reg) * 4;
    request.value = value;
    auto bytes = request.Encode();
    const plat::IoResult r = port_.control(IOCTL_STEP_ACTION, bytes);
    // A request that reports success but moved a different number of bytes than kSize also counts
    // as failed.
    if (!r.ok() || r.bytes != StepActionBuffer::kSize) {
        plat::tracef("Card register %d write of 0x%02x failed: 0x%08x\n", reg, static_cast<unsigned>(value),
                     static_cast<unsigned>(r.status));
        NoteCommunicationsFault();
        return false;
    }
    return true;
}

// Expects cardMutex_ held. On failure value keeps what it had, so callers test the result before
// they use it. The reply arrives in the same buffer that carried the request.
bool CStepperCard::ReadReg(int reg, std::uint8_t& value)
{
    StepActionBuffer request;
    request.action = StepReadActionData;
    request.offset = static_cast<std::uint32_t>(reg) * 4;
    auto bytes = request.Encode();
    const plat::IoResult r = port_.control(IOCTL_STEP_ACTION, bytes);
    if (!r.ok() || r.bytes != StepActionBuffer::kSize) {
        NoteCommunicationsFault();
        return false;
    }
    value = static_cast<std::uint8_t>(StepActionBuffer::Decode(bytes).value & 0xFF);
    return true;
}

// An 8254 counter set for two-byte access takes both halves through one register, low byte first:
// 256 goes out as 0x00, then 0x01. Bits above 15 are dropped, so larger values must be clamped
// beforehand.
bool CStepperCard::WriteWord(int reg, std::uint32_t value)
{
    const bool low = WriteReg(reg, static_cast<std::uint8_t>(value & 0xFF));
    const bool high = WriteReg(reg, static_cast<std::uint8_t>((value >> 8) & 0xFF));
    return low && high;
}

// A last byte moves only after its write succeeded. A port whose write failed therefore still
// differs from its shadow and is sent again at the next flush.
void CStepperCard::WriteRegisters_cardlocked()
{
    if (portA_ != lastA_ && WriteReg(kRegPortA, portA_)) lastA_ = portA_;
    if (portC_ != lastC_) {
        // Must be worked out before lastC_ is overwritten. The speed register follows the spindle
        // bit: switching on sends the remembered spindleValue_, switching off sends 0.
        const bool spindleChanged = ((portC_ ^ lastC_) & kSpindleOnBit) != 0;
        if (WriteReg(kRegPortC, portC_)) {
            lastC_ = portC_;
            if (spindleChanged) {
                const std::uint8_t speed = (portC_ & kSpindleOnBit) ? spindleValue_ : 0;
                if (WriteReg(kRegSpindle, speed)) lastSpindle_ = speed;
            }
        }
    }
    if (portB_ != lastB_ && WriteReg(kRegPortB, portB_)) lastB_ = portB_;
}

bool CStepperCard::WriteRegister_cardlocked(int reg, std::uint8_t value)
{
    if (!WriteReg(reg, value)) return false;
    // portB_ is left alone here. If value differs from it, the next flush finds portB_ != lastB_
    // and puts the shadow's byte back; SetPortB_cardlocked is the way to make a lasting change.
    if (reg == kRegPortB) lastB_ = value;
    return true;
}

void CStepperCard::SetPortB_cardlocked(std::uint8_t value)
{
    portB_ = value;
    Changed_cardlocked();
}

void CStepperCard::Changed_cardlocked()
{
    if (deferWrites_ == 0) WriteRegisters_cardlocked();
}

void CStepperCard::WriteRegisters()
{
    std::lock_guard lock(cardMutex_);
    WriteRegisters_cardlocked();
}

// Makes the shadows equal to the last bytes written, so the next flush has nothing to send. A
// change whose write failed is given up instead of being retried.
void CStepperCard::DropRegisterChanges()
{
    std::lock_guard lock(cardMutex_);
    portA_ = lastA_;
    portB_ = lastB_;
    portC_ = lastC_;
}

// --- Outputs ----------------------------------------------------------------------------------------------

int CStepperCard::SetDriveSwitch(bool on)
{
    std::lock_guard lock(cardMutex_);
    if (oldBox_) {
        portC_ = static_cast<std::uint8_t>(on ? (portC_ | 0x02) : (portC_ & ~0x02));
    } else {
        // Without the old box these are the axis mode bits that SetAxisMode_cardlocked uses, so
        // both on and off just clear them. The next segment or rate load sets them again from its
        // mode argument.
        portC_ &= static_cast<std::uint8_t>(~0x02);
        portB_ &= static_cast<std::uint8_t>(~0xC0);
    }
    Changed_cardlocked();
    return 1;
}

int CStepperCard::SetCardOutputs(std::uint8_t mask, bool on)
{
    std::lock_guard lock(cardMutex_);
    portC_ = static_cast<std::uint8_t>(on ? (portC_ | mask) : (portC_ & ~mask));
    Changed_cardlocked();
    return 1;
}

int CStepperCard::AllOutputsOff()
{
    std::lock_guard lock(cardMutex_);
    std::uint8_t clear = 0x0F;
    // With option bit 0 set, output 0x04 keeps its state: 0x0F becomes 0x04 instead of 0. Clearing
    // 0x08 also makes the flush send spindle speed 0.
    if (settings_.options & 1) clear &= static_cast<std::uint8_t>(~0x04);
    portC_ &= static_cast<std::uint8_t>(~clear);
    Changed_cardlocked();
    return 1;
}

std::uint8_t CStepperCard::GetOutputByte()
{
    std::lock_guard lock(cardMutex_);
    return portC_;
}

int CStepperCard::SetSpindleCommand(int value)
{
    const auto speed = static_cast<std::uint8_t>(value > 255 ? 255 : value < 0 ? 0 : value);
    std::lock_guard lock(cardMutex_);
    spindleValue_ = speed;
    // While the spindle bit is off the speed is only remembered; the flush that switches the bit
    // on sends it.
    if ((portC_ & kSpindleOnBit) && speed != lastSpindle_ && WriteReg(kRegSpindle, speed)) lastSpindle_ = speed;
    return 1;
}

void CStepperCard::SetDirection_cardlocked(int axis, bool negative)
{
    if (axis < 0 || axis > 2) return;
    // A reversed axis flips the requested sense. For axis 1 with its bit set in reversed_, a
    // negative move clears 0x10 and a positive one sets it.
    const bool set = negative != ((reversed_ >> axis) & 1);
    const std::uint8_t bit = kDirectionBit[static_cast<std::size_t>(axis)];
    portA_ = static_cast<std::uint8_t>(set ? (portA_ | bit) : (portA_ & ~bit));
    Changed_cardlocked();
}

void CStepperCard::SetDirection(int axis, bool negative)
{
    std::lock_guard lock(cardMutex_);
    SetDirection_cardlocked(axis, negative);
}

void CStepperCard::SetGate_cardlocked(bool on)
{
    portA_ = static_cast<std::uint8_t>(on ? (portA_ | kGateBit) : (portA_ & ~kGateBit));
    Changed_cardlocked();
}

void CStepperCard::SetGate(bool on)
{
    std::lock_guard lock(cardMutex_);
    SetGate_cardlocked(on);
}

void CStepperCard::SetAxisMode_cardlocked(int axis, bool on)
{
    // On the old box, bit 0x02 of port C is the drive switch, so an axis mode written there would
    // switch the drives.
    if (oldBox_) return;
    auto apply = [on](std::uint8_t& port, std::uint8_t bit) {
        port = static_cast<std::uint8_t>(on ? (port | bit) : (port & ~bit));
    };
    switch (axis) {
    case 0: apply(portC_, 0x02); break;
    case 1: apply(portB_, 0x80); break;
    case 2: apply(portB_, 0x40); break;
    default: return;
    }
    Changed_cardlocked();
}

void CStepperCard::SetAxisMode(int axis, bool on)
{
    std::lock_guard lock(cardMutex_);
    SetAxisMode_cardlocked(axis, on);
}

// --- Motion -----------------------------------------------------------------------------------------------

void CStepperCard::LoadSegment(const std::array<std::int64_t, 4>& steps, const std::array<std::uint32_t, 4>& divisors,
                               std::uint8_t directionBits, std::uint8_t mode, std::uint8_t mask)
{
    std::lock_guard lock(cardMutex_);
    // The gate closes before writes are deferred, so this change reaches the card at once and the
    // counters stand still while they are loaded.
    SetGate_cardlocked(false);
    // From here to the flush, direction and mode changes gather in the shadows and go out as at
    // most one write per port. Counter words are not shadowed and are sent immediately.
    ++deferWrites_;
    std::uint32_t lastDivisor = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        const auto k = static_cast<std::size_t>(i);
        // A mode 0 counter loaded with N lets N + 1 steps through.
        const std::int64_t count = std::clamp<std::int64_t>(steps[k] - 1, 0, kMaxSegmentSteps - 1);
        WriteWord(4 + i, static_cast<std::uint32_t>(count));
        lastDivisor = std::min<std::uint32_t>(divisors[k], 0xFFFF);
        WriteWord(i, lastDivisor);
        SetDirection_cardlocked(i, (directionBits >> i) & 1);
        SetAxisMode_cardlocked(i, (mode >> i) & 1);
        // -1 cannot be a 16-bit count, so the first nonzero count read from the new segment is
        // always taken as a change.
        lastCount_[k] = -1;
    }
    --deferWrites_;
    // Directions and modes have to be on the card before the gate opens, or the first steps would
    // run with the previous segment's settings.
    WriteRegisters_cardlocked();
    SegmentLoaded_cardlocked();
    if (lastDivisor != 0) SetGate_cardlocked(true);
}

void CStepperCard::LoadRates(const std::array<std::uint32_t, 4>& divisors, std::uint8_t mode, std::uint8_t mask)
{
    std::lock_guard lock(cardMutex_);
    // Changes the rates alone: step counts and directions stay as loaded, so a segment under way
    // goes on at the new speed. If the last axis in the mask has divisor 0, the gate closes and
    // the counters hold.
    std::uint32_t lastDivisor = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        lastDivisor = std::min<std::uint32_t>(divisors[static_cast<std::size_t>(i)], 0xFFFF);
        WriteWord(i, lastDivisor);
        SetAxisMode_cardlocked(i, (mode >> i) & 1);
    }
    SetGate_cardlocked(lastDivisor != 0);
}

int CStepperCard::ReadStepPositions(StepSegment& segment, std::array<std::int64_t, 4>& positions)
{
    std::lock_guard lock(cardMutex_);
    const std::uint8_t mask = segment.axisMask & 0x7;
    if (!mask) return 1;
    // The 8254 read-back command 0xC0 latches status and count of the selected counters together.
    // Each counter then delivers status, low byte and high byte in that order, so all three reads
    // are needed.
    if (!WriteReg(kRegStepControl, static_cast<std::uint8_t>(0xC0 | SelectBits(mask)))) return 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        const auto k = static_cast<std::size_t>(i);
        std::uint8_t status = 0, low = 0, high = 0;
        if (!ReadReg(4 + i, status) || !ReadReg(4 + i, low) || !ReadReg(4 + i, high)) return 0;
        // Output high means the counter has run out. The axis is put exactly on its target and
        // leaves the segment's mask, so later calls skip it.
        if (status & 0x80) {
            segment.axisMask &= static_cast<std::uint8_t>(~(1u << i));
            positions[k] = segment.target[k];
            continue;
        }
        // Null count: the counter still shows the previous count until the first rate pulse loads the new one.
        if (status & 0x40) continue;
        const std::int64_t count = low | (high << 8);
        // The count is the distance still to go. With target 1000 and count 40, a positive move
        // stands at 960 and a negative one at 1040. A zero or repeated count leaves the position
        // alone.
        if (count != 0 && count != lastCount_[k])
            positions[k] = (segment.directionBits >> i) & 1 ? segment.target[k] + count : segment.target[k] - count;
        lastCount_[k] = count;
    }
    return 1;
}

int CStepperCard::AxesBusy_cardlocked(std::uint8_t mask)
{
    mask &= 0x7;
    if (!mask) return 0;
    // The added 0x20 keeps the counts from being latched, so one status byte per axis is all there
    // is to read. Returns -1 when the card fails, 0 when the axes are done and 1 while one still
    // runs.
    if (!WriteReg(kRegStepControl, static_cast<std::uint8_t>(0xC0 | 0x20 | SelectBits(mask)))) return -1;
    int busy = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        std::uint8_t status = 0;
        if (!ReadReg(4 + i, status)) return -1;
        // The loop goes on after the first busy axis: a latched status stays in its counter until
        // read and would turn up in the next read of that register.
        if (!(status & 0x80)) busy = 1;
    }
    return busy;
}

int CStepperCard::AxesBusy(std::uint8_t mask)
{
    std::lock_guard lock(cardMutex_);
    return AxesBusy_cardlocked(mask);
}

void CStepperCard::DropCurrentSegment_locked()
{
    ReadPositions_locked();
    // The mask is taken before the base class drops the segment it describes, and the card lock
    // only afterwards.
    const std::uint8_t mask = CurrentMask_locked();
    CStepper::DropCurrentSegment_locked();
    std::lock_guard lock(cardMutex_);
    // A fresh control word makes a rate counter wait for a new count, which stops its pulses. Axis
    // 1 gets 64 + 0x34 = 0x74, the same word WriteCountingControlWords sends, so the next
    // LoadSegment can load it directly.
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) WriteReg(kRegRateControl, static_cast<std::uint8_t>(i * 64 + 0x34));
}

// --- Inputs -----------------------------------------------------------------------------------------------

std::uint32_t CStepperCard::ReadInputs()
{
    std::uint8_t portC = 0;
    std::uint32_t accepted = 0;
    {
        std::lock_guard lock(cardMutex_);
        portC = portC_;
        std::uint8_t value = 0;
        if (ReadReg(kRegPortA, value)) {
            const std::uint32_t raw = value ^ 0x9Fu;
            const std::uint32_t changed = raw ^ lastRaw_;
            // An input bit is accepted once two successive reads agree. A bit going from 0 to 1
            // differs from lastRaw_ on the first read and keeps its old accepted value; a second 1
            // lets it through. A failed read changes neither field.
            accepted_ = (accepted_ & changed) | (raw & ~changed);
            lastRaw_ = raw;
        }
        accepted = accepted_;
    }
    SetOptionBitsRaw(kOptOutput2Mirror, (portC & 0x04) != 0);
    return accepted;
}

std::uint32_t CStepperCard::RecordFaults(std::uint32_t bits)
{
    std::uint32_t faults = 0;
    if (bits & 0x08) faults |= 0x1;
    if (bits & 0x80) faults |= 0x4;
    if (bits & 0x04) faults |= 0x8;
    if (bits & 0x02) faults |= 0x10;
    AddFaultBits(faults);
    return faults;
}

// --- Rates ------------------------------------------------------------------------------------------------

void CStepperCard::ComputeRateDivisors(double& feed, const std::array<double, 3>& fractions, std::uint8_t mask,
                                       std::array<std::uint32_t, 4>& divisors, std::uint8_t& mode)
{
    divisors = {};
    // Too small a feed returns with all divisors 0 and mode untouched; loading such divisors
    // leaves the gate closed.
    if (feed < 0.000001) return;
    mode = mask;
    std::array<bool, 3> fixed{};
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!(mask & (1u << i)) || fixed[k]) continue;
        const double rate = fractions[k] * feed;
        // Adding 0.5 before the cut to an integer rounds to nearest: ki_ 18,750 at rate 100 gives
        // 187.5 + 0.5 = 188. An axis with no rate gets the widest divisor.
        double exact = rate > 0 ? ki_[k] / rate + 0.5 : 65535.0;
        // The counters are 16 bits wide: a slower rate than the widest divisor gives is clamped, not wrapped.
        const auto divisor = static_cast<std::uint32_t>(std::min(exact, 65535.0));
        divisors[k] = divisor;
        if (oldBox_) {
            // The old box must not run between the two limits, so the axis moves to the first
            // divisor beyond them. The feed drops to match, which changes the other axes' divisors
            // too. A fixed axis is skipped on the next pass, so there are at most three restarts.
            if (divisor >= highResDivisor_ && divisor <= lowResDivisor_) {
                divisors[k] = lowResDivisor_ + 1;
                fixed[k] = true;
                feed = ki_[k] / (divisors[k] * fractions[k]);
                i = -1;   // again from axis 0 at the lowered feed
            }
        } else if (divisor > highResDivisor_) {
            // A divisor above the limit means a slow axis, which loses its mode bit; faster axes
            // keep theirs.
            mode &= static_cast<std::uint8_t>(~(1u << i));
        }
    }
}

// --- Start-up ---------------------------------------------------------------------------------------------

bool CStepperCard::RegisterTest(int controlReg, int firstCounter)
{
    // Writes each valid mix of counter, byte access, mode and BCD flag, then compares the low six
    // status bits with the word sent. Counter 1, access 3, mode 2, binary is 64 + 48 + 4 = 0x74.
    // The counters end in the last mode tried, so WriteCountingControlWords must follow before
    // they are used.
    for (int n = 0; n < 3; ++n)
        for (int r = 1; r <= 3; ++r)
            for (int m = 0; m <= 5; ++m)
                for (int b = 0; b <= 1; ++b) {
                    const auto word = static_cast<std::uint8_t>(n * 64 + r * 16 + m * 2 + b);
                    std::uint8_t status = 0;
                    if (!WriteReg(controlReg, word) ||
                        !WriteReg(controlReg, static_cast<std::uint8_t>(0xE0 | (0x02 << n))) ||
                        !ReadReg(firstCounter + n, status) || (status & 0x3F) != (word & 0x3F))
                        return false;
                }
    return true;
}

bool CStepperCard::WriteCountingControlWords()
{
    bool ok = true;
    // 8254 control words for counters 0 to 2, all with two-byte access: the rate timer divides in
    // mode 2, the step timer counts down once in mode 0.
    for (std::uint8_t w : {0x34, 0x74, 0xB4}) ok = WriteReg(kRegRateControl, w) && ok;
    for (std::uint8_t w : {0x30, 0x70, 0xB0}) ok = WriteReg(kRegStepControl, w) && ok;
    return ok;
}

int CStepperCard::CardStartupTest(std::uint32_t& errors)
{
    errors = 0;
    Operator().PumpMessages();
    {
        std::lock_guard lock(cardMutex_);
        portA_ = lastA_ = 0;
        portC_ = lastC_ = 0;
        WriteReg(kRegPortA, 0);
        WriteReg(kRegPortC, 0);
        std::uint8_t ignored = 0;
        ReadReg(kRegPortB, ignored);
        // Port B at 0 selects the division by 128, on which the timing check below depends.
        portB_ = lastB_ = 0;
        WriteReg(kRegPortB, 0);
        if (!RegisterTest(kRegStepControl, 4)) errors |= kErrStepRegister;
        if (!RegisterTest(kRegRateControl, 0)) errors |= kErrPulseRegister;
    }
    if (errors) return 0;

    for (;;) {
        std::uint8_t inputs = 0;
        bool read = false;
        {
            std::lock_guard lock(cardMutex_);
            read = ReadReg(kRegPortA, inputs);
        }
        // A failed read is treated like a missing signal: the operator is asked again, with the
        // card lock released while the box is open.
        if (read && (inputs & 0x08)) break;
        MessageBoxRequest box;
        box.text = "In order to test the interface card, the controller box must be on\nand the Emergency Stop button "
                   "must be out.\n\nPress 'OK when you have done this, or press 'Cancel' to cancel the interface card "
                   "test.";
        box.buttons = MsgButtons::OkCancel;
        box.icon = MsgIcon::Information;
        if (Operator().MessageBox(box) == AnswerCancel) {
            errors |= kErrUserCancelled;
            return 0;
        }
    }

    std::unique_lock lock(cardMutex_);
    WriteCountingControlWords();
    for (int i = 0; i < 3; ++i) {
        // With division by 128, 257 steps of 256 clocks take 257 * 256 * 128 / 5,000,000 = about
        // 1.7 s, inside the accepted window of 1 to 2 s.
        WriteWord(4 + i, 256);
        WriteWord(i, 256);
    }
    portA_ = lastA_ = kGateBit;
    WriteReg(kRegPortA, kGateBit);
    const plat::TimePoint start = clock_.now();
    for (;;) {
        const int busy = AxesBusy_cardlocked(0x7);
        const auto elapsed = clock_.now() - start;
        // A failed status read is recorded under the same bit as a timeout.
        if (busy < 0 || (busy > 0 && elapsed > std::chrono::milliseconds(2000))) {
            errors |= kErrTooSlow;
            break;
        }
        if (busy == 0) {
            if (elapsed < std::chrono::milliseconds(1000)) errors |= kErrTooFast;
            break;
        }
        // Other card operations can get in during the wait; the lock is held again before the next
        // status read.
        lock.unlock();
        clock_.sleepFor(std::chrono::milliseconds(10));
        lock.lock();
    }
    portA_ = lastA_ = 0;
    WriteReg(kRegPortA, 0);
    // Replaces the test's division by 128 with the configured one, whether or not the timing
    // passed.
    portB_ = lastB_ = divisorCode_;
    WriteReg(kRegPortB, divisorCode_);
    return errors == 0 ? 1 : 0;
}

std::string CStepperCard::StartupErrorText(std::uint32_t errors)
{
    static constexpr const char* kLines[] = {
        "\n    Step register failed r/w",     "\n    Pulse register failed r/w",   "\n    User cancelled",
        "\n    Counter's counting too slow", "\n    Counter's counting too fast",
    };
    std::string text = "ERROR: Interface card failed startup test.\nChoose 'Retry' to confirm the card's address and "
                       "retry the test.\n\nErrors:";
    // Line i belongs to error bit 1 << i: errors 0x9 lists the step register and the slow counter.
    // A new error bit needs both a line and a higher loop limit.
    for (int i = 0; i < 5; ++i)
        if (errors & (1u << i)) text += kLines[i];
    return text;
}

int CStepperCard::Init()
{
    if (!CStepper::Init()) return 0;
    for (;;) {
        if (!OpenPort()) {
            MessageBoxRequest box;
            box.text = "Unable to connect to PCI Interface card.\nMake sure the driver is installed and there\nis not "
                       "another application using the card.";
            box.icon = MsgIcon::Error;
            Operator().MessageBox(box);
            return 0;
        }
        std::uint32_t errors = 0;
        bool passed = CardStartupTest(errors) != 0;
        if (!passed) {
            // The operator's deliberate choice to run a card that failed: kept, and left on record.
            const unsigned keys = Operator().KeyState();
            if ((keys & (kKeyCtrl | kKeyAlt)) == (kKeyCtrl | kKeyAlt)) {
                plat::tracef("Interface card start-up test overridden with Ctrl+Alt; errors 0x%02x\n",
                             static_cast<unsigned>(errors));
                passed = true;
            }
        }
        if (passed) {
            std::lock_guard lock(cardMutex_);
            // Repeated here because an overridden test may have returned before it set the divisor
            // code or the counting control words.
            portB_ = divisorCode_;
            WriteReg(kRegPortB, divisorCode_);
            lastB_ = divisorCode_;
            WriteCountingControlWords();
            portA_ = lastA_ = 6;
            WriteReg(kRegPortA, 6);
            WriteReg(kRegSpindle, 0);
            std::uint8_t spindle = 0;
            ReadReg(kRegSpindle, spindle);
            lastSpindle_ = 0;
            return 1;
        }
        // The port is closed before the question, so Retry goes through OpenPort again and a
        // refusal leaves no handle open.
        ClosePort();
        Operator().Beep();
        MessageBoxRequest box;
        box.text = StartupErrorText(errors);
        box.buttons = MsgButtons::RetryCancel;
        box.icon = MsgIcon::Warning;
        if (Operator().MessageBox(box) != AnswerRetry) return 0;
    }
}

int CStepperCard::Close()
{
    Stop(true);
    {
        std::lock_guard lock(cardMutex_);
        // Motion is stopped first, then the gate and outputs go to 0 while the port is still open.
        // Clearing the spindle bit also sends speed 0.
        portA_ = 0;
        portC_ = 0;
        WriteRegisters_cardlocked();
        port_.close();
    }
    return 1;
}
