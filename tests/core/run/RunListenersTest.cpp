/*
 * Exercises what listens to a run: the message bar, the program view, the verification window and
 * added listeners, along with the stop texts and the runtime estimate. Messages and block events
 * go in through SendRunMessage and NotifyRunListeners. What the message bar does is read back from
 * a recording operator, and what the other listeners receive from a global event list. Listeners
 * are registered outside any object, so each fixture test starts and ends with a reset, and a
 * run's own listeners join when SetUpRunListeners is called.
 */
#include "core/engine/RunListeners.h"

#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/engine/MotionNodePool.h"
#include "core/run/RuntimeEstimate.h"
#include "core/testing/RecordingOperator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RunListenersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRunListeners();
        SetOperator(&op);
    }
    void TearDown() override
    {
        ResetRunListeners();
        // The operator is a member of the fixture and dies with it, so the global pointer to it
        // has to be dropped here.
        SetOperator(nullptr);
    }
    // The 1237 texts in order; a clear reads "<clear>".
    std::vector<std::string> Statuses()
    {
        // Texts and clears share one list so that a test can check their order. Each text carries
        // its value after a slash, and other calls, such as beeps, are left out.
        std::vector<std::string> out;
        for (const auto& c : op.Calls()) {
            if (c.what == "run-status") out.push_back(c.text + "/" + std::to_string(c.value));
            if (c.what == "run-status-clear") out.push_back("<clear>");
        }
        return out;
    }

    RecordingOperator op;
    MachineContext context;
};

TEST_F(RunListenersTest, TildesBreakLinesAndBackslashBBeeps)
{
    // Both \b pairs vanish from the text and beep once each, while the lone backslash at the end
    // is kept because no b follows it. The 2 after the slash is the value passed in.
    SendRunMessage(&context, "Insert~tool\\b 3\\b\\", 2);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Insert\ntool 3\\/2"}));
    EXPECT_EQ(op.CallsOf("beep").size(), 2u);
    // An empty text takes the message down instead of showing a blank one.
    SendRunMessage(&context, "");
    EXPECT_EQ(Statuses().back(), "<clear>");
}

TEST_F(RunListenersTest, AMessageIsClearedAtTheSecondNewBlockUnlessItStays)
{
    SendRunMessage(&context, "one");
    NotifyRunListeners(&context, kRunNewBlock);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"one/0"}));
    NotifyRunListeners(&context, kRunNewBlock);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"one/0", "<clear>"}));
    NotifyRunListeners(&context, kRunNewBlock);
    NotifyRunListeners(&context, kRunNewBlock);
    EXPECT_EQ(Statuses().size(), 2u);  // nothing on show: nothing to clear

    // While this flag is set, new blocks leave the message up however many go by. Once it is
    // cleared, a single further block is enough to remove the message, with no fresh count of two.
    SetMachineFlags(&context, kFlagMessageShown, 1);
    SendRunMessage(&context, "stays");
    for (int i = 0; i < 4; ++i) NotifyRunListeners(&context, kRunNewBlock);
    EXPECT_EQ(Statuses().back(), "stays/0");
    SetMachineFlags(&context, kFlagMessageShown, 0);
    NotifyRunListeners(&context, kRunNewBlock);
    EXPECT_EQ(Statuses().back(), "<clear>");

    // The block the run ends at (a node that stops the run: the program's end, an error) clears nothing: a message
    // given just before M30 stays with the stop text.
    QueueNode end;
    // A nonzero stop code marks the node as one that ends the run. The second block below would
    // otherwise clear the message, as it did for "one".
    end.stopCode = 1;
    SendRunMessage(&context, "remove the part");
    NotifyRunListeners(&context, kRunNewBlock);
    context.currentNode = &end;
    NotifyRunListeners(&context, kRunNewBlock);
    // The node is local to this test while the context belongs to the fixture, so the pointer must
    // not outlive it.
    context.currentNode = nullptr;
    EXPECT_EQ(Statuses().back(), "remove the part/0");
}

// A row of new blocks changes the message bar's state only at its first two (the test above); whoever starts
// blocks by the thousand may tell only those while the message bar and the empty listener are all that listen.
void Other(MachineContext*, int, const std::string*) {}

