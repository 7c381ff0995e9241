/*
 * Turns moves of up to three axes into step counts and rate divisors and runs them from a periodic
 * service step. A segment passes through InitSegment, the ring, PlanRamp and StartSegment_locked;
 * RampStep_locked then changes its rate level until ReadPositions_locked finds its axis mask
 * empty. pending_ counts finished ring entries until TakePending collects them. Locks are taken in
 * the order haltMutex_, mainMutex_, overrideMutex_, and methods ending in _locked expect
 * mainMutex_ to be held.
 */
#include "core/controllers/CStepper.h"

#include "core/base/IOperator.h"
#include "core/context/SimulatedTime.h"
#include "core/controllers/StepPlanning.h"
#include "platform/Event.h"
#include "platform/NamedEvent.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

// write_ rests on the next slot to fill and read_ on the slot taken last, so Push stores before it
// steps and Pop steps before it reads. With read_ 0 and write_ 1, a push fills slot 1 and moves
// write_ to 2; the next Pop moves read_ to 1 and returns that entry. A full ring refuses the entry
// and leaves the ring as it was.
bool StepQueue::Push(const StepQueueEntry& e)
{
    if (Full()) return false;
    slots_[static_cast<std::size_t>(write_)] = e;
    write_ = (write_ + 1) % kSlots;
    return true;
}

bool StepQueue::Pop(StepQueueEntry& e)
{
    if (Empty()) return false;
    read_ = (read_ + 1) % kSlots;
    e = slots_[static_cast<std::size_t>(read_)];
    return true;
}

CStepper::CStepper(const StepperSettings& settings, plat::Clock& clock) : settings_(settings), clock_(clock)
{
    spu_ = settings_.spu > 0 ? settings_.spu : 4000;
    // The sign of an axis setting carries its direction and the magnitude its steps per unit. With
    // spu_ 4000, a setting of -2000 gives axisSpu_ 2000, the axis bit in reversed_ and scale_ 0.5;
    // a setting of 0 takes 4000 and scale_ 1.
    for (int i = 0; i < 3; ++i) {
        axisSpu_[i] = std::fabs(settings_.axisSpu[i]);
        if (axisSpu_[i] == 0) axisSpu_[i] = spu_;
        if (settings_.axisSpu[i] < 0) reversed_ |= static_cast<std::uint8_t>(1u << i);
        scale_[i] = axisSpu_[i] / spu_;
    }
    // SpindleCommandFor divides by the slope, so zero is replaced before use.
    if (settings_.spindleMapSlope == 0) {
        plat::tracef("SpindleMapSlope 0 refused; %g kept\n", StepperSettings{}.spindleMapSlope);
        settings_.spindleMapSlope = StepperSettings{}.spindleMapSlope;
    }
}

CStepper::~CStepper()
{
    // The service work uses this object's members, so it must have ended before they are
    // destroyed.
    JoinServiceThread();
}

int CStepper::Init()
{
    // Kept within 10 to 500 ms before the table is planned with it.
    rampPeriodMs_ = std::clamp(settings_.rampUpdateRate, 10, 500);
    auto table = LoadRampTable(settings_.rampTable, settings_.rampSteps, rampPeriodMs_, settings_.rampLatencyFactor, spu_);
    if (!table) {
        MessageBoxRequest box;
        box.text = "Error Initializing Ramping Information.\nUnable to proceed.";
        box.icon = MsgIcon::Error;
        Operator().MessageBox(box);
        return 0;
    }
    ramp_ = std::move(*table);
    // The table is planned for the configured update rate; the thread itself ticks at the fixed period.
    servicePeriodMs_.store(kServicePeriodMs);
    optionWord_.store(settings_.options);

    std::lock_guard lock(overrideMutex_);
    spindleMap_.clear();
    mapLoaded_ = false;
    if (!settings_.spindleMapEntries.empty() && !settings_.spindleMapEntries.front().empty()) {
        // Keeps the map sorted by speed, as the search in SpindleCommandFor needs. A speed already
        // present goes in after its equal.
        auto insert = [&](int speed, int command) {
            auto at = std::find_if(spindleMap_.begin(), spindleMap_.end(),
                                   [&](const std::pair<int, int>& p) { return p.first > speed; });
            spindleMap_.insert(at, {speed, command});
        };
        // The end points come from the minimum and maximum settings; the entries then fill in
        // between. Reading stops at the first entry that is empty or does not hold two numbers,
        // and what was read up to there is kept. When the first entry is empty there is no map,
        // and the linear formula applies.
        spindleMap_.push_back({0, settings_.minSpindleSpeedCmd});
        insert(settings_.maxSpindleSpeed, settings_.maxSpindleSpeedCmd);
        for (const std::string& entry : settings_.spindleMapEntries) {
            if (entry.empty()) break;
            long speed = 0;
            long command = 0;
            if (std::sscanf(entry.c_str(), "%ld%ld", &speed, &command) != 2) break;
            insert(static_cast<int>(speed), static_cast<int>(command));
        }
        mapLoaded_ = true;
    }
    return 1;
}

int CStepper::Close()
{
    return 1;
}

void CStepper::SetOptionBitsRaw(std::uint32_t mask, bool on)
{
    // Atomic changes to the word, so two threads setting different bits do not lose one another's,
    // and no lock is needed.
    if (on)
        optionWord_.fetch_or(mask);
    else
        optionWord_.fetch_and(~mask);
}

void CStepper::SetOptionBits(std::uint32_t mask, bool on)
{
    SetOptionBitsRaw(mask, on);
}

void CStepper::SetOptions(std::uint32_t options)
{
    optionWord_.store(options);
}

int CStepper::SetDriveSwitch(bool)
{
    return 1;
}

int CStepper::SetCardOutputs(std::uint8_t, bool)
{
    return 1;
}

int CStepper::AllOutputsOff()
{
    return 1;
}

std::uint8_t CStepper::GetOutputByte()
{
    return 0;
}

