// Program windows in their room, as a user meets them from a first start under a window manager (openbox), on a mill
// and on both lathes (with the turret on, whose bar takes the right edge of the window): a program window opened with
// File > New or File > Open lands in the room beside the 3D window (in the Preparation screen, where the 3D window
// fills it, the screen becomes Run And Edit), clear of the 3D window and of every floating bar, and large enough to
// work in; a second one opens a title below the first; one opened after Window > Program Screen > Cascade or Tile is
// large enough to work in too. On the lathes, whose layouts hide the Verify bar, View > Verify Window shows it in the
// program windows' room, and the program windows make room for it. After Cascade, Run And Edit (every program window
// laid in the room again, titles in view) and File > Exit, the program started again as a new process puts every program
// window and the 3D window back where and as they were left, stacked as they were. A new program window stands over no other
// program window's title. Every layout applied over Tile and Cascade, with three programs and with a dozen, leaves every
// program window's title in view, also after restarts as new processes, and minimised windows' icons stand above the
// bars. With WKAV_SCREENSHOTS naming a folder the screens are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/ProfileRoutines.h"
#include "dialogs/operating/CDlgJog.h"
#include "platform/Profile.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/CommandKeys.h"
#include "shell/base/WindowFrame.h"
#include "shell/base/WindowPlacement.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/RestartRequests.h"
#include "tests/support/ScreenRects.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/XDisplayApp.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include <X11/Xlib.h>

#include "tests/support/FloatingBarTitles.h"
#include "tests/support/HeldWindowManager.h"
#include "tests/support/XTopWindows.h"
#include "tests/support/XWindowProperties.h"
#undef Bool
#undef Status
#undef None

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("programroom_tests"));

// A program window a teacher can work in: a readable line width and a few lines.
constexpr int kUsableWidth = 280;
constexpr int kUsableHeight = 150;

class ProgramRoom : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    ProgramRoom() : FirstStartFixture("programroom") { fillScreen_ = false; }

    void TearDown() override
    {
        if (spawned_ > 0) {
            kill(spawned_, SIGKILL);
            waitpid(spawned_, nullptr, 0);
        }
        FirstStartFixture::TearDown();
    }

    bool Lathe() const { return ProgramBuildOf(GetParam()).lathe; }
    std::string Name() const { return ProgramNameOf(GetParam()); }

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
    // The window manager frames what shows, and the program's timers place what they place.
    static void Settle() { PumpUntil([] { return false; }, 800); }
    void Run(int command)
    {
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(command)) << command;
        Settle();
    }
    // File > Open, the file chosen in its dialog as the user chooses it.
    CMDIOwnerDrawChildWnd* OpenWithTheMenu(const std::string& name)
    {
        const std::filesystem::path path = app_->DocumentsFolder() / name;
        std::ofstream(path) << "(" << name << ")\nG0 X0 Z0\nM30\n";
        return OpenPathWithTheMenu(path);
    }
    CMDIOwnerDrawChildWnd* OpenPathWithTheMenu(const std::filesystem::path& path)
    {
        const std::string name = path.filename().string();
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&chooser, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            chooser.stop();
            QPointer<QFileDialog> guard(dialog);
            QMetaObject::invokeMethod(qApp, [guard, path] {
                if (!guard) return;
                // Typed into the file name field, and Open.
                if (auto* name = guard->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(QString::fromStdString(path.string()));
                static_cast<QDialog*>(guard.data())->accept();
            }, Qt::QueuedConnection);
        });
        chooser.start(20);
        frame_->Commands().UpdateAll();
        EXPECT_TRUE(frame_->Commands().Execute(cmd::FileOpen));
        Settle();
        for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames())
            if (window->Document()->Path().filename() == name) return window;
        ADD_FAILURE() << name << " did not open";
        return nullptr;
    }
    CMDIOwnerDrawChildWnd* NewWithTheMenu()
    {
        const auto before = frame_->DocumentFrames();
        Run(cmd::FileNew);
        for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames())
            if (!before.contains(window)) return window;
        ADD_FAILURE() << "File > New opened no window";
        return nullptr;
    }

    // The 3D window's rectangle in the client area while it shows beside the program windows (not maximised).
    std::optional<QRect> CellBeside() const
    {
        const QMdiSubWindow* cell = frame_->GraphicFrame();
        if (!cell || !cell->isVisible() || cell->isMaximized() || cell->isMinimized()) return std::nullopt;
        return cell->geometry();
    }
    // The frames of the program's other windows that show (floating bars, the Verify bar).
    std::vector<std::pair<std::string, QRect>> FloatingWindows() const
    {
        std::vector<std::pair<std::string, QRect>> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame_ && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::ToolTip &&
                w->windowType() != Qt::Popup)
                found.emplace_back(w->windowTitle().toStdString(), WindowFrameRect(*w));
        return found;
    }
    // A program window in the program windows' room: inside the client area, over no part of the 3D window, under no
    // floating window, and large enough to work in.
    void ExpectInRoom(const QMdiSubWindow* window, const std::string& what)
    {
        SCOPED_TRACE(what);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMaximized() || window->isMinimized());
        const QRect at = window->geometry();
        const std::string name = window->windowTitle().toStdString() + " at " + Text(at);
        EXPECT_TRUE(frame_->Client()->viewport()->rect().contains(at)) << name << " leaves the client area";
        if (const auto cell = CellBeside()) {
            EXPECT_FALSE(at.intersects(*cell)) << name << " over the 3D window at " << Text(*cell);
        }
        for (const auto& [title, outer] : FloatingWindows())
            EXPECT_FALSE(GlobalRect(window).intersects(outer)) << name << " under " << title << " at " << Text(outer);
        // (As wide as the layout's room at least, where that is narrower, as the mills' Run And Edit room at 1024 x 768.)
        const QRect room = frame_->ProgramRoom();
        EXPECT_GE(at.width(), room.isNull() ? kUsableWidth : std::min(kUsableWidth, room.width()))
            << name << " too narrow to work in";
        EXPECT_GE(at.height(), kUsableHeight) << name << " too low to work in";
    }
    void ExpectAllInRoom(const std::string& what)
    {
        for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames()) ExpectInRoom(window, what);
    }
    // Every program window's title in view: no program window in front of it stands over it.
    void ExpectTitlesInView(const std::string& what)
    {
        SCOPED_TRACE(what);
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (!qobject_cast<CMDIOwnerDrawChildWnd*>(stack[i]) || !stack[i]->isVisible()) continue;
            const QRect title(stack[i]->geometry().topLeft(), QSize(stack[i]->width(), 1));
            for (qsizetype j = i + 1; j < stack.size(); ++j)
                if (qobject_cast<CMDIOwnerDrawChildWnd*>(stack[j]) && stack[j]->isVisible()) {
                    EXPECT_FALSE(stack[j]->geometry().intersects(title))
                        << stack[j]->windowTitle().toStdString() << " at " << Text(stack[j]->geometry())
                        << " over the title of " << stack[i]->windowTitle().toStdString() << " at "
                        << Text(stack[i]->geometry());
                }
        }
    }
    // The Verify bar shown: its frame inside the client area, clear of the 3D window, with no other window over it.
    void ExpectVerifyInRoom()
    {
        const CDockFloat* verify = frame_->DockingBar(CMainFrame::Docking::Verify);
        ASSERT_NE(verify, nullptr);
        const CFloatFrame* floating = verify->FloatingFrame();
        ASSERT_TRUE(verify->IsBarVisible() && floating && floating->isVisible()) << "the Verify bar shows";
        const QRect outer = WindowFrameRect(*floating);
        const LayoutRect c = frame_->LayoutInput().client;
        EXPECT_TRUE(QRect(c.x, c.y, c.width, c.height).contains(outer)) << Text(outer) << " inside the client area";
        if (const auto cell = CellBeside()) {
            const QRect global(frame_->Client()->viewport()->mapToGlobal(cell->topLeft()), cell->size());
            EXPECT_FALSE(outer.intersects(global)) << "the Verify bar at " << Text(outer) << " over the 3D window";
        }
        for (const auto& [title, other] : FloatingWindows())
            if (other != outer) {
                EXPECT_FALSE(other.intersects(outer)) << title << " at " << Text(other) << " over the Verify bar";
            }
    }

    // The lathes' layouts hide the Verify bar; View > Verify Window shows it in its room, and the program windows make
    // room for it.
    void ShowVerifyAgain(const std::string& what)
    {
        SCOPED_TRACE(what);
        const CDockFloat* verify = frame_->DockingBar(CMainFrame::Docking::Verify);
        ASSERT_TRUE(verify && !verify->IsBarVisible()) << "Run And Edit hides the Verify bar";
        ASSERT_NO_FATAL_FAILURE(Run(cmd::ViewVerify));
        ExpectVerifyInRoom();
        ExpectAllInRoom(what);
    }

    void Shoot(const std::string& state) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("%1/program-room-%2-%3.png").arg(folder, QString::fromStdString(Name()), QString::fromStdString(state)));
    }

    // The program started again as a user starts it: a new process on the same user's folders, on this display.
    void StartAgainAsANewProcess()
    {
        const std::string path = (std::filesystem::path(WKAV_BINARY_DIR) / "apps" / Name()).string();
        std::vector<std::string> settings = EnvironmentWithout({"HOME=", "XDG_", "QT_QPA_PLATFORM="});
        settings.push_back("HOME=" + (root_ / "home").string());
        settings.push_back("XDG_DATA_HOME=" + env_.roots.userData.string());
        settings.push_back("XDG_DOCUMENTS_DIR=" + env_.roots.userDocuments.string());
        settings.push_back("XDG_RUNTIME_DIR=" + env_.runtimeFolder.string());
        settings.push_back("QT_QPA_PLATFORM=xcb");
        spawned_ = SpawnProgram({path, "-MT"}, settings);
        ASSERT_GT(spawned_, 0);
    }
    // Waits for the new process's main window, closes the tip of the day its start shows as a user does, lets its
    // windows settle, draws the screen (as state) and closes the main window with the manager's close button; true when
    // the process then ended by itself. look, given, looks at the process's windows before they are drawn.
    bool LookAtTheNewProcessAndClose(const std::function<void()>& look = {}, const std::string& state = "restarted-process")
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        const auto windows = [&] {
            std::vector<std::pair<Window, std::string>> found;
            for (long id : WindowProperty32(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
                const std::vector<long> pid = WindowProperty32(display, Window(id), "_NET_WM_PID");
                char* name = nullptr;
                if (pid.size() != 1 || pid[0] != spawned_ || !XFetchName(display, Window(id), &name) || !name) continue;
                found.emplace_back(Window(id), name);
                XFree(name);
            }
            return found;
        };
        const std::string title = ProgramBuildOf(GetParam()).Title(1);
        Window main = 0;
        bool tip = false;
        PumpUntil([&] {
            for (const auto& [id, name] : windows()) {
                if (name == title) main = id;
                if (name == "Tip of the Day") {
                    SendCloseRequest(display, id);
                    tip = true;
                }
            }
            return main != 0 && tip;
        }, 60000);
        bool ended = false;
        if (main) {
            PumpUntil([] { return false; }, 1500);  // its windows take their places
            if (look) look();
            Shoot(state);
            SendCloseRequest(display, main);
            ended = PumpUntil([this] {
                int status = 0;
                if (waitpid(spawned_, &status, WNOHANG) != spawned_) return false;
                spawned_ = 0;
                return true;
            }, 30000);
        }
        XCloseDisplay(display);
        return ended;
    }

    // The program and 3D windows a program kept at its exit: the programs from the back to the front, with their
    // rectangles in the client area, the 3D window's, and how many programs stood behind it.
    struct KeptWindows {
        std::vector<std::pair<std::string, QRect>> programs;
        QRect cell;
        bool cellShown = false;
        int behindCell = -1;
        std::string Text() const
        {
            std::string text = "3D window at " + ::Text(cell) + " in front of " + std::to_string(behindCell);
            for (const auto& [path, at] : programs) text += "; " + path + " at " + ::Text(at);
            return text;
        }
    };
    static QRect PlacedRect(const WindowPlacement& p) { return QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)); }
    static KeptWindows ReadKeptWindows(const std::filesystem::path& ini)
    {
        const plat::Profile kept(ini);
        KeptWindows windows;
        WindowPlacement place;
        if (GetProfilePlacement(kept, place, "WindowSettings", "GraphicWindowPos")) {
            windows.cell = PlacedRect(place);
            windows.cellShown = place.showCommand != kShowHide;
        }
        windows.behindCell = kept.GetInt("WindowSettings", "GraphicWindowOrder", -1);
        for (int n = 0; GetProfilePlacement(kept, place, NumberedName("NCDOC%d", n), "WindowPos"); ++n)
            windows.programs.emplace_back(kept.GetString(NumberedName("NCDOC%d", n), "FilePath", ""), PlacedRect(place));
        return windows;
    }

    // File > Exit with new programs left unsaved (No to saving them), the program gone: what it kept at its exit.
    void ExitLeavingNewProgramsUnsaved(KeptWindows& left)
    {
        const std::filesystem::path ini = app_->ProgramIniPath();
        app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.buttons == MsgButtons::YesNoCancel ? AnswerNo : DefaultAnswer(box);
        });
        QMetaObject::invokeMethod(frame_, [this] { frame_->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
        ASSERT_TRUE(RunUntilProgramCloses());
        EndProgram();
        frame_ = nullptr;
        plat::Profile::Forget(ini);
        left = ReadKeptWindows(ini);
    }

    CMainFrame* frame_ = nullptr;
    pid_t spawned_ = 0;
};

