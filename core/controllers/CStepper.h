#pragma once
// CStepper: the step generator of the real machine. Moves arrive as StepSegments (step targets per axis
// and a ramp of timer divisors); segments, output changes, hold points and spindle changes wait in one
// ring in program order. The service step takes them one by one, loads each into the interface card,
// raises the rate level by level and lowers it in time to stop on the target. Register access is left to
// the card object (CStepperCard).
//
// Locks, always taken in this order and never while already held by the same thread:
//   halt lock -> main lock -> override lock or the card's register lock.
// Operations ending in "_locked" expect the main lock to be held by the caller. Anything that must stop
// the machine from under the main lock notes it and stops once the main lock is released.

#include "core/controllers/RampTable.h"
#include "core/controllers/StepPlanning.h"
#include "core/controllers/StepperSettings.h"
#include "platform/Clock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
class Event;
}

// Kinds of a segment: up to 16 the ramped moves; above, moves at one constant rate without a ramp.
inline constexpr std::uint8_t kSegmentRamped = 0;
inline constexpr std::uint8_t kSegmentConstantRate = 17;   // the lathes' turret index
inline constexpr std::uint8_t kSegmentThreading = 18;      // the lathes' threading: constant rate, card in thread mode

struct StepSegment {
    std::uint8_t kind = kSegmentRamped;
    std::array<std::int64_t, 4> start{};
    std::array<std::int64_t, 4> target{};
    bool rapid = false;
    double feed = 0;
    bool arc = false;
    std::array<std::int64_t, 4> steps{};
    std::array<double, 3> fractions{};
    std::uint8_t directionBits = 0;     // set = negative
    int dominant = 0;
    double plannedFeed = 0;
    bool planned = false;
    bool plannedOnce = false;
    int rampState = 0;                  // 0 up, 1 cruise, 2 down, 3 down to a lowered top, 4 done ramping
    std::int64_t decelThreshold = 0;
    int levelCount = 0;
    int level = 0;
    std::vector<std::array<std::uint32_t, 4>> divisors;   // per ramp level
    std::vector<std::uint8_t> modes;                       // per ramp level
    std::uint8_t axisMask = 0;
    // What the segment did, kept for traces and checks: the highest level it ran at and the level it was at
    // when its last axis finished (-1 while it has not finished).
    int peakLevel = 0;
    int finishLevel = -1;
};

// Type of a ring entry whose segment was released before it was taken; skipped without being counted.
inline constexpr std::uint8_t kDroppedEntry = 0xFF;

struct StepQueueEntry {
    std::uint8_t type = 0;              // 0 segment, 1 outputs, 3 line marker, 4 spindle
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    StepSegment* segment = nullptr;
};

// 32 slots; at most 31 entries wait.
class StepQueue {
public:
    static constexpr int kSlots = 32;
    bool Empty() const { return (read_ + 1) % kSlots == write_; }
    bool Full() const { return write_ == read_; }
    bool Push(const StepQueueEntry& e);
    bool Pop(StepQueueEntry& e);
    int Count() const { return (write_ - read_ - 1 + kSlots) % kSlots; }
    // The i-th waiting entry (0 = next to be taken).
    StepQueueEntry& At(int i) { return slots_[(read_ + 1 + i) % kSlots]; }
    void Clear() { write_ = (read_ + 1) % kSlots; }

private:
    std::array<StepQueueEntry, kSlots> slots_{};
    int write_ = 1;
    int read_ = 0;
};

class SimulatedTime;

class CStepper {
public:
    static constexpr int kIdlePeriodMs = 100;     // the tick while nothing runs or motion is held
    static constexpr int kServicePeriodMs = 25;   // the service thread's tick; the ramp table may be built for another
    static constexpr std::uint32_t kOptHoldAtMarks = 0x10000;
    static constexpr std::uint32_t kOptIgnoreFeedOverride = 0x20000;
    static constexpr std::uint32_t kOptRunActive = 0x40000;
    static constexpr std::uint32_t kOptOutput2Mirror = 0x80000;