int CStepper::SetSpindleCommand(int)
{
    return 1;
}

std::uint32_t CStepper::ReadInputs()
{
    return 0;
}

void CStepper::Suspend(bool on)
{
    std::lock_guard lock(mainMutex_);
    // Makes ServiceStep return before it reads positions or takes entries. The gate is not touched
    // here, so this is no way to stop a move.
    suspended_ = on;
}

bool CStepper::Suspended()
{
    std::lock_guard lock(mainMutex_);
    return suspended_;
}

// The bits returned are those that count as faults: a nonzero result makes CheckInputs report
// true, and its callers then stop the machine. Here each watched input that has newly come on
// counts.
std::uint32_t CStepper::RecordFaults(std::uint32_t bits) { return bits; }

// --- Planning ---------------------------------------------------------------------------------------------

void CStepper::ComputeStepTargets(const std::array<std::int64_t, 4>& start, const std::array<double, 3>& target,
                                  std::uint8_t& mask, std::array<std::int64_t, 4>& targetSteps,
                                  std::array<std::int64_t, 4>& steps, std::uint8_t& directionBits) const
{
    directionBits = 0;
    // Steps are the rounded absolute target less the start, so rounding does not add up from move
    // to move. From 4000 steps to 1.5 units at 4000 steps per unit the target is 6000 and the
    // count 2000. Counts are kept positive; the direction goes into directionBits.
    for (int i = 0; i < 3; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        steps[i] = 0;
        targetSteps[i] = start[i];
        if (!(mask & bit)) continue;
        targetSteps[i] = static_cast<std::int64_t>(RoundHalfAway(target[i] * axisSpu_[i]));
        std::int64_t n = targetSteps[i] - start[i];
        if (n < 0) {
            directionBits |= bit;
            n = -n;
        }
        steps[i] = n;
        // Too short to run: the axis leaves the mask and its target falls back to the start.
        // InitSegment then leaves planned_ alone for it, so the small distance is not lost but
        // becomes part of the axis's next move.
        if (n < minSteps_) {
            mask &= static_cast<std::uint8_t>(~bit);
            directionBits &= static_cast<std::uint8_t>(~bit);
            steps[i] = 0;
            targetSteps[i] = start[i];
        }
    }
    // The planner moves three axes; a fourth bit must not reach the segment.
    mask &= 0x7;
}

int CStepper::FindDominantAxis(const StepSegment& segment)
{
    int dominant = 0;
    // Below any step count, so that a masked axis with 0 steps can still be chosen. On a tie the
    // lower axis wins, and an empty mask gives 0, which is why callers test the mask as well.
    std::int64_t most = -1;
    for (int i = 0; i < 3; ++i)
        if ((segment.axisMask & (1u << i)) && segment.steps[i] > most) {
            most = segment.steps[i];
            dominant = i;
        }
    return dominant;
}

void CStepper::InitSegment(StepSegment& segment, const std::array<double, 3>& target, std::uint8_t mask, double feed,
                           bool rapid, bool arc)
{
    std::lock_guard lock(mainMutex_);
    segment = StepSegment{};
    // Starts at the end of the move planned last, not where the axes stand, so that moves can be
    // prepared well before they run.
    segment.start = planned_;
    segment.feed = feed;
    segment.rapid = rapid;
    segment.arc = arc;
    // May take axes out of mask, so the mask is stored, and the fractions and dominant axis worked
    // out, after this call.
    ComputeStepTargets(segment.start, target, mask, segment.target, segment.steps, segment.directionBits);
    segment.axisMask = mask;
    segment.fractions = ComputeDirectionFractions(segment.steps, mask, settings_.axisSpu);
    segment.dominant = FindDominantAxis(segment);
    segment.divisors.assign(ramp_.size(), {});
    segment.modes.assign(ramp_.size(), 0);
    // The next segment will start here. If this one is dropped unfinished, planned_ is ahead of
    // the axes until SyncPlannedSteps brings it back.
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) planned_[i] = segment.target[i];
}

bool CStepper::ComputeConstantRate(const StepSegment& segment, std::array<std::uint32_t, 4>& divisors,
                                   std::uint8_t& mode)
{
    double feed = segment.feed;
    ComputeRateDivisors(feed, segment.fractions, segment.axisMask, divisors, mode);
    return feed > 0;
}

