// Program windows as a new user opens them in each control program, from a first start on the build tree's
// installation under a virtual X server: every new program window opens in front of the others, its title inside the
// client area, out from under the floating windows (the verification window, the panel, the jog bar) and clear of
// the 3D window's tool bar; also after the user moved the windows about, and after a restart that reopens them.
// With WKAV_SCREENSHOTS naming a folder the screens are written there. On a virtual X server of its own: what is on
// top where, and which window is active, is no other test's to change.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>
#include <fstream>
#include <vector>
#include <string>

#include "core/base/IOperator.h"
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

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramWindows,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter,
                                           ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const ::testing::TestParamInfo<ProgramId>& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