    CStepper(const StepperSettings& settings, plat::Clock& clock);
    virtual ~CStepper();
    CStepper(const CStepper&) = delete;
    CStepper& operator=(const CStepper&) = delete;

    // --- Virtual operations -----------------------------------------------------------------------------
    virtual int Init();
    virtual int Close();
    virtual void SetOptionBits(std::uint32_t mask, bool on);
    virtual void SetOptions(std::uint32_t options);
    virtual int SetDriveSwitch(bool on);
    virtual void Halt(int mode);
    virtual void HaltForReplan();
    virtual void HaltAndDrop();
    virtual void Stop(bool abrupt);
    virtual int SetCardOutputs(std::uint8_t mask, bool on);
    virtual int AllOutputsOff();
    virtual std::uint8_t GetOutputByte();
    virtual int SetSpindleCommand(int value);
    virtual std::uint32_t ReadInputs();
    virtual void LoadSegment(const std::array<std::int64_t, 4>& steps, const std::array<std::uint32_t, 4>& divisors,
                             std::uint8_t directionBits, std::uint8_t mode, std::uint8_t mask) = 0;
    // Positions of the segment's axes; finished axes leave its mask. 0 when the card could not be read.
    virtual int ReadStepPositions(StepSegment& segment, std::array<std::int64_t, 4>& positions) = 0;
    // 1 when an axis of the mask still steps, 0 when all finished, -1 when the card could not be read.
    virtual int AxesBusy(std::uint8_t mask) = 0;
    virtual void Suspend(bool on);
    // Turns newly active watched inputs into fault bits and records them; the bits recorded (0: none, the
    // inputs raise no fault).
    virtual std::uint32_t RecordFaults(std::uint32_t bits);
    virtual void DropRegisterChanges() = 0;
    virtual void WriteRegisters() = 0;
    virtual void LoadRates(const std::array<std::uint32_t, 4>& divisors, std::uint8_t mode, std::uint8_t mask) = 0;
    virtual void SetDirection(int axis, bool negative) = 0;
    virtual void SetGate(bool on) = 0;
    virtual void SetAxisMode(int axis, bool on) = 0;
    void DropCurrentSegment();
    // Stops and drops the segment when it is the one being executed (its entry then counts as neither pending
    // nor running): a move cut short on purpose, such as a search that reached its switch. False otherwise.
    bool DropSegmentIfCurrent(const StepSegment* segment);
    // Divisors and mode byte for a path feed (lowered when it must avoid a band); the card's rules.
    virtual void ComputeRateDivisors(double& feed, const std::array<double, 3>& fractions, std::uint8_t mask,
                                     std::array<std::uint32_t, 4>& divisors, std::uint8_t& mode) = 0;
    // Divisors and mode byte of a constant-rate segment (kinds above 16): by default those of its own feed,
    // which neither the feed override nor the feed limits change. False refuses the segment.
    virtual bool ComputeConstantRate(const StepSegment& segment, std::array<std::uint32_t, 4>& divisors,
                                     std::uint8_t& mode);

    // --- Planning (no lock) -----------------------------------------------------------------------------
    void ComputeStepTargets(const std::array<std::int64_t, 4>& start, const std::array<double, 3>& target,
                            std::uint8_t& mask, std::array<std::int64_t, 4>& targetSteps,
                            std::array<std::int64_t, 4>& steps, std::uint8_t& directionBits) const;
    static int FindDominantAxis(const StepSegment& segment);
    // Fills a segment from the planned position towards target (units); the planned position moves on.
    void InitSegment(StepSegment& segment, const std::array<double, 3>& target, std::uint8_t mask, double feed,
                     bool rapid, bool arc = false);
    int PlanRamp(StepSegment& segment, std::int64_t stepLimit);
    std::array<std::int64_t, 4> GetSavedPosition() const;
    void SetPlannedSteps(const std::array<std::int64_t, 4>& steps, std::uint8_t mask);

