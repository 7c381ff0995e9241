// The main frame's screen layouts, the window state kept between runs, workspaces, settings backups,
// the recent files and help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/SecurityTable.h"
#include "platform/Profile.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CHelpWindow.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/RecentFileMenu.h"
#include "shell/base/CommandIds.h"
#include "shell/base/WindowFrame.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/settings/CDlgSaveDefault.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ScreenRects.h"
#include "tests/support/ShellRig.h"

namespace {

namespace fs = std::filesystem;
using Docking = CMainFrame::Docking;

QRect ToQRect(const LayoutRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrameStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Start();
    }
    void TearDown() override { Stop(); }

    void Start()
    {
        app = rig.Started();
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        // Within the offscreen screen (800 x 600): the floating bars are kept on it.
        frame->setGeometry(10, 10, 780, 560);
        frame->show();
        QCoreApplication::processEvents();
    }
    // Exit as the user exits (the window closes and keeps its state), then start again.
    void Restart()
    {
        Stop();
        Start();
    }
    void Stop()
    {
        if (!app) return;
        if (frame && frame->isVisible()) frame->close();
        app->ExitInstance();
        app.reset();
        frame = nullptr;
    }
    fs::path WriteProgram(const std::string& name, const std::string& text = "G0 X1\nM30\n")
    {
        const fs::path path = rig.root / "docs" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
    CDockFloat* Bar(Docking which) const { return frame->DockingBar(which); }

    ShellRig rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameStateFixture, FirstStartFillsTheWorkAreaWithThePreparationScreen)
{
    // The geometry set by the fixture came after the start: the start itself filled the work area.
    Stop();
    ShellRig fresh;
    auto first = fresh.Started();
    ASSERT_NE(first, nullptr);
    CMainFrame* main = first->MainFrame();
    EXPECT_EQ(main->frameGeometry(), main->screen()->availableGeometry()) << "the window's frame fills it";
    EXPECT_EQ(main->ScreenType(), kPreparationScreen);
    EXPECT_FALSE(main->DockingBar(Docking::Info)->IsDocked());
    EXPECT_TRUE(main->DockingBar(Docking::Info)->IsBarVisible());
    EXPECT_TRUE(main->DockingBar(Docking::Position)->IsDocked());
    EXPECT_FALSE(fs::exists(fresh.DataFolder() / "DefIni.ini"));
    main->close();
    first->ExitInstance();
    EXPECT_EQ(fresh.ReadProgramIni("WindowSettings", "WindowStateVersion"), "1");
}

TEST_F(FrameStateFixture, WindowMenuLayoutsAreAppliedAndSurviveARestart)
{
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunScreen));
    EXPECT_EQ(frame->ScreenType(), kRunScreen);
    const ScreenLayout expected = ComputeScreenLayout(kRunScreen, frame->LayoutInput());
    CDockFloat* info = Bar(Docking::Info);
    ASSERT_FALSE(info->IsDocked());
    EXPECT_TRUE(info->IsBarVisible());
    EXPECT_EQ(info->FloatingFrame()->frameGeometry(), ToQRect(expected.info.rect));
    EXPECT_EQ(frame->LogoWindow()->isVisible(), expected.logo.placed);
    const QRect placed = info->FloatingFrame()->frameGeometry();

    ASSERT_TRUE(frame->Commands().Execute(cmd::PreparationScreen));
    EXPECT_EQ(frame->ScreenType(), kPreparationScreen);
    EXPECT_NE(info->FloatingFrame()->frameGeometry(), placed);  // three fifths of the width now
    frame->Commands().Execute(cmd::RunScreen);
    Restart();
    EXPECT_EQ(frame->ScreenType(), kRunScreen);
    info = Bar(Docking::Info);
    ASSERT_FALSE(info->IsDocked());
    EXPECT_TRUE(info->IsBarVisible());
    EXPECT_EQ(info->FloatingFrame()->frameGeometry(), placed);
    // Moving a bar by hand makes the layout the user's own.
    info->EndTracking(placed.translated(5, -5), QPoint(-100, -100), true);
    EXPECT_EQ(frame->ScreenType(), kCustomScreen);
}