TEST_P(ProgramRoom, ProgramWindowsLandInTheirRoomAndComeBackThereInANewProcess)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The first start's Preparation screen gives the 3D window the whole room: a new program lays out Run And Edit.
    ASSERT_EQ(frame_->ScreenType(), int(kPreparationScreen));
    ExpectInRoom(NewWithTheMenu(), "File > New in the Preparation screen");
    EXPECT_EQ(frame_->ScreenType(), int(kRunAndEditScreen));
    if (Lathe()) {
        ASSERT_NO_FATAL_FAILURE(ShowVerifyAgain("the Verify bar shown"));
        // The turret switched on: the program restarts with its bar at the right edge, the window's room narrower.
        SwitchTurret(*app_);
        ASSERT_TRUE(RunUntilProgramCloses());
        EndProgram();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(frame_->AtcBar() && frame_->AtcBar()->isVisible()) << "the turret bar";
        ASSERT_NO_FATAL_FAILURE(Run(cmd::RunEditScreen));
        ASSERT_NO_FATAL_FAILURE(ShowVerifyAgain("the Verify bar shown with the turret on"));
        Shoot("verify-shown");
        // In the Preparation screen, where the 3D window fills the room, the Verify bar shown stands in a column beside
        // it: a new program then brings the 3D window back to its place beside the program windows' room, the bar
        // under the program window, and lands in that room, not over the 3D window.
        ASSERT_NO_FATAL_FAILURE(Run(cmd::PreparationScreen));
        ASSERT_NO_FATAL_FAILURE(Run(cmd::ViewVerify));
        ExpectVerifyInRoom();
        ExpectInRoom(NewWithTheMenu(), "File > New with the Verify bar shown in the Preparation screen");
        ExpectVerifyInRoom();
        Shoot("verify-shown-preparation-open");
    }
    CMDIOwnerDrawChildWnd* opened = OpenWithTheMenu("opened.nc");
    ExpectInRoom(opened, "File > Open in Run And Edit");
    // A second program opens a title below the first, whose title stays in view, also where the Verify bar under the
    // program windows was moved up a little since the first opened (the room is lower now).
    if (CDockFloat* verify = frame_->DockingBar(CMainFrame::Docking::Verify);
        verify && verify->FloatingFrame() && verify->FloatingFrame()->isVisible()) {
        verify->FloatingFrame()->move(verify->FloatingFrame()->pos() - QPoint(0, 3));
        Settle();
    }
    CMDIOwnerDrawChildWnd* second = OpenWithTheMenu("second.nc");
    ExpectInRoom(second, "a second program opened");
    ExpectTitlesInView("a second program opened");
    if (opened && second) {
        EXPECT_GT(second->y(), opened->y()) << "the second program at " << Text(second->geometry())
                                            << " over the first one's title at " << Text(opened->geometry());
    }
    Shoot("opened");

    // The program screens: the 3D window goes, program windows opened then stand in the client area.
    ASSERT_NO_FATAL_FAILURE(Run(cmd::TileVertically));
    ExpectInRoom(OpenWithTheMenu("after-tile.nc"), "File > Open after Tile Vertically");
    ASSERT_NO_FATAL_FAILURE(Run(cmd::Cascade));
    ExpectInRoom(NewWithTheMenu(), "File > New after Cascade");
    Shoot("cascade");

    // Cascade, Run And Edit (every program window back in the room, none left under the 3D window), and File > Exit.
    ASSERT_NO_FATAL_FAILURE(Run(cmd::Cascade));
    ASSERT_NO_FATAL_FAILURE(Run(cmd::RunEditScreen));
    ExpectAllInRoom("Run And Edit over Cascade");
    ExpectTitlesInView("Run And Edit over Cascade");
    Shoot("cascade-run-and-edit");
    const std::filesystem::path ini = app_->ProgramIniPath();
    // The unsaved new programs are left unsaved.
    KeptWindows left;
    ASSERT_NO_FATAL_FAILURE(ExitLeavingNewProgramsUnsaved(left));
    EXPECT_EQ(left.programs.size(), 3u) << "the three programs with a file are kept";
    // Any kept over the 3D window stood behind it.
    for (std::size_t n = 0; n < left.programs.size(); ++n)
        if (left.programs[n].second.intersects(left.cell)) {
            EXPECT_LT(int(n), left.behindCell) << left.programs[n].first << " in front of the 3D window";
        }

    // Started again as a new process and closed: it put every window back where and as it was left (what it keeps at
    // its exit is what the first process kept).
    ASSERT_NO_FATAL_FAILURE(StartAgainAsANewProcess());
    ASSERT_TRUE(LookAtTheNewProcessAndClose()) << "the program started again did not show and close";
    plat::Profile::Forget(ini);
    const plat::Profile kept(ini);
    EXPECT_EQ(kept.GetInt("Settings", "LastScreenPos", -2), int(kRunAndEditScreen));
    EXPECT_EQ(ReadKeptWindows(ini).Text(), left.Text());
}

// Two programs open in Run And Edit, the second a title below the first, when the turret is switched on: the start
// with its bar lays the screen out again in the narrower room, and both program windows stand in it, the active one
// below the other's title.
class TurretSwitchRoom : public ProgramRoom {};

TEST_P(TurretSwitchRoom, ProgramWindowsKeepTheirTitlesInViewInTheNarrowerRoom)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Run(cmd::RunEditScreen));
    OpenWithTheMenu("first.nc");
    OpenWithTheMenu("second.nc");
    ExpectAllInRoom("two programs open");
    ExpectTitlesInView("two programs open");
    SwitchTurret(*app_);
    ASSERT_TRUE(RunUntilProgramCloses());
    EndProgram();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(frame_->AtcBar() && frame_->AtcBar()->isVisible()) << "the turret bar";
    ASSERT_EQ(frame_->DocumentFrames().size(), 2u) << "both programs open again";
    Shoot("turret-switch");
    ExpectAllInRoom("after the turret switch");
    ExpectTitlesInView("after the turret switch");
}

// A program opened while the program window in front stands above others with a gap below its title (one closed in
// between): the new one goes where it stands over no other program window's title, its own title's height nor lower
// down, not into the gap over the title below it.
class NewProgramPlace : public ProgramRoom {};

TEST_P(NewProgramPlace, ANewProgramWindowStandsOverNoTitleLowerDown)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMDIOwnerDrawChildWnd* first = OpenWithTheMenu("first.nc");
    CMDIOwnerDrawChildWnd* second = OpenWithTheMenu("second.nc");
    CMDIOwnerDrawChildWnd* third = OpenWithTheMenu("third.nc");
    ASSERT_TRUE(first && second && third);
    ExpectTitlesInView("three programs open");
    ASSERT_LT(first->y(), second->y());
    ASSERT_LT(second->y(), third->y());
    // The second closed (File > Close in its window), the first brought forward with a click on its title.
    const auto clickTitle = [](const QMdiSubWindow* window) {
        const QPoint at = window->mapToGlobal(QPoint(window->width() / 3, TitleStep(window) / 2));
        ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                               " click 1 >/dev/null 2>&1").c_str()), 0);
    };
    ASSERT_NO_FATAL_FAILURE(clickTitle(second));
    ASSERT_TRUE(PumpUntil([&] { return frame_->ActiveDocumentFrame() == second; }, 15000)) << "the second in front";
    ASSERT_NO_FATAL_FAILURE(Run(cmd::FileClose));
    ASSERT_EQ(frame_->DocumentFrames().size(), std::size_t(2));
    ASSERT_NO_FATAL_FAILURE(clickTitle(first));
    ASSERT_TRUE(PumpUntil([&] { return frame_->ActiveDocumentFrame() == first; }, 15000)) << "the first in front";
    CMDIOwnerDrawChildWnd* fourth = OpenWithTheMenu("fourth.nc");
    ASSERT_NE(fourth, nullptr);
    ExpectInRoom(fourth, "a program opened with the first in front");
    const int step = TitleStep(fourth);
    for (const CMDIOwnerDrawChildWnd* other : {first, third}) {
        const QRect title(other->geometry().topLeft(), QSize(other->width(), step));
        EXPECT_FALSE(fourth->geometry().intersects(title))
            << "fourth.nc at " << Text(fourth->geometry()) << " over the title of "
            << other->windowTitle().toStdString() << " at " << Text(other->geometry());
    }
    Shoot("new-over-no-title");
}