// Returns 1 when new divisors were made and 0 when the old ones stand or none could be made;
// segment.planned says whether there is a usable plan. Levels of the ramp table are copied up to
// the wanted feed or until one needs more dominant-axis steps than stepLimit. Segments of a kind
// above 16 get a single level and take no feed override.
int CStepper::PlanRamp(StepSegment& segment, std::int64_t stepLimit)
{
    if (segment.kind > 16) {
        // One level at the segment's own rate, planned once.
        if (segment.plannedOnce) {
            segment.planned = true;
            return 0;
        }
        if (segment.axisMask == 0) return 0;
        segment.divisors.assign(1, {});
        segment.modes.assign(1, 0);
        if (!ComputeConstantRate(segment, segment.divisors[0], segment.modes[0])) return 0;
        segment.plannedFeed = segment.feed;
        segment.levelCount = 1;
        segment.decelThreshold = 0;
        segment.planned = true;
        segment.plannedOnce = true;
        return 1;
    }
    double factor = 1.0;
    if (!(optionWord_.load() & kOptIgnoreFeedOverride)) {
        std::lock_guard lock(overrideMutex_);
        factor = feedOverride_;
    }
    double feed = segment.feed * factor;
    // A rapid's ceiling is its own feed, so an override can slow it but not speed it up: feed 100
    // with factor 1.5 stays 100, with 0.5 it becomes 50. Arc segments use the arc limit even when
    // marked rapid.
    const double ceiling = segment.arc ? settings_.maxArcSegmentFeed : segment.rapid ? segment.feed : settings_.maxFeed;
    feed = std::max(0.0, std::min(feed, ceiling));
    // The feed has not changed, so the divisors already made are good and the caller is told that
    // nothing new needs loading.
    if (segment.plannedOnce && std::fabs(segment.plannedFeed - feed) < 0.000001) {
        segment.planned = true;
        return 0;
    }
    const int dom = segment.dominant;
    // Turns a feed along the path into the dominant axis's feed on the scale of the ramp table,
    // which was planned for spu_. An axis with fraction 0.8 and scale 0.5 gives 0.4, so a path
    // feed of 100 is looked up as 40.
    const double per = segment.fractions[static_cast<std::size_t>(dom)] * scale_[static_cast<std::size_t>(dom)];
    if (segment.axisMask == 0 || per <= 0 || ramp_.empty()) return 0;
    segment.plannedFeed = feed;
    if (segment.divisors.size() != ramp_.size()) {
        segment.divisors.resize(ramp_.size());
        segment.modes.resize(ramp_.size());
    }
    const double d = per * feed;
    int made = 0;
    for (std::size_t k = 0; k < ramp_.size(); ++k) {
        // The table's steps are the distance needed to reach a level. Where they exceed the limit
        // the ramp ends one level lower, and the move runs below its wanted feed.
        if (ramp_[k].steps > stepLimit) break;
        // The level that reaches the wanted feed runs at exactly that feed. With per 0.4, d 40 and
        // table feeds 10, 20, 30 and 50, the path feeds are 25, 50, 75 and 100. If d is above the
        // whole table, the last table feed is the top.
        const bool last = d <= ramp_[k].feed;
        double pathFeed = (last ? d : ramp_[k].feed) / per;
        ComputeRateDivisors(pathFeed, segment.fractions, segment.axisMask, segment.divisors[k], segment.modes[k]);
        ++made;
        if (last) break;
    }
    if (made == 0) return 0;
    segment.levelCount = made;
    // Distance from the target at which RampStep_locked starts slowing down: the same steps the
    // way up to the top level takes.
    segment.decelThreshold = ramp_[static_cast<std::size_t>(made - 1)].steps;
    segment.planned = true;
    segment.plannedOnce = true;
    return 1;
}

std::array<std::int64_t, 4> CStepper::GetSavedPosition() const
{
    std::lock_guard lock(mainMutex_);
    // Where the last planned move ends, which can be far ahead of current_steps_ while moves are
    // queued.
    return planned_;
}

void CStepper::SetPlannedSteps(const std::array<std::int64_t, 4>& steps, std::uint8_t mask)
{
    std::lock_guard lock(mainMutex_);
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) planned_[static_cast<std::size_t>(i)] = steps[static_cast<std::size_t>(i)];
}

// --- Queue ------------------------------------------------------------------------------------------------

int CStepper::QueueSegment(StepSegment* segment)
{
    std::lock_guard lock(mainMutex_);
    // The ring keeps the bare pointer, so the segment must stay alive until it has run or
    // ReleaseSegment has taken it out. An entry is type, two numbers and a segment; ServiceStep
    // gives the types their meaning.
    return queue_.Push({0, 0, 0, segment}) ? 1 : 0;
}

int CStepper::QueueOutputs(std::uint8_t mask, bool on)
{
    std::lock_guard lock(mainMutex_);
    // A mask of 0 stands for the drive switch when ServiceStep runs the entry.
    return queue_.Push({1, mask, on ? 1u : 0u, nullptr}) ? 1 : 0;
}

int CStepper::QueueHoldPoint(std::uint32_t value)
{
    std::lock_guard lock(mainMutex_);
    return queue_.Push({3, value, 0, nullptr}) ? 1 : 0;
}

int CStepper::QueueSpindleSpeed(int speed)
{
    int command = 0;
    {
        // This lock is let go before the main lock is taken, because elsewhere overrideMutex_ is
        // taken inside mainMutex_; holding both in this order could deadlock.
        std::lock_guard lock(overrideMutex_);
        command = SpindleCommandFor(static_cast<int>(speed * spindleOverride_));
    }
    std::lock_guard lock(mainMutex_);
    return queue_.Push({4, static_cast<std::uint32_t>(command) & 0xFFFF, static_cast<std::uint32_t>(speed), nullptr})
               ? 1
               : 0;
}

bool CStepper::StartSegment(StepSegment* segment)
{
    bool stopAfter = false;
    bool started = false;
    {
        std::lock_guard lock(mainMutex_);
        started = StartSegment_locked(segment, stopAfter);
    }
    // Stop takes the halt lock and then the main lock, so it has to wait until the block above has
    // released the latter.
    if (stopAfter) Stop(true);
    return started;
}

bool CStepper::StartSegment_locked(StepSegment* segment, bool& stopAfter)
{
    // Starting a move ends a hold, even when the segment is then refused.
    held_ = false;
    decelHold_ = false;
    if (!segment || segment->axisMask == 0) return false;
    if (current_ && current_ != segment) {
        // A direct move over one still running (a second jog step): stop the counters first, so that the
        // positions read are exact, and count the new move from there.
        SetGate(false);
        ReadPositions_locked();
        // Tested again because ReadPositions_locked clears current_ when it finds the old move
        // finished. A ring segment cut short here counts as done, so whoever waits for it is not
        // left waiting.
        if (current_) {
            current_ = nullptr;
            if (inProgress_) {
                ++pending_;
                inProgress_ = false;
            }
        }
        RebaseSegment_locked(*segment);
        if (segment->axisMask == 0) return false;
    }
    for (int i = 0; i < 3; ++i)
        if ((segment->axisMask & (1u << i)) && segment->steps[static_cast<std::size_t>(i)] > maxSteps_) {
            // The counters are 16 bits wide: a longer move must have been split before it got here.
            plat::tracef("Segment refused: %" PRId64 " steps on axis %d exceed %" PRId64 "\n",
                         segment->steps[static_cast<std::size_t>(i)], i, maxSteps_);
            return false;
        }
    // Axes that move, have backlash and turn round. With axis mask 011, backlash on 001, new
    // directions 001 and last directions 000 the result is 001, and that axis takes up its play
    // before the move is loaded.
    const auto reversing = static_cast<std::uint8_t>(segment->axisMask & backlashMask_ &
                                                     (segment->directionBits ^ lastDirections_));
    if (reversing && !TakeUpBacklash_locked(reversing, segment->directionBits, stopAfter)) return false;
    // Half the length at most for speeding up, which leaves the other half for slowing down.
    if (!segment->planned) PlanRamp(*segment, segment->steps[static_cast<std::size_t>(segment->dominant)] / 2);
    if (segment->levelCount <= 0) return false;
    segment->level = 0;
    // A single level needs no ramp and goes straight to state 4, which RampStep_locked leaves
    // alone; otherwise the move starts climbing from level 0.
    segment->rampState = segment->levelCount == 1 ? 4 : 0;
    SegmentStarting_locked(*segment);
    LoadSegment(segment->steps, segment->divisors[0], segment->directionBits, segment->modes[0], segment->axisMask);
    current_ = segment;
    return true;
}

