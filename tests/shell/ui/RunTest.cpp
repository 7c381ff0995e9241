// Programs run, verified, paused and stopped from the main window's menus in simulation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QCoreApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QThread>
#include <fstream>
#include <memory>
#include <optional>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "shell/widgets/CDlgStatus.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Holds a started application in simulation together with records of what it asked. A test calls
// Start first, then Open, then executes menu commands and pumps events with PumpUntil or
// WaitForEnd until the run has come to its end.
class RunFixture : public ::testing::Test {
protected:
    // Edition 1 offers running on the machine, edition 0 only verification. Start is not a SetUp
    // override because the tests choose the edition themselves.
    void Start(int edition)
    {
        rig = std::make_unique<ShellRig>(ProgramId::Zormill, edition);
        app = rig->Started();
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        context = app->Control()->Context();
        // The program's own operator carries the run's messages to the message bar; its boxes are recorded.
        SetOperator(app->Operator());
        // Each box is answered with its default at once, so no test hangs on a modal window; the
        // text stays in boxes for checking.
        app->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return DefaultAnswer(box);
        });
        // Takes the place of the run start dialog. The choice is recorded before startLine is
        // written into it, so asked shows what the window proposed and not what the test answered.
        frame->runStartAnswer = [this](RunStartChoice& choice) {
            asked.push_back(choice);
            choice.startLine = startLine;
            return true;
        };
    }
    // A test that failed halfway may leave a program running. It is stopped and its completion
    // awaited before ExitInstance, and the rig's operator is put back last, since Start had
    // replaced it with the application's own.
    void TearDown() override
    {
        if (!app) return;
        if (IsRunInProgress()) {
            StopRun(context);
            WaitForEnd();
        }
        app->ExitInstance();
        SetOperator(&rig->op);
    }
    CNCDoc* Open(const std::string& name, const std::string& text)
    {
        const auto path = rig->root / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the window opens the file. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
        return window ? window->Document() : nullptr;
    }
    // The run's end is complete once its completion released the document.
    bool WaitForEnd()
    {
        // Both conditions are needed: the run can be over while its completion, which gives the
        // document back, still waits to be handled by the event loop.
        return PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); });
    }
    double X()
    {
        double position[kMaxAxes] = {};
        GetMachinePosition(context, position);
        return position[0];
    }

    // The order matters: members are destroyed from last to first, so app goes before the rig it
    // was started from.
    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    MachineContext* context = nullptr;
    std::vector<RunStartChoice> asked;
    std::vector<std::string> boxes;
    // Counts from 1, so the default runs the whole program.
    int startLine = 1;
};

TEST_F(RunFixture, RunFromTheMenuMovesTheMachineAndReleasesTheDocument)
{
    Start(1);
    CNCDoc* doc = Open("PART.NC", "G90 G0 X0.5\nG1 X1 F60\nM30\n");
    ASSERT_NE(doc, nullptr);
    // The command states are refreshed first, so that State below reflects the document just
    // opened.
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().State(cmd::RunContinue).enabled);
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].document, doc);
    EXPECT_FALSE(asked[0].verify);
    EXPECT_TRUE(doc->InUse());
    EXPECT_TRUE(doc->View()->isReadOnly());
    // A second start while one runs is refused.
    EXPECT_FALSE(frame->Commands().State(cmd::Verify).enabled);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_NEAR(X(), 1.0, 1e-6);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Normal Program Stop");
    EXPECT_FALSE(doc->InUse());
    // Read-only must agree with the lockFiles preference again: the run's own lock is gone, but an
    // editor locked by preference stays locked.
    EXPECT_FALSE(doc->View()->isReadOnly() != app->Prefs().lockFiles);
    EXPECT_FALSE(context->flags.load() & kFlagRunning);
}