TEST_F(FrameStateFixture, DockingBarsMovedFloatedAndHiddenComeBack)
{
    Bar(Docking::Position)->DockAt(kDockBarLeft);
    Bar(Docking::Info)->PlaceFloating(QRect(100, 120, 420, 160), true);
    Bar(Docking::Info)->ShowBar(false);
    frame->StandardBar()->hide();
    frame->addToolBar(Qt::BottomToolBarArea, frame->AtcBar());
    frame->AtcBar()->show();
    Restart();
    EXPECT_TRUE(Bar(Docking::Position)->IsDocked());
    EXPECT_EQ(frame->dockWidgetArea(Bar(Docking::Position)), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(Bar(Docking::Position)->IsBarVisible());
    EXPECT_FALSE(Bar(Docking::Info)->IsDocked());
    EXPECT_FALSE(Bar(Docking::Info)->IsBarVisible());
    EXPECT_EQ(Bar(Docking::Info)->FloatingFrame()->OuterRect(), QRect(100, 120, 420, 160));
    EXPECT_TRUE(frame->StandardBar()->isHidden());
    EXPECT_EQ(frame->toolBarArea(frame->AtcBar()), Qt::BottomToolBarArea);
    EXPECT_FALSE(frame->AtcBar()->isHidden());
    // The View menu shows the hidden one again, in its frame.
    ASSERT_TRUE(frame->Commands().Execute(cmd::ViewMachineInfo));
    EXPECT_TRUE(Bar(Docking::Info)->IsBarVisible());
}

TEST_F(FrameStateFixture, DocumentsOpenAtExitAreReopened)
{
    const fs::path a = WriteProgram("A.NC"), b = WriteProgram("B.NC");
    CMDIOwnerDrawChildWnd* first = frame->OpenDocumentFile(a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(frame->OpenDocumentFile(b), nullptr);
    frame->NewDocument();  // untitled: not kept
    first->setGeometry(10, 12, 300, 200);
    Stop();
    EXPECT_EQ(rig.ReadProgramIni("NCDOC0", "FilePath"), fs::weakly_canonical(a).string());
    EXPECT_EQ(rig.ReadProgramIni("NCDOC1", "FilePath"), fs::weakly_canonical(b).string());
    EXPECT_EQ(rig.ReadProgramIni("NCDOC2", "FilePath"), "");
    // A third entry whose file has gone is skipped and cleared.
    rig.WriteProgramIni("NCDOC2", "WindowPos", "0,1,-1,-1,-1,-1,0,0,100,100");
    rig.WriteProgramIni("NCDOC2", "FilePath", (rig.root / "gone.nc").string());
    Start();
    const auto frames = frame->DocumentFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0]->Document()->Path(), fs::weakly_canonical(a));
    EXPECT_EQ(frames[0]->geometry(), QRect(10, 12, 300, 200));
    EXPECT_EQ(frames[1]->Document()->Path(), fs::weakly_canonical(b));
    for (const char* section : {"NCDOC0", "NCDOC1", "NCDOC2"}) {
        EXPECT_EQ(rig.ReadProgramIni(section, "WindowPos"), "") << section;
        EXPECT_EQ(rig.ReadProgramIni(section, "FilePath"), "") << section;
    }
}

