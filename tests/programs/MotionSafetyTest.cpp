// The machine's motion as a new user meets it in Zormill, simulated, from a first start on the build tree's
// installation: after a Verify the machine stands where it stood (the position window, the 3D cell and the
// next jog step agree), and Pause holds the motion once the move in progress is done, saying until then that
// the pause is coming, with the part time standing while the run is paused.
//
// On a virtual X server of its own: a jog ends (and its step stops short) when the keyboard leaves the jog pad, and
// on a server shared with other tests another program's window may take the keyboard in the middle of a step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/HostCommands.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/CDlgPanel.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/widgets/CODCheckBox.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"
#include "verify/mill/SolidEngine.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("motionsafety_tests"));

// What the 3D cell was sent to stand at ("CNCSETPOS"), in order.
std::mutex g_cellLock;
std::vector<std::string> g_cellPositions;

void RecordCellPosition(const std::string& text)
{
    if (text.rfind("CNCSETPOS", 0) != 0) return;
    std::lock_guard<std::mutex> guard(g_cellLock);
    g_cellPositions.push_back(text);
}

// The whole screen as the user sees it, when WKAV_SCREENSHOTS names a folder (scripts/screenshots.sh).
void ShootMotionScreen(const QString& name)
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

class MotionSafety : public FirstStartFixture<> {
protected:
    MotionSafety() : FirstStartFixture("motionsafety") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (HasFatalFailure()) return;
        SolidEngine::SetLibraryPath((env_.programFolder / "libpreview.so").string());
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Zormill));
        frame_ = app_->MainFrame();
        context_ = app_->Control()->Context();
        // The program's own operator carries the run's messages to the message bar; its boxes are answered here.
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            if (onBox_) onBox_();
            return DefaultAnswer(box);
        });
        frame_->runStartAnswer = [](RunStartChoice& choice) {
            choice.startLine = 1;
            return true;
        };
        pad_ = frame_->findChild<CDlgJog*>();
        ASSERT_NE(pad_, nullptr);
        Pump(300);
    }
    void TearDown() override
    {
        SetHostCommandObserver(nullptr);
        FirstStartFixture::TearDown();
    }

    static void Pump(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    CNCDoc* Open(const std::filesystem::path& path)
    {
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        if (!window) return nullptr;
        frame_->Client()->setActiveSubWindow(window);
        QCoreApplication::processEvents();
        return window->Document();
    }
    std::array<double, 3> Machine() const
    {
        return {context_->axes[0].position.load(), context_->axes[1].position.load(),
                context_->axes[2].position.load()};
    }
    bool Moving() const { return GetMovingAxes(context_, 0x7) != 0; }
    // A click on the jog pad's direction key that moves the axes of the mask (negative: those going down).
    void JogStep(std::uint32_t axes, std::uint32_t negative)
    {
        for (int id : {1070, 1072, 1073, 1074, 1075, 1078, 1080, 1082}) {
            std::uint32_t a = 0, n = 0;
            pad_->CodeAxes(CDlgJog::CodeOfButton(id), a, n);
            if (a != axes || n != negative) continue;
            CODCheckBox* key = pad_->Button(id);
            ASSERT_NE(key, nullptr);
            const std::array<double, 3> before = Machine();
            QTest::mouseClick(key, Qt::LeftButton);
            // The step starts on the machine's own thread: on a loaded machine it may not have begun yet.
            ASSERT_TRUE(PumpUntil([this, &before] { return Moving() || Machine() != before; }, 20000));
            ASSERT_TRUE(PumpUntil([this] { return !Moving(); }, 20000));
            Pump(250);  // the position window's poll shows the end
            return;
        }
        FAIL() << "no jog key for axes " << axes << " negative " << negative;
    }
    std::string CellText(const std::array<double, 3>& at) const
    {
        const double position[kMaxAxes] = {at[0], at[1], at[2], context_->axes[3].position.load()};
        return Format3DCommand("CNCSETPOS", position, context_->axisCount, context_->spindleOverride.load());
    }
    static std::vector<std::string> CellPositions()
    {
        std::lock_guard<std::mutex> guard(g_cellLock);
        return g_cellPositions;
    }
    // The X and Y of a "CNCSETPOS 1 x y z ..." text.
    static std::string CellXY(const std::string& text)
    {
        size_t at = 0;
        for (int blanks = 0; blanks < 2 && at != std::string::npos; ++blanks) at = text.find(' ', at + 1);
        const size_t end = at == std::string::npos ? at : text.find(' ', text.find(' ', at + 1) + 1);
        return at == std::string::npos ? text : text.substr(at + 1, end - at - 1);
    }
    static std::string Inches(double value)
    {
        return QString::number(value, 'f', 4).toStdString() + " in";
    }

    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    CDlgJog* pad_ = nullptr;
    std::vector<std::string> boxes_;
    std::function<void()> onBox_;
};