// While the stop text is on the screen the run is over: the status bar no longer says "Running".
TEST_F(RunFixture, TheStatusBarSaysNothingOfRunningWhileTheStopTextIsShown)
{
    Start(1);
    std::vector<QString> statusAtBox;
    // Replaces the answerer installed by Start, so it has to come after that call. It reads the
    // status bar at the moment the box is asked for, which is too late to check once WaitForEnd
    // has returned.
    app->Operator()->SetMessageBoxAnswerer([&](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        statusAtBox.push_back(frame->StatusText());
        return DefaultAnswer(box);
    });
    CNCDoc* doc = Open("PART.NC", "G90 G0 X0.5\nM30\n");
    ASSERT_NE(doc, nullptr);
    for (const int command : {cmd::RunContinue, cmd::Verify}) {
        // Emptied for each command, so the size check below shows that each run brought up exactly
        // one box.
        statusAtBox.clear();
        frame->Commands().UpdateAll();
        ASSERT_TRUE(frame->Commands().Execute(command));
        EXPECT_TRUE(frame->StatusText().contains(command == cmd::Verify ? "Verifying 'PART.NC'" : "Running 'PART.NC'"))
            << frame->StatusText().toStdString();
        ASSERT_TRUE(WaitForEnd());
        ASSERT_EQ(statusAtBox.size(), 1u);
        EXPECT_FALSE(statusAtBox[0].contains("Running") || statusAtBox[0].contains("Verifying"))
            << statusAtBox[0].toStdString();
    }
}

TEST_F(RunFixture, StartLineAndErrorPositionReachTheEditor)
{
    Start(1);
    CNCDoc* doc = Open("BAD.NC", "G90 G0 X0.3\nG0 X0.25\nG1 X0.5 F60\nG1 X Y\nM30\n");
    ASSERT_NE(doc, nullptr);
    startLine = 2;
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    // The machine first goes where the lines before the start leave it, once the operator agrees.
    ASSERT_TRUE(PumpUntil([&] { return frame->MessageBar()->PauseShown(); }));
    EXPECT_TRUE(frame->MessageBar()->MessageButton()->Shown().startsWith("The machine is in wrong position"));
    // The command that started the run also answers its pause.
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(WaitForEnd());
    // Handles what is still queued when the run ends, so the cursor has been moved before it is
    // read.
    QCoreApplication::processEvents();
    EXPECT_NEAR(X(), 0.5, 1e-6);
    // 1 is the code of a normal program end, as the chained program below shows; an operator's
    // stop gives 2.
    EXPECT_NE(LastRunStopCode(), 1);
    int line = -1, column = -1;
    doc->View()->getCursorPosition(&line, &column);
    // The editor counts lines from 0, so 3 is the fourth line, the faulty "G1 X Y". X stays at the
    // 0.5 reached by the line before it.
    EXPECT_EQ(line, 3);
    EXPECT_FALSE(doc->InUse());
}

TEST_F(RunFixture, ChainedProgramOpensAndBothDocumentsAreReleased)
{
    Start(1);
    // Only written to disk and not opened: the run itself must find it from the name NEXT after
    // M20, which has no extension.
    std::ofstream(rig->root / "NEXT.NC", std::ios::binary) << "G90 G0 X0.2\nM30\n";
    CNCDoc* main = Open("MAIN.NC", "G90 G0 X0.1\nM20\nNEXT\n");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(WaitForEnd());
    // 0.2 comes from NEXT.NC; had the chain not been followed, X would have stayed at the 0.1 of
    // MAIN.NC.
    EXPECT_NEAR(X(), 0.2, 1e-6);
    CNCDoc* next = nullptr;
    for (CMDIOwnerDrawChildWnd* w : frame->DocumentFrames())
        if (w->Document()->Title() == "NEXT.NC") next = w->Document();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->InUse());
    EXPECT_FALSE(main->InUse());
    EXPECT_EQ(CNCDoc::RunningDocument(), nullptr);
    EXPECT_EQ(LastRunStopCode(), 1);
}

TEST_F(RunFixture, EditionWithoutMachineRunVerifiesInSimulation)
{
    Start(0);
    CNCDoc* doc = Open("PART.NC", "G90 G0 X2\nM30\n");
    ASSERT_NE(doc, nullptr);
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::RunContinue).enabled);
    ASSERT_TRUE(frame->Commands().State(cmd::Verify).enabled);
    ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verify);
    // The flag marks the run as a verification from its start and must be gone at its end, or a
    // later run would still carry it.
    EXPECT_TRUE(context->flags.load() & kFlagVerify);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(context->flags.load() & kFlagVerify);
    EXPECT_FALSE(doc->InUse());
}