void CStepper::RebaseSegment_locked(StepSegment& segment)
{
    // The target is absolute and stays; start and step count are taken anew from where the axes
    // stopped. With target 5000 and an axis found at 1200 instead of 1000, 3800 steps remain, not
    // 4000. An axis left with less than minSteps_ drops out.
    std::uint8_t mask = segment.axisMask;
    segment.directionBits = 0;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(mask & bit)) continue;
        segment.start[k] = current_steps_[k];
        std::int64_t n = segment.target[k] - segment.start[k];
        if (n < 0) {
            segment.directionBits |= bit;
            n = -n;
        }
        segment.steps[k] = n;
        if (n < minSteps_) {
            mask &= static_cast<std::uint8_t>(~bit);
            segment.directionBits &= static_cast<std::uint8_t>(~bit);
            segment.steps[k] = 0;
        }
    }
    segment.axisMask = mask;
    segment.fractions = ComputeDirectionFractions(segment.steps, mask, axisSpu_);
    segment.dominant = FindDominantAxis(segment);
    // Step counts and fractions have changed, so an earlier plan no longer fits even at the same
    // feed.
    segment.planned = false;
    segment.plannedOnce = false;
}

// Turns the play out of the reversing axes and waits for it with the main lock held. The steps are
// not added to current_steps_, since they move the drive and not the axis. On a communications
// fault it returns false alone; an input fault or a timeout also sets stopAfter, so the caller
// stops the machine once the lock is free.
bool CStepper::TakeUpBacklash_locked(std::uint8_t axes, std::uint8_t bits, bool& stopAfter)
{
    lastDirections_ = static_cast<std::uint8_t>((lastDirections_ & ~axes) | (bits & axes));
    LoadSegment(takeUpSteps_, takeUpDivisors_, bits, takeUpMode_, axes);
    // Bounded: twice the time the take-up should need, plus 100 ms, so a stalled card cannot hold the main lock.
    double expectedMs = 0;
    for (int i = 0; i < 3; ++i)
        if ((axes & (1u << i)) && backlashFeed_ > 0)
            expectedMs = std::max(expectedMs, static_cast<double>(takeUpSteps_[static_cast<std::size_t>(i)]) * 60000.0 /
                                                  (axisSpu_[static_cast<std::size_t>(i)] * backlashFeed_));
    const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(2 * expectedMs) + 100);
    const plat::TimePoint deadline = plat::deadlineAfter(clock_.now(), limit);
    for (;;) {
        const int busy = AxesBusy(axes);
        if (busy < 0) {
            NoteCommunicationsFault();
            return false;
        }
        if (busy == 0) return true;
        if (CheckInputs()) {
            stopAfter = true;
            return false;
        }
        if (clock_.now() >= deadline) {
            plat::tracef("Backlash take-up did not finish within %lld ms\n", static_cast<long long>(limit.count()));
            stopAfter = true;
            return false;
        }
        Sleep(1);
    }
}

int CStepper::PendingCount()
{
    std::lock_guard lock(mainMutex_);
    return static_cast<int>(pending_);
}

void CStepper::ClearPending()
{
    std::lock_guard lock(mainMutex_);
    pending_ = 0;
}

std::uint8_t CStepper::CurrentAxisMask()
{
    std::lock_guard lock(mainMutex_);
    return current_ ? current_->axisMask : 0;
}

void CStepper::ReleaseSegment(StepSegment* segment)
{
    if (!segment) return;
    std::lock_guard lock(mainMutex_);
    // The entry is marked, not removed, so that the others keep the places lookAhead_ counts by.
    // ServiceStep skips it without adding to pending_.
    for (int i = 0; i < queue_.Count(); ++i) {
        StepQueueEntry& e = queue_.At(i);
        if (e.type == 0 && e.segment == segment) {
            e.type = kDroppedEntry;
            e.segment = nullptr;
        }
    }
    if (current_ == segment) {
        // The gate is shut before the last read so the count is final. After this neither the ring
        // nor current_ refers to the segment, and its owner may delete it.
        SetGate(false);
        ReadPositions_locked();
        current_ = nullptr;
        inProgress_ = false;
    }
}

void CStepper::SyncPlannedSteps()
{
    std::lock_guard lock(mainMutex_);
    ReadPositions_locked();
    // Needed after moves were dropped: planned_ still holds their end, and the next segment would
    // take its step counts from a place the axes never reached.
    planned_ = current_steps_;
}

bool CStepper::IsCurrent(const StepSegment* segment)
{
    std::lock_guard lock(mainMutex_);
    return segment && current_ == segment;
}

void CStepper::SetSegmentListener(SegmentListener listener)
{
    std::lock_guard lock(mainMutex_);
    // Called from ReadPositions_locked with the main lock held, so a listener must not wait for a
    // thread that needs this lock.
    segmentListener_ = std::move(listener);
}