// Every layout of the Window menu with one, two and three of the installed samples opened in it, as a teacher opens
// them: each program window's title (its buttons too) in view, inside the client area, with no program or 3D window in
// front of it and no floating bar over it (the lathes' position window at the top right included); the main window's
// title naming the window shown maximised and nothing else; Cascade giving each program window at least half the room,
// the titles staggered. A right click on the tool bar shows no menu, and no docking window stands empty. With the
// Stillwell edition (no 3D window) too.
class ProgramScreens : public ProgramRoom {
protected:
    struct Layout {
        const char* name;
        int command;
        bool showsPrograms;  // the layout itself lays the program windows out in view
    };
    std::vector<Layout> Layouts() const
    {
        std::vector<Layout> layouts{{"Preparation", cmd::PreparationScreen, !Lathe() || app_->Edition() == 0}};
        if (app_->Edition() != 0) layouts.push_back({"Run And Edit", cmd::RunEditScreen, true});
        layouts.push_back({"Run", cmd::RunScreen, app_->Edition() == 0});
        if (app_->Edition() != 0) layouts.push_back({"Graphic", cmd::GraphicScreen, false});
        for (const Layout& tiled : {Layout{"Tile Horizontally", cmd::TileHorizontally, true},
                                    Layout{"Tile Vertically", cmd::TileVertically, true},
                                    Layout{"Cascade", cmd::Cascade, true}})
            layouts.push_back(tiled);
        return layouts;
    }
    std::vector<std::filesystem::path> Samples() const
    {
        const std::filesystem::path folder = app_->DocumentsFolder() / "Samples";
        if (Lathe()) return {folder / "lathe-turn.nc", folder / "lathe-drill.nc", folder / "lathe-arcs.nc"};
        return {folder / "pocket.nc", folder / "drill.nc", folder / "island.nc"};
    }
    void CloseEveryProgram()
    {
        while (!frame_->DocumentFrames().isEmpty()) {
            frame_->Client()->setActiveSubWindow(frame_->DocumentFrames().front());
            const auto before = frame_->DocumentFrames().size();
            ASSERT_NO_FATAL_FAILURE(Run(cmd::FileClose));
            ASSERT_LT(frame_->DocumentFrames().size(), before) << "File > Close closed nothing";
        }
    }

    // What hides a program window's title bar, buttons included: leaving the client area, a window of the client area
    // in front of it over it (another program window, the 3D window), another window of the program over it (a
    // floating bar), the logo.
    std::vector<std::string> TitleProblems() const
    {
        std::vector<std::string> problems;
        const QWidget* viewport = frame_->Client()->viewport();
        const CDlgLogo* logo = frame_->LogoWindow();
        const QRect logoRect = logo && logo->isVisible() ? GlobalRect(logo) : QRect();
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        const auto floating = FloatingWindows();
        for (qsizetype i = 0; i < stack.size(); ++i) {
            QMdiSubWindow* window = stack[i];
            // (A minimised one's icon is the icons' own check.)
            if (!qobject_cast<CMDIOwnerDrawChildWnd*>(window) || !window->isVisible() || window->isMinimized()) continue;
            const std::string name = window->windowTitle().toStdString() + " at " + Text(window->geometry());
            if (window->isMaximized()) problems.push_back(name + " maximised");
            const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
            const QRect title(window->geometry().topLeft(), QSize(window->width(), height));
            if (!viewport->rect().contains(title)) problems.push_back(name + ": its title leaves the client area");
            for (qsizetype j = i + 1; j < stack.size(); ++j)
                if (stack[j]->isVisible() && stack[j]->geometry().intersects(title))
                    problems.push_back(stack[j]->windowTitle().toStdString() + " at " + Text(stack[j]->geometry()) +
                                       " over the title of " + name);
            const QRect global(viewport->mapToGlobal(title.topLeft()), title.size());
            for (const auto& [other, outer] : floating)
                if (outer.intersects(global)) problems.push_back(other + " at " + Text(outer) + " over the title of " + name);
            if (logoRect.intersects(global)) problems.push_back("the logo at " + Text(logoRect) + " over the title of " + name);
        }
        return problems;
    }
    // Every program window's title bar whole in view, once the windows have taken their places (the window manager
    // frames and moves the floating bars after the program placed them).
    void ExpectEveryTitleClear(const std::string& what)
    {
        SCOPED_TRACE(what);
        PumpUntil([this] { return TitleProblems().empty(); }, 15000);
        for (const std::string& problem : TitleProblems()) ADD_FAILURE() << problem;
    }
    // The main window's title: the program's own, and the title of the window shown maximised after it.
    void ExpectMainTitle(const std::string& what)
    {
        QString shown;
        for (const QMdiSubWindow* window : frame_->Client()->subWindowList())
            if (window->isVisible() && window->isMaximized()) shown = window->windowTitle();
        const QString expected = frame_->BaseTitle() + (shown.isEmpty() ? QString() : " - [" + shown + "]");
        EXPECT_EQ(frame_->windowTitle().toStdString(), expected.toStdString()) << what;
    }
    // Cascaded: each window at least half the room, the titles on a staircase from the back to the front.
    void ExpectCascade(const std::string& what)
    {
        SCOPED_TRACE(what);
        const QRect room = frame_->ProgramScreenRoom();
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* window : frame_->Client()->subWindowList(QMdiArea::StackingOrder))
            if (window->isVisible()) shown.append(window);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRect at = shown[i]->geometry();
            EXPECT_GE(at.width() * 2, room.width()) << Text(at) << " in the room " << Text(room);
            EXPECT_GE(at.height() * 2, room.height()) << Text(at) << " in the room " << Text(room);
            EXPECT_TRUE(room.contains(at)) << Text(at) << " in the room " << Text(room);
            if (i > 0) {
                EXPECT_GT(at.top(), shown[i - 1]->geometry().top()) << "titles staggered";
                EXPECT_GT(at.left(), shown[i - 1]->geometry().left()) << "titles staggered";
            }
        }
    }
    // A right click on the standard tool bar, through the X server as the mouse gives it: no menu comes up, and no
    // docking window stands empty.
    void RightClickTheToolBar()
    {
        QToolBar* bar = frame_->StandardBar();
        ASSERT_NE(bar, nullptr);
        const QPoint at = bar->mapToGlobal(QPoint(bar->width() - 4, bar->height() / 2));
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                               " click 3 >/dev/null 2>&1").c_str()), 0);
        Settle();
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << "a menu came up on a right click of the tool bar";
        if (popup) popup->close();
        for (int i = 0; i < CMainFrame::kDockingCount; ++i) {
            const CDockFloat* bar = frame_->DockingBar(CMainFrame::Docking(i));
            if (bar && bar->isVisible()) {
                EXPECT_TRUE(bar->IsDocked() && bar->widget() && bar->widget()->isVisible())
                    << bar->windowTitle().toStdString() << " shows an empty docking box";
            }
        }
        if (Name() == "zormill") {
            EXPECT_FALSE(frame_->AtcBar() && frame_->AtcBar()->isVisible()) << "a changer bar on a mill without one";
        }
    }

    void EveryLayout()
    {
        const auto samples = Samples();
        for (const Layout& layout : Layouts()) {
            ASSERT_NO_FATAL_FAILURE(CloseEveryProgram());
            for (std::size_t n = 0; n < samples.size(); ++n) {
                const std::string state = std::string(layout.name) + " with " + std::to_string(n) + " programs";
                ASSERT_NO_FATAL_FAILURE(Run(layout.command));
                ExpectMainTitle(state);
                if (layout.showsPrograms) ExpectEveryTitleClear(state);
                if (layout.command == cmd::Cascade) ExpectCascade(state);
                const std::string opened = samples[n].filename().string() + " opened in " + state;
                ASSERT_NE(OpenPathWithTheMenu(samples[n]), nullptr) << opened;
                ExpectEveryTitleClear(opened);
                ExpectMainTitle(opened);
                ExpectAllInRoom(opened);
            }
            ASSERT_NO_FATAL_FAILURE(Run(layout.command));
            const std::string full = std::string(layout.name) + " with three programs";
            ExpectMainTitle(full);
            if (layout.showsPrograms) ExpectEveryTitleClear(full);
            if (layout.command == cmd::Cascade) ExpectCascade(full);
            Shoot(std::string(layout.name) + "-three-programs");
        }
    }

    // The samples, and past them programs of their own, as many as asked for.
    std::vector<std::filesystem::path> Programs(std::size_t count) const
    {
        std::vector<std::filesystem::path> programs = Samples();
        for (std::size_t n = programs.size() + 1; programs.size() < count; ++n) {
            const std::filesystem::path path = app_->DocumentsFolder() / ("program-" + std::to_string(n) + ".nc");
            std::ofstream(path) << "(PROGRAM " << n << ")\nG0 X0 Z0\nM30\n";
            programs.push_back(path);
        }
        programs.resize(count);
        return programs;
    }
    // A command of the Window menu, and the windows stand still: the client area's windows and the program's other
    // windows where they are over a few looks (the window manager frames and moves the floating bars after the program
    // placed them).
    void Apply(int command)
    {
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(command)) << command;
        WaitStill();
    }
    void WaitStill()
    {
        const auto look = [this] {
            std::string seen;
            for (const QMdiSubWindow* w : frame_->Client()->subWindowList(QMdiArea::StackingOrder))
                seen += Text(w->geometry()) + (w->isVisible() ? "+" : "-") + ";";
            for (const auto& [title, outer] : FloatingWindows()) seen += title + " " + Text(outer) + ";";
            return seen;
        };
        std::string last = look();
        int same = 0;
        QElapsedTimer since;
        since.start();
        PumpUntil([&] {
            if (since.elapsed() < 100) return false;
            since.restart();
            const std::string now = look();
            same = now == last && !PlacementPending() ? same + 1 : 0;
            last = now;
            return same >= 3;
        }, 15000);
    }
    // A floating bar the window manager has not yet put where the program asked (on a busy machine it may stand
    // still a while, and then move).
    static bool PlacementPending()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (const auto* bar = qobject_cast<const CFloatFrame*>(w); bar && bar->isVisible() && bar->PlacementPending())
                return true;
        return false;
    }

    // A button of a window's title bar clicked through the X server, as the mouse gives it (the minimised window's
    // icon is its title bar).
    void ClickTitleButton(QMdiSubWindow* window, QStyle::SubControl button)
    {
        QStyleOptionTitleBar option;
        option.initFrom(window);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = window->windowFlags();
        option.titleBarState = window->windowState();
        const int border = 4;
        const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
        option.rect = QRect(border, border, window->width() - 2 * border, height - (window->isMinimized() ? 2 : 1) * border);
        const QRect at = window->style()->subControlRect(QStyle::CC_TitleBar, &option, button, window);
        const QPoint point = window->mapToGlobal(at.center());
        ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(point.x()) + " " + std::to_string(point.y()) +
                               " click 1 >/dev/null 2>&1").c_str()), 0);
    }
    // The icons of the minimised windows in view: in the client area, with no window of the client area in front of
    // them over them, no floating bar and not the logo.
    std::vector<std::string> IconProblems() const
    {
        std::vector<std::string> problems;
        const QWidget* viewport = frame_->Client()->viewport();
        const CDlgLogo* logo = frame_->LogoWindow();
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (!stack[i]->isVisible() || !stack[i]->isMinimized()) continue;
            const QRect icon = stack[i]->geometry();
            const std::string name = "the icon of " + stack[i]->windowTitle().toStdString() + " at " + Text(icon);
            if (!viewport->rect().contains(icon)) problems.push_back(name + " leaves the client area");
            for (qsizetype j = i + 1; j < stack.size(); ++j)
                if (stack[j]->isVisible() && stack[j]->geometry().intersects(icon))
                    problems.push_back(stack[j]->windowTitle().toStdString() + " at " + Text(stack[j]->geometry()) +
                                       " over " + name);
            const QRect global(viewport->mapToGlobal(icon.topLeft()), icon.size());
            for (const auto& [other, outer] : FloatingWindows())
                if (outer.intersects(global)) problems.push_back(other + " at " + Text(outer) + " over " + name);
            if (logo && logo->isVisible() && GlobalRect(logo).intersects(global))
                problems.push_back("the logo over " + name);
        }
        return problems;
    }
    void ExpectIconsInView(const std::string& what, std::size_t count)
    {
        SCOPED_TRACE(what);
        std::size_t icons = 0;
        for (const QMdiSubWindow* window : frame_->Client()->subWindowList())
            if (window->isVisible() && window->isMinimized()) ++icons;
        EXPECT_EQ(icons, count) << "minimised windows";
        PumpUntil([this] { return IconProblems().empty(); }, 15000);
        for (const std::string& problem : IconProblems()) ADD_FAILURE() << problem;
    }

    // The titles of the program windows a program kept at its exit (client-area coordinates, the title bars height
    // high): what stands over them among the windows kept in front of them (the other programs, the 3D window) and the
    // logo's place.
    static std::vector<std::string> KeptTitleProblems(const KeptWindows& kept, int height, const QRect& logo)
    {
        std::vector<std::string> problems;
        for (std::size_t i = 0; i < kept.programs.size(); ++i) {
            const auto& [path, at] = kept.programs[i];
            const QRect title(at.topLeft(), QSize(at.width(), height));
            const std::string name = std::filesystem::path(path).filename().string() + " kept at " + ::Text(at);
            for (std::size_t j = i + 1; j < kept.programs.size(); ++j)
                if (kept.programs[j].second.intersects(title))
                    problems.push_back(kept.programs[j].first + " kept over the title of " + name);
            if (kept.cellShown && int(i) < kept.behindCell && kept.cell.intersects(title))
                problems.push_back("the 3D window kept at " + ::Text(kept.cell) + " over the title of " + name);
            if (logo.intersects(title)) problems.push_back("the logo over the title of " + name);
        }
        return problems;
    }
    // Exit from the menu, and the program started again as a new process: the titles it kept in view, the floating
    // bars it shows (read from the X server as another client) over none of them, and what it keeps at its exit what
    // this process kept.
    void ExitAndStartAgainWithEveryTitleInView(const std::string& state)
    {
        SCOPED_TRACE(state);
        const QWidget* viewport = frame_->Client()->viewport();
        const QPoint clientOffset = viewport->mapToGlobal(QPoint(0, 0)) - frame_->geometry().topLeft();
        const QMdiSubWindow* any = frame_->DocumentFrames().front();
        const int height = any->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, any);
        const CDlgLogo* logo = frame_->LogoWindow();
        const QRect logoPlace =
            logo && logo->isVisible() ? QRect(viewport->mapFromGlobal(GlobalRect(logo).topLeft()), logo->size()) : QRect();
        const std::filesystem::path ini = app_->ProgramIniPath();
        KeptWindows left;
        ASSERT_NO_FATAL_FAILURE(ExitLeavingNewProgramsUnsaved(left));
        for (const std::string& problem : KeptTitleProblems(left, height, logoPlace)) ADD_FAILURE() << problem;

        ASSERT_NO_FATAL_FAILURE(StartAgainAsANewProcess());
        const pid_t process = spawned_;
        const auto look = [&] {
            XTopWindows x;
            const auto barProblems = [&] {
                std::vector<std::string> problems;
                const auto main = x.MainWindow(process);
                if (!main) return std::vector<std::string>{"no main window"};
                for (const TopWindow& bar : x.ShownWindows(process)) {
                    if (!IsBarTitle(bar.title)) continue;
                    for (const auto& [path, at] : left.programs) {
                        const QPoint origin = QPoint(main->inside.x, main->inside.y) + clientOffset + at.topLeft();
                        const ScreenRect title{origin.x(), origin.y(), at.width(), height};
                        if (bar.Frame().Intersects(title))
                            problems.push_back(bar.title + " at " + ::Text(bar.Frame()) + " over the title of " + path +
                                               " at " + ::Text(title));
                    }
                }
                return problems;
            };
            PumpUntil([&] { return barProblems().empty(); }, 30000);
            for (const std::string& problem : barProblems()) ADD_FAILURE() << "started again: " << problem;
        };
        ASSERT_TRUE(LookAtTheNewProcessAndClose(look, state)) << "the program started again did not show and close";
        plat::Profile::Forget(ini);
        EXPECT_EQ(ReadKeptWindows(ini).Text(), left.Text());
    }
};