TEST_F(MotionSafety, AfterAVerifyTheMachineStaysWhereItStood)
{
    CNCDoc* doc = Open(app_->DocumentsFolder() / "Samples" / "pocket.nc");
    ASSERT_NE(doc, nullptr);

    // Jogged by the pad's largest step: X twice to the right, Y once to the front. The pad jogs while the
    // keyboard is with it (a click on it brings it there).
    Pump(300);
    // Tests share one X server, so another test's window may hold the activation a window manager would give
    // the pad's window on the click.
    QApplication::setActiveWindow(pad_->window());
    QTest::mouseClick(pad_->Button(CDlgJog::kStepC), Qt::LeftButton);
    ASSERT_EQ(pad_->StepMode(), 2);
    ASSERT_TRUE(PumpUntil([this] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == pad_ || pad_->isAncestorOf(focus));
    }, 5000));
    JogStep(0x1, 0);
    JogStep(0x1, 0);
    JogStep(0x2, 0x2);
    const std::array<double, 3> stand = Machine();
    EXPECT_NEAR(stand[0], 0.2, 1e-9);
    EXPECT_NEAR(stand[1], -0.1, 1e-9);
    const std::string standRowX = frame_->PositionView()->RowText(0);
    EXPECT_NE(standRowX.find(Inches(stand[0])), std::string::npos) << standRowX;

    {
        std::lock_guard<std::mutex> guard(g_cellLock);
        g_cellPositions.clear();
    }
    SetHostCommandObserver(RecordCellPosition);
    // The verification's end as the readout shows it while its stop text is on the screen.
    std::array<double, 3> atTheBox{};
    onBox_ = [&] { atTheBox = Machine(); };
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Verify));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 60000));
    onBox_ = nullptr;
    ASSERT_EQ(boxes_, std::vector<std::string>{"Normal Program Stop"});
    // The readout followed the verification to the sample's end (X0 Y0 Z0)...
    EXPECT_NEAR(atTheBox[0], 0.0, 1e-9);
    EXPECT_NEAR(atTheBox[1], 0.0, 1e-9);
    // ...and the machine stands where it stood: the axis records, the position window, Machine Info.
    Pump(400);
    EXPECT_EQ(Machine(), stand);
    for (int axis = 0; axis < 3; ++axis) {
        const std::string row = frame_->PositionView()->RowText(axis);
        EXPECT_NE(row.find(Inches(stand[static_cast<size_t>(axis)])), std::string::npos) << row;
        EXPECT_EQ(frame_->MachineInfo()->AxisText(axis).toStdString(), row);
    }
    // Go To Position offers where the machine stands.
    const auto offered = ProgramPosition(context_);
    for (size_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(offered[axis], stand[axis] - context_->activeOffset[axis], 1e-9);
    // The 3D cell was never sent anywhere else.
    for (const std::string& sent : CellPositions()) EXPECT_EQ(sent, CellText(stand));

    // The next jog step moves its own axis alone, in the machine, on the readout and in the cell.
    JogStep(0x4, 0x4);
    ShootMotionScreen("jog-after-verify");
    const std::array<double, 3> after = Machine();
    EXPECT_EQ(after[0], stand[0]);
    EXPECT_EQ(after[1], stand[1]);
    EXPECT_NEAR(after[2], stand[2] - 0.1, 1e-9);
    EXPECT_NE(frame_->PositionView()->RowText(2).find(Inches(after[2])), std::string::npos)
        << frame_->PositionView()->RowText(2);
    EXPECT_EQ(frame_->PositionView()->RowText(0), standRowX);
    const auto sent = CellPositions();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), CellText(after));
    for (const std::string& text : sent) EXPECT_EQ(CellXY(text), CellXY(CellText(stand))) << text;
}