int CStepper::TakePending()
{
    std::lock_guard lock(mainMutex_);
    // Takes one finished entry off the count; 0 means that none is waiting.
    if (pending_ == 0) return 0;
    --pending_;
    return 1;
}

bool CStepper::IsHeld()
{
    std::lock_guard lock(mainMutex_);
    return held_;
}

void CStepper::RequestHold(bool decelerate)
{
    std::lock_guard lock(mainMutex_);
    // With a move running, the hold waits until the next ring entry would be taken; otherwise it
    // applies at once. With decelerate, the next service step slows the running move down and
    // holds within it.
    if (current_)
        holdAtNext_ = true;
    else
        held_ = true;
    if (decelerate) decelHold_ = true;
}

void CStepper::Resume()
{
    std::lock_guard lock(mainMutex_);
    held_ = false;
    decelHold_ = false;
    if (current_) {
        // The held move has distance left, so it is planned again from where it stands and its
        // ramp starts afresh.
        current_->planned = false;
        Replan_locked(*current_);
    }
}

void CStepper::ResetQueue()
{
    std::lock_guard lock(mainMutex_);
    ResetQueue_locked();
}

void CStepper::ResetQueue_locked()
{
    held_ = false;
    holdAtNext_ = false;
    decelHold_ = false;
    suspended_ = false;
    queue_.Clear();
    // The index counts from the head of the ring, so it means nothing once the ring is empty.
    // Entries cleared here are not added to pending_; a caller whose waiters need them counted
    // must do so first, as StopTail_locked does.
    lookAhead_ = -1;
}

void CStepper::DropCurrentSegment()
{
    std::lock_guard lock(mainMutex_);
    DropCurrentSegment_locked();
}

bool CStepper::DropSegmentIfCurrent(const StepSegment* segment)
{
    std::lock_guard lock(mainMutex_);
    // Test and drop happen under one lock, so a segment that became current in the meantime is not
    // dropped in its place.
    if (!segment || current_ != segment) return false;
    SetGate(false);
    DropCurrentSegment_locked();
    return true;
}

void CStepper::DropCurrentSegment_locked()
{
    // Must come before current_ is cleared: without a current segment ReadPositions_locked reads
    // nothing, and the last steps made would be missing from current_steps_.
    ReadPositions_locked();
    current_ = nullptr;
    inProgress_ = false;
}

void CStepper::AbortQueue()
{
    // Slows down and shuts the gate first. Halt takes the halt lock itself, so it is called before
    // that lock is taken here.
    Halt(0);
    std::lock_guard halt(haltMutex_);
    std::lock_guard lock(mainMutex_);
    // The segment cut short and the entries still in the ring count as done, which releases
    // callers waiting for them.
    if (inProgress_) ++pending_;
    DropCurrentSegment_locked();
    pending_ += static_cast<std::uint32_t>(queue_.Count());
    suspended_ = false;
    queue_.Clear();
    // The move the hold was waiting for is gone, so the hold takes effect now.
    if (holdAtNext_) {
        held_ = true;
        holdAtNext_ = false;
    }
    lookAhead_ = -1;
}

// --- Halting ----------------------------------------------------------------------------------------------

void CStepper::Halt(int mode)
{
    std::lock_guard halt(haltMutex_);
    // Makes a ServiceStep that begins from now on return at once, so it does not queue up for the
    // main lock during the slowing down.
    halting_ = true;
    bool ignored = false;
    {
        std::lock_guard lock(mainMutex_);
        Halt_locked(mode, ignored);
    }
    halting_ = false;
}

// Mode 1 shuts the gate at whatever speed the axes have and clears homedCheck_ if that was above
// the lowest level. Other modes run the ramp down to level 0 first, wait one service period at
// that rate and then shut the gate. The segment stays current unless the final read finds it
// finished.
void CStepper::Halt_locked(int mode, bool& stopAfter)
{
    if (current_ && current_->rampState != 4 && current_->level > 0) {
        if (mode == 1) {
            std::lock_guard lock(overrideMutex_);
            homedCheck_ = false;
        } else {
            // While this is set, an input fault does not break off the ramp: the machine is
            // already stopping, and leaving early would shut the gate at speed.
            stopping_ = true;
            current_->rampState = 2;
            if (RampStep_locked(*current_)) stopAfter = true;
            Sleep(servicePeriodMs_.load());
            stopping_ = false;
        }
    }
    SetGate(false);
    ReadPositions_locked();
}

void CStepper::HaltForReplan()
{
    std::lock_guard halt(haltMutex_);
    halting_ = true;
    bool ignored = false;
    {
        std::lock_guard lock(mainMutex_);
        Halt_locked(2, ignored);
        if (current_) {
            // A planned feed of 0 makes the next PlanRamp see a change; at an equal feed it would
            // keep the old plan, whose ramp was made for the full length.
            current_->plannedFeed = 0;
            current_->planned = false;
        }
    }
    halting_ = false;
}

void CStepper::HaltAndDrop()
{
    std::lock_guard halt(haltMutex_);
    halting_ = true;
    bool ignored = false;
    {
        std::lock_guard lock(mainMutex_);
        Halt_locked(0, ignored);
        DropCurrentSegment_locked();
    }
    halting_ = false;
}

void CStepper::Stop(bool abrupt)
{
    std::lock_guard halt(haltMutex_);
    halting_ = true;
    bool ignored = false;
    {
        std::lock_guard lock(mainMutex_);
        // An abrupt stop keeps Halt_locked from ramping down; the tail that follows is the same
        // for both.
        Halt_locked(abrupt ? 1 : 0, ignored);
        StopTail_locked();
    }
    halting_ = false;
}

