// Program windows as a new user opens them in each control program, from a first start on the build tree's
// installation under a virtual X server: every new program window opens in front of the others, its title inside the
// client area, out from under the floating windows (the verification window, the panel, the jog bar) and clear of
// the 3D window's tool bar; also after the user moved the windows about, and after a restart that reopens them. A
// program window stays in front, and the active one, after an estimate or a verification (under a window manager).
// With WKAV_SCREENSHOTS naming a folder the screens are written there. On a virtual X server of its own: what is on
// top where, and which window is active, is no other test's to change.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <vector>
#include <string>

#include "core/base/IOperator.h"
#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CNCTedraView.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("programwindows_tests"));

void ShootWindowsScreen(const QString& name)
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

class ProgramWindows : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    ProgramWindows() : FirstStartFixture("programwindows") {}

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
        frame_ = app_->MainFrame();
        SetOperator(app_->Operator());
        frame_->show();
        PumpUntil([] { return false; }, 500);
    }
    CMDIOwnerDrawChildWnd* OpenProgram(const std::string& name)
    {
        const auto path = app_->DocumentsFolder() / name;
        if (!std::filesystem::exists(path)) std::ofstream(path) << "(" << name << ")\nG0 X0 Y0\nM30\n";
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        PumpUntil([] { return false; }, 300);
        return window;
    }
    // What covers a program window's title, as the screen shows it: whatever window is on top at points along the
    // title (another program window, a floating window, the logo), or the client area's edge.
    std::string CoveredBy(QMdiSubWindow* window) const
    {
        QCoreApplication::processEvents();
        QMdiArea* client = frame_->Client();
        const QRect place = window->geometry();
        const QRect title(place.topLeft() + QPoint(2, 2), QSize(place.width() - 4, 16));
        if (!client->viewport()->rect().contains(title)) return "the client area's edge";
        for (int i = 0; i <= 8; ++i) {
            const QPoint at = client->viewport()->mapToGlobal(QPoint(title.left() + title.width() * i / 8, title.center().y()));
            QWidget* top = QApplication::widgetAt(at);
            if (top && (top == window || window->isAncestorOf(top))) continue;
            return top ? "the window on top there: " + top->window()->windowTitle().toStdString() + " (" +
                             top->metaObject()->className() + ")"
                       : "nothing of the program on top there";
        }
        return {};
    }
    void ExpectInFront(CMDIOwnerDrawChildWnd* window, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(frame_->Client()->activeSubWindow(), window);
        EXPECT_EQ(CoveredBy(window), "") << window->windowTitle().toStdString();
        for (CMDIOwnerDrawChildWnd* program : frame_->DocumentFrames())
            EXPECT_FALSE(program->geometry().intersects(frame_->GraphicBarStrip()))
                << program->windowTitle().toStdString() << " covers the 3D window's tool bar";
    }

    CMainFrame* frame_ = nullptr;
};