TEST_F(RunFixture, PauseAtM0ContinuesOnF5AndStopEndsAPause)
{
    Start(1);
    CNCDoc* doc = Open("PAUSE.NC", "G90 G0 X1\nM0\nG0 X2\nM0\nG0 X3\nM30\n");
    ASSERT_NE(doc, nullptr);
    CDlgMsg* bar = frame->MessageBar();
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(PumpUntil([&] { return bar->PauseShown(); }));
    EXPECT_NEAR(X(), 1.0, 1e-6);
    EXPECT_TRUE(bar->MessageButton()->Shown().endsWith(" - Press F5 to Continue")) << bar->MessageButton()->Shown().toStdString();
    EXPECT_TRUE(app->AppFlags() & kAppPausePrompt);
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().State(cmd::RunContinue).enabled);  // F5 continues although a program runs
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    // The pause must be gone as soon as the command returns. Otherwise the wait below would be met
    // by the first M0 and not by the second.
    EXPECT_FALSE(bar->PauseShown());
    ASSERT_TRUE(PumpUntil([&] { return bar->PauseShown(); }));
    EXPECT_NEAR(X(), 2.0, 1e-6);
    ASSERT_TRUE(frame->Commands().Execute(cmd::Stop));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastRunStopCode(), 2);
    EXPECT_EQ(boxes.back(), "Operator Requested Stop");
    // X remains at 2: stopping during the second pause ends the program without the move to 3.
    EXPECT_NEAR(X(), 2.0, 1e-6);
    EXPECT_FALSE(bar->PauseShown());
    EXPECT_FALSE(app->AppFlags() & kAppPausePrompt);
    EXPECT_FALSE(doc->InUse());
}

// No program runs here. The pause is shown directly and the inputs are set by hand, with
// UpdateContinueState called after each change to turn them into the bar's state, text and button.
TEST_F(RunFixture, PauseWaitsForTheEStopAndShowsWhy)
{
    Start(1);
    CDlgMsg* bar = frame->MessageBar();
    const auto setInput = [&](int input, bool on) {
        // The inputs are shared machine state guarded by ioLock, so even a test changes them only
        // while holding it.
        std::lock_guard guard(context->ioLock);
        context->inputs.state.SetBit(input, on);
    };
    setInput(0, true);   // E-Stop pressed
    setInput(1, true);   // shield open
    bar->ShowPauseMessage("Program Paused", false, true);
    bar->UpdateContinueState();
    // Each reason has its own bit: the E-Stop gives 1 and the open shield 2, together 3. Each also
    // adds its line to the text below.
    EXPECT_EQ(bar->ContinueState(), 0x3);
    EXPECT_EQ(bar->MessageButton()->Shown(),
              "Unable to continue until the E-Stop is released.\nUnable to continue until the Shield is closed.");
    EXPECT_EQ(bar->MessageButton()->TextColor(), QColor(Qt::yellow));
    EXPECT_EQ(bar->MessageButton()->BackColor(), QColor(Qt::red));
    EXPECT_TRUE(bar->ContinueButton()->isHidden());
    // A refused continue must leave the pause in force, so the paused flag is checked right after
    // it.
    EXPECT_FALSE(bar->ContinueFromPause());
    EXPECT_TRUE(context->flags.load() & kFlagPaused);
    setInput(0, false);
    setInput(1, false);
    bar->UpdateContinueState();
    EXPECT_EQ(bar->ContinueState(), 0);
    EXPECT_FALSE(bar->ContinueButton()->isHidden());
    EXPECT_EQ(bar->MessageButton()->Shown(), "Program Paused - Press F5 to Continue");
    // The start button on the machine continues without the operator.
    setInput(32, true);
    bar->UpdateContinueState();
    EXPECT_FALSE(bar->PauseShown());
    EXPECT_FALSE(context->flags.load() & kFlagPaused);
    EXPECT_EQ(bar->MessageButton()->Shown(), "Simulation Mode - Message Window");  // the idle text, with "Settings"/"Desc"
}