void CStepper::StopTail_locked()
{
    AllOutputsOff();
    SetDriveSwitch(false);
    // Counted before the drop clears inProgress_, and the ring's entries before the reset empties
    // it.
    if (inProgress_) ++pending_;
    DropCurrentSegment_locked();
    pending_ += static_cast<std::uint32_t>(queue_.Count());
    ResetQueue_locked();
}

// --- Service ----------------------------------------------------------------------------------------------

void CStepper::Sleep(int ms)
{
    clock_.sleepFor(std::chrono::milliseconds(ms));
}

void CStepper::LoadLevel(const StepSegment& segment)
{
    const auto k = static_cast<std::size_t>(segment.level);
    // A level without divisors leaves the loaded rates as they are.
    if (k >= segment.divisors.size()) return;
    LoadRates(segment.divisors[k], segment.modes[k], segment.axisMask);
}

int CStepper::ReadPositions_locked()
{
    if (!current_) return 1;
    // Works on a copy, so a failed read leaves current_steps_ untouched. The failure is noted and
    // returned as 0, on which ServiceStep suspends itself.
    std::array<std::int64_t, 4> positions = current_steps_;
    if (!ReadStepPositions(*current_, positions)) {
        NoteCommunicationsFault();
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (positions[k] != current_steps_[k]) {
            current_steps_[k] = positions[k];
            // Bits gather here until GetPositions collects them.
            changed_ |= static_cast<std::uint8_t>(1u << i);
        }
    }
    // An empty mask after the read means that all axes have arrived. The listener gets the segment
    // while current_ still points to it; then current_ is cleared, so callers must test it again
    // after this method. inProgress_ stays set, which tells ServiceStep to count a ring segment as
    // done.
    if (current_->axisMask == 0) {
        current_->finishLevel = current_->level;
        if (segmentListener_) segmentListener_(*current_);
        current_ = nullptr;
    }
    return 1;
}

bool CStepper::CheckInputs()
{
    const auto inputs = static_cast<std::uint8_t>(ReadInputs());
    const std::uint8_t last = lastInputs_.load();
    // Watched inputs that were off last time and are on now. With last 0x01, inputs 0x05 and watch
    // mask 0x04 the result is 0x04; at the next call, with the input still on, it is 0, so a
    // lasting fault is recorded once.
    const auto newly = static_cast<std::uint8_t>(inputs & ~last & watchMask_);
    const std::uint32_t faults = newly ? RecordFaults(newly) : 0;
    if (inputs != last) plat::tracef("Input state changed: 0x%08x\n", static_cast<unsigned>(inputs ^ last));
    lastInputs_.store(inputs);
    return faults != 0;
}

// States: 0 climbing, 1 at the top, 2 slowing to the end, 3 coming down to a lower top after a
// replan, 4 at level 0 or without a ramp. States 0 and 3 move one level a call; state 2 stays in
// the loop, sleeping a period between levels with the main lock held, until level 0. With four
// levels the level goes 1, 2, 3, then 2, 1, 0 in one call near the target. Returns true when an
// input fault cut the ramp short.
bool CStepper::RampStep_locked(StepSegment& segment)
{
    const int top = segment.levelCount - 1;
    for (;;) {
        bool changed = false;
        switch (segment.rampState) {
        case 0:
            ++segment.level;
            if (segment.level >= top) {
                segment.level = std::max(top, 0);
                segment.rampState = 1;
            }
            changed = true;
            break;
        case 2:
            --segment.level;
            if (segment.level <= 0) {
                segment.level = 0;
                segment.rampState = 4;
            }
            changed = true;
            break;
        case 3:
            // After a cut in feed from level 5 to a top of 2, calls load levels 4, 3 and 2. The
            // divisors above the new top are still those of the earlier plan.
            if (segment.level > top) {
                --segment.level;
                changed = true;
            }
            if (segment.level <= top) segment.rampState = 1;
            break;
        default:
            break;
        }
        if (changed) LoadLevel(segment);
        segment.peakLevel = std::max(segment.peakLevel, segment.level);
        if (segment.rampState == 1 || segment.rampState == 3) {
            const auto dom = static_cast<std::size_t>(segment.dominant);
            // Measured on the dominant axis, whose steps the ramp table counts. Climbing is not
            // tested, since a plan made at the start allows it half the length at most.
            const std::int64_t remaining = std::llabs(segment.target[dom] - current_steps_[dom]);
            if (remaining <= segment.decelThreshold && segment.level > 0) {
                --segment.level;
                segment.rampState = segment.level == 0 ? 4 : 2;
                LoadLevel(segment);
            }
        }
        if (segment.rampState != 2) return false;
        Sleep(servicePeriodMs_.load());
        // The ramp may take many periods, so the inputs are watched here as well.
        if (CheckInputs() && !stopping_) return true;
    }
}

void CStepper::Replan_locked(StepSegment& segment)
{
    if (segment.kind > 16) {
        // Nothing to replan at a constant rate: after a hold the segment goes on at its one level.
        if (!segment.plannedOnce && !PlanRamp(segment, 0)) return;
        segment.level = 0;
        segment.rampState = 4;
        LoadLevel(segment);
        return;
    }
    const auto dom = static_cast<std::size_t>(segment.dominant);
    const std::int64_t remaining = std::llabs(segment.target[dom] - current_steps_[dom]);
    // No new divisors were made, so level and state stay as they are.
    if (!PlanRamp(segment, remaining)) return;
    // At or above the new top, the new rates are loaded at once. With three levels, level 5 goes
    // to state 3 and level 2 to state 1, while level 1 has room to climb and gets state 0, where
    // the next RampStep_locked raises the level and loads it.
    if (segment.levelCount - segment.level < 2) {
        LoadLevel(segment);
        if (segment.level > segment.levelCount - 1)
            segment.rampState = 3;
        else
            segment.rampState = segment.level == 0 ? 4 : 1;
    } else {
        segment.rampState = 0;
    }
}

