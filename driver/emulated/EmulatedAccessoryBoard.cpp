/*
 * Simulates a tool changer's accessory board by hooking the two callbacks of an emulated parallel
 * port. Port writes go through OnWrite, which logs them and passes rising clock edges to Clock,
 * and from there to the safety lock or an output latch. Status reads compute the input levels on
 * the spot from the latched outputs, the elapsed time and the injected faults, so no timer or
 * thread is needed. One mutex guards the whole state.
 */
#include "driver/emulated/EmulatedAccessoryBoard.h"

#include "platform/ParallelPort.h"

namespace emu {

namespace {

constexpr std::uint8_t kLineMask[4] = {0x40, 0x80, 0x20, 0x10};
constexpr int kLockChannel = 15;
constexpr int kFirstStationOutput = 6;
constexpr int kDrawbarOutput = 10;

constexpr int kToolInSpindleInput = 0;
constexpr int kRotatingInput = 4;
constexpr int kInPositionInput = 5;
constexpr int kAirInput = 6;
constexpr int kFirstRaisedInput = 16;
constexpr int kDrawbarInput = 20;
constexpr int kLockedInput = 23;

}  // namespace

EmulatedAccessoryBoard::EmulatedAccessoryBoard(EmulatedParallelPort& port, plat::Clock& clock, Settings settings)
    : port_(port), clock_(clock), settings_(settings)
{
    // Both callbacks capture this, so the board must stay at one address and take them off again
    // in its destructor.
    port_.SetStatusSource([this](std::uint8_t data) { return Status(data); });
    port_.SetWriteObserver([this](const EmulatedParallelPort::Write& w, std::uint8_t data, std::uint8_t control) {
        OnWrite(w, data, control);
    });
}

EmulatedAccessoryBoard::EmulatedAccessoryBoard(EmulatedParallelPort& port, plat::Clock& clock)
    : EmulatedAccessoryBoard(port, clock, Settings{})
{
}

EmulatedAccessoryBoard::~EmulatedAccessoryBoard()
{
    port_.SetWriteObserver(nullptr);
    port_.SetStatusSource(nullptr);
}

void EmulatedAccessoryBoard::OnWrite(const EmulatedParallelPort::Write& write, std::uint8_t data,
                                     std::uint8_t control)
{
    std::lock_guard lock(mutex_);
    log_.push_back({clock_.now(), write.flags, data, control});
    // Only the change from 0 to 1 clocks; new data written while the bit stays on does nothing.
    // control_ starts at 0, so a first write with the bit set counts as an edge.
    const bool rising = (control & 0x01) && !(control_ & 0x01);
    control_ = control;
    if (rising)
        Clock(data);
}

void EmulatedAccessoryBoard::Clock(std::uint8_t data)
{
    // For example, data 0x86 is channel 6 with value 1, which raises station 0, while 0x0F clocks
    // a 0 into the lock.
    const int channel = data & 0x0F;
    const bool value = (data & 0x80) != 0;
    if (channel == kLockChannel) {
        ++lockClocks_;
        const int bit = value ? 1 : 0;
        zerosInRow_ = bit == 0 ? zerosInRow_ + 1 : 0;
        // Checked before the unlock count, so the fourth 0 locks an open board, and on a locked
        // one it discards the progress made towards unlocking.
        if (zerosInRow_ >= 4) {
            Lock();
        } else if (locked_) {
            // A repeated bit restarts the count at 1, not 0, because it can itself begin a new
            // run. With 6 unlock clocks, 0 1 0 1 0 1 opens the lock on the sixth bit, while 0 1 1
            // 0 1 0 has only reached 5.
            alternating_ = (lastBit_ >= 0 && bit != lastBit_) ? alternating_ + 1 : 1;
            if (alternating_ >= settings_.unlockClocks && !neverUnlocks_)
                locked_ = false;
        }
        lastBit_ = bit;
        return;
    }
    // Channels 12 to 14 have no output and are ignored, as are all outputs while the board is
    // locked.
    if (channel < kOutputs && !locked_)
        Latch(channel, value);
}

void EmulatedAccessoryBoard::Lock()
{
    // Going through Latch lets the sensors fall after their delays. A raised station still reads
    // raised when output 10 drops a moment later, as long as stationDelay is above zero, so the
    // clamping drawbar can still take its tool.
    for (int o = 0; o < kOutputs; ++o)
        Latch(o, false);
    locked_ = true;
    alternating_ = 0;
}

void EmulatedAccessoryBoard::Latch(int output, bool value)
{
    const plat::TimePoint now = clock_.now();
    auto follow = [&](Follower& f, plat::Duration delay) {
        // Writing the same value again must not restart the delay.
        if (f.to == value)
            return;
        // Taken before to and since change, as it is the level the sensor shows now. A station
        // switched on at 0 ms and off at 100 ms, with a delay of 150 ms, has from false and never
        // reads raised.
        f.from = FollowerLevel(f, delay, now);
        f.to = value;
        f.since = now;
    };
    if (output >= kFirstStationOutput && output < kFirstStationOutput + kStations) {
        follow(stations_[static_cast<std::size_t>(output - kFirstStationOutput)], settings_.stationDelay);
    } else if (output == kDrawbarOutput && outputs_[kDrawbarOutput] != value) {
        // The tool goes where the drawbar lets it: into a raised station, or up from one.
        for (int s = 0; s < kStations; ++s) {
            // The delayed level decides, not the output: a station still on its way up cannot
            // exchange a tool.
            if (!StationRaisedLocked(s, now))
                continue;
            auto& held = stationTools_[static_cast<std::size_t>(s)];
            if (value && toolInSpindle_ && !held) {
                held = true;
                toolInSpindle_ = false;
            } else if (!value && !toolInSpindle_ && held) {
                held = false;
                toolInSpindle_ = true;
            }
            // Only the lowest-numbered raised station takes part, even when it has nothing to
            // exchange.
            break;
        }
        follow(drawbar_, settings_.drawbarDelay);
    }
    // Stored last, because the drawbar branch compares the new value with the old one.
    outputs_[static_cast<std::size_t>(output)] = value;
}

bool EmulatedAccessoryBoard::FollowerLevel(const Follower& f, plat::Duration delay, plat::TimePoint now) const
{
    return now - f.since >= delay ? f.to : f.from;
}

// The methods ending in Locked expect mutex_ to be held by the caller; it is not recursive, so
// they must not take it themselves.
bool EmulatedAccessoryBoard::StationRaisedLocked(int station, plat::TimePoint now) const
{
    return FollowerLevel(stations_[static_cast<std::size_t>(station)], settings_.stationDelay, now);
}

int EmulatedAccessoryBoard::LevelLocked(int number, plat::TimePoint now) const
{
    if (number < 0 || number >= kInputs)
        return 0;
    // A failed sensor overrides everything else, for status reads and InputLevel alike.
    if (failed_[static_cast<std::size_t>(number)])
        return stuckLevel_[static_cast<std::size_t>(number)];
    bool anyRaised = false;
    for (int s = 0; s < kStations; ++s)
        anyRaised = anyRaised || StationRaisedLocked(s, now);
    switch (number) {
    case kToolInSpindleInput: return toolInSpindle_;
    case kRotatingInput: return spindleRotating_;
    case kInPositionInput: return !anyRaised;
    // Active low: 0 means the pressure is good. Until airFrom_ the earlier state still applies.
    case kAirInput: return now >= airFrom_ ? !airOk_ : !airWas_;
    case kDrawbarInput: return FollowerLevel(drawbar_, settings_.drawbarDelay, now);
    case kLockedInput: return locked_;
    default:
        if (number >= kFirstRaisedInput && number < kFirstRaisedInput + kStations)
            return StationRaisedLocked(number - kFirstRaisedInput, now);
        return 0;
    }
}

std::uint8_t EmulatedAccessoryBoard::Status(std::uint8_t data)
{
    std::lock_guard lock(mutex_);
    const plat::TimePoint now = clock_.now();
    const int group = data & 0x0F;
    std::uint8_t status = 0;
    for (int line = 0; line < 4; ++line) {
        // Group 5 covers inputs 20 to 23. With the drawbar clamped and the board locked, it gives
        // 0x10 for input 23 plus 0x80 for the inverted, inactive input 21, so 0x90.
        const bool on = group < kInputs / 4 && LevelLocked(group * 4 + line, now);
        if (line == 1 ? !on : on)
            status |= kLineMask[line];
    }
    return status;
}

bool EmulatedAccessoryBoard::Output(int n) const
{
    std::lock_guard lock(mutex_);
    return n >= 0 && n < kOutputs && outputs_[static_cast<std::size_t>(n)];
}

bool EmulatedAccessoryBoard::Locked() const
{
    std::lock_guard lock(mutex_);
    return locked_;
}

int EmulatedAccessoryBoard::LockClocks() const
{
    std::lock_guard lock(mutex_);
    return lockClocks_;
}

int EmulatedAccessoryBoard::InputLevel(int number) const
{
    std::lock_guard lock(mutex_);
    return LevelLocked(number, clock_.now());
}

bool EmulatedAccessoryBoard::ToolInSpindle() const
{
    std::lock_guard lock(mutex_);
    return toolInSpindle_;
}

bool EmulatedAccessoryBoard::StationHoldsTool(int station) const
{
    std::lock_guard lock(mutex_);
    return station >= 0 && station < kStations && stationTools_[static_cast<std::size_t>(station)];
}

std::vector<EmulatedAccessoryBoard::Event> EmulatedAccessoryBoard::Log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void EmulatedAccessoryBoard::ClearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

void EmulatedAccessoryBoard::SetToolInSpindle(bool on)
{
    std::lock_guard lock(mutex_);
    toolInSpindle_ = on;
}

void EmulatedAccessoryBoard::SetStationHoldsTool(int station, bool on)
{
    std::lock_guard lock(mutex_);
    if (station >= 0 && station < kStations)
        stationTools_[static_cast<std::size_t>(station)] = on;
}

void EmulatedAccessoryBoard::SetSpindleRotating(bool on)
{
    std::lock_guard lock(mutex_);
    spindleRotating_ = on;
}

void EmulatedAccessoryBoard::SetAirPressureOk(bool on, plat::Duration after)
{
    std::lock_guard lock(mutex_);
    const plat::TimePoint now = clock_.now();
    // Keeps the state in force now, before airOk_ is overwritten; a change still pending is
    // dropped in favour of the new one.
    airWas_ = now >= airFrom_ ? airOk_ : airWas_;
    airOk_ = on;
    airFrom_ = now + after;
}

void EmulatedAccessoryBoard::FailSensor(int input, bool failed)
{
    std::lock_guard lock(mutex_);
    if (input < 0 || input >= kInputs)
        return;
    // For a sensor that has already failed, LevelLocked returns the stuck level, so failing it
    // again changes nothing.
    if (failed)
        stuckLevel_[static_cast<std::size_t>(input)] = LevelLocked(input, clock_.now());
    failed_[static_cast<std::size_t>(input)] = failed;
}

void EmulatedAccessoryBoard::ForceSensor(int input, int level)
{
    std::lock_guard lock(mutex_);
    if (input < 0 || input >= kInputs)
        return;
    stuckLevel_[static_cast<std::size_t>(input)] = level ? 1 : 0;
    failed_[static_cast<std::size_t>(input)] = true;
}

void EmulatedAccessoryBoard::SetNeverUnlocks(bool on)
{
    std::lock_guard lock(mutex_);
    neverUnlocks_ = on;
}

void EmulatedAccessoryBoard::PowerReset()
{
    std::lock_guard lock(mutex_);
    Lock();
    // -1 stands for no earlier bit, so the first bit after the reset starts a new run. The log and
    // the lock clock count are kept.
    lastBit_ = -1;
    zerosInRow_ = 0;
}

}  // namespace emu
