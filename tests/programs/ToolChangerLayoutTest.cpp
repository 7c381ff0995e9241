// The Kavmill with its tool changer switched on from the Tools menu: the program restarts, and the tool changer's
// bar at the right edge takes its room from the screen the operator left, whose bars, logo and 3D window are laid
// out again beside it instead of standing over the docked position window; so too when the bar is hidden and shown.
// Switched off again, the program restarts without the bar; so does a start without the changer after a run that
// simulated it with its bar shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QToolBar>

#include <filesystem>
#include <string>
#include <vector>

#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CDockFloat.h"
#include "shell/state/DockState.h"
#include "tests/programs/BarsFit.h"
#include "tests/programs/FirstStartFixture.h"

namespace {

class ToolChangerLayout : public FirstStartFixture<> {
protected:
    ToolChangerLayout() : FirstStartFixture("atclayout") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        showModal_ = SetupDialogShowModal();
    }
    void TearDown() override
    {
        SetupDialogShowModal() = showModal_;
        FirstStartFixture::TearDown();
    }
    void Start(const std::vector<std::string>& arguments = {"-MT"})
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Kavmill, [this] {
            app_->startProcess = [this](const CWKAV32App::RestartCommand&) { return ++restarts_, true; };
            app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
                return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
            });
        }, arguments));
        SetOperator(app_->Operator());
        app_->MainFrame()->show();
        QCoreApplication::processEvents();
    }

    // Each bar the screen in force places stands at its place there, in the client area as it is now (no room kept
    // for a bar that has gone).
    static void ExpectBarsAtTheirPlaces(CMainFrame& frame)
    {
        ASSERT_TRUE(PumpUntil([&frame] { return !frame.PlacingLayout(); }, 15000));
        const int type = frame.ScreenType();
        ASSERT_TRUE(type >= kPreparationScreen && type <= kRunScreen) << type;
        for (const auto& [which, place] : frame.PlannedBars(type)) {
            const auto outer = frame.FloatingOuter(which);
            ASSERT_TRUE(outer) << int(which) << " not floating in view";
            EXPECT_EQ(*outer, place) << int(which);
        }
    }

    std::function<int(QDialog&)> showModal_;
    int restarts_ = 0;
};

TEST_F(ToolChangerLayout, TheChangersBarPushesTheScreensBarsLeftOfThePositionWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMainFrame* frame = app_->MainFrame();
    frame->SetScreen(kPreparationScreen);
    ASSERT_FALSE(frame->AtcBar()->isVisible());

    // Tools > Setup Tool Holder and ATC...: the changer switched on, the restart agreed to.
    bool shown = false;
    SetupDialogShowModal() = [&shown](QDialog& d) {
        auto* atc = qobject_cast<CDlgSetupATC*>(&d);
        if (!atc) return int(QDialog::Rejected);
        shown = true;
        d.show();
        d.findChild<QCheckBox*>()->click();
        d.findChild<QPushButton*>("1")->click();
        return d.result();
    };
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::SetupAtc));
    ASSERT_TRUE(shown);
    // The program's message loop ends as the main window closes for the restart.
    EXPECT_TRUE(RunUntilProgramCloses());
    EndProgram();
    EXPECT_EQ(restarts_, 1);

    ASSERT_NO_FATAL_FAILURE(Start());
    frame = app_->MainFrame();
    ASSERT_TRUE(frame->AtcBar()->isVisible()) << "the tool changer's bar shows at the first start with the changer";
    EXPECT_GE(ExpectFloatingBarsFit(*frame), 3u);
    ExpectLogoAndCellWindowFit(*frame);
    CDockFloat* position = frame->DockingBar(CMainFrame::Docking::Position);
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->IsDocked());

    // Tools > Tool Changer > ATC Control Bar: hidden and shown again, the screen follows the room it leaves.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "the bar shown again" : "the bar hidden");
        frame->Commands().UpdateAll();
        ASSERT_TRUE(frame->Commands().Execute(cmd::ViewAtcBar));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->AtcBar()->isVisible(), shown);
        EXPECT_GE(ExpectFloatingBarsFit(*frame), 3u);
        ExpectLogoAndCellWindowFit(*frame);
    }

    // Machine Info moved a little by the user: the screen is the user's own, the other bars still beside the changer's.
    CDockFloat* info = frame->DockingBar(CMainFrame::Docking::Info);
    ASSERT_TRUE(info && info->FloatingFrame());
    const QRect usersPlace = info->FloatingFrame()->OuterRect().translated(0, -30);
    info->EndTracking(usersPlace, usersPlace.center(), true);
    ASSERT_EQ(frame->ScreenType(), kCustomScreen);

    // Switched off again with the bar in sight: the program restarts without the changer, and its bar stays away (the
    // window state kept at the exit had it shown).
    ASSERT_TRUE(frame->Commands().Execute(cmd::SetupAtc));
    EXPECT_TRUE(RunUntilProgramCloses());
    EndProgram();
    EXPECT_EQ(restarts_, 2);
    ASSERT_NO_FATAL_FAILURE(Start());
    frame = app_->MainFrame();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->AtcBar()->isVisible()) << "the changer's bar with the changer switched off";
    // The room the bar took is the client area's again: the bars that stood against it stand against the client
    // area's right edge; the user's own place stays.
    const LayoutRect client = frame->LayoutInput().client;
    for (const auto which : {CMainFrame::Docking::Panel, CMainFrame::Docking::Jog}) {
        const auto outer = frame->FloatingOuter(which);
        ASSERT_TRUE(outer) << int(which);
        EXPECT_EQ(outer->x() + outer->width(), client.Right()) << int(which) << " off the client area's right edge";
    }
    EXPECT_EQ(frame->FloatingOuter(CMainFrame::Docking::Info), usersPlace);
}

// The changer simulated for a lesson ("-SIMATC" on the command line), its bar shown from the Tools menu, and File >
// Exit: the window state kept has the bar shown. Started again as usual, without the changer, the bar stays away.
TEST_F(ToolChangerLayout, TheBarKeptShownStaysAwayAtAStartWithoutTheChanger)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-MT", "-SIMATC"}));
    CMainFrame* frame = app_->MainFrame();
    ASSERT_FALSE(frame->AtcBar()->isVisible());
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::ViewAtcBar));
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->AtcBar()->isVisible());
    const std::filesystem::path ini = app_->ProgramIniPath();
    QMetaObject::invokeMethod(frame, [frame] { frame->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    ASSERT_TRUE(RunUntilProgramCloses());
    EndProgram();
    plat::Profile::Forget(ini);
    const DockState state = ReadDockState(plat::Profile(ini), "TBMain");
    const ControlBarState* kept = state.Bar(cmd::ViewAtcBar);  // the bar's id is its View command's
    ASSERT_TRUE(kept && kept->visible) << "the window state kept the bar hidden: nothing to keep away";

    ASSERT_NO_FATAL_FAILURE(Start());
    QCoreApplication::processEvents();
    EXPECT_FALSE(app_->MainFrame()->AtcBar()->isVisible()) << "the changer's bar without the changer";
    EXPECT_FALSE(RunCommand(cmd::ViewAtcBar)) << "the bar's menu entry without the changer";
    // The screen kept was laid out beside the bar: it is laid out again in the room the bar left.
    ExpectBarsAtTheirPlaces(*app_->MainFrame());
}

}  // namespace