// One pass: read the positions, change the running move's rate, count it if finished, take ring
// entries until a move starts, then plan one move ahead. An input fault found on the way skips the
// rest and stops the machine after the main lock is released.
void CStepper::ServiceStep()
{
    if (halting_) return;
    // Taken and cleared in one go, so an override set during this pass is seen by the next.
    const bool replan = replan_.exchange(false);
    const bool decel = decelHold_;
    bool stopAfter = false;
    {
        std::lock_guard lock(mainMutex_);
        if (suspended_) return;
        if (replan) {
            for (int i = 0; i < queue_.Count(); ++i) {
                StepQueueEntry& e = queue_.At(i);
                // Queued moves lose their planned mark, and the look-ahead starts again at the
                // head. PlanRamp still keeps the divisors of a move whose feed turns out the same.
                if (e.type == 0 && e.segment && !e.segment->rapid) e.segment->planned = false;
            }
            lookAhead_ = -1;
        }
        if (!held_ && current_) {
            if (!ReadPositions_locked()) {
                // Without positions neither ramp nor end of a move can be judged, so later passes
                // do nothing until suspended_ is cleared.
                suspended_ = true;
                return;
            }
            if (CheckInputs()) stopAfter = true;
            if (!stopAfter && current_ && current_->axisMask) {
                // A hold inside the move: slow down, shut the gate and keep the segment current.
                // Its plan is voided so that Resume makes one for the distance left, and held_
                // keeps the ring waiting.
                if (decel) {
                    Halt_locked(2, stopAfter);
                    if (current_) {
                        current_->plannedFeed = 0;
                        current_->planned = false;
                    }
                    holdAtNext_ = false;
                    held_ = true;
                } else {
                    // A move already slowing to its end is left alone; a new plan could make it
                    // climb again.
                    if (replan && !current_->rapid && current_->kind <= 16 && current_->rampState != 2)
                        Replan_locked(*current_);
                    if (current_->rampState != 4 && RampStep_locked(*current_)) stopAfter = true;
                }
            }
            // Segments started from the ring alone set inProgress_, so a direct move that ends
            // here adds nothing to pending_.
            if (inProgress_ && (!current_ || current_->axisMask == 0)) {
                ++pending_;
                inProgress_ = false;
                current_ = nullptr;
            }
        }
        if (!stopAfter && CheckInputs()) stopAfter = true;
        // A direct move still running keeps the ring waiting: its continuation pieces follow it there.
        if (!stopAfter && !inProgress_ && !current_) {
            while (!inProgress_) {
                // Tested before each entry is taken, so a hold mark takes effect ahead of the
                // entry behind it.
                if (holdAtNext_) {
                    held_ = true;
                    holdAtNext_ = false;
                }
                if (held_) break;
                StepQueueEntry e;
                if (!queue_.Pop(e)) break;
                // Taking an entry moves the others one place nearer the head, and the index
                // follows.
                if (lookAhead_ >= 0) --lookAhead_;
                switch (e.type) {
                case 0:
                    // A segment that does not start counts as done; its caller would otherwise
                    // wait for a move that never runs.
                    if (StartSegment_locked(e.segment, stopAfter))
                        inProgress_ = true;
                    else
                        ++pending_;
                    break;
                case 1:
                    if (e.a)
                        SetCardOutputs(static_cast<std::uint8_t>(e.a), e.b != 0);
                    else
                        SetDriveSwitch(e.b != 0);
                    ++pending_;
                    break;
                case 3:
                    // Without the option bit the mark is passed over, though it still counts as
                    // done.
                    if (optionWord_.load() & kOptHoldAtMarks) holdAtNext_ = true;
                    ++pending_;
                    break;
                case 4:
                    // The command is worked out now, with the override in force when the entry
                    // runs.
                    SetSpindleRpm(static_cast<int>(e.b));
                    ++pending_;
                    break;
                case kDroppedEntry:
                    break;   // its block is gone: nothing waits for it
                default:
                    ++pending_;
                    break;
                }
                if (stopAfter) break;
            }
            if (!inProgress_) lookAhead_ = -1;
        }
        if (!stopAfter && inProgress_) {
            // One unplanned move a pass, which keeps the time the main lock is held short.
            // lookAhead_ remembers the place so that the next pass goes on behind it.
            for (int i = lookAhead_ + 1; i < queue_.Count(); ++i) {
                StepQueueEntry& e = queue_.At(i);
                if (e.type == 0 && e.segment && !e.segment->planned) {
                    PlanRamp(*e.segment, e.segment->steps[static_cast<std::size_t>(e.segment->dominant)] / 2);
                    lookAhead_ = i;
                    break;
                }
            }
        }
    }
    // Stopping takes the halt lock, which must never be waited for while the main lock is held.
    if (stopAfter) Stop(true);
}

bool CStepper::StartServiceThread(std::shared_ptr<plat::Event> exitEvent)
{
    if (thread_.joinable()) return false;
    if (!exitEvent) exitEvent = plat::appExitEvent();
    // Shared with the thread, which holds its own reference. A manual event stays set, so a stop
    // asked for during a service step is still seen at the wait after it.
    stopEvent_ = std::make_shared<plat::Event>(plat::Event::Reset::Manual);
    thread_ = std::thread([this, exitEvent, stop = stopEvent_] { ServiceThreadMain(exitEvent, stop); });
    return true;
}

void CStepper::JoinSimulatedTime(SimulatedTime& time)
{
    // The service step runs either on its own thread or in simulated time; with one in place this
    // does nothing.
    if (thread_.joinable() || simulatedTime_) return;
    simulatedTime_ = &time;
    simulatedHandle_ = time.Join([this] { return plat::Duration(std::chrono::milliseconds(ServiceOnce())); });
}

void CStepper::JoinServiceThread()
{
    if (simulatedTime_) {
        // Leave, like the join below, waits for a step in progress, so this method must not be
        // called from within the service step or with a lock that the step needs.
        simulatedTime_->Leave(simulatedHandle_);
        simulatedTime_ = nullptr;
        simulatedHandle_ = 0;
    }
    if (!thread_.joinable()) return;
    stopEvent_->set();
    thread_.join();
}

