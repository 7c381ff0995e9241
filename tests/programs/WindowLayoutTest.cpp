// Every screen layout of the Window menu as a user meets it from a first start under a window manager (a virtual X
// server of its own with openbox, so the windows get frames and title bars), or without one where a frame is the window
// itself: each floating window's frame, title bar included, is the rectangle the layout gives it, holds its face whole
// and stands over no other; the position window shows every axis in every layout; a bar the user moved (the lathes'
// verification bar, which their layouts do not place, after it was shown clear of the other windows; the mills'
// Machine Info) stays where he put it, and the lathes' verification bar comes back there when shown again. Restarts
// are the real program's (WindowRestartTest). With WKAV_SCREENSHOTS naming a folder the screen of each state is drawn
// there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/WindowFrame.h"
#include "shell/displays/CWndPosView.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/ScreenRects.h"
#include "tests/support/TextFit.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("windowlayout_tests"));

const char* const kDockingNames[] = {"Position", "Jog", "Verify", "Panel", "Info"};

// Every window's place, by name: its frame and its inside on the screen (program windows: in the client area),
// or how it is hidden.
using Places = std::map<std::string, std::string>;

Places PlacesOf(CMainFrame& frame)
{
    Places places;
    places["main window"] = "frame " + Text(WindowFrameRect(frame)) + " inside " + Text(frame.geometry()) +
                            (frame.isMaximized() ? " maximised" : "");
    for (int i = 0; i < CMainFrame::kDockingCount; ++i) {
        const CDockFloat* bar = frame.DockingBar(static_cast<CMainFrame::Docking>(i));
        if (!bar) continue;
        std::string& place = places[std::string("bar ") + kDockingNames[i]];
        if (!bar->IsBarVisible()) {
            place = "hidden";
        } else if (const CFloatFrame* floating = bar->FloatingFrame()) {
            place = "floating, frame " + Text(WindowFrameRect(*floating)) + " inside " + Text(floating->geometry()) +
                    " face " + Text(GlobalRect(bar->Child()));
        } else {
            place = "docked at " + std::to_string(bar->DockBarId()) + " " + Text(GlobalRect(bar));
        }
    }
    if (const CWndPosView* view = frame.PositionView())
        places["position font"] = std::to_string(QFontMetrics(view->RowFont()).height()) + " px";
    for (const QToolBar* bar : frame.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        places["tool bar " + bar->windowTitle().toStdString()] =
            bar->isVisible() ? std::to_string(int(frame.toolBarArea(const_cast<QToolBar*>(bar)))) + " " +
                                   Text(GlobalRect(bar))
                             : "hidden";
    for (const QMdiSubWindow* window : frame.Client()->subWindowList())
        places["window " + window->windowTitle().toStdString()] =
            !window->isVisible()     ? "hidden"
            : window->isMaximized() ? "maximised"
            : window->isMinimized() ? "minimised"
                                    : Text(window->geometry());
    if (const CDlgLogo* logo = frame.LogoWindow()) places["logo"] = logo->isVisible() ? Text(GlobalRect(logo)) : "hidden";
    return places;
}

class WindowLayout : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    WindowLayout() : FirstStartFixture("windowlayout") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        fillScreen_ = false;
    }

    bool Lathe() const { return ProgramBuildOf(GetParam()).lathe; }
    std::string Name() const { return ProgramNameOf(GetParam()); }

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
        frame_ = app_->MainFrame();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        Settle();
    }
    // Until the window manager has framed every window that shows (on a busy machine it may take a while) and the
    // program's timers are done: the places stay the same for half a second.
    void Settle()
    {
        Places last;
        int same = 0;
        PumpUntil([&] {
            PumpUntil([] { return false; }, 250);
            const Places now = PlacesOf(*frame_);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 2 && AllFramed();
        }, 30000);
    }
    bool AllFramed() const
    {
        if (!WindowManagerRuns()) return true;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup &&
                WindowFrameMargins(*w).isNull())
                return false;
        return true;
    }
    void Run(int command)
    {
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(command)) << command;
        Settle();
    }

    // Under a screen layout of the Window menu: each floating bar's frame is the layout's rectangle, its face
    // inside it, and none over another.
    void ExpectLayoutHolds()
    {
        const int type = frame_->ScreenType();
        if (type < kPreparationScreen || type > kRunScreen) return;
        const std::vector<std::pair<CMainFrame::Docking, QRect>> planned = frame_->PlannedBars(type);
        ASSERT_FALSE(planned.empty());
        std::vector<std::pair<std::string, QRect>> seen;
        for (const auto& [which, rect] : planned) {
            const CDockFloat* bar = frame_->DockingBar(which);
            const std::string name = kDockingNames[static_cast<int>(which)];
            SCOPED_TRACE(name);
            ASSERT_NE(bar, nullptr);
            const CFloatFrame* floating = bar->FloatingFrame();
            ASSERT_TRUE(floating && floating->isVisible()) << "floats in view";
            EXPECT_EQ(Text(WindowFrameRect(*floating)), Text(rect)) << "the layout's rectangle, title bar included";
            EXPECT_TRUE(floating->rect().contains(QRect(bar->Child()->pos(), bar->Child()->size())))
                << "the face " << Text(bar->Child()->geometry()) << " inside " << Text(floating->rect());
            const QSize needed = floating->NeededSize();
            EXPECT_GE(bar->Child()->width(), needed.width());
            EXPECT_GE(bar->Child()->height(), needed.height());
            // Nothing cut off (the faces' small captions are their own look).
            std::vector<std::string> problems;
            CheckWindow(bar->Child(), problems);
            for (const std::string& problem : problems)
                if (problem.find(" width ") != std::string::npos || problem.find(" height ") != std::string::npos)
                    ADD_FAILURE() << problem;
            for (const auto& [other, otherRect] : seen)
                EXPECT_FALSE(WindowFrameRect(*floating).intersects(otherRect)) << "over the " << other;
            seen.emplace_back(name, WindowFrameRect(*floating));
        }
    }
    // The position window shows every axis: each row's readout whole inside the window, and the window inside its
    // frame.
    void ExpectReadouts(const std::string& state)
    {
        SCOPED_TRACE(state);
        const CWndPosView* view = frame_->PositionView();
        const CDockFloat* bar = frame_->DockingBar(CMainFrame::Docking::Position);
        ASSERT_TRUE(view && bar);
        if (!bar->IsBarVisible()) return;
        const std::vector<TextCell> cells = view->TextCells();
        EXPECT_EQ(cells.size(), std::size_t(Lathe() ? 2 : 3)) << "a row for each axis";
        for (const TextCell& cell : cells) {
            EXPECT_TRUE(view->rect().contains(cell.room)) << cell.text.toStdString() << " in " << Text(cell.room);
            EXPECT_EQ(CheckTextRoom(view, cell.text, cell.room, cell.font), "");
        }
        const QWidget* holder = view->parentWidget();
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->rect().contains(view->geometry()))
            << "the rows " << Text(view->geometry()) << " inside " << Text(holder->rect());
    }
    // The lathes' verification bar's frame as it shows (empty while hidden).
    QRect VerifyFrame() const
    {
        const CDockFloat* verify = frame_->DockingBar(CMainFrame::Docking::Verify);
        const CFloatFrame* floating = verify ? verify->FloatingFrame() : nullptr;
        return floating && floating->isVisible() ? WindowFrameRect(*floating) : QRect();
    }
    // The lathes' verification bar, shown: inside the client area, over no other window of the program and not over
    // the 3D view.
    // Program windows standing clear of the 3D view stay clear of it: making room for the bar moves none over it.
    void ExpectVerifyClear(const std::vector<const QMdiSubWindow*>& clearOfCell)
    {
        const QRect verify = VerifyFrame();
        ASSERT_FALSE(verify.isEmpty()) << "the verification bar shows";
        const LayoutRect c = frame_->LayoutInput().client;
        EXPECT_TRUE(QRect(c.x, c.y, c.width, c.height).contains(verify)) << Text(verify) << " inside the client area";
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == frame_ || !w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup ||
                WindowFrameRect(*w) == verify)
                continue;
            EXPECT_FALSE(WindowFrameRect(*w).intersects(verify))
                << w->windowTitle().toStdString() << " at " << Text(WindowFrameRect(*w)) << " over the verification bar";
        }
        if (const QMdiSubWindow* cell = frame_->GraphicFrame(); cell && cell->isVisible()) {
            EXPECT_FALSE(GlobalRect(cell).intersects(verify))
                << "the verification bar at " << Text(verify) << " over the 3D view at " << Text(GlobalRect(cell));
        }
        // The program windows make room for it and stay wide enough to read.
        for (const QMdiSubWindow* window : frame_->Client()->subWindowList()) {
            if (window == frame_->GraphicFrame() || !window->isVisible() || window->isMaximized()) continue;
            EXPECT_FALSE(GlobalRect(window).intersects(verify))
                << window->windowTitle().toStdString() << " at " << Text(GlobalRect(window)) << " under the bar";
            EXPECT_GE(window->width(), 300) << window->windowTitle().toStdString() << " squeezed beside the bar";
            EXPECT_GE(window->height(), 150) << window->windowTitle().toStdString() << " squeezed above the bar";
            const QMdiSubWindow* cell = frame_->GraphicFrame();
            if (cell && cell->isVisible() && std::ranges::find(clearOfCell, window) != clearOfCell.end()) {
                EXPECT_FALSE(window->geometry().intersects(cell->geometry()))
                    << window->windowTitle().toStdString() << " at " << Text(GlobalRect(window))
                    << " moved over the 3D view at " << Text(GlobalRect(cell));
            }
        }
    }
    std::vector<const QMdiSubWindow*> ProgramWindowsClearOfCell() const
    {
        std::vector<const QMdiSubWindow*> clear;
        const QMdiSubWindow* cell = frame_->GraphicFrame();
        for (const QMdiSubWindow* window : frame_->Client()->subWindowList())
            if (window != cell && window->isVisible() && cell && !window->geometry().intersects(cell->geometry()))
                clear.push_back(window);
        return clear;
    }
    // A Ctrl-drag of the user's ends with a bar's frame at a place of his own; the place.
    QRect MoveABar()
    {
        CDockFloat* bar = nullptr;
        QRect place;
        if (Lathe()) {
            const auto clearOfCell = ProgramWindowsClearOfCell();
            EXPECT_FALSE(clearOfCell.empty()) << "a program window beside the 3D view";
            EXPECT_NO_FATAL_FAILURE(Run(cmd::ViewVerify));
            ExpectVerifyClear(clearOfCell);
            Shoot("verify-shown");
            bar = frame_->DockingBar(CMainFrame::Docking::Verify);
            place = VerifyFrame().translated(-240, 0);
        } else {
            bar = frame_->DockingBar(CMainFrame::Docking::Info);
            place = bar->FloatingFrame()->OuterRect().translated(0, -60);
        }
        if (!bar || !bar->FloatingFrame()) {
            ADD_FAILURE() << "no floating bar to move";
            return {};
        }
        bar->EndTracking(place, place.center(), true);
        Settle();
        EXPECT_EQ(Text(WindowFrameRect(*bar->FloatingFrame())), Text(place)) << "where the user put it";
        EXPECT_EQ(frame_->ScreenType(), kCustomScreen) << "the screen is the user's own";
        return place;
    }
    // Every check of a start.
    void ExpectSound(const std::string& state)
    {
        SCOPED_TRACE(state);
        ExpectLayoutHolds();
        ExpectReadouts(state);
    }
    void Shoot(const std::string& state)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("%1/layout-%2-%3x%4%5-%6.png")
                .arg(folder, QString::fromStdString(Name()))
                .arg(screen.width())
                .arg(screen.height())
                .arg(WindowManagerRuns() ? "" : "-nowm", QString::fromStdString(state).replace(' ', '-')));
    }

    CMainFrame* frame_ = nullptr;
};