TEST_P(ProgramScreens, EveryLayoutOpensProgramsWithEveryTitleInView)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RightClickTheToolBar());
    ASSERT_NO_FATAL_FAILURE(EveryLayout());
    ASSERT_NO_FATAL_FAILURE(RightClickTheToolBar());
}

// Each layout of the Window menu applied over Tile Horizontally, Tile Vertically and Cascade, with three programs open
// and with a dozen: every program window's title bar with its buttons in view after it (no program window, 3D window,
// floating bar or logo over it) in the layouts that show the program windows: the program windows the layout does not
// put at its place stand a title apart on a staircase above the one in front. The windows minimised with their title
// bar's button show their icons above the bars. A dozen programs left cascaded, and then in Run And Edit over that
// cascade, come back from an exit and a start as a new process with every title in view.
TEST_P(ProgramScreens, LayoutsOverTileAndCascadeKeepEveryTitleInViewAndAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const Layout over[] = {{"Tile Horizontally", cmd::TileHorizontally, true},
                           {"Tile Vertically", cmd::TileVertically, true},
                           {"Cascade", cmd::Cascade, true}};
    std::size_t open = 0;
    for (std::size_t count : {std::size_t(3), std::size_t(12)}) {
        const auto programs = Programs(count);
        for (; open < count; ++open) {
            ASSERT_NE(OpenPathWithTheMenu(programs[open]), nullptr) << programs[open];
            ExpectEveryTitleClear(programs[open].filename().string() + " opened");
        }
        for (const Layout& before : over) {
            bool shot = false;
            for (const Layout& layout : Layouts()) {
                const std::string state =
                    std::string(layout.name) + " over " + before.name + " with " + std::to_string(count) + " programs";
                ASSERT_NO_FATAL_FAILURE(Apply(before.command));
                ExpectEveryTitleClear(std::string(before.name) + " before " + state);
                if (!shot) Shoot(std::string(before.name) + "-" + std::to_string(count));
                shot = true;
                ASSERT_NO_FATAL_FAILURE(Apply(layout.command));
                ExpectMainTitle(state);
                if (layout.showsPrograms) ExpectEveryTitleClear(state);
                if (layout.command == cmd::RunEditScreen || (layout.command == cmd::PreparationScreen && !Lathe()))
                    Shoot(std::string(layout.name) + "-over-" + before.name + "-" + std::to_string(count));
            }
        }
    }

    // On the lathes View > Verify Window shows the bar under the program windows, in the lower part of their room: the
    // dozen move up above it, every title still in view.
    if (Lathe() && app_->Edition() != 0) {
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunEditScreen));
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::ViewVerify));
        ExpectEveryTitleClear("the Verify bar shown under a dozen programs");
        Shoot("verify-under-12");
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::ViewVerify));
    }

    // Run And Edit, the 3D window and the program window in front minimised with their title bars' buttons: their
    // icons above the bars, in front of the windows beside them; again after Run And Edit laid out again (the 3D window
    // back) and on the program screen.
    if (app_->Edition() != 0) {
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunEditScreen));
        QMdiSubWindow* cell = frame_->GraphicFrame();
        QMdiSubWindow* front = frame_->ActiveDocumentFrame();
        ASSERT_TRUE(cell && front);
        ASSERT_NO_FATAL_FAILURE(ClickTitleButton(cell, QStyle::SC_TitleBarMinButton));
        ASSERT_TRUE(PumpUntil([cell] { return cell->isMinimized(); }, 15000)) << "the 3D window minimised";
        ASSERT_NO_FATAL_FAILURE(ClickTitleButton(front, QStyle::SC_TitleBarMinButton));
        ASSERT_TRUE(PumpUntil([front] { return front->isMinimized(); }, 15000)) << "the program window minimised";
        ExpectIconsInView("the 3D window and a program window minimised", 2);
        Shoot("minimised");
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunEditScreen));
        ExpectIconsInView("Run And Edit laid out again", 1);
        ExpectEveryTitleClear("Run And Edit with a program window minimised");
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::TileVertically));
        ExpectIconsInView("Tile Vertically", 1);
        // Back from its icon with the icon's own button.
        ASSERT_NO_FATAL_FAILURE(ClickTitleButton(front, QStyle::SC_TitleBarNormalButton));
        ASSERT_TRUE(PumpUntil([front] { return !front->isMinimized(); }, 15000)) << "the program window back";
    }

    // A dozen programs left cascaded, then in Run And Edit over that cascade: a restart each time.
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::Cascade));
    ExpectEveryTitleClear("a dozen cascaded");
    ASSERT_NO_FATAL_FAILURE(ExitAndStartAgainWithEveryTitleInView("restarted-cascade"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(frame_->DocumentFrames().size(), std::size_t(12)) << "the programs opened again";
    ExpectEveryTitleClear("the cascade back");
    const int layout = app_->Edition() != 0 ? cmd::RunEditScreen : cmd::PreparationScreen;
    ASSERT_NO_FATAL_FAILURE(Apply(layout));
    ExpectEveryTitleClear("laid out over the cascade put back");
    ASSERT_NO_FATAL_FAILURE(ExitAndStartAgainWithEveryTitleInView("restarted-run-and-edit"));
}

// The 3D window made the active one with a click on its title, then each layout of the Window menu: the window in front
// of the client area is the active one (the one the keyboard works in, and the one an exit keeps in front for the next
// start). A layout that shows the 3D window again beside the programs gave it the activation behind them: the start after
// an exit then made another window the active one.
TEST_P(ProgramScreens, TheWindowInFrontIsTheActiveOneAfterEveryLayoutAndAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    if (app_->Edition() == 0) GTEST_SKIP() << "no 3D window";
    for (std::size_t n = 0; n < 2; ++n) ASSERT_NE(OpenPathWithTheMenu(Samples()[n]), nullptr);
    const auto front = [this]() -> QMdiSubWindow* {
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if ((*it)->isVisible() && !(*it)->isMinimized()) return *it;
        return nullptr;
    };
    const auto name = [](const QMdiSubWindow* w) { return w ? w->windowTitle().toStdString() : std::string("none"); };
    QMdiSubWindow* cell = frame_->GraphicFrame();
    ASSERT_NE(cell, nullptr);
    for (const Layout& layout : Layouts()) {
        ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunEditScreen));
        ASSERT_TRUE(cell->isVisible()) << "Run And Edit shows the 3D window";
        const QPoint title = cell->mapToGlobal(QPoint(cell->width() / 3, TitleStep(cell) / 2));
        XTopWindows().Click(title.x(), title.y());
        ASSERT_TRUE(PumpUntil([&] { return frame_->Client()->activeSubWindow() == cell; }, 15000))
            << "the 3D window active after a click on its title";
        ASSERT_NO_FATAL_FAILURE(Apply(layout.command));
        EXPECT_EQ(name(frame_->Client()->activeSubWindow()), name(front())) << layout.name << " with the 3D window active";
    }
    // Left in Run And Edit, laid out with the 3D window active: the window active at the exit is the one in front at
    // the next start.
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunEditScreen));
    const std::string active = name(frame_->Client()->activeSubWindow());
    const std::string cellName = name(cell);
    KeptWindows left;
    ASSERT_NO_FATAL_FAILURE(ExitLeavingNewProgramsUnsaved(left));
    ASSERT_EQ(left.programs.size(), 2u) << left.Text();
    const std::string kept = left.behindCell == int(left.programs.size())
                                 ? cellName
                                 : std::filesystem::path(left.programs.back().first).filename().string();
    EXPECT_EQ(kept, active) << left.Text();
}