int CStepper::ServiceOnce()
{
    ServiceStep();
    std::lock_guard lock(mainMutex_);
    // A held segment is not moving, so it is served at the idle period like an empty stepper. The
    // result is also the delay until the next step in simulated time.
    const bool idle = !current_ || held_;
    return idle ? kIdlePeriodMs : servicePeriodMs_.load();
}

void CStepper::ServiceThreadMain(std::shared_ptr<plat::Event> exitEvent, std::shared_ptr<plat::Event> stop)
{
    for (;;) {
        if (plat::Event::waitAny({exitEvent.get(), stop.get()}, plat::Duration::zero(), clock_) != plat::kWaitTimeout)
            return;
        const int ms = ServiceOnce();
        if (plat::Event::waitAny({exitEvent.get(), stop.get()}, std::chrono::milliseconds(ms), clock_) !=
            plat::kWaitTimeout)
            return;
    }
}

// --- Positions, overrides, spindle ------------------------------------------------------------------------

void CStepper::GetPositions(std::array<double, 3>& positions, std::uint8_t& changed)
{
    std::lock_guard lock(mainMutex_);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        positions[k] = static_cast<double>(current_steps_[k]) / axisSpu_[k];
    }
    changed = changed_;
    // Reading clears the bits, so a second reader would miss changes the first has taken.
    changed_ = 0;
}

void CStepper::SetStepPositions(const std::array<double, 3>& values, std::uint8_t mask)
{
    std::lock_guard lock(mainMutex_);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Sets the count of where the axes are; planned_ is left as it is.
        if (mask & (1u << i)) current_steps_[k] = static_cast<std::int64_t>(RoundHalfAway(values[k] * axisSpu_[k]));
    }
}

std::array<std::int64_t, 4> CStepper::CurrentSteps()
{
    std::lock_guard lock(mainMutex_);
    return current_steps_;
}

bool CStepper::HasCurrentSegment()
{
    std::lock_guard lock(mainMutex_);
    return current_ != nullptr;
}

StepSegment* CStepper::CurrentSegment()
{
    std::lock_guard lock(mainMutex_);
    // The segment may finish or be dropped once the lock is released, so the pointer is no promise
    // that it is still current.
    return current_;
}

bool CStepper::HomedCheck()
{
    std::lock_guard lock(overrideMutex_);
    return homedCheck_;
}

void CStepper::SetHomedCheck(bool on)
{
    std::lock_guard lock(overrideMutex_);
    homedCheck_ = on;
}

void CStepper::LoadBacklash(const std::array<double, 3>& distances, double feed)
{
    std::lock_guard lock(mainMutex_);
    backlashMask_ = 0;
    takeUpSteps_ = {};
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto steps = static_cast<std::int64_t>(std::fabs(RoundHalfAway(distances[k] * axisSpu_[k])));
        // Play of less than two steps is ignored and the axis stays out of backlashMask_. At 4000
        // steps per unit 0.01 gives 40 steps, while 0.0003 rounds to 1 and is left out. The sign
        // of the distance does not matter.
        if (steps < 2) continue;
        takeUpSteps_[k] = std::min(steps, maxSteps_);
        backlashMask_ |= static_cast<std::uint8_t>(1u << i);
    }
    takeUpDivisors_ = {};
    takeUpMode_ = 0;
    backlashFeed_ = feed;
    // Fractions of 1 let each axis take up its play at the full feed, as there is no path to keep
    // to.
    if (backlashMask_) ComputeRateDivisors(backlashFeed_, {1, 1, 1}, backlashMask_, takeUpDivisors_, takeUpMode_);
}

void CStepper::ApplyFeedOverride(double factor)
{
    {
        std::lock_guard lock(overrideMutex_);
        feedOverride_ = factor;
    }
    // Leaves the planning to the next service step, so the caller does not wait for the main lock,
    // which a ramp can hold for many periods.
    if (!(optionWord_.load() & kOptIgnoreFeedOverride)) replan_ = true;
}

// Called with overrideMutex_ held. Speeds outside the map take the command of its nearest end.
int CStepper::SpindleCommandFor(int speed)
{
    if (mapLoaded_ && !spindleMap_.empty()) {
        if (speed <= spindleMap_.front().first) return spindleMap_.front().second;
        if (speed >= spindleMap_.back().first) return spindleMap_.back().second;
        for (std::size_t i = 0; i + 1 < spindleMap_.size(); ++i) {
            const auto [s0, c0] = spindleMap_[i];
            const auto [s1, c1] = spindleMap_[i + 1];
            if (speed >= s0 && speed < s1)
                return static_cast<int>(c0 + static_cast<std::int64_t>(c1 - c0) * (speed - s0) / (s1 - s0));
        }
        return spindleMap_.back().second;
    }
    // Signed: a speed below the offset gives a negative command, which the card turns into 0.
    return static_cast<int>((speed - settings_.spindleMapOffset) / settings_.spindleMapSlope);
}

void CStepper::ApplySpindleOverride(double factor)
{
    std::lock_guard lock(overrideMutex_);
    spindleOverride_ = factor;
    // Scales the speed as programmed, not the last result. At 1000, factor 0.5 asks for 500 and a
    // later 0.75 for 750, not 375.
    SetSpindleCommand(SpindleCommandFor(static_cast<int>(spindleSpeed_ * spindleOverride_)));
}

void CStepper::SetSpindleRpm(int speed)
{
    std::lock_guard lock(overrideMutex_);
    // An unchanged speed sends nothing; a change of override has already sent its own command.
    if (speed == spindleSpeed_) return;
    spindleSpeed_ = speed;
    SetSpindleCommand(SpindleCommandFor(static_cast<int>(speed * spindleOverride_)));
}
