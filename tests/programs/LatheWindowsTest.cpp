// The lathes' windows as a user meets them from a first start, checked by their rectangles on the screen (the same
// test runs on screens of 1280 x 1024 and 1024 x 768): after the start, after the restart that switches the turret
// on, under each screen layout of the Window menu, with the verification bar shown, and with a program opened after a
// restart. Every window lies on the screen; no other window stands over a button of the turret bar, over the
// verification bar or over the 3D window's tool bar; the verification bar is titled "Verify"; the logo stays off the
// 3D view of the Graphic screen. A program window the user moved over the 3D window comes back there at a start, in
// front of it as it was left. With WKAV_SCREENSHOTS naming a folder each state is drawn there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/window/CCNC3DFrame.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "lathe/Turret.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "tests/support/ScreenRects.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("lathewindows_tests"));

class LatheWindows : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    LatheWindows() : FirstStartFixture("lathewindows") {}
    void TearDown() override
    {
        dialogs_.Stop();
        FirstStartFixture::TearDown();
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam(), [this] {
            app_->startProcess = [](const CWKAV32App::RestartCommand&) { return true; };
        }));
        frame_ = app_->MainFrame();
        frame_->show();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        Settle();
    }
    // File > Exit, as the user closes the program (its window state is written then), and a new start.
    void Restart()
    {
        frame_->Commands().Execute(cmd::AppExit);
        if (frame_->isVisible()) RunUntilProgramCloses(10000);
        EndProgram();
        frame_ = nullptr;
        Start();
    }
    // Lets the window system and the program's timers place what they place.
    static void Settle() { PumpUntil([] { return false; }, 600); }
    void Run(int command)
    {
        frame_->Commands().UpdateAll();
        frame_->Commands().Execute(command);
        Settle();
    }
    template <class T>
    void OnDialog(std::function<void(T&)> act)
    {
        dialogs_.On<T>(std::move(act));
    }
    void Shoot(const std::string& state)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("%1/%2-%3-%4x%5.png")
                .arg(folder, QString::fromUtf8(ProgramBuildOf(GetParam()).name.data()), QString::fromStdString(state))
                .arg(size.width())
                .arg(size.height()));
    }

    // The visible windows of the program other than the main window: the floating bars and any other.
    std::vector<QWidget*> OtherWindows() const
    {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame_ && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::ToolTip &&
                w->windowType() != Qt::Popup)
                found.push_back(w);
        return found;
    }

    // Everything the brief of these windows asks, in the state named.
    void ExpectWindowsClear(const std::string& state)
    {
        SCOPED_TRACE(state);
        Shoot(state);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (QWidget* w : OtherWindows())
            EXPECT_TRUE(screen.contains(w->frameGeometry()))
                << w->windowTitle().toStdString() << " at " << Text(w->frameGeometry()) << " lies off the screen";

        // No window over a button of the turret bar, which shows whenever the turret is on.
        if (IsTurretEnabled()) {
            EXPECT_TRUE(frame_->AtcBar() && frame_->AtcBar()->isVisible()) << "the turret bar";
        }
        if (QToolBar* turret = frame_->AtcBar(); turret && turret->isVisible()) {
            int buttons = 0;
            for (QAction* action : turret->actions()) {
                QWidget* button = turret->widgetForAction(action);
                if (action->isSeparator() || !button || !button->isVisible()) continue;
                ++buttons;
                const QRect r = GlobalRect(button);
                EXPECT_TRUE(screen.contains(r)) << action->text().toStdString() << " off the screen";
                for (QWidget* w : OtherWindows())
                    EXPECT_FALSE(w->frameGeometry().intersects(r))
                        << w->windowTitle().toStdString() << " at " << Text(w->frameGeometry()) << " over "
                        << action->text().toStdString() << " at " << Text(r);
            }
            EXPECT_EQ(buttons, 9) << "the eight stations and Configure Turret";
        }

        // The verification bar, when it shows: titled, on the screen, no other window over it.
        if (CDockFloat* verify = frame_->DockingBar(CMainFrame::Docking::Verify); verify && verify->IsBarVisible()) {
            const CFloatFrame* floating = verify->FloatingFrame();
            if (floating && floating->isVisible()) {
                EXPECT_EQ(floating->windowTitle(), "Verify");
                const QRect r = floating->frameGeometry();
                for (QWidget* w : OtherWindows())
                    if (w != floating) {
                        EXPECT_FALSE(w->frameGeometry().intersects(r))
                            << w->windowTitle().toStdString() << " at " << Text(w->frameGeometry())
                            << " over the verification bar at " << Text(r);
                    }
            }
        }

        // The 3D window's tool bar: no program window stands above it, and no floating window over its buttons.
        QMdiSubWindow* cell = frame_->GraphicFrame();
        auto* cellFrame = cell ? qobject_cast<CCNC3DFrame*>(cell) : nullptr;
        if (cellFrame && cell->isVisible() && cellFrame->ToolBar() && cellFrame->ToolBar()->isVisible()) {
            QToolBar* bar = cellFrame->ToolBar();
            const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
            const qsizetype at = stack.indexOf(cell);
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                if (!button || !button->isVisible()) continue;
                const QRect r = GlobalRect(button);
                for (qsizetype i = at + 1; i < stack.size(); ++i)
                    if (stack[i]->isVisible()) {
                        EXPECT_FALSE(GlobalRect(stack[i]).intersects(r))
                            << stack[i]->windowTitle().toStdString() << " over the 3D window's "
                            << action->toolTip().toStdString();
                    }
                for (QWidget* w : OtherWindows())
                    EXPECT_FALSE(w->frameGeometry().intersects(r))
                        << w->windowTitle().toStdString() << " over the 3D window's " << action->toolTip().toStdString();
            }
        }

        // The Graphic screen gives the 3D view the whole window: the logo does not stand on it.
        if (frame_->ScreenType() == kGraphicScreen && cell && cell->isVisible())
            if (const CDlgLogo* logo = frame_->LogoWindow(); logo && logo->isVisible()) {
                EXPECT_FALSE(GlobalRect(logo).intersects(GlobalRect(cell))) << "the logo over the 3D view";
            }
    }

    CMainFrame* frame_ = nullptr;
    ModalDialogQueue dialogs_;
};