// "Part Time 01:05" or "Time 00:03  :  (1) Parts in ..." as seconds of the part.
int PartSeconds(const QString& text)
{
    const int colon = text.indexOf(':');
    if (colon < 2) return -1;
    return text.mid(colon - 2, 2).toInt() * 60 + text.mid(colon + 1, 2).toInt();
}

TEST_F(MotionSafety, PauseHoldsAtTheEndOfTheMoveInProgressAndSaysSoMeanwhile)
{
    // Moves of 1 inch at 20 inches a minute, 3 s each, to and fro.
    std::string program = "G20 G90\n";
    for (int i = 0; i < 8; ++i) program += i % 2 ? "G1 X0 F20\n" : "G1 X1 F20\n";
    program += "M30\n";
    const auto path = app_->DocumentsFolder() / "to-and-fro.nc";
    std::ofstream(path, std::ios::binary) << program;
    ASSERT_NE(Open(path), nullptr);

    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::RunContinue));
    QElapsedTimer run;
    run.start();
    ASSERT_TRUE(PumpUntil([this] { return Machine()[0] > 0.2; }));
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().State(cmd::Pause).enabled);
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Pause));

    // Pending: the message bar says so while the first move goes on; Pause is spent, Continue not yet there.
    ASSERT_TRUE(PumpUntil([this] {
        return frame_->MessageBar()->MessageButton()->Shown() == QString(kPausePendingText);
    }, 20000));
    EXPECT_TRUE(Moving());
    EXPECT_LT(Machine()[0], 1.0);
    frame_->Commands().UpdateAll();
    ShootMotionScreen("pause-pending");
    EXPECT_FALSE(frame_->Commands().State(cmd::Pause).enabled);
    EXPECT_FALSE(frame_->Commands().State(cmd::RunContinue).enabled);

    // Held where the first move ends (within what is left of its 3 s), not moves later: X stands at 1.
    ASSERT_TRUE(PumpUntil([this] { return (context_->flags.load() & kFlagPaused) != 0; }, 20000));
    EXPECT_EQ(Machine()[0], 1.0);
    EXPECT_FALSE(Moving());
    ASSERT_TRUE(PumpUntil([this] { return frame_->MessageBar()->PauseShown(); }, 20000));
    const QString paused = frame_->MessageBar()->MessageButton()->Shown();
    EXPECT_TRUE(paused.startsWith("Pause at Line 2")) << paused.toStdString();
    frame_->Commands().UpdateAll();
    EXPECT_TRUE(frame_->Commands().State(cmd::RunContinue).enabled);
    Pump(300);
    ShootMotionScreen("pause-reached");

    // Nothing moves and the part time stands while paused.
    Pump(1200);
    const QString timeAtPause = frame_->MachineInfo()->TimerText();
    const qint64 runningBeforePause = run.elapsed() - 1200;
    Pump(2500);
    EXPECT_EQ(Machine()[0], 1.0);
    EXPECT_NE(frame_->PositionView()->RowText(0).find(Inches(1.0)), std::string::npos)
        << frame_->PositionView()->RowText(0);
    EXPECT_EQ(frame_->MachineInfo()->TimerText(), timeAtPause);

    // Continued, the run goes on from the next line; the pause is left out of the part time.
    ASSERT_TRUE(frame_->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(PumpUntil([this] { return Machine()[0] < 0.9; }, 20000));
    Pump(1500);
    const int part = PartSeconds(frame_->MachineInfo()->TimerText());
    EXPECT_GE(part, 0) << frame_->MachineInfo()->TimerText().toStdString();
    EXPECT_LE(part, (runningBeforePause + 1500 + 1500) / 1000 + 1) << frame_->MachineInfo()->TimerText().toStdString();

    // The panel's Feed Hold on a machine without a feed hold of its own pauses the same way, at the end of the
    // move back to X 0.
    auto* panel = frame_->findChild<CDlgPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(context_->capabilities & kCapFeedholdFlag);
    QTest::mouseClick(panel->Button(CDlgPanel::kFeedHold), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([this] { return (context_->flags.load() & kFlagAtPausePoint) != 0; }, 20000));
    ASSERT_TRUE(PumpUntil([this] { return frame_->MessageBar()->PauseShown(); }, 20000));
    EXPECT_EQ(Machine()[0], 0.0);
    EXPECT_TRUE(frame_->MessageBar()->MessageButton()->Shown().startsWith("Pause at Line 3"))
        << frame_->MessageBar()->MessageButton()->Shown().toStdString();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Stop));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 60000));
}