// A run that ends without its exit (a crash: the window never closes, so nothing is kept) leaves the programs it
// opened again for the next start, at their places; a normal exit after that keeps them as usual, and a program whose
// file went meanwhile is left out.
TEST_F(FrameStateFixture, ProgramsOpenedAgainComeBackAfterARunThatEndedWithoutItsExit)
{
    const fs::path a = WriteProgram("A.NC"), b = WriteProgram("B.NC"), c = WriteProgram("C.NC");
    for (const fs::path& path : {a, b, c}) ASSERT_NE(frame->OpenDocumentFile(path), nullptr);
    frame->DocumentFrames()[0]->setGeometry(10, 12, 300, 200);
    Restart();
    ASSERT_EQ(frame->DocumentFrames().size(), 3);
    for (int crash = 0; crash < 2; ++crash) {
        SCOPED_TRACE(crash);
        // Ended as by a crash: no close, no window state written.
        app->ExitInstance();
        app.reset();
        frame = nullptr;
        if (crash == 1) fs::remove(c);
        Start();
        const auto frames = frame->DocumentFrames();
        ASSERT_EQ(frames.size(), crash == 0 ? 3 : 2);
        EXPECT_EQ(frames[0]->Document()->Path(), fs::weakly_canonical(a));
        EXPECT_EQ(frames[0]->geometry(), QRect(10, 12, 300, 200));
        EXPECT_EQ(frames[1]->Document()->Path(), fs::weakly_canonical(b));
    }
    Stop();
    EXPECT_EQ(rig.ReadProgramIni("NCDOC0", "FilePath"), fs::weakly_canonical(a).string());
    EXPECT_EQ(rig.ReadProgramIni("NCDOC1", "FilePath"), fs::weakly_canonical(b).string());
    EXPECT_EQ(rig.ReadProgramIni("NCDOC2", "FilePath"), "");
    Start();
    EXPECT_EQ(frame->DocumentFrames().size(), 2);
}

TEST_F(FrameStateFixture, ProgramWindowsComeBackStackedAsTheyWereLeft)
{
    const fs::path a = WriteProgram("A.NC"), b = WriteProgram("B.NC");
    CMDIOwnerDrawChildWnd* first = frame->OpenDocumentFile(a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(frame->OpenDocumentFile(b), nullptr);
    // A stand-in for the 3D window behind the program opened first, which the user brought to the front.
    auto* cell = new QMdiSubWindow;
    frame->Client()->addSubWindow(cell);
    cell->show();
    frame->SetGraphicFrame(cell);
    frame->Client()->setActiveSubWindow(first);
    cell->lower();
    ASSERT_EQ(frame->Client()->subWindowList(QMdiArea::StackingOrder).indexOf(first), 2);
    Stop();
    // Kept from the back to the front, with the 3D window's place among them.
    EXPECT_EQ(rig.ReadProgramIni("NCDOC0", "FilePath"), fs::weakly_canonical(b).string());
    EXPECT_EQ(rig.ReadProgramIni("NCDOC1", "FilePath"), fs::weakly_canonical(a).string());
    EXPECT_EQ(rig.ReadProgramIni("WindowSettings", "GraphicWindowOrder"), "0");
    Start();
    const QList<QMdiSubWindow*> stack = frame->Client()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(qobject_cast<CMDIOwnerDrawChildWnd*>(stack[0])->Document()->Path(), fs::weakly_canonical(b));
    EXPECT_EQ(qobject_cast<CMDIOwnerDrawChildWnd*>(stack[1])->Document()->Path(), fs::weakly_canonical(a));
    EXPECT_EQ(frame->Client()->activeSubWindow(), stack[1]) << "the window in front is the active one";
    Stop();

    // Stackings kept by hand, or by another version, that name no window or make no sense are passed over.
    EXPECT_EQ(CMainFrame::FloatingOrder("JogMain,,Nothing,JogMain,PanelMain;InfoMain,VerifyMain"),
              (std::vector<Docking>{Docking::Jog, Docking::Verify}));
    rig.WriteProgramIni("WindowSettings", "FloatWindowOrder", "InfoMain,Info,,,PanelMain,PanelMain");
    rig.WriteProgramIni("WindowSettings", "GraphicWindowOrder", "-12");
    Start();
    EXPECT_EQ(frame->DocumentFrames().size(), 2);
}

TEST_F(FrameStateFixture, WorkspaceRestoresDocumentsAndLayoutAndLeavesSecurityAlone)
{
    app->Profile()->WriteProfileString("Security", "Pwd", "teacher");
    ASSERT_NE(frame->OpenDocumentFile(WriteProgram("PART.NC")), nullptr);
    frame->SetScreen(kRunScreen);
    const QRect info = Bar(Docking::Info)->FloatingFrame()->frameGeometry();
    const fs::path workspace = rig.root / "docs" / "class1.ZORMILL";
    app->askWorkspace = [&](bool open, std::string& path, std::string& description) {
        path = workspace.string();
        if (!open) description = "Class 1\nVise at the left";
        return true;
    };
    app->SaveWorkspaceAs();
    plat::Profile saved(workspace);
    EXPECT_EQ(saved.GetString("Settings", "Description"), "Class 1||Vise at the left");
    EXPECT_FALSE(saved.HasKey("Security", "Pwd"));
    EXPECT_FALSE(saved.GetString("NCDOC0", "FilePath").empty());

    // A setting the machine writes at exit, different in the workspace: the workspace's is kept.
    plat::Profile(workspace).WriteString("CoordSys", "G92Offset", "0.5,0.25,0");
    // Meanwhile the documents close, the bars dock and the administrator changes the password.
    for (CMDIOwnerDrawChildWnd* f : frame->DocumentFrames()) f->close();
    Bar(Docking::Info)->Dock(false);
    app->Profile()->WriteProfileString("Security", "Pwd", "changed");
    rig.op.QueueAnswer(AnswerYes);
    app->OpenWorkspace();
    EXPECT_TRUE(app->AppFlags() & kAppSettingsReadOnly);
    EXPECT_TRUE(app->AppFlags() & kAppRestart);
    ASSERT_TRUE(PumpUntil([&] { return !frame->isVisible(); }));  // the exit command closes the window
    app->ExitInstance();
    const auto& trace = app->exitTrace;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "restart"), trace.end());
    app.reset();
    Start();
    ASSERT_EQ(frame->DocumentFrames().size(), 1);
    EXPECT_EQ(frame->DocumentFrames()[0]->Document()->Path().filename(), "PART.NC");
    ASSERT_FALSE(Bar(Docking::Info)->IsDocked());
    EXPECT_EQ(Bar(Docking::Info)->FloatingFrame()->frameGeometry(), info);
    EXPECT_EQ(rig.ReadProgramIni("Security", "Pwd"), "changed");
    EXPECT_EQ(rig.ReadProgramIni("CoordSys", "G92Offset"), "0.5,0.25,0");
}