TEST_P(ProgramWindows, ANewProgramWindowOpensInFrontWhereItCanBeSeen)
{
    const QString name = ProgramNameOf(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start());
    // One after the other, as the user opens them: the third one too, which once lay under the verification window.
    for (const char* program : {"first.nc", "second.nc", "third.nc"}) ExpectInFront(OpenProgram(program), program);
    ShootWindowsScreen("program-windows-" + name + "-third");

    // The user moves the program window down into the corner under the verification window: the next one opens
    // where it can be seen all the same.
    CMDIOwnerDrawChildWnd* moved = frame_->DocumentFrames().back();
    const QRect client = frame_->Client()->viewport()->rect();
    moved->setGeometry(client.right() - 300, client.bottom() - 120, 300, 120);
    frame_->Client()->setActiveSubWindow(moved);
    PumpUntil([] { return false; }, 200);
    CMDIOwnerDrawChildWnd* fourth = OpenProgram("fourth.nc");
    ExpectInFront(fourth, "after a move of the user's");

    ShootWindowsScreen("program-windows-" + name + "-after-a-move");

    // Closed and started again: the windows come back, none over the 3D window's tool bar, the active one in front.
    QMetaObject::invokeMethod(frame_, [this] { frame_->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    ASSERT_TRUE(RunUntilProgramCloses());
    EndProgram();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(frame_->DocumentFrames().size(), 4);
    auto* active = qobject_cast<CMDIOwnerDrawChildWnd*>(frame_->Client()->activeSubWindow());
    ExpectInFront(active ? active : frame_->DocumentFrames().back(), "after a restart");
    ExpectInFront(OpenProgram("fifth.nc"), "opened after the restart");
    ShootWindowsScreen("program-windows-" + name + "-restarted");
}

// A new program typed in and saved by Save As when the program asks at Exit is open again at the next start, as the
// programs open at Exit are; one left unsaved is not.
TEST_P(ProgramWindows, AProgramSavedWithSaveAsAtExitIsReopenedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMDIOwnerDrawChildWnd* kept = OpenProgram("kept.nc");
    ASSERT_NE(kept, nullptr);
    CMDIOwnerDrawChildWnd* fresh = frame_->NewDocument();
    ASSERT_NE(fresh, nullptr);
    fresh->Editor()->SetWholeText("G0 X1\nM30\n");
    fresh->Document()->SetModifiedFlag(true);
    const std::filesystem::path saved = app_->DocumentsFolder() / "typed-in.nc";
    fresh->askSaveName = [&saved](const SaveAsRequest&) { return saved.string(); };
    CMDIOwnerDrawChildWnd* dropped = frame_->NewDocument();
    dropped->Editor()->SetWholeText("G0 X2\n");
    dropped->Document()->SetModifiedFlag(true);
    dropped->askSaveName = [](const SaveAsRequest&) { return std::string(); };  // never a file dialog here
    std::vector<std::string> asked;
    app_->Operator()->SetMessageBoxAnswerer([&](const MessageBoxRequest& box) {
        asked.push_back(box.text);
        // Save the first one asked about, not the second.
        return box.buttons == MsgButtons::YesNoCancel ? (asked.size() == 1 ? AnswerYes : AnswerNo) : DefaultAnswer(box);
    });
    QMetaObject::invokeMethod(frame_, [this] { frame_->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    ASSERT_TRUE(RunUntilProgramCloses());
    EndProgram();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(std::filesystem::exists(saved));

    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> open;
    for (CMDIOwnerDrawChildWnd* window : frame_->DocumentFrames())
        open.push_back(window->Document()->Path().filename().string());
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::string>{"kept.nc", "typed-in.nc"}));
}

// After Program > Estimate Runtime and after a verification, each ended with the box that tells its result closed as
// a user closes it, the program window stays the active one and in front of the 3D window it overlaps: the next run
// shows its running line there. (The progress window takes the keyboard from the program while it shows, and a run's
// prompt gives it to the message bar's Continue; neither may hand it on to the 3D window.)
class ProgramWindowAfterARun : public ProgramWindows {};

TEST_P(ProgramWindowAfterARun, StaysInFrontOfThe3DWindow)
{
    const QString name = ProgramNameOf(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start());
    const bool lathe = GetParam() == ProgramId::Zorlathe || GetParam() == ProgramId::Kavlathe;
    const auto path = app_->DocumentsFolder() / "moves.nc";
    std::ofstream(path) << (lathe ? "(moves)\nG20 G90 G18\nG0 Z0.1 X0.9\nG1 Z-0.3 F5\nG1 X1.0\nG0 Z0.5 X1.5\nM2\n"
                                  : "(moves)\nG20 G90\nG0 X0.5 Y0.5 Z0.1\nG1 Z-0.02 F5\nG1 X1.0 Y0.8\nG0 Z0.5\nM2\n");
    CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
    ASSERT_NE(window, nullptr);
    // Over a part of the 3D window, as a user may have moved it.
    QMdiSubWindow* cell = frame_->GraphicFrame();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->isVisible());
    window->setGeometry(QRect(cell->geometry().center(), QSize(420, 300)));
    frame_->Client()->setActiveSubWindow(window);
    PumpUntil([] { return false; }, 300);
    ASSERT_NO_FATAL_FAILURE(ExpectInFront(window, "opened"));

    // The result box, closed with Enter once it shows.
    std::vector<std::string> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        boxes.push_back(box->text().toStdString());
        QTimer::singleShot(300, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    });
    closer.start(20);
    const std::pair<int, const char*> runs[] = {{cmd::EstimateRuntime, "estimate"}, {cmd::QuickVerify, "verify"}};
    for (const auto& [command, what] : runs) {
        SCOPED_TRACE(what);
        boxes.clear();
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(command));
        ASSERT_TRUE(PumpUntil([&boxes] {
            return !boxes.empty() && !IsRunInProgress() && !DocumentInUse() && !QApplication::activeModalWidget();
        })) << "the " << what << " did not end with its box";
        PumpUntil([] { return false; }, 500);  // the window manager gives the main window back its activation
        ShootWindowsScreen("program-window-after-" + QString(what) + "-" + name);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].find(command == cmd::EstimateRuntime ? "Estimated Time" : "Normal Program Stop"), 0u)
            << boxes[0];
        ExpectInFront(window, what);
        const QList<QMdiSubWindow*> stack = frame_->Client()->subWindowList(QMdiArea::StackingOrder);
        EXPECT_GT(stack.indexOf(window), stack.indexOf(cell)) << "the program window lies under the 3D window";
        EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget())) << "the keyboard is not the program's";
    }
}

INSTANTIATE_TEST_SUITE_P(AMillAndALathe, ProgramWindowAfterARun,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Zorlathe),
                         [](const ::testing::TestParamInfo<ProgramId>& info) {
                             return std::string(ProgramNameOf(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramWindows,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter,
                                           ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const ::testing::TestParamInfo<ProgramId>& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