// The same with the Stillwell edition, which has no 3D window: its program folder says so ("CNC.INI").
// Program windows minimised and restored with their title bars' buttons, through the X server, the main window with the
// keyboard: a program window minimised passes the keyboard on to the program window in front of those still in view,
// and once none is left in view it is in no program window (never in an icon, where typing would change a program
// nobody sees). One minimised on the Run And Edit staircase and brought back from its icon after Tile Vertically comes
// back in front with the keyboard where every title shows (its place on the staircase stood over the tiled titles).
TEST_P(ProgramScreens, AMinimisedProgramPassesTheKeyboardOnAndOneBackFromItsIconShowsEveryTitle)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const std::filesystem::path& program : Programs(3)) ASSERT_NE(OpenPathWithTheMenu(program), nullptr) << program;
    ASSERT_NO_FATAL_FAILURE(Apply(app_->Edition() != 0 ? cmd::RunEditScreen : cmd::PreparationScreen));
    ExpectEveryTitleClear("three programs laid out");
    ASSERT_EQ(std::system(("timeout 10 xdotool windowactivate --sync " + std::to_string(frame_->winId()) +
                           " >/dev/null 2>&1").c_str()), 0);
    // The program window the keyboard is in, and the one in front of those in view.
    const auto keyboardIn = [this]() -> QMdiSubWindow* {
        const QWidget* focus = QApplication::focusWidget();
        for (QMdiSubWindow* window : frame_->Client()->subWindowList())
            if (focus && window->isAncestorOf(focus)) return window;
        return nullptr;
    };
    const auto frontInView = [this]() -> QMdiSubWindow* {
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (qobject_cast<CMDIOwnerDrawChildWnd*>(*it) && (*it)->isVisible() && !(*it)->isMinimized()) return *it;
        return nullptr;
    };
    const auto name = [](const QMdiSubWindow* window) {
        return window ? window->windowTitle().toStdString() + (window->isMinimized() ? " (an icon)" : "")
                      : std::string("no program window");
    };
    const auto minimise = [&](QMdiSubWindow* window, const std::string& state) {
        SCOPED_TRACE(state);
        ASSERT_NO_FATAL_FAILURE(ClickTitleButton(window, QStyle::SC_TitleBarMinButton));
        ASSERT_TRUE(PumpUntil([window] { return window->isMinimized(); }, 15000)) << "not minimised";
        const auto passedOn = [&] { return keyboardIn() == frontInView() && keyboardIn() != window; };
        PumpUntil(passedOn, 10000);
        EXPECT_TRUE(passedOn()) << "the keyboard is in " << name(keyboardIn()) << ", the program in front is "
                                << name(frontInView());
        EXPECT_EQ(frame_->Client()->activeSubWindow(), frontInView()) << "the active window is not the one in front";
    };
    ASSERT_TRUE(PumpUntil([&] { return keyboardIn() && keyboardIn() == frontInView(); }, 10000))
        << "the keyboard is in " << name(keyboardIn()) << " at the start";

    // The one at the back of the staircase (its title highest) minimised, the others tiled side by side, and it back
    // from its icon.
    QList<QMdiSubWindow*> documents;
    for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames()) documents.append(window);
    std::stable_sort(documents.begin(), documents.end(),
                     [](const QMdiSubWindow* a, const QMdiSubWindow* b) { return a->y() < b->y(); });
    QMdiSubWindow* back = documents.front();
    ASSERT_NO_FATAL_FAILURE(minimise(back, "the window at the back minimised"));
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::TileVertically));
    ASSERT_NO_FATAL_FAILURE(ClickTitleButton(back, QStyle::SC_TitleBarNormalButton));
    ASSERT_TRUE(PumpUntil([back] { return !back->isMinimized(); }, 15000)) << "the program window back";
    WaitStill();
    EXPECT_FALSE(back->isMaximized()) << "back from its icon maximised";
    EXPECT_EQ(frontInView(), back) << "back from its icon behind " << name(frontInView());
    PumpUntil([&] { return keyboardIn() == back; }, 10000);
    EXPECT_EQ(keyboardIn(), back) << "the keyboard is in " << name(keyboardIn());
    ExpectEveryTitleClear("a program window back from its icon over tiled ones");
    Shoot("back-from-its-icon");

    // Each one in front minimised in turn: the last leaves the keyboard in none.
    for (int left = 2; left >= 0; --left) {
        QMdiSubWindow* front = frontInView();
        ASSERT_NE(front, nullptr);
        ASSERT_NO_FATAL_FAILURE(minimise(front, "the one in front minimised, " + std::to_string(left) + " left"));
    }
    EXPECT_EQ(keyboardIn(), nullptr) << "the keyboard stays in " << name(keyboardIn());
}

TEST_P(ProgramScreens, StillwellOpensProgramsWithEveryTitleInView)
{
    const std::filesystem::path folder = root_ / "stillwell";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(env_.programFolder))
        if (entry.path().filename() != "CNC.INI")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "CNC.INI") << "[General]\nAllUsers=0\nProgram=0\n";
    env_.programFolder = folder;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(app_->Edition(), 0);
    ASSERT_NO_FATAL_FAILURE(EveryLayout());

    // The Run screen made the user's own by a move of the operator panel (its title dragged with the mouse): a program
    // opened then lands clear of the bars where they stand, not where another screen would have put them.
    ASSERT_NO_FATAL_FAILURE(CloseEveryProgram());
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunScreen));
    std::optional<QRect> panel;
    for (const auto& [title, outer] : FloatingWindows())
        if (title == "Operator Panel") panel = outer;
    ASSERT_TRUE(panel) << "the operator panel floats";
    XTopWindows x;
    x.Drag(panel->x() + 40, panel->y() + 8, panel->x() + 30, panel->y() + 8);
    ASSERT_TRUE(PumpUntil([this] { return frame_->ScreenType() == int(kCustomScreen); }, 15000))
        << "the screen the user's own after the panel's move";
    ASSERT_NO_FATAL_FAILURE(Settle());
    CMDIOwnerDrawChildWnd* opened = OpenPathWithTheMenu(Samples().front());
    ExpectInRoom(opened, "opened in a screen of the user's own");
    ExpectEveryTitleClear("opened in a screen of the user's own");
    Shoot("own-screen-open");
}