TEST_F(FrameStateFixture, FailedWorkspaceOpenIsReportedAndChangesNothing)
{
    const std::string before = Bytes(app->ProgramIniPath());
    app->askWorkspace = [&](bool, std::string& path, std::string&) {
        path = (rig.root / "missing.ZORMILL").string();
        return true;
    };
    rig.op.QueueAnswer(AnswerYes);
    app->OpenWorkspace();
    ASSERT_FALSE(rig.BoxTexts().empty());
    EXPECT_NE(rig.BoxTexts().back().find("could not be opened"), std::string::npos);
    EXPECT_FALSE(app->AppFlags() & kAppRestart);
    EXPECT_EQ(Bytes(app->ProgramIniPath()), before);
}

// A program killed after its first start (no exit, nothing saved) starts again without a warning: the first start
// wrote its security table at once.
TEST_F(FrameStateFixture, AFirstStartKeepsItsSecurityTableAtOnce)
{
    const fs::path table = rig.DataFolder() / "Security.dat";
    ASSERT_TRUE(fs::exists(table));
    SecurityTable read;
    EXPECT_TRUE(read.Load(table));
    EXPECT_EQ(read.IsAllowed(cmd::Preferences), 1);
}

TEST_F(FrameStateFixture, SettingsBackupsRoundTripAndFactoryDefaultsRestore)
{
    app->Security().SetMode(1);  // the administrator: the security settings too
    const fs::path data = rig.DataFolder();
    fs::copy_file(data / "Security.fib", data / "Security.dat", fs::copy_options::overwrite_existing);
    app->Profile()->WriteUiInt("Preferences", "QuickRun", 0);
    frame->askSaveDefaults = [](SettingsChoice& c) {
        c.applicationSettings = c.securitySettings = true;
        return int(CDlgSaveDefault::kSave);
    };
    frame->SaveSettingsCommand();
    EXPECT_EQ(frame->StatusText(), "The selected settings have been saved");
    const std::string ui = Bytes(data / "WZORMILL.INI"), security = Bytes(data / "Security.dat");
    EXPECT_EQ(Bytes(data / "WZORMILL.INB"), ui);
    EXPECT_EQ(Bytes(data / "Security.DAB"), security);

    // Changed, then restored from the user's defaults: the same bytes, the preferences read again.
    app->Profile()->WriteUiInt("Preferences", "QuickRun", 1);
    app->Prefs().quickRun = 1;
    CDlgRestore::Choice asked;
    frame->askRestoreDefaults = [&](CDlgRestore::Choice& c) {
        asked = c;
        c.applicationSettings = c.securitySettings = true;
        c.source = 0;
        return int(CDlgRestore::kRestore);
    };
    frame->RestoreSettingsCommand();
    EXPECT_EQ(frame->StatusText(), "The selected settings have been restored");
    EXPECT_EQ(Bytes(data / "WZORMILL.INI"), Bytes(data / "WZORMILL.INB"));
    EXPECT_EQ(Bytes(data / "Security.dat"), security);
    EXPECT_EQ(app->Prefs().quickRun, 0);
    // The boxes no backup holds are never offered.
    EXPECT_FALSE(asked.controlSetup || asked.windowPositions || asked.toolLibrary);

    // The factory's defaults.
    frame->askRestoreDefaults = [](CDlgRestore::Choice& c) {
        c.applicationSettings = true;
        c.securitySettings = false;
        c.source = 1;
        return int(CDlgRestore::kRestore);
    };
    frame->RestoreSettingsCommand();
    EXPECT_EQ(Bytes(data / "WZORMILL.INI"), Bytes(data / "WZORMILL.FIB"));
    // "Restore &All" from missing user defaults reports what it could not restore, and only that.
    fs::permissions(data / "WZORMILL.INB", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove(data / "WZORMILL.INB");
    frame->askRestoreDefaults = [](CDlgRestore::Choice& c) {
        c.source = 0;
        return int(CDlgRestore::kRestoreAll);
    };
    frame->RestoreSettingsCommand();
    ASSERT_FALSE(rig.BoxTexts().empty());
    EXPECT_EQ(rig.BoxTexts().back(), "Error restoring the following setting(s):\n- Other Settings");
}

TEST_F(FrameStateFixture, RecentFilesHoldTheLastEight)
{
    for (int i = 1; i <= 10; ++i) ASSERT_NE(frame->OpenDocumentFile(WriteProgram("P" + std::to_string(i) + ".NC")), nullptr);
    const auto& files = frame->RecentFiles()->List().Files();
    ASSERT_EQ(files.size(), 8u);
    EXPECT_EQ(files.front().filename(), "P10.NC");
    EXPECT_EQ(files.back().filename(), "P3.NC");
    QAction* item = frame->RecentFiles()->Item(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().startsWith("&1 "));
    EXPECT_EQ(item->objectName(), "57616");
    for (CMDIOwnerDrawChildWnd* f : frame->DocumentFrames()) f->close();
    Restart();
    EXPECT_EQ(frame->RecentFiles()->List().Files().size(), 8u);
    // Choosing one opens it.
    frame->RecentFiles()->Item(2)->trigger();
    ASSERT_FALSE(frame->DocumentFrames().isEmpty());
}

TEST_F(FrameStateFixture, HelpAndF1OpenTheGuide)
{
    EXPECT_EQ(frame->Commands().Action(cmd::Help)->shortcut(), QKeySequence("F1"));
    ASSERT_TRUE(frame->Commands().Execute(cmd::Help));
    CHelpWindow* help = frame->HelpWindow();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "index.html");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("User's guide"));
    // A new Stillwell Zormill opens its own edition's guide, which has no 3D cell chapter.
    EXPECT_EQ(help->Folder().filename(), "zormill_b_help");
    EXPECT_FALSE(help->Browser()->toPlainText().contains("The 3D cell"));
    EXPECT_EQ(help->geometry().left(), frame->geometry().left() + 200);
    EXPECT_EQ(help->geometry().width(), frame->geometry().width() - 200);
    ASSERT_TRUE(frame->Commands().Execute(cmd::HelpIndex));
    EXPECT_EQ(help->CurrentPage(), "keywords.html");
}

