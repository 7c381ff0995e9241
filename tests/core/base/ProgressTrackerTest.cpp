/*
 * Checks when a progress dialog appears, what it is told and how it ends. StartProgress ties a
 * tracker to a title, callback and clock; StepProgress then decides by time and percentage whether
 * to open the dialog, and EndProgress removes it. The virtual clock moves when a test advances it,
 * and the recording operator stands in for the window, so no test waits or draws.
 */
#include "core/base/ProgressTracker.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class ProgressTrackerTest : public ::testing::Test {
protected:
    static void Count(ProgressTracker*) { callbacks++; }
    void SetUp() override { callbacks = 0; }

    RecordingOperator op;
    // Declared after op, so it is destroyed first, while the recorder it refers to still exists.
    ScopedOperator installed{op};
    plat::VirtualClock clock;
    ProgressTracker tracker;
    // Static because Count is passed as a plain function and has no access to the fixture object;
    // SetUp clears it for each test.
    static inline int callbacks = 0;
};

TEST_F(ProgressTrackerTest, FastOperationsNeverShowTheDialog)
{
    StartProgress("Scanning", &tracker, Count, &clock);
    clock.advance(500ms);
    StepProgress(&tracker, 50);   // before the due time: nothing at all
    clock.advance(300ms);
    StepProgress(&tracker, 81);
    clock.advance(700ms);
    StepProgress(&tracker, 90);   // due, but more than 80 percent done
    EndProgress(&tracker);
    EXPECT_TRUE(op.Calls().empty());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(ProgressTrackerTest, ShownWhenDueAndAtMost80PercentThenStaysUp)
{
    StartProgress("Scanning", &tracker, Count, &clock);
    clock.advance(1200ms);
    StepProgress(&tracker, 80);
    ASSERT_EQ(op.CallsOf("create").size(), 1u);
    EXPECT_EQ(op.CallsOf("create")[0].text, "Scanning");
    EXPECT_EQ(op.CallsOf("create")[0].value, 0);  // the button hidden
    StepProgress(&tracker, 95);
    StepProgress(&tracker, 95);                    // same value: the bar is set once
    StepProgress(&tracker, 100);
    EXPECT_TRUE(op.DialogShown());
    EXPECT_EQ(op.CallsOf("create").size(), 1u);
    auto positions = op.CallsOf("position");
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0].value, 80);
    EXPECT_EQ(positions[1].value, 95);
    EXPECT_EQ(positions[2].value, 100);
    // Four steps give four callbacks and four pumps, but three positions, as the second 95 changes
    // nothing.
    EXPECT_EQ(callbacks, 4);
    EXPECT_EQ(op.CallsOf("pump").size(), 4u);
    EndProgress(&tracker);
    EXPECT_FALSE(op.DialogShown());
    EXPECT_EQ(op.CallsOf("destroy").size(), 1u);
}

TEST_F(ProgressTrackerTest, StopButtonSetsCancelled)
{
    StartProgress(nullptr, &tracker, nullptr, &clock);
    // Set before the dialog opens, because the create call carries whether the button is shown.
    tracker.allowCancel = 1;
    ShowProgressNow(&tracker);
    ASSERT_TRUE(op.DialogShown());
    EXPECT_EQ(op.CallsOf("create")[0].value, 1);
    EXPECT_EQ(op.CallsOf("create")[0].text, "");
    EXPECT_EQ(tracker.cancelled, 0);
    op.PressProgressStop();
    StepProgress(&tracker, 10);
    EXPECT_EQ(tracker.cancelled, 1);
    EndProgress(&tracker);
}

TEST_F(ProgressTrackerTest, FailedDialogStillCallsBackAndPumpsButNeverCancels)
{
    op.SetDialogCreationFails(true);
    StartProgress("Estimating", &tracker, Count, &clock);
    clock.advance(2s);
    // Without a dialog there is no button to ask, so this press must leave cancelled at 0.
    op.PressProgressStop();
    StepProgress(&tracker, 10);
    StepProgress(&tracker, 20);
    // Two steps were due, yet creation is tried once: a failure is not retried on the next step.
    EXPECT_EQ(op.CallsOf("create").size(), 1u);
    EXPECT_EQ(op.CallsOf("position").size(), 0u);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(op.CallsOf("pump").size(), 2u);
    EXPECT_EQ(tracker.cancelled, 0);
    EndProgress(&tracker);
    EXPECT_EQ(op.CallsOf("destroy").size(), 0u);
}

TEST_F(ProgressTrackerTest, PumpingCanBeSwitchedOff)
{
    StartProgress("x", &tracker, nullptr, &clock);
    tracker.pumpMessages = 0;
    ShowProgressNow(&tracker);
    EXPECT_EQ(op.CallsOf("pump").size(), 0u);
    EndProgress(&tracker);
}

}  // namespace