// Each layout applied while the window manager is held still, as on a busy machine: once it is let go and carries out
// the program's moves all at once, the screen is still the layout's (not one of the user's own, which a move of a bar
// by the user makes it) and the floating bars stand where the same layout puts them on a quiet machine.
TEST_P(ProgramScreens, ALayoutAppliedWhileTheWindowManagerLagsStaysTheLayout)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(HeldWindowManager().Held()) << "no window manager to hold (own-display.sh --wm)";
    ASSERT_NE(OpenPathWithTheMenu(Samples().front()), nullptr);
    const auto sorted = [](std::vector<std::pair<std::string, QRect>> bars) {
        std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [title, outer] : bars) text += title + " " + Text(outer) + "; ";
        return text;
    };
    const std::vector<Layout> layouts = Layouts();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const Layout& layout = layouts[i];
        const Layout& before = layouts[(i + 1) % layouts.size()];
        SCOPED_TRACE(std::string(layout.name) + " over " + before.name);
        // (Tile and Cascade leave the bars where the layout before put them.)
        ASSERT_NO_FATAL_FAILURE(Apply(before.command));
        ASSERT_NO_FATAL_FAILURE(Apply(layout.command));
        const int type = frame_->ScreenType();
        ASSERT_NE(type, int(kCustomScreen));
        const std::string quiet = sorted(FloatingWindows());
        ASSERT_NO_FATAL_FAILURE(Apply(before.command));
        {
            HeldWindowManager manager;
            frame_->Commands().UpdateAll();
            ASSERT_TRUE(frame_->Commands().Execute(layout.command));
            PumpUntil([] { return false; }, 1500);
        }
        ASSERT_NO_FATAL_FAILURE(WaitStill());
        Settle();
        EXPECT_EQ(frame_->ScreenType(), type) << "the layout taken for the user's own";
        EXPECT_EQ(sorted(FloatingWindows()), quiet);
    }

    // The user's own move still counts, right after a layout that put the bars where they already stood.
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunScreen));
    ASSERT_NO_FATAL_FAILURE(Apply(cmd::RunScreen));
    std::optional<QRect> panel;
    for (const auto& [title, outer] : FloatingWindows())
        if (title == "Operator Panel") panel = outer;
    ASSERT_TRUE(panel) << "the operator panel floats";
    XTopWindows().Drag(panel->x() + 40, panel->y() + 8, panel->x() + 10, panel->y() + 8);
    ASSERT_TRUE(PumpUntil([this] { return frame_->ScreenType() == int(kCustomScreen); }, 15000))
        << "the screen the user's own after the panel's move";
    ASSERT_NO_FATAL_FAILURE(WaitStill());
    for (const auto& [title, outer] : FloatingWindows()) {
        if (title == "Operator Panel") {
            EXPECT_EQ(outer.topLeft(), panel->topLeft() - QPoint(30, 0)) << "where dragged";
        }
    }
}

// The menu bar walked as a user walks it, from a first start with the samples open: every entry of every menu and
// submenu clicked through the X server (the menu's title, then the entry), each box or dialog it brings checked and
// closed with Escape (rejected where Escape leaves it), a run it starts stopped with Ctrl+Space; then each layout of the
// Window menu applied over each other with three programs open, Always on Top ticked and unticked, and F1. After every
// step, read from the window manager's stacking as another client: every box, dialog and the help window above every
// floating bar and the main window, every floating bar above the main window; every program window's title bar in
// view where the layout shows the program windows; no docking window shown empty. The program's message boxes are real
// windows here, checked like the rest.
class MenuWalk : public ProgramScreens {
protected:
    void TearDown() override
    {
        watcher_.stop();
        ProgramScreens::TearDown();
    }

    void StartWalk()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        app_->Operator()->SetMessageBoxAnswerer({});
        mainId_ = frame_->winId();
        QObject::connect(&watcher_, &QTimer::timeout, [this] { Watch(); });
        watcher_.start(50);
    }

    // The windows of this process that are neither the main window nor a floating bar.
    bool IsBar(const TopWindow& w) const
    {
        const QWidget* widget = QWidget::find(WId(w.id));
        return IsBarTitle(w.title) || qobject_cast<const CFloatFrame*>(widget) || qobject_cast<const QToolBar*>(widget);
    }
    // What stands wrong in the window manager's stacking: a bar or the main window over a box, the main window over a
    // bar. `box`, given, must be in the stacking itself.
    std::vector<std::string> StackProblems(unsigned long box = 0) const
    {
        std::vector<std::string> problems;
        const std::vector<TopWindow> stacked = x_.Stacked(getpid());
        bool boxFound = box == 0;
        for (std::size_t i = 0; i < stacked.size(); ++i) {
            const TopWindow& lower = stacked[i];
            if (lower.splash || lower.id == mainId_) continue;
            boxFound = boxFound || lower.id == box;
            const bool lowerBar = IsBar(lower);
            for (std::size_t j = i + 1; j < stacked.size(); ++j) {
                const TopWindow& upper = stacked[j];
                const bool upperMain = upper.id == mainId_;
                if (upperMain || (!lowerBar && IsBar(upper)))
                    problems.push_back((upperMain ? std::string("the main window") : "the bar \"" + upper.title + "\"") +
                                       " stands over " + (lowerBar ? "the bar" : "the box") + " \"" + lower.title + "\"");
            }
        }
        if (!boxFound) problems.push_back("the box is not in the window manager's stacking");
        return problems;
    }
    bool ShowsPrograms() const
    {
        switch (frame_->ScreenType()) {
        case kPreparationScreen: return !Lathe() || app_->Edition() == 0;
        case kRunScreen: return app_->Edition() == 0;
        case kGraphicScreen: return false;
        default: return true;
        }
    }
    std::vector<std::string> DockProblems() const
    {
        std::vector<std::string> problems;
        for (int i = 0; i < CMainFrame::kDockingCount; ++i) {
            const CDockFloat* bar = frame_->DockingBar(CMainFrame::Docking(i));
            if (bar && bar->isVisible() && !(bar->IsDocked() && bar->widget() && bar->widget()->isVisible()))
                problems.push_back(bar->windowTitle().toStdString() + " shows an empty docking box");
        }
        return problems;
    }
    std::vector<std::string> Problems() const
    {
        std::vector<std::string> problems = StackProblems();
        if (ShowsPrograms())
            for (const std::string& p : TitleProblems()) problems.push_back(p);
        for (const std::string& p : DockProblems()) problems.push_back(p);
        return problems;
    }
    // After a step, once the windows stand still: everything in its place.
    void Check(const std::string& what)
    {
        ASSERT_TRUE(frame_) << "the main window went after " << what;
        WaitStill();
        // (A fault that stays is told once, at the step that showed it.)
        const auto fresh = [this] {
            std::vector<std::string> problems;
            for (const std::string& problem : Problems())
                if (!reported_.count(problem)) problems.push_back(problem);
            return problems;
        };
        PumpUntil([&] { return fresh().empty(); }, 10000);
        for (const std::string& problem : fresh()) {
            ADD_FAILURE() << "after " << what << ": " << problem;
            reported_.insert(problem);
        }
    }

    // A box or dialog shown now (a top-level window that is no bar, menu or tip), the modal one first.
    QWidget* ShownBox() const
    {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame_ && w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::SplashScreen && !qobject_cast<CFloatFrame*>(w) && !qobject_cast<QToolBar*>(w) &&
                !IsBarTitle(w->windowTitle().toStdString()))
                return w;
        return nullptr;
    }
    // Run from a timer, also inside a modal dialog's own event loop: a box that came is checked in the stacking once
    // the window manager has stacked it, then Escape is pressed in it through the X server; one still there a while
    // after is rejected (closed).
    void Watch()
    {
        if (choosing_ || watching_) return;
        watching_ = true;
        QWidget* box = ShownBox();
        if (box != box_) {
            box_ = box;
            phase_ = 0;
            since_.restart();
        }
        if (box_) {
            const unsigned long id = box_->winId();
            const std::string title = box_->windowTitle().toStdString();
            if (phase_ == 0) {
                const std::vector<std::string> problems = StackProblems(id);
                if (problems.empty() || since_.elapsed() > 10000) {
                    for (const std::string& problem : problems)
                        ADD_FAILURE() << step_ << ": \"" << title << "\" came: " << problem;
                    boxes_.push_back(title);
                    Xdotool("windowactivate --sync " + std::to_string(id));
                    // The run's own dialog is answered as a user starting a run answers it, once.
                    const bool accept = !accept_.empty() && title == accept_;
                    if (accept) accept_.clear();
                    Xdotool(std::string("key --clearmodifiers ") + (accept ? "Return" : "Escape"));
                    phase_ = 1;
                    since_.restart();
                }
            } else if (phase_ == 1 && since_.elapsed() > 4000) {
                if (auto* dialog = qobject_cast<QDialog*>(box_.data()))
                    dialog->reject();
                else
                    box_->close();
                phase_ = 2;
            }
        }
        watching_ = false;
    }
    static void Xdotool(const std::string& words)
    {
        if (std::system(("timeout 10 xdotool " + words + " >/dev/null 2>&1").c_str()) != 0) {
            // What the keys or the mouse should have brought tells.
        }
    }
    static void Click(const QPoint& at)
    {
        Xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    }
    static void CloseMenus()
    {
        for (int n = 0; QApplication::activePopupWidget() && n < 10; ++n) QApplication::activePopupWidget()->close();
    }
    // No box, no menu, no run: the step is over.
    bool Quiet() const
    {
        return !ShownBox() && !QApplication::activePopupWidget() && !IsRunInProgress() && !DocumentInUse();
    }
    // A run the step started stopped as the tip says (Ctrl+Space), the boxes on the way answered by the watcher.
    void EndStep(const std::string& what)
    {
        QElapsedTimer since;
        since.start();
        bool stopped = false;
        PumpUntil([&] {
            if (!frame_) return true;
            if ((IsRunInProgress() || DocumentInUse()) && !ShownBox() && !stopped && since.elapsed() > 300) {
                Xdotool("windowactivate --sync " + std::to_string(mainId_));
                Xdotool("key --clearmodifiers ctrl+space");
                stopped = true;
                ++stops_;
            }
            return Quiet();
        }, 60000);
        ASSERT_TRUE(frame_) << "the main window went after " << what;
        if (IsRunInProgress()) {
            ADD_FAILURE() << "Ctrl+Space stopped no run after " << what;
            StopRun(app_->Control()->Context());
        }
        EXPECT_TRUE(Quiet()) << "after " << what << " a box or menu stays";
        CloseMenus();
    }

    // A menu of the menu bar opened with a click on its title, a submenu with a click on its entry in its parent. A
    // click goes only once the menu it aims at shows on the X server's screen: a click that comes before lands outside
    // and closes the menus, and the path is then opened again from the bar.
    QMenu* OpenMenu(const std::vector<QAction*>& path)
    {
        QMenuBar* bar = frame_->menuBar();
        for (int attempt = 0; attempt < 3; ++attempt) {
            CloseMenus();
            QMenu* menu = nullptr;
            for (std::size_t n = 0; n < path.size(); ++n) {
                QMenu* next = path[n]->menu();
                Click(n == 0 ? bar->mapToGlobal(bar->actionGeometry(path[0]).center())
                             : menu->mapToGlobal(menu->actionGeometry(path[n]).center()));
                if (!PumpUntil([this, next] {
                        return next->isVisible() && QApplication::activePopupWidget() == next &&
                               x_.Viewable(next->winId());
                    }, 10000)) {
                    menu = nullptr;
                    break;
                }
                menu = next;
            }
            if (menu) {
                // (What the entries can do now is the program's update pass's.)
                frame_->Commands().UpdateAll();
                return menu;
            }
        }
        return nullptr;
    }
    static std::string EntryName(const std::vector<QAction*>& path, const QAction* entry)
    {
        std::string name;
        for (const QAction* a : path) name += a->text().remove('&').toStdString() + " > ";
        return name + entry->text().remove('&').split('\t').front().toStdString();
    }
    // Every entry of the menu at the end of the path, its submenus walked in their turn.
    void WalkMenu(const std::vector<QAction*>& path)
    {
        QList<QPointer<QAction>> entries;
        for (QAction* a : path.back()->menu()->actions()) entries.append(a);
        for (const QPointer<QAction>& entry : entries) {
            if (!entry || entry->isSeparator() || !entry->isVisible()) continue;
            if (entry->menu()) {
                std::vector<QAction*> deeper = path;
                deeper.push_back(entry);
                ASSERT_NO_FATAL_FAILURE(WalkMenu(deeper));
                continue;
            }
            const std::string name = EntryName(path, entry);
            // File > Exit ends the program: the one entry not walked.
            if (entry == frame_->Commands().Action(cmd::AppExit)) {
                skipped_.push_back(name + " (ends the program)");
                continue;
            }
            // A checkable entry without a group (a bar shown, Always on Top) is clicked twice: ticked and unticked,
            // the program left as it was.
            const int times = entry->isCheckable() && !entry->actionGroup() ? 2 : 1;
            for (int time = 0; time < times; ++time) {
                QMenu* menu = OpenMenu(path);
                ASSERT_NE(menu, nullptr) << "the menu of " << name << " did not open";
                if (!entry->isEnabled()) {
                    // Greyed: it cannot be clicked.
                    skipped_.push_back(name + " (greyed)");
                    CloseMenus();
                    break;
                }
                step_ = name;
                // Run/Continue starts a run (its dialog answered with Return): the walk stops it.
                if (entry == frame_->Commands().Action(cmd::RunContinue)) accept_ = "Run Program";
                Click(menu->mapToGlobal(menu->actionGeometry(entry).center()));
                PumpUntil([menu] { return !menu->isVisible(); }, 10000);
                ASSERT_NO_FATAL_FAILURE(EndStep(name));
                accept_.clear();
                const std::string done =
                    name + (entry->isCheckable() ? (entry->isChecked() ? " (ticked)" : " (unticked)") : "");
                // A recent file that is open already is brought in front, as a click on its title brings it: that it
                // stands over the titles below is the user's choice.
                if (QRegularExpression("^\\d+ ").match(entry->text().remove('&')).hasMatch())
                    if (const QMdiSubWindow* front = frame_->ActiveDocumentFrame()) {
                        const std::string mark = front->windowTitle().toStdString() + " at ";
                        for (const std::string& problem : TitleProblems())
                            if (problem.rfind(mark, 0) == 0) reported_.insert(problem);
                    }
                ASSERT_NO_FATAL_FAILURE(Check(done));
                walked_ += 1;
            }
            ASSERT_NO_FATAL_FAILURE(OpenTheSamples());
        }
    }
    // The three samples open, opened with File > Open.
    void OpenTheSamples()
    {
        for (const std::filesystem::path& sample : Samples()) {
            bool open = false;
            for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames())
                open = open || window->Document()->Path().filename() == sample.filename();
            if (open) continue;
            choosing_ = true;
            step_ = "File > Open " + sample.filename().string();
            CMDIOwnerDrawChildWnd* opened = OpenPathWithTheMenu(sample);
            choosing_ = false;
            ASSERT_NE(opened, nullptr) << sample;
            ASSERT_NO_FATAL_FAILURE(Check(step_));
        }
    }
    // Every layout over every other: an order of them in which each one follows each other one once.
    std::vector<Layout> EachOverEach() const
    {
        const std::vector<Layout> layouts = Layouts();
        const std::size_t n = layouts.size();
        std::vector<std::vector<std::size_t>> left(n);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = n; b-- > 0;)
                if (a != b) left[a].push_back(b);
        std::vector<std::size_t> stack{0}, order;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            if (left[at].empty()) {
                order.push_back(at);
                stack.pop_back();
            } else {
                stack.push_back(left[at].back());
                left[at].pop_back();
            }
        }
        std::vector<Layout> sequence;
        for (auto it = order.rbegin(); it != order.rend(); ++it) sequence.push_back(layouts[*it]);
        return sequence;
    }
    // F1 in the main window, through the X server: the help window comes (checked and closed by the watcher).
    void PressF1(const std::string& what)
    {
        const std::size_t before = boxes_.size();
        step_ = what;
        Xdotool("windowactivate --sync " + std::to_string(mainId_));
        Xdotool("key --clearmodifiers F1");
        EXPECT_TRUE(PumpUntil([&] { return boxes_.size() > before; }, 20000)) << "no help window came on F1, " << what;
        ASSERT_NO_FATAL_FAILURE(EndStep(what));
        ASSERT_NO_FATAL_FAILURE(Check(what));
    }

    XTopWindows x_;
    unsigned long mainId_ = 0;
    QTimer watcher_;
    QPointer<QWidget> box_;
    int phase_ = 0;
    QElapsedTimer since_;
    bool choosing_ = false;
    bool watching_ = false;
    std::string step_ = "the start";
    std::vector<std::string> boxes_;    // the titles of the boxes met, in order
    std::vector<std::string> skipped_;  // the entries not clicked, and why
    std::set<std::string> reported_;    // the faults told
    std::string accept_;                // the title of a box answered with Return
    int walked_ = 0;
    int stops_ = 0;  // runs stopped with Ctrl+Space
};

