// Zormill started as a new user starts it, on the build tree's installation, on whatever screen the X
// server has: under each screen layout, no label, button or drawn text of the main window, Machine Info,
// the position window and the status bar needs more room than it has, and none is drawn smaller than 8
// points; and each screen layout shows the windows the guide names for it, none over another, each of a
// useful size. With WKAV_SCREENSHOTS naming a folder, the screen and those windows are written there as PNGs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QMdiArea>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <memory>
#include <sstream>

#include "apps/ControlProgramMain.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CCustomStatBar.h"
#include "shell/app/CDlgAbout.h"
#include "shell/app/CHelpWindow.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/base/TextCells.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/settings/CDlgOpenWs.h"
#include "tests/support/TextFit.h"
#include "tests/support/BuildTreeEnvironment.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("fit_tests"));

QString ShotFolder()
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    return folder ? QString::fromLocal8Bit(folder) : QString();
}

void Shoot(const QString& name, QWidget* widget)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString size = QString("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
    const QPixmap picture = widget ? widget->grab() : QGuiApplication::primaryScreen()->grabWindow(0);
    picture.save(folder + "/" + name + "-" + size + ".png");
}

TEST(TextFits, EveryLayoutOnThisScreen)
{
    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    char pattern[] = "/tmp/fittest-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    ShellEnvironment env = BuildTreeEnvironment(root);
    env.installOperator = false;
    RecordingOperator op;
    SetOperator(&op);
    // As the program starts: with its 3D window, its operator's bars and its dialogs.
    RegisterProgramParts();
    {
        auto app = std::make_unique<CWKAV32App>(ProgramBuildOf(ProgramId::Zormill), env);
        app->connectionChoice = [] { return int(kCtlInitSimulate); };
        ASSERT_TRUE(app->InitApplication());
        ASSERT_TRUE(app->InitInstance({"-MT"}));
        app->FinishStartupWork();  // the 3D cell, loaded once the window is shown
        CMainFrame* frame = app->MainFrame();
        // Its first start fills the screen's work area.
        EXPECT_EQ(frame->geometry(), frame->screen()->availableGeometry());
        ASSERT_NE(frame->OpenDocumentFile(app->DocumentsFolder() / "Samples" / "pocket.nc"), nullptr);
        frame->Commands().UpdateAll();
        frame->UpdateStatusPanes();
        const struct {
            int type;
            const char* name;
        } layouts[] = {{kRunScreen, "run-screen"}, {kRunAndEditScreen, "run-and-edit-screen"},
                       {kPreparationScreen, "preparation-screen"}};
        for (const auto& layout : layouts) {
            SCOPED_TRACE(layout.name);
            frame->SetScreen(layout.type);
            // The X server places and sizes the windows in its own time (later on a loaded machine), and the texts
            // follow their rooms: what is checked is the window once it has settled.
            std::vector<std::string> problems;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            do {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                problems.clear();
                CheckWindow(frame, problems);
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<CFloatFrame*>(top) && top->isVisible()) CheckWindow(top, problems);
            } while (!problems.empty() && std::chrono::steady_clock::now() < deadline);
            for (const std::string& p : problems) ADD_FAILURE() << p;
            Shoot(QString("zormill-%1").arg(layout.name), nullptr);
        }
        // The windows of the Help and File menus: the guide, the About box, the workspace dialog.
        app->OnHelp(false);
        Shoot("help", frame->HelpWindow());
        {
            CDlgAbout about(QString::fromStdString(app->Title()), "1.0.0", frame);
            about.show();
            CDlgOpenWs workspace(false, "ZORMILL", QString::fromStdString(app->DataFolder().string()), frame);
            workspace.show();
            QCoreApplication::processEvents();
            std::vector<std::string> problems;
            CheckWindow(&about, problems);
            CheckWindow(&workspace, problems);
            for (const std::string& p : problems) ADD_FAILURE() << p;
            Shoot("about", &about);
            Shoot("workspace", &workspace);
        }
        Shoot("machine-info", frame->MachineInfo());
        Shoot("position", frame->PositionView());
        Shoot("status-bar", frame->StatusBarPanes());
        app->ExitInstance();
    }
    SetOperator(nullptr);
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

// A window a layout names: where it stands on the screen and the least size that is of use.
struct NamedWindow {
    const char* name;
    QWidget* window;  // a floating frame or a window of the MDI client
    QSize least;
};

QRect ScreenRect(const QWidget* window)
{
    return window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// Each window shown, whole on the screen, of a useful size, and none over another.
void CheckNamedWindows(const std::vector<NamedWindow>& windows, std::vector<std::string>& problems)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const NamedWindow& w = windows[i];
        if (!w.window || !w.window->isVisible() || w.window->isMinimized()) {
            problems.push_back(std::string(w.name) + " is not shown");
            continue;
        }
        const QRect r = ScreenRect(w.window);
        std::ostringstream where;
        where << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (!screen.contains(r)) problems.push_back(std::string(w.name) + " leaves the screen at " + where.str());
        if (r.width() < w.least.width() || r.height() < w.least.height())
            problems.push_back(std::string(w.name) + " is too small to use: " + where.str());
        for (std::size_t j = 0; j < i; ++j) {
            const NamedWindow& other = windows[j];
            if (!other.window || !other.window->isVisible()) continue;
            const QRect both = r.intersected(ScreenRect(other.window));
            if (both.width() > 0 && both.height() > 0)
                problems.push_back(std::string(w.name) + " covers " + other.name + " (" + where.str() + ")");
        }
    }
}

