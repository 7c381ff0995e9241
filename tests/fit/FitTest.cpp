// Zormill started as a new user starts it, on the build tree's installation, on whatever screen the X
// server has: under each screen layout, no label, button or drawn text of the main window, Machine Info,
// the position window and the status bar needs more room than it has, and none is drawn smaller than 8
// points. With WKAV_SCREENSHOTS naming a folder, the screen and those windows are written there as PNGs.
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
#include "shell/base/TextCells.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/settings/CDlgOpenWs.h"
#include "tests/support/TextFit.h"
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
    ShellEnvironment env;
    env.programFolder = std::filesystem::path(WKAV_BINARY_DIR) / "apps";
    env.roots.commonFiles = std::filesystem::path(WKAV_BINARY_DIR) / "share";
    env.roots.userData = root / "data";
    env.roots.userDocuments = root / "docs";
    env.roots.commonData = root / "common-data";
    env.roots.commonDocuments = root / "common-docs";
    env.runtimeFolder = root / "run";
    std::filesystem::create_directories(env.runtimeFolder);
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

}  // namespace
