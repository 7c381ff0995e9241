#pragma once
// CStepperCard: the motion interface card as the step generator sees it. Step counts and rate divisors go
// into the card's two 8254 timers, directions, gate, outputs, spindle and axis modes through shadow copies
// of its output ports; the step counters and the input register are read back. Every register access is one
// request of the card's device control; a failed access is reported (a communications fault, an error bit,
// the last accepted input byte, a trace line), never read as 0.

#include "core/controllers/CStepper.h"
#include "platform/Device.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

class CStepperCard : public CStepper {
public:
    static constexpr std::uint32_t kClockHz = 5'000'000;
    static constexpr const char* kDeviceName = "\\\\.\\Axiscard0";

    // Start-up test error bits.
    static constexpr std::uint32_t kErrStepRegister = 0x1;
    static constexpr std::uint32_t kErrPulseRegister = 0x2;
    static constexpr std::uint32_t kErrUserCancelled = 0x4;
    static constexpr std::uint32_t kErrTooSlow = 0x8;
    static constexpr std::uint32_t kErrTooFast = 0x10;

    // Registers.
    static constexpr int kRegRateControl = 3;
    static constexpr int kRegStepControl = 7;
    static constexpr int kRegPortC = 8;
    static constexpr int kRegPortB = 10;
    static constexpr int kRegPortA = 12;   // writes: port A; reads: the inputs
    static constexpr int kRegSpindle = 15;

    CStepperCard(const StepperSettings& settings, plat::Clock& clock, std::string deviceName = kDeviceName);
    ~CStepperCard() override;

    int Init() override;
    int Close() override;
    int SetDriveSwitch(bool on) override;
    int SetCardOutputs(std::uint8_t mask, bool on) override;
    int AllOutputsOff() override;
    std::uint8_t GetOutputByte() override;
    int SetSpindleCommand(int value) override;
    std::uint32_t ReadInputs() override;
    void LoadSegment(const std::array<std::int64_t, 4>& steps, const std::array<std::uint32_t, 4>& divisors,
                     std::uint8_t directionBits, std::uint8_t mode, std::uint8_t mask) override;
    int ReadStepPositions(StepSegment& segment, std::array<std::int64_t, 4>& positions) override;
    int AxesBusy(std::uint8_t mask) override;
    std::uint32_t RecordFaults(std::uint32_t bits) override;
    void DropRegisterChanges() override;
    void WriteRegisters() override;
    void LoadRates(const std::array<std::uint32_t, 4>& divisors, std::uint8_t mode, std::uint8_t mask) override;
    void SetDirection(int axis, bool negative) override;
    void SetGate(bool on) override;
    void SetAxisMode(int axis, bool on) override;
    void ComputeRateDivisors(double& feed, const std::array<double, 3>& fractions, std::uint8_t mask,
                             std::array<std::uint32_t, 4>& divisors, std::uint8_t& mode) override;

    // 1 when the card passed; errors gets the failed checks' bits.
    int CardStartupTest(std::uint32_t& errors);
    // The error box's text for a set of error bits.
    static std::string StartupErrorText(std::uint32_t errors);

    double K() const { return k_; }
    double Ki(int axis) const { return ki_[static_cast<std::size_t>(axis)]; }
    std::uint32_t HighResDivisor() const { return highResDivisor_; }
    std::uint32_t LowResDivisor() const { return lowResDivisor_; }
    int ClockDivisor() const { return clockDivisor_; }
    std::uint8_t DivisorCode() const { return divisorCode_; }
    bool IsOpen();
    // Reads the input register once: true when the card answered (a communications fault is then cleared).
    bool ProbeCard();

protected:
    void DropCurrentSegment_locked() override;

    // For the card variants of the lathes. Each _cardlocked operation expects the card lock held: taken by the
    // card operation that calls it, or by CardLock().
    std::unique_lock<std::mutex> CardLock() { return std::unique_lock<std::mutex>(cardMutex_); }
    bool ReadRegister_cardlocked(int reg, std::uint8_t& value) { return ReadReg(reg, value); }
    // A write of port B (register 10) is remembered as the byte the card holds.
    bool WriteRegister_cardlocked(int reg, std::uint8_t value);
    std::uint8_t PortB_cardlocked() const { return portB_; }
    // The shadow of port B; written at once unless the writes are deferred (inside a segment load).
    void SetPortB_cardlocked(std::uint8_t value);
    // Called by LoadSegment with the card lock held, once the counters are loaded and before the gate opens.
    virtual void SegmentLoaded_cardlocked() {}

private:
    bool OpenPort();
    void ClosePort();
    bool WriteReg(int reg, std::uint8_t value);
    bool ReadReg(int reg, std::uint8_t& value);
    bool WriteWord(int reg, std::uint32_t value);   // low byte, then high byte
    // Expect the card lock held.
    void WriteRegisters_cardlocked();
    void Changed_cardlocked();   // writes at once unless writes are deferred
    void SetDirection_cardlocked(int axis, bool negative);
    void SetAxisMode_cardlocked(int axis, bool on);
    void SetGate_cardlocked(bool on);
    int AxesBusy_cardlocked(std::uint8_t mask);
    bool RegisterTest(int controlReg, int firstCounter);
    bool WriteCountingControlWords();

    int clockDivisor_ = 16;
    std::uint8_t divisorCode_ = 3;
    double k_ = 0;
    std::array<double, 3> ki_{};
    std::uint32_t highResDivisor_ = 0;
    std::uint32_t lowResDivisor_ = 0;
    bool oldBox_ = false;
    std::string deviceName_;

    std::mutex cardMutex_;
    plat::DeviceHandle port_;
    std::uint8_t portA_ = 0, portB_ = 0, portC_ = 0;
    std::uint8_t lastA_ = 0, lastB_ = 0, lastC_ = 0;
    std::uint8_t lastSpindle_ = 0;
    std::uint8_t spindleValue_ = 0;
    int deferWrites_ = 0;
    std::uint32_t lastRaw_ = 0;
    std::uint32_t accepted_ = 0;
    std::array<std::int64_t, 3> lastCount_{-1, -1, -1};
};