QWidget* Floating(CMainFrame* frame, CMainFrame::Docking which)
{
    CDockFloat* bar = frame->DockingBar(which);
    return bar ? bar->FloatingFrame() : nullptr;
}

// Every screen layout of the Window menu shows the windows the guide names for it, side by side and of a
// useful size, on this screen; the pictures go to the screenshots.
TEST(ScreenLayouts, EachShowsTheWindowsTheGuideNames)
{
    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    char pattern[] = "/tmp/layouttest-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    ShellEnvironment env = BuildTreeEnvironment(root);
    env.installOperator = false;
    RecordingOperator op;
    SetOperator(&op);
    RegisterProgramParts();
    {
        auto app = std::make_unique<CWKAV32App>(ProgramBuildOf(ProgramId::Zormill), env);
        app->connectionChoice = [] { return int(kCtlInitSimulate); };
        ASSERT_TRUE(app->InitApplication());
        ASSERT_TRUE(app->InitInstance({"-MT"}));
        app->FinishStartupWork();  // the 3D cell, loaded once the window is shown
        CMainFrame* frame = app->MainFrame();
        ASSERT_NE(frame->GraphicFrame(), nullptr) << "Zormill's Runwell edition opens its 3D window at start";
        const auto samples = app->DocumentsFolder() / "Samples";
        ASSERT_NE(frame->OpenDocumentFile(samples / "drill.nc"), nullptr);
        CMDIOwnerDrawChildWnd* program = frame->OpenDocumentFile(samples / "pocket.nc");
        ASSERT_NE(program, nullptr);
        // Room to watch the cell; room for some 30 characters of a program on a dozen lines.
        const QSize cellWindow(320, 240);
        const QSize programWindow(250, 240);
        const NamedWindow panel{"the operator panel", Floating(frame, CMainFrame::Docking::Panel), {190, 220}};
        const NamedWindow jog{"the jog bar", Floating(frame, CMainFrame::Docking::Jog), {190, 200}};
        const NamedWindow info{"Machine Info", Floating(frame, CMainFrame::Docking::Info), {300, 130}};
        const NamedWindow verify{"the verification window", Floating(frame, CMainFrame::Docking::Verify), {190, 130}};
        const NamedWindow tallVerify{"the verification window", verify.window, {190, 300}};
        const NamedWindow cell{"the 3D window", frame->GraphicFrame(), cellWindow};
        const NamedWindow text{"the program window", program, programWindow};
        const struct {
            int type;
            const char* name;
            std::vector<NamedWindow> windows;
        } layouts[] = {
            {kPreparationScreen, "preparation-screen", {text, info, verify, panel, jog}},
            {kRunAndEditScreen, "run-and-edit-screen", {cell, text, info, verify, panel, jog}},
            {kRunScreen, "run-screen", {cell, info, tallVerify, panel}},
        };
        for (const auto& layout : layouts) {
            SCOPED_TRACE(layout.name);
            frame->SetScreen(layout.type);
            std::vector<std::string> problems;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            do {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                problems.clear();
                CheckNamedWindows(layout.windows, problems);
            } while (!problems.empty() && std::chrono::steady_clock::now() < deadline);
            for (const std::string& p : problems) ADD_FAILURE() << p;
            // The jog bar's place is the Preparation and Run And Edit screens'; the Run screen hides it.
            if (layout.type == kRunScreen) {
                EXPECT_FALSE(jog.window->isVisible());
            }
        }
        // The Graphic screen: the 3D window over the whole client, nothing floating over it.
        frame->SetScreen(kGraphicScreen);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_TRUE(frame->GraphicFrame()->isMaximized());
        EXPECT_EQ(frame->GraphicFrame()->size(), frame->Client()->viewport()->size());
        for (const NamedWindow& bar : {panel, jog, info, verify}) EXPECT_FALSE(bar.window->isVisible()) << bar.name;
        Shoot("zormill-graphic-screen", nullptr);
        // The program screen, tiled side by side: both programs shown whole, the bars out of the way.
        frame->Commands().Execute(cmd::TileVertically);
        std::vector<NamedWindow> tiled;
        for (CMDIOwnerDrawChildWnd* window : frame->DocumentFrames())
            tiled.push_back({"a program window", window, {300, 400}});
        ASSERT_EQ(tiled.size(), 2u);
        std::vector<std::string> problems;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            problems.clear();
            CheckNamedWindows(tiled, problems);
        } while (!problems.empty() && std::chrono::steady_clock::now() < deadline);
        for (const std::string& p : problems) ADD_FAILURE() << p;
        for (const NamedWindow& bar : {panel, jog, info, verify}) EXPECT_FALSE(bar.window->isVisible()) << bar.name;
        Shoot("zormill-program-screen", nullptr);
        app->ExitInstance();
    }
    SetOperator(nullptr);
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

}  // namespace