// The run thread never waits for the window during an estimate or a verification: the progress dialog moves while
// the program is estimated, its Stop ends the estimate without a result, and Ctrl+Space stops a verification.
// The programs repeat for ever (M47), so only the operator ends them.
CDlgStatus* ProgressDialog()
{
    // The dialog is not reachable through the main window here, so it is looked up among the
    // top-level widgets. A hidden one does not count, which lets the same lookup show that the
    // dialog has gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CDlgStatus*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

TEST_F(RunFixture, AnEstimateShowsItsProgressAndStopsOnItsButton)
{
    Start(1);
    // The arc is a half circle from (1, 0) to (1, -1) about (1, -0.5), and the last move returns
    // to the origin. Each repeat therefore starts where the first did.
    ASSERT_NE(Open("LOOP.NC", "G90 G1 X1 F10\nG3 X1 Y-1 I0 J-0.5\nG1 X0 Y0\nM47\n"), nullptr);
    ASSERT_TRUE(frame->Commands().Execute(cmd::EstimateRuntime));
    CDlgStatus* dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = ProgressDialog()) != nullptr; }));
    // The estimate posts every move of the bar, far faster than a loaded machine paints them, and its end waits
    // behind all that is queued: Stop goes as soon as the bar has moved, from among those events, not after the
    // pile that comes in while a batch of them is handled.
    auto runningAtStop = std::make_shared<std::optional<bool>>();
    // With the dialog as context object the connection ends with it. The lambda shares ownership
    // of the result, so the value outlasts either side.
    QObject::connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, dialog,
                     [dialog, runningAtStop](int value) {
                         // Ignores the bar's start value and, once the result is set, any later
                         // move, so Stop is clicked only once. Whether the run was alive is noted
                         // before the click, since the click itself ends it.
                         if (value <= 0 || runningAtStop->has_value()) return;
                         *runningAtStop = IsRunInProgress();
                         dialog->StopButton()->click();
                     });
    ASSERT_TRUE(PumpUntil([&] { return runningAtStop->has_value(); }));
    EXPECT_TRUE(runningAtStop->value());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastRunStopCode(), 2);
    EXPECT_EQ(ProgressDialog(), nullptr);
    for (const std::string& box : boxes) EXPECT_EQ(box.find("Estimated Time"), std::string::npos) << box;
}

TEST_F(RunFixture, CtrlSpaceStopsAVerification)
{
    Start(1);
    ASSERT_NE(Open("LOOP.NC", "G90 G1 X1 F10\nG3 X1 Y-1 I0 J-0.5\nG1 X0 Y0\nM47\n"), nullptr);
    ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
    // The window keeps handling its events while the verification runs flat out.
    bool handled = false;
    // This fires only if the window's event loop gets its turn. Finding the run still in progress
    // afterwards shows that the two go on side by side.
    QTimer::singleShot(0, frame, [&] { handled = true; });
    ASSERT_TRUE(PumpUntil([&] { return handled; }));
    EXPECT_TRUE(IsRunInProgress());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::sendEvent(frame, &press);
    // The release follows the press, so the key does not count as held once the test is over.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::sendEvent(frame, &release);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastRunStopCode(), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Operator Requested Stop");
}