TEST_P(LatheWindows, StayClearFromAFirstStartThroughTheTurretAndEveryLayout)
{
    Start();
    ExpectWindowsClear("first-start");

    // The turret switched on: the program restarts with its bar.
    if (GetParam() == ProgramId::Kavlathe)
        OnDialog<CDlgSetupTT>([](CDlgSetupTT& d) {
            d.EnableBox()->click();
            d.accept();
        });
    else
        OnDialog<CDlgSetupTT2>([](CDlgSetupTT2& d) {
            d.EnableBox()->click();
            d.accept();
        });
    frame_->Commands().UpdateAll();
    ASSERT_TRUE(frame_->Commands().Execute(cmd::SetupTurret));
    EXPECT_TRUE(RunUntilProgramCloses());
    Restart();
    ASSERT_EQ(IsTurretEnabled(), 1);
    ASSERT_TRUE(frame_->AtcBar()->isVisible());
    ExpectWindowsClear("turret-restart");

    // Each layout, with the verification bar shown in the first.
    Run(cmd::PreparationScreen);
    Run(cmd::ViewVerify);
    ExpectWindowsClear("preparation-verify");
    for (const auto& [command, name] : {std::pair{int(cmd::RunEditScreen), "run-and-edit"},
                                        std::pair{int(cmd::RunScreen), "run"},
                                        std::pair{int(cmd::GraphicScreen), "graphic"},
                                        std::pair{int(cmd::PreparationScreen), "preparation"}}) {
        Run(command);
        ExpectWindowsClear(name);
    }

    // A restart, then a program opened.
    Restart();
    ExpectWindowsClear("restart");
    ASSERT_NE(frame_->OpenDocumentFile(app_->DocumentsFolder() / "Samples" / "lathe-turn.nc"), nullptr);
    Settle();
    ExpectWindowsClear("program-after-restart");

    // File > Exit with the program window moved over the 3D window by the user, and a start that puts it back there, in
    // front of the 3D window as it was left.
    frame_->GraphicFrame()->showNormal();
    frame_->ActiveDocumentFrame()->setGeometry(0, 0, 400, 300);
    frame_->Client()->setActiveSubWindow(frame_->ActiveDocumentFrame());
    const QRect cellLeft = frame_->GraphicFrame()->geometry();
    Restart();
    ASSERT_EQ(frame_->DocumentFrames().size(), 1u) << "the program opens again";
    Shoot("program-reopened");
    const QMdiSubWindow* cell = frame_->GraphicFrame();
    const QMdiSubWindow* program = frame_->DocumentFrames().front();
    EXPECT_EQ(Text(program->geometry()), Text(QRect(0, 0, 400, 300))) << "the program window where it was left";
    EXPECT_EQ(Text(cell->geometry()), Text(cellLeft)) << "the 3D window where it was left";
    const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(stack.indexOf(const_cast<QMdiSubWindow*>(program)), stack.indexOf(const_cast<QMdiSubWindow*>(cell)))
        << "the program window in front of the 3D window, as it was left";
    EXPECT_EQ(frame_->Client()->activeSubWindow(), program) << "the window in front is the active one";
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheWindows, ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramBuildOf(info.param).name); });

}  // namespace