TEST_P(MenuWalk, EveryEntryEveryLayoutAlwaysOnTopAndHelpKeepBoxesInFrontAndTitlesInView)
{
    ASSERT_TRUE(x_.Open() && x_.Managed()) << "this walk needs a window manager (own-display.sh --wm)";
    ASSERT_NO_FATAL_FAILURE(StartWalk());
    ASSERT_NO_FATAL_FAILURE(Check("the start"));
    ASSERT_NO_FATAL_FAILURE(OpenTheSamples());
    QElapsedTimer took;
    took.start();
    for (QAction* menu : frame_->menuBar()->actions()) {
        if (menu->menu() && menu->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(WalkMenu({menu}));
        }
    }
    std::cout << "[ walked   ] " << walked_ << " clicks in " << took.elapsed() / 1000 << " s, " << stops_
              << " runs stopped, " << boxes_.size() << " boxes:";
    for (const std::string& box : boxes_) std::cout << " \"" << box << "\"";
    std::cout << "\n[ skipped  ]";
    for (const std::string& entry : skipped_) std::cout << " " << entry << ";";
    std::cout << std::endl;

    ASSERT_NO_FATAL_FAILURE(OpenTheSamples());
    ASSERT_EQ(frame_->DocumentFrames().size(), std::size_t(3)) << "three programs open";
    const std::vector<Layout> sequence = EachOverEach();
    for (std::size_t n = 0; n < sequence.size(); ++n) {
        const std::string what = std::string(sequence[n].name) + (n ? std::string(" over ") + sequence[n - 1].name : "");
        step_ = what;
        ASSERT_NO_FATAL_FAILURE(Apply(sequence[n].command));
        ASSERT_NO_FATAL_FAILURE(Check(what));
    }
    for (const bool on : {true, false}) {
        const std::string what = std::string("Always on Top ") + (on ? "ticked" : "unticked");
        step_ = what;
        ASSERT_NO_FATAL_FAILURE(Run(cmd::AlwaysOnTop));
        ASSERT_EQ(frame_->Commands().Action(cmd::AlwaysOnTop)->isChecked(), on) << what;
        ASSERT_NO_FATAL_FAILURE(Check(what));
        ASSERT_NO_FATAL_FAILURE(PressF1("F1 with " + what));
    }
    std::cout << "[ all      ] " << took.elapsed() / 1000 << " s" << std::endl;
}

// Every key of the accelerator table pressed through the X server with the keyboard in an unlocked program, a locked
// program, the 3D window, the jog pad and the verification window, and the editor's own keys that moved or changed
// lines unseen: each key runs its command where the command can run now (its box comes and is closed with Escape by
// the watcher, a run it starts is stopped with Ctrl+Space, a tick it has changes), a greyed one does nothing, and no
// key changes the program's text but F2 (Delete Line) in the unlocked program. At the end the program is saved with
// Ctrl+S and its file is, byte for byte, the one opened.
class KeyWalk : public MenuWalk {
protected:
    enum class Place { UnlockedProgram, LockedProgram, Cell3D, JogPad, VerifyWindow };
    static const char* NameOf(Place place)
    {
        switch (place) {
        case Place::UnlockedProgram: return "the unlocked program";
        case Place::LockedProgram: return "the locked program";
        case Place::Cell3D: return "the 3D window";
        case Place::JogPad: return "the jog pad";
        case Place::VerifyWindow: return "the verification window";
        }
        return "";
    }
    struct WalkKey {
        std::string name;    // as the menus write it
        std::string xdo;     // as xdotool presses it
        int command;         // 0: no command of the main window has it
    };
    // The key as xdotool names it.
    static std::string XdoName(const QKeySequence& keys)
    {
        const QKeyCombination key = keys[0];
        std::string name;
        if (key.keyboardModifiers() & Qt::ControlModifier) name += "ctrl+";
        if (key.keyboardModifiers() & Qt::ShiftModifier) name += "shift+";
        if (key.keyboardModifiers() & Qt::AltModifier) name += "alt+";
        const Qt::Key k = key.key();
        const bool keypad = key.keyboardModifiers() & Qt::KeypadModifier;
        if (k >= Qt::Key_A && k <= Qt::Key_Z) return name + char('a' + (k - Qt::Key_A));
        if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return name + "F" + std::to_string(k - Qt::Key_F1 + 1);
        switch (k) {
        case Qt::Key_Insert: return name + "Insert";
        case Qt::Key_Delete: return name + "Delete";
        case Qt::Key_Backspace: return name + "BackSpace";
        case Qt::Key_Pause: return name + "Pause";
        case Qt::Key_Space: return name + "space";
        case Qt::Key_Plus: return name + (keypad ? "KP_Add" : "plus");
        case Qt::Key_Minus: return name + (keypad ? "KP_Subtract" : "minus");
        default: return name + keys.toString().toStdString();
        }
    }
    static std::vector<WalkKey> Keys()
    {
        std::vector<WalkKey> keys;
        for (const CommandKey& key : AcceleratorTable())
            keys.push_back({key.keys.toString().toStdString(), XdoName(key.keys), key.id});
        // Stop: the key filter takes it before any window, without the menu's action.
        keys.push_back({"Ctrl+Space", "ctrl+space", 0});
        // The editor's own keys that deleted, copied or changed the case of text unseen.
        for (const char* key : {"ctrl+shift+l", "ctrl+u", "ctrl+shift+u", "ctrl+shift+t"}) keys.push_back({key, key, 0});
        return keys;
    }