TEST_F(FrameStateFixture, TileVerticallySetsProgramsSideBySide)
{
    CMDIOwnerDrawChildWnd* a = frame->NewDocument();
    CMDIOwnerDrawChildWnd* b = frame->NewDocument();
    ASSERT_TRUE(frame->Commands().Execute(cmd::TileVertically));
    EXPECT_EQ(frame->ScreenType(), kProgramScreen);
    const QRect area = frame->Client()->viewport()->rect();
    EXPECT_EQ(a->geometry().height(), area.height());
    EXPECT_EQ(b->geometry().height(), area.height());
    EXPECT_EQ(a->geometry().width() + b->geometry().width(), area.width());
    EXPECT_NE(a->geometry().left(), b->geometry().left());
    ASSERT_TRUE(frame->Commands().Execute(cmd::TileHorizontally));
    EXPECT_EQ(a->geometry().width(), area.width());
    EXPECT_EQ(a->geometry().height() + b->geometry().height(), area.height());
}

TEST_F(FrameStateFixture, ProgramWindowsFollowAndLeaveTheLayouts)
{
    frame->SetScreen(kPreparationScreen);
    CMDIOwnerDrawChildWnd* a = frame->NewDocument();
    CMDIOwnerDrawChildWnd* b = frame->NewDocument();
    // Opened under a layout, a program window takes its place in it, a title below the one opened before.
    const ScreenLayout layout = ComputeScreenLayout(kPreparationScreen, frame->LayoutInput());
    EXPECT_EQ(a->geometry(), ToQRect(layout.documentFrame.rect));
    EXPECT_EQ(b->geometry(), ToQRect(layout.documentFrame.rect).adjusted(0, TitleStep(b), 0, 0));
    // The activations of a window while it opens (the frame places it) lay no screen out over its place.
    EXPECT_EQ(frame->ScreenType(), kPreparationScreen);
    frame->Client()->setActiveSubWindow(a);
    // Moved about, the layout is the user's own.
    for (int i = 0; i < 3; ++i) a->move(a->pos() + QPoint(3, 3));
    EXPECT_EQ(frame->ScreenType(), kCustomScreen);
    // Maximised and restored: kept in "Settings"/"AppFlags".
    a->showMaximized();
    EXPECT_FALSE(app->PersistedFlags() & kPersistRestored);
    a->showNormal();
    EXPECT_TRUE(app->PersistedFlags() & kPersistRestored);
    Stop();
    EXPECT_EQ(std::stoi(rig.ReadProgramIni("Settings", "AppFlags")) & 0x10000, 0x10000);
}