TEST_F(RunListenersTest, OnlyTheMessageBarAndTheEmptyListenerSettleAfterTwoBlocks)
{
    EXPECT_TRUE(RunListenersSettleAfterTwoBlocks());
    SetUpRunListeners(&context);  // the message bar and the empty program view
    EXPECT_TRUE(RunListenersSettleAfterTwoBlocks());
    SetProgramViewListener(Other);
    SetUpRunListeners(&context);
    EXPECT_FALSE(RunListenersSettleAfterTwoBlocks());
    // Without this reset the program view set above would still be registered, and the next check
    // would be false whatever the verification window did.
    ResetRunListeners();
    SetVerifyWindowListener(Other);
    // The verification window joins a plain run only with a verify flag set, so without this line
    // the listener would not count.
    SetMachineFlags(&context, kFlagVerify, 1);
    SetUpRunListeners(&context);
    EXPECT_FALSE(RunListenersSettleAfterTwoBlocks());
    ResetRunListeners();
    // An added listener counts at once, with no set-up in between.
    AddRunListener(Other);
    EXPECT_FALSE(RunListenersSettleAfterTwoBlocks());
}

// The listeners below are free functions without state of their own, so they log here. The list
// outlives a test and has to be cleared before each check.
std::vector<std::string> g_events;
void Verify(MachineContext*, int event, const std::string*) { g_events.push_back("verify " + std::to_string(event)); }
void View(MachineContext*, int event, const std::string*) { g_events.push_back("view " + std::to_string(event)); }

// With no verify flag only the view is told. With either flag the verification window hears each
// event before the view does. Event 0 appears in the first set-up alone; the later ones begin with
// event 1.
TEST_F(RunListenersTest, EachRunSetsUpItsListenersAndTheFirstGetsEventZero)
{
    g_events.clear();
    SetVerifyWindowListener(Verify);
    SetProgramViewListener(View);
    SetUpRunListeners(&context);
    EXPECT_EQ(g_events, (std::vector<std::string>{"view 0", "view 1"}));
    g_events.clear();
    SetMachineFlags(&context, kFlagVerifyWhileRunning, 1);
    SetUpRunListeners(&context);
    EXPECT_EQ(g_events, (std::vector<std::string>{"verify 1", "view 1"}));
    g_events.clear();
    SetMachineFlags(&context, kFlagVerifyWhileRunning, 0);
    SetMachineFlags(&context, kFlagVerify, 1);
    SetUpRunListeners(&context);
    // The message reaches both listeners as event 261, again the verification window first.
    SendRunMessage(&context, "x", 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"verify 1", "view 1", "verify 261", "view 261"}));
    // The lathes' verification window follows a plain run too.
    g_events.clear();
    SetMachineFlags(&context, kFlagVerify, 0);
    SetVerifyWindowListener(Verify, VerifyWindowFollows::EveryRun);
    SetUpRunListeners(&context);
    EXPECT_EQ(g_events, (std::vector<std::string>{"verify 1", "view 1"}));
}

TEST(StopCodes, TextsByCode)
{
    // Codes without a text of their own, negative ones included, fall back to "Unknown Error!".
    // Code 34 keeps its tilde, which the message bar turns into a line break, while 55 already
    // holds a real newline.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Normal Program Stop"},
        {2, "Operator Requested Stop"},
        {0, "Unknown Error!"},
        {10, "Unknown Error!"},
        {21, "Error! Sub-Programs are not enabled!"},
        {32, "Unknown Error!"},
        {34, "Spindle Sensor indicates it is empty,~but there should be a tool in it."},
        {55, "Operator Requested Stop.\nThe Chuck must be closed."},
        {56, "Unknown Error!"},
        {200, "Unknown Error!"},
        {-1, "Unknown Error!"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(StopReasonText(code), text) << code;
    for (int code = 0; code <= kHighestStopCode; ++code) EXPECT_FALSE(StopReasonText(code).empty()) << code;
}

TEST(RuntimeEstimateText, HoursMinutesSecondsAndTheDistanceInTheRunsUnits)
{
    // The time is given in minutes: 1.1 is 66 seconds, shown as 00:01:06.
    EXPECT_EQ(EstimateResultText(1.1, 18, false), "Estimated Time (HH:MM:SS):\t00:01:06\nEstimated Distance (in):\t18");
    // 125.5 minutes is 2 h 5 min 30 s; the extra 1/120 minute is half a second and does not show.
    // The distance is passed in inches and converted for display: 2.5 * 25.4 = 63.5 mm.
    EXPECT_EQ(EstimateResultText(125.5 + 1.0 / 120, 2.5, true),
              "Estimated Time (HH:MM:SS):\t02:05:30\nEstimated Distance (mm):\t63.5");
    EXPECT_EQ(EstimateResultText(0, 0, false), "Estimated Time (HH:MM:SS):\t00:00:00\nEstimated Distance (in):\t0");
}

}  // namespace
