/*
 * Checks the operator interface through which the core shows boxes, status and progress.
 * Operator() gives access to whatever operator is installed, and with none installed its calls
 * still return fixed answers. ScopedOperator installs a recorder for one test, and that recorder
 * keeps the calls in order for later inspection.
 */
#include "core/base/IOperator.h"
#include "core/testing/RecordingOperator.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Operator, WithoutAnOperatorBoxesTakeTheirDefaultButton)
{
    SetOperator(nullptr);
    // defaultButton counts from 0 within the button set, so 2 in YesNoCancel is Cancel. The 9 lies
    // outside YesNo and falls back to the first button.
    const struct {
        MsgButtons buttons;
        int defaultButton;
        int answer;
    } cases[] = {
        {MsgButtons::Ok, 0, AnswerOk},           {MsgButtons::OkCancel, 1, AnswerCancel},
        {MsgButtons::YesNo, 0, AnswerYes},       {MsgButtons::YesNoCancel, 2, AnswerCancel},
        {MsgButtons::RetryCancel, 0, AnswerRetry}, {MsgButtons::AbortRetryIgnore, 2, AnswerIgnore},
        {MsgButtons::YesNo, 9, AnswerYes},
    };
    for (const auto& c : cases) {
        MessageBoxRequest r;
        r.buttons = c.buttons;
        r.defaultButton = c.defaultButton;
        EXPECT_EQ(Operator().MessageBox(r), c.answer);
    }
    EXPECT_EQ(Operator().KeyState(), 0u);
    EXPECT_EQ(Operator().SendChainPresence(), 0);
    EXPECT_EQ(Operator().CreateProgressDialog("x", true), 0);
}

TEST(Operator, RecordsMessagesWithTheirOwnCopiesOfTheTexts)
{
    RecordingOperator op;
    ScopedOperator installed(op);
    std::string text = "Program Paused";
    Operator().SendRunPrompt(text);
    // Changed after the first send, so a recorder that kept a reference would show the wrong text
    // in calls[0].
    text = "changed";
    Operator().PostRunStatus(2, &text);
    Operator().PostRunStatus(0, nullptr);
    Operator().SendRunEnded();
    Operator().Beep();
    op.SetKeyState(kKeyCtrlSpace | kKeyAlt);
    EXPECT_EQ(Operator().KeyState() & kKeyCtrlSpace, kKeyCtrlSpace);
    EXPECT_EQ(Operator().SendChainPresence(), kMessageBarPresent);

    auto calls = op.Calls();
    // Six entries for the calls above: reading the key state is not recorded, the chain presence
    // call is.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].message, MsgRunPrompt);
    EXPECT_EQ(calls[0].text, "Program Paused");
    EXPECT_EQ(calls[1].message, MsgRunStatus);
    EXPECT_EQ(calls[1].text, "changed");
    EXPECT_EQ(calls[1].value, 2);
    EXPECT_EQ(calls[2].what, "run-status-clear");
    EXPECT_EQ(calls[3].message, MsgRunEnded);
    EXPECT_EQ(calls[4].what, "beep");
}

TEST(OperatorThreads, CallsFromSeveralThreadsAreAllRecorded)
{
    RecordingOperator op;
    ScopedOperator installed(op);
    std::thread a([] {
        for (int i = 0; i < 200; ++i) Operator().SendStatusText("a");
    });
    std::thread b([] {
        for (int i = 0; i < 200; ++i) Operator().PostAtcStations();
    });
    // Both threads must have ended before the counts are read and before the recorder goes out of
    // scope.
    a.join();
    b.join();
    EXPECT_EQ(op.CallsOf("status").size(), 200u);
    EXPECT_EQ(op.CallsOf("atc").size(), 200u);
}

}  // namespace