// A layout over Cascade lays every program window at its place of the program window: those behind a title apart from
// the top, in the order their titles stood, each as wide as the place and down to its bottom; the active one whole below
// their titles; each in front of those above it, so that every title shows.
TEST_F(FrameStateFixture, ALayoutOverCascadeLaysTheProgramWindowsOnAStaircaseOfTitles)
{
    QList<CMDIOwnerDrawChildWnd*> windows;
    for (int i = 0; i < 4; ++i) windows.append(frame->NewDocument());
    ASSERT_TRUE(frame->Commands().Execute(cmd::Cascade));
    // The second one brought forward, as a click on it does.
    frame->Client()->setActiveSubWindow(windows[1]);
    ASSERT_EQ(frame->ActiveDocumentFrame(), windows[1]);
    ASSERT_TRUE(frame->Commands().Execute(cmd::PreparationScreen));
    const QRect place = ToQRect(ComputeScreenLayout(kPreparationScreen, frame->LayoutInput()).documentFrame.rect);
    const int step = TitleStep(windows[0]);
    const QList<CMDIOwnerDrawChildWnd*> staircase{windows[0], windows[2], windows[3], windows[1]};
    for (int i = 0; i < staircase.size(); ++i)
        EXPECT_EQ(staircase[i]->geometry(), place.adjusted(0, i * step, 0, 0)) << staircase[i]->windowTitle().toStdString();
    QList<QMdiSubWindow*> stacked;
    for (QMdiSubWindow* w : frame->Client()->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible()) stacked.append(w);
    EXPECT_EQ(stacked, (QList<QMdiSubWindow*>{windows[0], windows[2], windows[3], windows[1]}));
    EXPECT_EQ(frame->ActiveDocumentFrame(), windows[1]);
}