    // --- Queue ------------------------------------------------------------------------------------------
    int QueueSegment(StepSegment* segment);
    int QueueOutputs(std::uint8_t mask, bool on);
    int QueueHoldPoint(std::uint32_t value);
    int QueueSpindleSpeed(int speed);
    // Loads a segment at once (no program running). False when it was not started.
    bool StartSegment(StepSegment* segment);
    int TakePending();
    int PendingCount();
    void ClearPending();
    bool IsHeld();
    void RequestHold(bool decelerate);
    void Resume();
    void AbortQueue();
    void ResetQueue();
    // A segment about to be freed: it leaves the ring, and when it still runs the gate goes off and it is
    // dropped (counted as completed), so that the service step never reaches freed memory.
    void ReleaseSegment(StepSegment* segment);
    // The planned position takes the current steps, read from the card first.
    void SyncPlannedSteps();

    // --- Positions, overrides, spindle ------------------------------------------------------------------
    void GetPositions(std::array<double, 3>& positions, std::uint8_t& changed);
    void SetStepPositions(const std::array<double, 3>& values, std::uint8_t mask);
    std::array<std::int64_t, 4> CurrentSteps();
    void LoadBacklash(const std::array<double, 3>& distances, double feed);
    void ApplyFeedOverride(double factor);
    void ApplySpindleOverride(double factor);
    void SetSpindleRpm(int speed);
    int SpindleCommandFor(int speed);   // the command value for a speed (map or linear fallback)

    // --- Service ----------------------------------------------------------------------------------------
    // One tick of the service thread; tests call it directly.
    void ServiceStep();
    // Runs ServiceStep until exitEvent is set (the application's exit event when null).
    bool StartServiceThread(std::shared_ptr<plat::Event> exitEvent = nullptr);
    // On a run's simulated time the service step joins it in place of a thread (core/context/SimulatedTime.h).
    void JoinSimulatedTime(SimulatedTime& time);
    // Ends the thread, or leaves the simulated time.
    void JoinServiceThread();
    int ServicePeriodMs() const { return servicePeriodMs_.load(); }
    void SetServicePeriodMs(int ms) { servicePeriodMs_.store(ms); }

    // --- State for the controller and tests -------------------------------------------------------------
    const std::vector<RampLevel>& RampTable() const { return ramp_; }
    const std::array<double, 3>& AxisStepsPerUnit() const { return axisSpu_; }   // magnitudes
    int RampPeriodMs() const { return rampPeriodMs_; }
    bool HasCurrentSegment();
    bool IsCurrent(const StepSegment* segment);
    std::uint8_t CurrentAxisMask();        // the axes of the current segment still stepping (0: none)
    StepSegment* CurrentSegment();        // for inspection; changes only under the main lock
    // Called under the main lock when a segment's last axis finished; the listener must not call back into
    // the step generator.
    using SegmentListener = std::function<void(const StepSegment&)>;
    void SetSegmentListener(SegmentListener listener);
    bool HomedCheck();
    void SetHomedCheck(bool on);
    std::uint32_t FaultBits() const { return faultBits_.load(); }
    void ClearFaultBits() { faultBits_.store(0); }
    bool CommunicationsFault() const { return commFault_.load(); }
    void ClearCommunicationsFault() { commFault_.store(false); }
    bool Suspended();
    std::uint32_t Options() const { return optionWord_.load(); }
    std::uint8_t LastInputs() const { return lastInputs_.load(); }

protected:
    // Expects the main lock held.
    virtual void DropCurrentSegment_locked();
    // A segment is about to be loaded into the card (planned, checks passed); the main lock is held.
    virtual void SegmentStarting_locked(const StepSegment&) {}
    // The kind of the segment being executed (kSegmentRamped when none); the main lock is held.
    std::uint8_t CurrentKind_locked() const { return current_ ? current_->kind : kSegmentRamped; }
    int ReadPositions_locked();
    std::uint8_t CurrentMask_locked() const { return current_ ? current_->axisMask : 0; }
    // Records a communications fault (a register access that failed).
    void NoteCommunicationsFault() { commFault_.store(true); }
    void AddFaultBits(std::uint32_t bits) { faultBits_.fetch_or(bits); }
    void SetOptionBitsRaw(std::uint32_t mask, bool on);