// With cutter compensation the interpreter reads a line further on before the move of the line in progress goes
// out. The editor marks the line the machine is carrying out, and a pause names the line it stands on: the slow
// arc of line 5 (it holds at the end of the arc's segment in progress), not line 6 already read.
TEST_F(MotionSafety, TheEditorAndThePauseFollowTheLineTheMachineIsOnUnderCutterCompensation)
{
    const std::string program = "G20 G90 G17\nG0 X1 Y-1 Z0\nG41 D1 G1 X1 Y-1.25 F10\nG1 X2\n"
                                "G3 X2.25 Y-1 I0 J0.25 F2\nG1 Y-0.5 F10\nG40 G1 X3\nM30\n";
    const auto path = app_->DocumentsFolder() / "compensated-arc.nc";
    std::ofstream(path, std::ios::binary) << program;
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::RunContinue));

    // The editor marks each line as the machine takes it up, the arc's too, while the machine is at the arc.
    ASSERT_TRUE(PumpUntil([&] { return doc->View()->RunningLine() == 4; }, 30000));
    const auto onTheArc = [this] {
        const double x = Machine()[0] - 2, y = Machine()[1] + 1;   // from the arc's centre
        return std::fabs(std::hypot(x, y) - 0.25) < 0.002 && x >= -1e-6 && y <= 1e-6;
    };
    EXPECT_GE(Machine()[0], 2.0 - 1e-6);   // at the arc's start or on it
    EXPECT_LT(Machine()[1], -1.0);
    int caretLine = -1, caretColumn = -1;
    doc->View()->getCursorPosition(&caretLine, &caretColumn);
    EXPECT_EQ(caretLine, 4);  // the editor shows where the mark is
    ShootMotionScreen("running-line-marked");

    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Pause));
    ASSERT_TRUE(PumpUntil([this] { return (context_->flags.load() & kFlagPaused) != 0; }, 30000));
    ASSERT_TRUE(PumpUntil([this] { return frame_->MessageBar()->PauseShown(); }, 20000));
    const QString paused = frame_->MessageBar()->MessageButton()->Shown();
    EXPECT_TRUE(paused.startsWith("Pause at Line 5")) << paused.toStdString();
    EXPECT_TRUE(onTheArc()) << Machine()[0] << " " << Machine()[1];
    EXPECT_EQ(doc->View()->RunningLine(), 4);

    // The run's end takes the mark away.
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Stop));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 60000));
    EXPECT_EQ(doc->View()->RunningLine(), -1);
}

}  // namespace