TEST_F(FrameStateFixture, DesktopSessionDoesNotEndUnderARunningProgram)
{
    MachineContext* context = app->Control()->Context();
    EXPECT_TRUE(frame->QueryEndSession());
    context->flags.fetch_or(kFlagRunning);
    EXPECT_FALSE(frame->QueryEndSession());
    context->flags.fetch_and(~uint32_t(kFlagRunning));
}

TEST_F(FrameStateFixture, PartTimerFromTheRunTimingAndIoPrompts)
{
    MachineContext* context = app->Control()->Context();
    CMachineInfoView* info = frame->MachineInfo();
    info->OnRunModeEnter(1);
    context->runTiming = {100, 2, 90, 10};  // two parts done, the last ended at 100 s; the run began at 10 s
    info->UpdateTimer(400);
    EXPECT_EQ(info->TimerText(), "Time 05:00  :  (2) Parts in 00:06:30");
    context->runTiming = {100, 0, 0, 100};
    info->UpdateTimer(165);
    EXPECT_EQ(info->TimerText(), "Part Time 01:05");
    // Paused from 170 s until the tick at 230 s sees the run going on: the timer stands meanwhile, and the
    // minute paused is left out afterwards.
    context->flags.fetch_or(kFlagPaused);
    info->UpdateTimer(170);
    info->UpdateTimer(229);
    EXPECT_EQ(info->TimerText(), "Part Time 01:05");
    context->flags.fetch_and(~uint32_t(kFlagPaused));
    info->UpdateTimer(230);
    EXPECT_EQ(info->TimerText(), "Part Time 01:10");
    info->UpdateTimer(240);
    EXPECT_EQ(info->TimerText(), "Part Time 01:20");
    context->stopCode.store(2);  // stopped: the timer stands
    info->UpdateTimer(300);
    EXPECT_EQ(info->TimerText(), "Part Time 01:20");
    context->stopCode.store(0);
    info->OnRunModeEnter(0);
    // The axis texts of Machine Info follow the position window's rows.
    EXPECT_EQ(info->AxisText(0).toStdString(), frame->PositionView()->RowText(0));
    // The I/O bars' prompts: what an output does and its state.
    if (const int bit = GetOutputBit(0); bit >= 0) {
        EXPECT_TRUE(frame->IoButtonPrompt(cmd::OutputToggle).startsWith("Turns on and off the "));
        EXPECT_EQ(frame->IoButtonTip(cmd::OutputToggle).toStdString(), GetOutputDesc(bit).substr(0, 80));
    }
    EXPECT_TRUE(frame->IoButtonPrompt(cmd::OutputToggle + 127).isEmpty());
    EXPECT_TRUE(frame->IoButtonTip(cmd::InputToggle + 127).isEmpty());
    EXPECT_TRUE(frame->IoButtonPrompt(cmd::Stop).isEmpty());
}

// Each layout of the Window menu gives one screen whatever came before it: applied over every layout, itself included,
// it puts every bar, the logo and the program window where it puts them right after a first start. The walk applies
// each layout once right after each layout (an Euler circuit over the layouts' ordered pairs). A mill, and a lathe,
// whose layouts float the position window too (its Run screen widens it over Machine Info).
class OneScreenPerLayout : public ::testing::TestWithParam<ProgramId> {
protected:
    static constexpr int kLayouts[] = {cmd::PreparationScreen, cmd::RunEditScreen,    cmd::RunScreen, cmd::GraphicScreen,
                                       cmd::TileHorizontally,  cmd::TileVertically, cmd::Cascade};
    static constexpr int kCount = int(std::size(kLayouts));