    StepperSettings settings_;
    plat::Clock& clock_;
    double spu_ = 4000;
    std::array<double, 3> axisSpu_{};     // magnitudes
    std::uint8_t reversed_ = 0;
    std::array<double, 3> scale_{};
    int minSteps_ = 2;
    std::int64_t maxSteps_ = kMaxSegmentSteps;

private:
    bool StartSegment_locked(StepSegment* segment, bool& stopAfter);
    void RebaseSegment_locked(StepSegment& segment);
    bool TakeUpBacklash_locked(std::uint8_t axes, std::uint8_t bits, bool& stopAfter);
    bool RampStep_locked(StepSegment& segment);   // true: an input fault asks for a stop
    void Replan_locked(StepSegment& segment);
    void Halt_locked(int mode, bool& stopAfter);
    bool CheckInputs();                            // true: a watched input came on
    void StopTail_locked();
    void ResetQueue_locked();
    void LoadLevel(const StepSegment& segment);
    void Sleep(int ms);
    void ServiceThreadMain(std::shared_ptr<plat::Event> exitEvent, std::shared_ptr<plat::Event> stop);
    int ServiceOnce();   // one service step; the milliseconds until the next

    std::vector<RampLevel> ramp_;
    int rampPeriodMs_ = 50;
    std::atomic<int> servicePeriodMs_{kServicePeriodMs};
    std::atomic<std::uint32_t> optionWord_{0};

    mutable std::mutex haltMutex_;
    mutable std::mutex mainMutex_;
    mutable std::mutex overrideMutex_;

    // Main lock.
    std::array<std::int64_t, 4> current_steps_{};
    std::array<std::int64_t, 4> planned_{};
    std::uint8_t changed_ = 255;
    StepQueue queue_;
    StepSegment* current_ = nullptr;
    bool inProgress_ = false;
    int lookAhead_ = -1;                  // queue index of the last planned-ahead entry, -1: none
    std::uint32_t pending_ = 0;
    bool held_ = false;
    bool holdAtNext_ = false;
    bool suspended_ = false;
    std::uint8_t backlashMask_ = 0;
    std::uint8_t lastDirections_ = 0;
    std::array<std::int64_t, 4> takeUpSteps_{};
    std::array<std::uint32_t, 4> takeUpDivisors_{};
    std::uint8_t takeUpMode_ = 0;
    double backlashFeed_ = 0;

    // Requests (atomic, so they can be raised and read from under any lock); the halt lock serialises halts.
    std::atomic<bool> decelHold_{false};
    std::atomic<bool> replan_{false};
    std::atomic<bool> halting_{false};
    std::atomic<bool> stopping_{false};

    // Override lock.
    double feedOverride_ = 1.0;
    double spindleOverride_ = 1.0;
    int spindleSpeed_ = 0;
    bool homedCheck_ = true;
    std::vector<std::pair<int, int>> spindleMap_;   // {speed, command}, sorted by speed
    bool mapLoaded_ = false;

    std::atomic<std::uint8_t> lastInputs_{0};
    std::atomic<std::uint32_t> faultBits_{0};
    std::atomic<bool> commFault_{false};
    std::uint8_t watchMask_ = 0x8E;

    SegmentListener segmentListener_;

    std::shared_ptr<plat::Event> stopEvent_;
    std::thread thread_;
    SimulatedTime* simulatedTime_ = nullptr;
    int simulatedHandle_ = 0;
};
