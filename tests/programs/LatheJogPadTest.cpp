// The Kavlathe's jog pad over the turret switched on and off again, as a teacher meets it from a first start under a
// window manager: Setup Tool Turret's switch restarts the program each time, and a File > Exit and a start follow.
// After each start the pad's four arrows are grabbed and their pictures and tips compared with the first start's: X+ on
// the up arrow, X- down, Z- left, Z+ right, with the turret as with the tool post. With WKAV_SCREENSHOTS naming a
// folder the arrows of each start, and the screen, are pictured there.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <cstdlib>
#include <map>
#include <string>

#include "dialogs/operating/CDlgJog.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/widgets/CODCheckBox.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/RestartRequests.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("lathejogpad_tests"));

// The pad's arrows (up, down, left, right) and the tips a new lathe gives them.
const std::map<int, std::string> kNewLatheTips = {
    {1080, "Jog X+"}, {1082, "Jog X-"}, {1078, "Jog Z-"}, {1075, "Jog Z+"}};

// The arrows as the pad shows them: each one's picture and the short tip its pointer gets.
struct PadFace {
    std::map<int, QImage> arrows;
    std::map<int, std::string> tips;
};

class LatheJogPad : public FirstStartFixture<> {
protected:
    LatheJogPad() : FirstStartFixture("lathejogpad") {}

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Kavlathe, [this] {
            app_->startProcess = [](const CWKAV32App::RestartCommand&) { return true; };
        }));
        app_->MainFrame()->show();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        pad_ = app_->MainFrame()->findChild<CDlgJog*>();
        ASSERT_NE(pad_, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return pad_->isVisible(); }, 20000)) << "the jog pad is not shown";
    }
    // The turret switched in Setup Tool Turret: the program closes and is started again.
    void SwitchTheTurret()
    {
        SwitchTurret(*app_);
        ASSERT_TRUE(RunUntilProgramCloses()) << "the program did not close to restart";
        EndProgram();
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    PadFace Face(const char* when) const
    {
        PadFace face;
        for (const auto& [id, tip] : kNewLatheTips) {
            CODCheckBox* arrow = pad_->Button(id);
            if (!arrow) continue;
            face.arrows[id] = arrow->grab().toImage();
            QString text;
            pad_->GetToolTipText(arrow, text);
            face.tips[id] = text.section('\n', 1).toStdString();
        }
        Shoot(face, when);
        return face;
    }
    // The four arrows side by side as <when>.png under jogpad-kavlathe.
    static void Shoot(const PadFace& face, const char* when)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder || face.arrows.empty()) return;
        QDir().mkpath(folder);
        // (The window manager frames and the program paints what it shows.)
        PumpUntil([] { return false; }, 1500);
        const QSize one = face.arrows.begin()->second.size();
        const int count = int(face.arrows.size());
        QImage row((one.width() + 8) * count, one.height(), QImage::Format_RGB32);
        row.fill(Qt::white);
        QPainter painter(&row);
        int x = 0;
        for (const int id : {1080, 1082, 1078, 1075}) {
            if (!face.arrows.count(id)) continue;
            painter.drawImage(x, 0, face.arrows.at(id));
            x += face.arrows.at(id).width() + 8;
        }
        painter.end();
        row.save(QString("%1/jogpad-kavlathe-%2.png").arg(folder, when));
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("%1/jogpad-kavlathe-%2-screen.png").arg(folder, when));
    }
    static void ExpectSame(const PadFace& first, const PadFace& now, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(now.tips, first.tips);
        for (const auto& [id, picture] : first.arrows) {
            ASSERT_TRUE(now.arrows.count(id)) << "arrow " << id << " is gone";
            EXPECT_TRUE(now.arrows.at(id) == picture) << "arrow " << id << " looks otherwise than at the first start";
        }
    }

    CDlgJog* pad_ = nullptr;
};

TEST_F(LatheJogPad, TheArrowsKeepTheirDirectionsOverTheTurretSwitchedOnAndOffAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const PadFace first = Face("first-start");
    EXPECT_EQ(first.tips, kNewLatheTips);
    ASSERT_EQ(first.arrows.size(), 4u);

    ASSERT_NO_FATAL_FAILURE(SwitchTheTurret());
    ASSERT_TRUE(app_->MainFrame()->AtcBar() && app_->MainFrame()->AtcBar()->isVisible()) << "the turret is on";
    ExpectSame(first, Face("turret-on"), "with the turret on");

    ASSERT_NO_FATAL_FAILURE(SwitchTheTurret());
    ASSERT_FALSE(app_->MainFrame()->AtcBar() && app_->MainFrame()->AtcBar()->isVisible()) << "the turret is off";
    ExpectSame(first, Face("turret-off"), "with the turret switched off again");

    // File > Exit and a start.
    CMainFrame* frame = app_->MainFrame();
    QMetaObject::invokeMethod(frame, [frame] { frame->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    ASSERT_TRUE(RunUntilProgramCloses()) << "File > Exit did not close the program";
    EndProgram();
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectSame(first, Face("started-again"), "started again after the turret was switched on and off");
}

}  // namespace