    // A first start (the Preparation screen) in a window of the fixture's size, a program open.
    struct Started {
        explicit Started(ProgramId program) : rig(program, 1)
        {
            app = rig.Started();
            if (!app) return;
            frame = app->MainFrame();
            frame->setGeometry(10, 10, 780, 560);
            frame->show();
            QCoreApplication::processEvents();
            frame->SetScreen(kPreparationScreen);
            frame->NewDocument();
            QCoreApplication::processEvents();
        }
        ~Started()
        {
            if (!app) return;
            frame->close();
            app->ExitInstance();
        }
        void Apply(int command)
        {
            frame->Commands().UpdateAll();
            ASSERT_TRUE(frame->Commands().Execute(command)) << command;
            QCoreApplication::processEvents();
        }
        ShellRig rig;
        std::unique_ptr<CWKAV32App> app;
        CMainFrame* frame = nullptr;
    };

    // What a screen is: each docking window's place or state, the logo's and each window of the client area's. (In this
    // window, smaller than the programs', Machine Info's place is narrower than its face, which a frame in view keeps
    // and a frame shown again does not: its width is left out. The Graphic screen's 3D window, which this rig does not
    // make, covers the program windows: their places there are left out.)
    static std::string ScreenOf(CMainFrame& frame, int command)
    {
        static const char* const names[] = {"position", "jog", "verify", "panel", "info"};
        std::ostringstream out;
        for (int i = 0; i < CMainFrame::kDockingCount; ++i) {
            const CDockFloat* bar = frame.DockingBar(Docking(i));
            if (!bar) continue;
            out << names[i] << ": ";
            if (!bar->IsBarVisible())
                out << "hidden";
            else if (bar->IsDocked())
                out << "docked " << bar->DockBarId() << " " << Text(GlobalRect(bar));
            else if (const auto outer = frame.FloatingOuter(Docking(i)))
                out << "floating " << (Docking(i) == Docking::Info ? Text(outer->adjusted(0, 0, -outer->width(), 0))
                                                                   : Text(*outer));
            out << "\n";
        }
        const CDlgLogo* logo = frame.LogoWindow();
        out << "logo: " << (logo->isVisible() ? Text(GlobalRect(logo)) : "hidden") << "\n";
        if (command == cmd::GraphicScreen) return out.str();
        for (const QMdiSubWindow* window : frame.Client()->subWindowList())
            out << window->windowTitle().toStdString() << ": "
                << (!window->isVisible()     ? "hidden"
                    : window->isMaximized() ? "maximised"
                    : window->isMinimized() ? "minimised"
                                            : Text(window->geometry()))
                << "\n";
        return out.str();
    }
};

TEST_P(OneScreenPerLayout, EachLayoutOverEveryLayoutGivesTheScreenItGivesAfterAFirstStart)
{
    std::string screens[kCount];
    for (int i = 0; i < kCount; ++i) {
        Started first(GetParam());
        ASSERT_NE(first.app, nullptr);
        ASSERT_NO_FATAL_FAILURE(first.Apply(kLayouts[i]));
        screens[i] = ScreenOf(*first.frame, kLayouts[i]);
    }
    // Every ordered pair once: from each layout, its next successor not walked yet, until none is left.
    std::vector<int> walk, stack{0};
    int next[kCount] = {};
    while (!stack.empty()) {
        const int at = stack.back();
        if (next[at] < kCount) {
            stack.push_back(next[at]++);
        } else {
            walk.push_back(at);
            stack.pop_back();
        }
    }
    std::reverse(walk.begin(), walk.end());
    ASSERT_EQ(walk.size(), std::size_t(kCount * kCount + 1));
    Started started(GetParam());
    ASSERT_NE(started.app, nullptr);
    for (std::size_t n = 1; n < walk.size(); ++n) {
        ASSERT_NO_FATAL_FAILURE(started.Apply(kLayouts[walk[n]]));
        EXPECT_EQ(ScreenOf(*started.frame, kLayouts[walk[n]]), screens[walk[n]])
            << "layout " << kLayouts[walk[n]] << " over layout " << kLayouts[walk[n - 1]];
    }
}

INSTANTIATE_TEST_SUITE_P(AMillAndALathe, OneScreenPerLayout, ::testing::Values(ProgramId::Zormill, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zormill ? "zormill" : "kavlathe"; });

}  // namespace
