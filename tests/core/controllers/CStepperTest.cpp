// The step generator driven tick by tick over the emulated card: whole segments, holds, stops, spindle commands,
// the bounded backlash take-up, refused oversize segments and communications faults.
#include "StepperRig.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// The rig most tests start from: the card is initialised and the emulator's step counters are
// cleared afterwards, so a test's step totals contain only what it commands itself.
struct ReadyRig : StepperRig {
    explicit ReadyRig(StepperSettings s = RigSettings()) : StepperRig(s)
    {
        // A constructor cannot hold an ASSERT, so a failed Init is reported here but the test body
        // still runs.
        EXPECT_EQ(card->Init(), 1);
        Emu().ResetStepCounts();
    }
    // Feed comes before the mask here, while InitSegment takes the mask first. Targets are
    // absolute: moves to 0.1 and then 0.2 end at 400 and 800 steps, at 4000 steps per unit.
    StepSegment Move(std::array<double, 3> target, double feed, std::uint8_t mask = 0x7, bool rapid = false)
    {
        StepSegment seg;
        card->InitSegment(seg, target, mask, feed, rapid);
        return seg;
    }
};

TEST(CStepperService, PeriodIsFixedWhileTheRampIsBuiltForTheConfiguredRate)
{
    ReadyRig r;
    EXPECT_EQ(r.card->ServicePeriodMs(), 25);
    EXPECT_EQ(r.card->RampPeriodMs(), 50);
    // 50 ms updates: level 4 (feed 40) = 4000 (37 / 1200 + 40 / 1200) = 256.67.
    ASSERT_EQ(r.card->RampTable().size(), 5u);
    EXPECT_EQ(r.card->RampTable()[4].steps, 257);

    StepperSettings s = RigSettings();
    s.rampUpdateRate = 5;   // clamped to 10
    // The second rig shows that the clamp changes only the ramp period; the service tick stays at
    // 25 ms for either rate.
    ReadyRig fast(s);
    EXPECT_EQ(fast.card->RampPeriodMs(), 10);
    EXPECT_EQ(fast.card->ServicePeriodMs(), 25);
}

