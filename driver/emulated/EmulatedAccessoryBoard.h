#pragma once
// The tool changer's accessory board behind an emulated parallel port, as the program sees it through
// the port's lines:
//
//   emu::EmulatedParallelPort port(0);
//   emu::EmulatedAccessoryBoard board(port, clock);   // answers the port's status reads from now on
//   board.SetStationHoldsTool(1, true);
//   ... the program opens the board and changes tools ...
//   board.Output(6); board.Locked(); board.Log();
//
// The board as emulated here:
// - Data lines: the low four bits select an input group (0..7) or, on a clock pulse, an output (0..11) or
//   the safety lock's clock channel (15); bit 7 is the value written to an output or clocked into the lock.
// - A clock pulse is control bit 0 going on. An output takes its value only while the board is unlocked.
// - Status lines: the four inputs of the selected group on the masks 0x40, 0x80, 0x20, 0x10 (lines 0..3);
//   line 1 reads inverted on the port (the bit is set while the input is off). Groups above 7 read as
//   four inputs that are off.
// - The safety lock: locked at power-on and after four 0 bits in a row on its clock channel (every
//   output then switches off); it opens after `unlockClocks` bits in a row that alternate 0 and 1.
// - Sensors follow their actuators after a delay on the board's clock: station n raised (input 16 + n)
//   follows output 6 + n, drawbar unclamped (input 20) follows output 10. A failed sensor keeps the
//   level it has. Tool in position (input 5, active low) is on while a station reads raised; air
//   pressure (input 6, active low) and spindle rotating (input 4) are set by the test; hardware locked
//   is input 23.
// - The tool: unclamping the drawbar while a station's output is raised drops the spindle's tool into
//   that station; clamping it while a raised station holds a tool takes that tool into the spindle.

#include "driver/emulated/EmulatedParallelPort.h"
#include "platform/Clock.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace emu {

class EmulatedAccessoryBoard {
public:
    static constexpr int kOutputs = 12;
    static constexpr int kInputs = 32;
    static constexpr int kStations = 4;

    struct Settings {
        plat::Duration stationDelay = std::chrono::milliseconds(150);  // a station rises or falls
        plat::Duration drawbarDelay = std::chrono::milliseconds(80);   // the drawbar opens or closes
        int unlockClocks = 6;                                          // alternating bits that open the lock
    };

    // One accepted port write with the time it came and the lines after it.
    struct Event {
        plat::TimePoint time;
        std::uint8_t flags = 0;
        std::uint8_t data = 0;
        std::uint8_t control = 0;
    };

    EmulatedAccessoryBoard(EmulatedParallelPort& port, plat::Clock& clock, Settings settings);
    EmulatedAccessoryBoard(EmulatedParallelPort& port, plat::Clock& clock);
    ~EmulatedAccessoryBoard();
    EmulatedAccessoryBoard(const EmulatedAccessoryBoard&) = delete;
    EmulatedAccessoryBoard& operator=(const EmulatedAccessoryBoard&) = delete;

    // --- what the board holds ---
    bool Output(int n) const;            // latched output 0..11
    bool Locked() const;
    int LockClocks() const;              // pulses on the lock's clock channel since construction
    int InputLevel(int number) const;    // the level input 0..31 shows now (0 outside)
    bool ToolInSpindle() const;
    bool StationHoldsTool(int station) const;
    std::vector<Event> Log() const;
    void ClearLog();

    // --- the world around it ---
    void SetToolInSpindle(bool on);
    void SetStationHoldsTool(int station, bool on);
    void SetSpindleRotating(bool on);
    // The pressure changes after the given time (a compressor filling up), at once without one.
    void SetAirPressureOk(bool on, plat::Duration after = plat::Duration::zero());

    // --- faults ---
    void FailSensor(int input, bool failed);   // the input keeps the level it shows now
    void ForceSensor(int input, int level);    // the input shows this level until FailSensor(input, false)
    void SetNeverUnlocks(bool on);
    void PowerReset();                          // the board resets itself: locked, outputs off

private:
    struct Follower {
        bool from = false;       // level before the last change of the actuator
        bool to = false;         // level the actuator asks for
        plat::TimePoint since{}; // when it asked
    };

    void OnWrite(const EmulatedParallelPort::Write& write, std::uint8_t data, std::uint8_t control);
    std::uint8_t Status(std::uint8_t data);
    void Clock(std::uint8_t data);
    void Lock();
    void Latch(int output, bool value);
    bool FollowerLevel(const Follower& f, plat::Duration delay, plat::TimePoint now) const;
    bool StationRaisedLocked(int station, plat::TimePoint now) const;
    int LevelLocked(int number, plat::TimePoint now) const;

    EmulatedParallelPort& port_;
    plat::Clock& clock_;
    Settings settings_;

    mutable std::mutex mutex_;
    std::array<bool, kOutputs> outputs_{};
    std::array<Follower, kStations> stations_{};
    Follower drawbar_;
    std::array<bool, kStations> stationTools_{};
    std::array<bool, kInputs> failed_{};
    std::array<int, kInputs> stuckLevel_{};
    bool toolInSpindle_ = false;
    bool spindleRotating_ = false;
    bool airOk_ = true;
    bool airWas_ = true;
    plat::TimePoint airFrom_{};
    bool locked_ = true;
    bool neverUnlocks_ = false;
    int lastBit_ = -1;
    int zerosInRow_ = 0;
    int alternating_ = 0;
    int lockClocks_ = 0;
    std::uint8_t control_ = 0;
    std::vector<Event> log_;
};

}  // namespace emu