// Ctrl+Space stops a run; its release goes to the stop box that comes up and never reaches the main window.
// The next run, verification and estimate are not stopped by the keys that are up by now.
TEST_F(RunFixture, AStopWhoseReleaseNeverArrivesStopsOnlyThatRun)
{
    Start(1);
    app->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        // The box takes the focus as the real one does, and is answered at once.
        QMessageBox shown(QMessageBox::Information, "Zormill", QString::fromStdString(box.text), QMessageBox::Ok, frame);
        // Two queued steps: the first runs inside exec() and takes the focus, the second accepts
        // the box one round of events later, after the activation had its chance to take effect.
        QTimer::singleShot(0, &shown, [&shown] {
            shown.activateWindow();
            QApplication::setActiveWindow(&shown);
            QTimer::singleShot(0, &shown, [&shown] { shown.accept(); });
        });
        shown.exec();
        return DefaultAnswer(box);
    });
    frame->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    CNCDoc* doc = Open("LONG.NC", "G90 G1 X2 F20\nG1 X0\nM30\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    // The stop is to hit a moving machine, so the test waits until X has left 0.
    ASSERT_TRUE(PumpUntil([&] { return X() > 0.01; }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
    // A real key press goes to the widget with the focus, which need not be the frame. No release
    // is sent on purpose.
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : frame, &press);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastRunStopCode(), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Operator Requested Stop");
    // The key must count as up even though its release was never seen; a bit left set would stop
    // the next run as well.
    EXPECT_EQ(app->Operator()->KeyState() & kKeyCtrlSpace, 0u);

    CNCDoc* shortOne = Open("SHORT.NC", "G90 G1 X0.1 F60\nM30\n");
    ASSERT_NE(shortOne, nullptr);
    startLine = 1;
    for (const int command : {cmd::RunContinue, cmd::Verify}) {
        SCOPED_TRACE(command == cmd::Verify ? "verify" : "run");
        // Without this the last box could still be the one from the run before.
        boxes.clear();
        frame->Commands().UpdateAll();
        ASSERT_TRUE(frame->Commands().Execute(command));
        ASSERT_TRUE(WaitForEnd());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Normal Program Stop");
    }
}

TEST(MessageBar, StatusTextsTakeTheirColoursAndClear)
{
    TestApplication();
    // The bar asks for the context through this function and must cope with getting null, as there
    // is no machine here.
    CDlgMsg bar([] { return static_cast<MachineContext*>(nullptr); }, {});
    bar.OnRunStatus(2, "Tool Change", false);
    EXPECT_EQ(bar.MessageButton()->Shown(), "Tool Change");
    EXPECT_EQ(bar.MessageButton()->TextColor(), QColor(Qt::black));
    EXPECT_EQ(bar.MessageButton()->BackColor(), QColor(Qt::red));
    bar.OnRunStatus(0, "Line~Two", false);
    // The true in the last argument clears the bar; the empty text is not shown, and the idle text
    // returns.
    bar.OnRunStatus(0, {}, true);
    EXPECT_EQ(bar.MessageButton()->Shown(), "Message Window");
    EXPECT_FALSE(bar.MessageButton()->ShowingMessage());
}

TEST(RunDialogs, RunSettingsShowAndSetTheFlags)
{
    TestApplication();
    // The running flag has no part in the boxes changed below; it is included to show that Flags
    // hands on the bits it does not own.
    const std::uint32_t before = kFlagSubPrograms | kFlagArcCentersAbsolute | kFlagRunning;
    CDlgRunSet dialog(before);
    EXPECT_TRUE(dialog.Box(0)->isChecked());   // subprograms
    EXPECT_FALSE(dialog.Box(4)->isChecked());  // arc centres incremental: the absolute flag is set
    dialog.Box(4)->setChecked(true);
    dialog.Box(1)->setChecked(true);
    dialog.Box(0)->setChecked(false);
    // Box 4 works in reverse: ticking it removes the absolute flag. Box 1 adds single step,
    // clearing box 0 drops the subprograms, and the running flag is carried over.
    EXPECT_EQ(dialog.Flags(before), kFlagSingleStep | kFlagRunning);
}

TEST_F(RunFixture, RunStartDialogTakesTheMachineStartButton)
{
    Start(1);
    CNCDoc* a = Open("A.NC", "M30\n");
    CNCDoc* b = Open("B.NC", "M30\n");
    ASSERT_TRUE(a && b);
    CDlgRunStart verify({a, b}, {b, 1, true}, true, context);
    EXPECT_TRUE(verify.Verify3DButton()->isHidden());
    EXPECT_EQ(verify.windowTitle(), "Verify Program");
    EXPECT_EQ(verify.Choice().document, b);
    // With no document proposed, the dialog falls back to the first in the list.
    CDlgRunStart run({a, b}, {nullptr, 1, false}, true, context);
    EXPECT_EQ(run.Choice().document, a);
    run.OnTimer();
    // Without the start button pressed, a tick of the timer must leave the dialog open, with its
    // result still 0.
    EXPECT_EQ(run.result(), 0);
    {
        // The inner scope lets go of ioLock before OnTimer is called again.
        std::lock_guard guard(context->ioLock);
        context->inputs.state.SetBit(32, true);
    }
    run.OnTimer();
    EXPECT_EQ(run.result(), QDialog::Accepted);
}

}  // namespace