TEST(CStepperService, SegmentsRunToTheirExactTargetsThroughTheRamp)
{
    struct Case {
        const char* what;
        std::array<double, 3> target;
        double feed;
        std::array<std::int64_t, 3> steps;
    };
    // Expected counts are target times 4000, so -0.5 gives -2000 and 0.002 gives 8. In the last
    // case 0.00025 comes to a single step, and that axis is expected to stay at 0.
    const Case cases[] = {
        {"one axis", {1, 0, 0}, 20, {4000, 0, 0}},
        {"diagonal, negative", {-0.5, 0.75, 0}, 30, {-2000, 3000, 0}},
        {"short, level 0 only", {0.002, 0, 0}, 30, {8, 0, 0}},
        {"a 1-step axis is dropped", {0.5, 0.00025, 0}, 30, {2000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyRig r;
        StepSegment seg = r.Move(c.target, c.feed);
        ASSERT_EQ(r.card->QueueSegment(&seg), 1);
        int topSeen = 0;
        int done = 0;
        // The limit is 4000 ticks of 25 ms, or 100 s on the rig's clock. The longest case, 1 unit
        // at feed 20 per minute, needs about 3 s, so only a stuck segment reaches it.
        for (int tick = 0; tick < 4000 && done == 0; ++tick) {
            r.card->ServiceStep();
            if (StepSegment* cur = r.card->CurrentSegment()) topSeen = std::max(topSeen, cur->level);
            r.clock.advance(25ms);
            done += r.card->TakePending();
        }
        ASSERT_EQ(done, 1);
        // The ramp must have climbed to the segment's highest level and come back to level 0 by
        // its end.
        EXPECT_EQ(topSeen, seg.levelCount - 1);
        EXPECT_EQ(seg.level, 0);
        // The emulator's position and the card's own count are checked separately, since a step
        // lost between the two would show in only one of them.
        const auto steps = r.card->CurrentSteps();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.Emu().StepPosition(i), c.steps[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(steps[static_cast<std::size_t>(i)], c.steps[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST(CStepperService, OversizeSegmentIsRefusedNotTruncated)
{
    ReadyRig r;
    StepSegment seg = r.Move({20, 0, 0}, 30);   // 80000 steps
    EXPECT_FALSE(r.card->StartSegment(&seg));
    EXPECT_FALSE(r.card->HasCurrentSegment());
    EXPECT_TRUE(r.trace->contains("80000 steps on axis 0 exceed 65535"));
    // Cut down to 16 bits, 80000 would become 14464 steps and move the axis to a wrong place, so
    // nothing at all may be emitted.
    EXPECT_EQ(r.Emu().StepsEmitted(0), 0u);
}

TEST(CStepperService, StopCountsTheCurrentSegmentAndEveryQueuedEntry)
{
    ReadyRig r;
    // The vector gets its full size up front: the queue is given element addresses, which growth
    // would invalidate.
    std::vector<StepSegment> segs(21);
    for (int i = 0; i < 21; ++i) {
        segs[static_cast<std::size_t>(i)] = r.Move({0.5 * (i + 1), 0, 0}, 20);
        ASSERT_EQ(r.card->QueueSegment(&segs[static_cast<std::size_t>(i)]), 1);
    }
    // Two ticks are far too short to finish the first 0.5 move, which takes 1.5 s at feed 20, so
    // one segment is running and twenty wait when Stop comes.
    r.card->ServiceStep();
    r.clock.advance(25ms);
    r.card->ServiceStep();
    ASSERT_TRUE(r.card->HasCurrentSegment());
    r.card->Stop(true);
    // TakePending hands out one completion per call, so counting the calls that succeed gives the
    // total: 1 running + 20 queued = 21.
    int pending = 0;
    while (r.card->TakePending()) ++pending;
    EXPECT_EQ(pending, 21);
    EXPECT_FALSE(r.card->HasCurrentSegment());
    EXPECT_EQ(r.Emu().PortA() & 0x01, 0);   // gate off
}

TEST(CStepperService, HoldPointInSingleStepWaitsForResume)
{
    ReadyRig r;
    r.card->SetOptionBits(CStepper::kOptHoldAtMarks, true);
    StepSegment a = r.Move({0.1, 0, 0}, 20);
    StepSegment b = r.Move({0.2, 0, 0}, 20);
    r.card->QueueSegment(&a);
    r.card->QueueHoldPoint(1);
    r.card->QueueSegment(&b);
    EXPECT_EQ(r.RunUntilCompleted(2), 2);   // a and the marker
    // These 40 ticks make 1 s, while b needs only about 0.3 s at its feed. Had the hold not
    // worked, the position would have moved past 400.
    for (int i = 0; i < 40; ++i) {
        r.card->ServiceStep();
        r.clock.advance(25ms);
    }
    EXPECT_TRUE(r.card->IsHeld());
    EXPECT_EQ(r.Emu().StepPosition(0), 400);
    r.card->Resume();
    EXPECT_EQ(r.RunUntilCompleted(1), 1);
    EXPECT_EQ(r.Emu().StepPosition(0), 800);
}

TEST(CStepperService, FailingCardSuspendsAndRecordsACommunicationsFault)
{
    ReadyRig r;
    StepSegment seg = r.Move({1, 0, 0}, 20);
    r.card->QueueSegment(&seg);
    // One tick with a working card comes first, so the fault arrives during service and not at
    // start-up; a single failing tick must then be enough to suspend.
    r.card->ServiceStep();
    r.clock.advance(25ms);
    r.Emu().SetFailing(true);
    r.card->ServiceStep();
    EXPECT_TRUE(r.card->Suspended());
    EXPECT_TRUE(r.card->CommunicationsFault());
}

TEST(CStepperService, EstopDuringAMoveStopsIt)
{
    ReadyRig r;
    StepSegment seg = r.Move({1, 0, 0}, 20);
    r.card->QueueSegment(&seg);
    // Ten ticks are 250 ms of a move that lasts about 3 s, so the emergency stop falls well inside
    // it.
    for (int i = 0; i < 10; ++i) {
        r.card->ServiceStep();
        r.clock.advance(25ms);
    }
    r.Emu().SetEmergencyStop(true);
    for (int i = 0; i < 3; ++i) {
        r.card->ServiceStep();
        r.clock.advance(25ms);
    }
    EXPECT_FALSE(r.card->HasCurrentSegment());
    EXPECT_EQ(r.card->FaultBits() & 0x1, 0x1u);
    // The aborted segment still yields its one completion, as a finished one would.
    EXPECT_EQ(r.card->TakePending(), 1);
    EXPECT_FALSE(r.card->HomedCheck());   // cut off above level 0
    EXPECT_LT(r.Emu().StepPosition(0), 4000);
}

TEST(CStepperBacklash, TakeUpRunsFirstAndAStalledOneIsBounded)
{
    ReadyRig r;
    r.card->LoadBacklash({0.01, 0, 0}, 10);   // 40 steps
    StepSegment out = r.Move({0.5, 0, 0}, 20);
    ASSERT_TRUE(r.card->StartSegment(&out));
    EXPECT_EQ(r.RunUntilCompleted(0), 0);
    for (int i = 0; i < 400 && r.card->HasCurrentSegment(); ++i) {
        r.card->ServiceStep();
        r.clock.advance(25ms);
    }
    // Going from 0.5 back to 0.25 reverses X, which is what calls for the take-up.
    StepSegment back = r.Move({0.25, 0, 0}, 20);
    ASSERT_TRUE(r.card->StartSegment(&back));
    // StepsEmitted adds up steps in both directions. The 40 are already there when StartSegment
    // returns, before any further tick, so the call itself waits for the take-up.
    EXPECT_EQ(r.Emu().StepsEmitted(0), 2000u + 40u);   // the take-up ran before the reversal
    for (int i = 0; i < 400 && r.card->HasCurrentSegment(); ++i) {
        r.card->ServiceStep();
        r.clock.advance(25ms);
    }
    EXPECT_EQ(r.Emu().StepsEmitted(0), 2000u + 40u + 1000u);

    // A card whose clock stopped never finishes the take-up: the wait ends and the machine stops.
    StepSegment again = r.Move({0.5, 0, 0}, 20);
    r.Emu().SetOscillatorHz(0);
    const auto before = r.clock.now();
    // This move reverses X again and needs a take-up that cannot end, so StartSegment must give up
    // and not start the move with the slack still in place.
    EXPECT_FALSE(r.card->StartSegment(&again));
    EXPECT_LT(r.clock.now() - before, 1s);
    EXPECT_TRUE(r.trace->contains("Backlash take-up did not finish"));
    EXPECT_EQ(r.Emu().PortA() & 0x01, 0);
}

TEST(CStepperSpindle, MapAndLinearCommands)
{
    StepperSettings s = RigSettings();
    s.maxSpindleSpeed = 5000;
    s.minSpindleSpeedCmd = 0;
    s.maxSpindleSpeedCmd = 255;
    s.spindleMapEntries = {"2000 100"};
    ReadyRig mapped(s);
    struct Case {
        int speed;
        int command;
    };
    // Commands are interpolated between neighbouring points and the fraction is dropped: 3500 lies
    // halfway from 2000 (100) to 5000 (255), and 177.5 becomes 177. Speeds below 0 or above the
    // maximum take the end values.
    for (const Case c : {Case{3500, 177}, Case{0, 0}, Case{-5, 0}, Case{2000, 100}, Case{1000, 50}, Case{9000, 255}})
        EXPECT_EQ(mapped.card->SpindleCommandFor(c.speed), c.command) << c.speed;

    ReadyRig linear;   // slope 24.27, offset 445
    EXPECT_EQ(linear.card->SpindleCommandFor(445 + 2427), 100);
    EXPECT_LT(linear.card->SpindleCommandFor(100), 0);   // below the offset: negative, not wrapped
    linear.card->SetCardOutputs(0x08, true);
    // Here (100 - 445) / 24.27 is about -14. Stored in an unsigned byte that would read 242,
    // nearly full speed, so the card must receive 0.
    linear.card->SetSpindleRpm(100);
    EXPECT_EQ(linear.Emu().Spindle(), 0);
    linear.card->SetSpindleRpm(445 + 2427);
    EXPECT_EQ(linear.Emu().Spindle(), 100);

    StepperSettings zero = RigSettings();
    zero.spindleMapSlope = 0;
    ReadyRig refused(zero);
    // A zero slope would be a divisor of zero. The result equals the linear rig's, so the slope of
    // 24.27 remains in force.
    EXPECT_EQ(refused.card->SpindleCommandFor(445 + 2427), 100);
    EXPECT_TRUE(refused.trace->contains("SpindleMapSlope 0 refused"));
}

TEST(StepperThreads, ServiceThreadAgainstCallersFromOtherThreads)
{
    ReadyRig r;
    auto exit = std::make_shared<plat::Event>(plat::Event::Reset::Manual);
    std::vector<StepSegment> segs(30);
    // All segments are prepared before the service thread starts, so the feeder thread does
    // nothing but queue them.
    for (std::size_t i = 0; i < segs.size(); ++i) segs[i] = r.Move({0.01 * static_cast<double>(i + 1), 0, 0}, 40);
    ASSERT_TRUE(r.card->StartServiceThread(exit));
    std::thread feeder([&] {
        for (auto& s : segs) r.card->QueueSegment(&s);
    });
    // The poller flips the feed override on each pass and holds the machine from pass 100 to pass
    // 120, while completions are taken from a thread other than the one servicing the card.
    std::thread poller([&] {
        for (int i = 0; i < 200; ++i) {
            std::array<double, 3> p{};
            std::uint8_t changed = 0;
            r.card->GetPositions(p, changed);
            r.card->ApplyFeedOverride(i % 2 ? 0.5 : 1.0);
            r.card->TakePending();
            if (i == 100) r.card->RequestHold(true);
            if (i == 120) r.card->Resume();
        }
    });
    // Both callers are joined before Stop, otherwise a segment queued after it could become
    // current and fail the last check. The service thread is joined before segs goes out of scope.
    feeder.join();
    poller.join();
    r.card->Stop(false);
    exit->set();
    r.card->JoinServiceThread();
    EXPECT_FALSE(r.card->HasCurrentSegment());
}

}  // namespace