TEST_P(WindowLayout, EveryLayoutHoldsAndABarTheUserMovedStaysWhereHePutIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shoot("first-start");
    ExpectSound("first start");
    // A program window open beside the 3D window.
    const std::filesystem::path program = app_->DocumentsFolder() / "part.nc";
    std::ofstream(program) << "(part)\nG0 X0 Y0\nM30\n";
    ASSERT_NE(frame_->OpenDocumentFile(program), nullptr);
    Settle();

    // A bar moved by the user: on the lathes the verification bar, which their layouts do not place, shown from the
    // View menu where it stands clear of the other windows and then dragged to the left; on the mills Machine
    // Info, dragged up a little (the screen is the user's own then).
    const QRect usersPlace = MoveABar();

    // Every layout of the Window menu, the position window showing every axis in each.
    const std::vector<std::pair<int, const char*>> layouts =
        Lathe() ? std::vector<std::pair<int, const char*>>{{cmd::RunScreen, "run"},
                                                           {cmd::RunEditScreen, "run and edit"},
                                                           {cmd::PreparationScreen, "preparation"},
                                                           {cmd::GraphicScreen, "graphic"}}
                : std::vector<std::pair<int, const char*>>{{cmd::GraphicScreen, "graphic"},
                                                           {cmd::RunEditScreen, "run and edit"},
                                                           {cmd::PreparationScreen, "preparation"},
                                                           {cmd::RunScreen, "run"}};
    for (const auto& [command, name] : layouts) {
        ASSERT_NO_FATAL_FAILURE(Run(command));
        ExpectSound(name);
        Shoot(name);
    }
    // The lathes' verification bar, which each layout hid, shows again where the user put it.
    if (Lathe()) {
        ASSERT_NO_FATAL_FAILURE(Run(cmd::ViewVerify));
        EXPECT_EQ(Text(VerifyFrame()), Text(usersPlace)) << "the verification bar where the user put it";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WindowLayout,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter,
                                           ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