    void StartKeyWalk()
    {
        ASSERT_NO_FATAL_FAILURE(StartWalk());
        QApplication::clipboard()->clear();
        // A copy of a sample of its own: the file is compared at the end.
        path_ = app_->DocumentsFolder() / "keywalk.nc";
        std::filesystem::copy_file(Samples()[Lathe() ? 0 : 2], path_);
        bytes_ = ReadBytes(path_);
        choosing_ = true;
        program_ = OpenPathWithTheMenu(path_);
        choosing_ = false;
        ASSERT_NE(program_, nullptr);
        ASSERT_GE(program_->Editor()->GetLineCount(), 5);
        text_ = program_->Editor()->GetWholeText();
    }
    static std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    CTedraEdit* Editor() const { return program_ ? program_->Editor() : nullptr; }

    // The keyboard given to the place as the user gives it: its window activated through the X server, the widget
    // focused. The program is unlocked only for the unlocked program's keys, with the cursor in its fourth line and
    // nothing selected; the clipboard is empty, so that Cut, Copy and Paste wait for a selection.
    void Enter(Place place)
    {
        ASSERT_TRUE(program_) << "the program window went";
        frame_->Client()->setActiveSubWindow(program_);
        frame_->Commands().UpdateAll();
        const bool locked = place != Place::UnlockedProgram;
        if (Editor()->isReadOnly() != locked) {
            ASSERT_TRUE(frame_->Commands().Execute(cmd::Lock));
        }
        ASSERT_EQ(Editor()->isReadOnly(), locked);
        Editor()->setCursorPosition(3, 2);
        QApplication::clipboard()->clear();
        QWidget* target = nullptr;
        switch (place) {
        case Place::UnlockedProgram:
        case Place::LockedProgram: target = Editor(); break;
        case Place::Cell3D: {
            if (!frame_->GraphicFrame() || !frame_->GraphicFrame()->isVisible()) {
                ASSERT_TRUE(frame_->Commands().Execute(cmd::Show3D));
            }
            ASSERT_TRUE(PumpUntil([this] { return frame_->GraphicFrame() && frame_->GraphicFrame()->isVisible(); }, 10000));
            frame_->Client()->setActiveSubWindow(frame_->GraphicFrame());
            target = frame_->GraphicFrame()->widget();
            break;
        }
        case Place::JogPad: {
            auto* bar = static_cast<CJogBar*>(frame_->DockingBar(CMainFrame::Docking::Jog));
            ASSERT_TRUE(bar);
            if (!bar->isVisible()) {
                ASSERT_TRUE(frame_->Commands().Execute(cmd::ViewJog));
            }
            target = bar->Pad();
            break;
        }
        case Place::VerifyWindow: {
            if (!frame_->GetVerifyView() || !frame_->GetVerifyView()->isVisible()) {
                ASSERT_TRUE(frame_->Commands().Execute(cmd::ViewVerify));
            }
            ASSERT_TRUE(PumpUntil([this] { return frame_->GetVerifyView() && frame_->GetVerifyView()->isVisible(); },
                                  10000));
            target = frame_->GetVerifyView();
            break;
        }
        }
        ASSERT_TRUE(target);
        const auto within = [target] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == target || target->isAncestorOf(focus)) && target->window()->isActiveWindow();
        };
        for (int attempt = 0; attempt < 3 && !within(); ++attempt) {
            Xdotool("windowactivate --sync " + std::to_string(target->window()->winId()));
            if (place == Place::JogPad) {
                frame_->Commands().UpdateAll();
                frame_->Commands().Execute(cmd::ActivateJog);
            } else {
                target->activateWindow();
                target->setFocus(Qt::OtherFocusReason);
            }
            PumpUntil(within, 5000);
        }
        ASSERT_TRUE(within()) << "the keyboard did not come to " << NameOf(place) << " (it is in "
                              << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                              : "no widget")
                              << ")";
        frame_->Commands().UpdateAll();
    }

    void Press(Place place, const WalkKey& key)
    {
        const std::string what = key.name + " in " + NameOf(place);
        ASSERT_NO_FATAL_FAILURE(Enter(place));
        QAction* action = key.command ? frame_->Commands().Action(key.command) : nullptr;
        const bool runs = action && action->isEnabled();
        const bool ticked = action && action->isChecked();
        int ran = 0;
        QMetaObject::Connection counting;
        if (action) counting = QObject::connect(action, &QAction::triggered, [&ran] { ++ran; });
        const std::string before = Editor()->GetWholeText();
        std::string expected = before;
        if (key.command == cmd::DeleteLine && place == Place::UnlockedProgram) {
            // Delete Line takes the cursor's line, and only that.
            const std::string line = Editor()->GetLine(3) + "\r\n";
            const std::size_t at = expected.find(line);
            ASSERT_NE(at, std::string::npos);
            expected.erase(at, line.size());
        }
        step_ = what;
        QElapsedTimer took;
        took.start();
        Xdotool("key --clearmodifiers " + key.xdo);
        // (A key that runs nothing can only be seen to have done nothing once the X server's events are served.)
        PumpUntil([&] { return ran > 0; }, runs ? 10000 : 300);
        ASSERT_NO_FATAL_FAILURE(EndStep(what));
        QObject::disconnect(counting);
        ASSERT_TRUE(program_) << "the program window went after " << what;
        if (runs) {
            EXPECT_EQ(ran, 1) << what << " did not run " << action->text().toStdString();
            if (action->isCheckable() && ran) {
                EXPECT_NE(action->isChecked(), ticked) << what << ": the tick did not change";
            }
        } else {
            EXPECT_EQ(ran, 0) << what << " ran a greyed command";
        }
        EXPECT_EQ(Editor()->GetWholeText(), expected) << what << " changed the program";
        if (expected != before) {
            frame_->Commands().UpdateAll();
            ASSERT_TRUE(frame_->Commands().Execute(cmd::EditUndo));
            ASSERT_EQ(Editor()->GetWholeText(), before) << "Undo after " << what;
        }
        ++pressed_;
        if (took.elapsed() > 3000) std::cout << "[ slow     ] " << what << ": " << took.elapsed() << " ms" << std::endl;
    }

    std::filesystem::path path_;
    std::string bytes_;
    std::string text_;  // as the editor had it when it was opened
    QPointer<CMDIOwnerDrawChildWnd> program_;
    int pressed_ = 0;
};

TEST_P(KeyWalk, EveryCommandsKeyRunsItsCommandEverywhereAndNoKeyEditsTheProgramUnseen)
{
    ASSERT_TRUE(x_.Open() && x_.Managed()) << "this walk needs a window manager (own-display.sh --wm)";
    ASSERT_NO_FATAL_FAILURE(StartKeyWalk());
    QElapsedTimer took;
    took.start();
    const std::vector<WalkKey> keys = Keys();
    std::vector<Place> places{Place::UnlockedProgram, Place::LockedProgram};
    if (app_->Edition() != 0) places.push_back(Place::Cell3D);
    places.push_back(Place::JogPad);
    places.push_back(Place::VerifyWindow);
    for (const Place place : places) {
        const int boxesBefore = static_cast<int>(boxes_.size());
        for (const WalkKey& key : keys) ASSERT_NO_FATAL_FAILURE(Press(place, key));
        std::cout << "[ keys     ] " << NameOf(place) << ": " << boxes_.size() - boxesBefore << " boxes:";
        for (std::size_t n = boxesBefore; n < boxes_.size(); ++n) std::cout << " \"" << boxes_[n] << "\"";
        std::cout << std::endl;
    }
    // What the issue was seen on: Ctrl+L, Ctrl+D and Ctrl+T in the unlocked program lock it, hide the 3D window and
    // open the tool library.
    if (app_->Edition() != 0) {
        const std::size_t boxesBefore = boxes_.size();
        const struct {
            const char* key;
            std::function<bool()> done;
            const char* fault;
        } seen[] = {
            {"ctrl+l", [&] { return Editor()->isReadOnly(); }, "did not lock the program"},
            {"ctrl+d", [&] { return !frame_->GraphicFrame() || !frame_->GraphicFrame()->isVisible(); },
             "did not hide the 3D window"},
            {"ctrl+t", [&] { return boxes_.size() > boxesBefore; }, "opened no box"},
        };
        for (const auto& s : seen) {
            ASSERT_NO_FATAL_FAILURE(Enter(Place::Cell3D));
            ASSERT_NO_FATAL_FAILURE(Enter(Place::UnlockedProgram));
            step_ = s.key;
            Xdotool(std::string("key --clearmodifiers ") + s.key);
            EXPECT_TRUE(PumpUntil(s.done, 20000)) << s.key << " in the unlocked program " << s.fault;
            ASSERT_NO_FATAL_FAILURE(EndStep(s.key));
            EXPECT_EQ(Editor()->GetWholeText(), text_) << s.key << " changed the program";
        }
    }
    // Saved with Ctrl+S: the file as it was opened.
    ASSERT_NO_FATAL_FAILURE(Enter(Place::UnlockedProgram));
    const auto saved = std::filesystem::last_write_time(path_);
    step_ = "Ctrl+S";
    Xdotool("key --clearmodifiers ctrl+s");
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::last_write_time(path_) != saved; }, 10000))
        << "Ctrl+S did not save the program";
    ASSERT_NO_FATAL_FAILURE(EndStep("Ctrl+S"));
    EXPECT_EQ(ReadBytes(path_), bytes_) << "the program's file changed";
    std::cout << "[ walked   ] " << pressed_ << " keys in " << took.elapsed() / 1000 << " s" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, MenuWalk,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter,
                                           ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(EveryProgram, KeyWalk,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter,
                                           ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(TwoMillsAndALathe, ProgramScreens,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Pelrouter, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(AMill, NewProgramPlace, ::testing::Values(ProgramId::Zormill),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(ALathe, TurretSwitchRoom, ::testing::Values(ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(AMillAndBothLathes, ProgramRoom,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
