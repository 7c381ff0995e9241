// The Kavmill with its tool changer switched on as a user does it (Tools > Setup Tool Holder and ATC, the restart
// agreed to), homed with Set/Check Home's Use Current, its stations never taught. A program's change to tool 1 asks to
// go on at the untaught stations and for the configuration (an empty spindle), has tool 1 placed in station 1, and
// stops there: the spindle never reached the station, so tool 1 stays in it. Machine Info and Configure ATC then show
// no tool in the spindle and no station in use, and the settings kept say the same. File > Exit asks to restore the
// safe state (the station is still raised) in a box owned by the main window and stacked in front of it while it
// still stands, and nothing more.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/tools/CDlgATCCfg.h"
#include "dialogs/tools/CStationCombo.h"
#include "platform/Profile.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/documents/NCDocFrame.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include "tests/support/XTopWindows.h"
#undef Bool
#undef Status
#undef None

namespace {

class ToolChangerFailure : public FirstStartFixture<> {
protected:
    ToolChangerFailure() : FirstStartFixture("atcfailure") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        showModal_ = SetupDialogShowModal();
    }
    void TearDown() override
    {
        dialogs_.Stop();
        SetupDialogShowModal() = showModal_;
        FirstStartFixture::TearDown();
        EXPECT_TRUE(dialogs_.Empty()) << "a dialog the test waited for never showed";
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Kavmill, [this] {
            app_->startProcess = [this](const CWKAV32App::RestartCommand&) { return ++restarts_, true; };
        }));
        frame_ = app_->MainFrame();
        frame_->show();
        context_ = app_->Control()->Context();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        QCoreApplication::processEvents();
    }
    // A program run from the Program menu to its end; the prompts of the message bar are answered with F5.
    bool RunProgramText(const std::string& name, const std::string& text)
    {
        const auto path = app_->DocumentsFolder() / name;
        std::ofstream(path, std::ios::binary) << text;
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        if (!window) return false;
        frame_->Client()->setActiveSubWindow(window);
        if (!RunCommand(cmd::RunContinue)) return false;
        return PumpUntil([this] {
            if (frame_->MessageBar()->PauseShown()) {
                prompts_.push_back(frame_->MessageBar()->MessageButton()->Shown().toStdString());
                RunCommand(cmd::RunContinue);
            }
            return !IsRunInProgress() && !DocumentInUse();
        });
    }

    std::function<int(QDialog&)> showModal_;
    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    std::vector<std::string> boxes_;
    std::vector<std::string> prompts_;
    ModalDialogQueue dialogs_;
    int restarts_ = 0;
};

TEST_F(ToolChangerFailure, AfterAStopAtAnUntaughtStationTheTrueToolShowsAndTheExitsBoxStandsInFront)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Tools > Setup Tool Holder and ATC...: the changer switched on, the restart agreed to.
    SetupDialogShowModal() = [](QDialog& d) {
        if (!qobject_cast<CDlgSetupATC*>(&d)) return int(QDialog::Rejected);
        d.show();
        d.findChild<QCheckBox*>()->click();
        d.findChild<QPushButton*>("1")->click();
        return d.result();
    };
    ASSERT_TRUE(RunCommand(cmd::SetupAtc));
    EXPECT_TRUE(RunUntilProgramCloses());
    EndProgram();
    ASSERT_EQ(restarts_, 1);
    SetupDialogShowModal() = showModal_;

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(IsAtcActive(), 1);
    AtcState* changer = context_->toolChanger;
    ASSERT_NE(changer, nullptr);
    dialogs_.On<CDlgRefPt>([](CDlgRefPt& d) { d.findChild<QAbstractButton*>("1013")->click(); });
    ASSERT_TRUE(RunCommand(cmd::SetCheckHome));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));

    // The run asks to go on at the untaught stations (Yes), then for the configuration: the spindle is empty.
    std::optional<bool> radiosOffAtStart;
    dialogs_.On<CDlgATCCfg>([&radiosOffAtStart](CDlgATCCfg& d) {
        bool off = true;
        for (int i = 0; i < 5; ++i) off = off && !d.InUse(i)->isEnabled();
        radiosOffAtStart = off;
        d.findChild<QPushButton*>("1")->click();
    });
    boxes_.clear();
    ASSERT_TRUE(RunProgramText("change.nc", "G20 G90\nM6 T1\nM30\n"));
    ASSERT_TRUE(dialogs_.Empty());
    EXPECT_EQ(radiosOffAtStart, std::optional<bool>(true)) << "the spindle was not empty at the first start";
    // The spindle never reached station 1: tool 1 is still there, the spindle empty, and the sensor said so.
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "Spindle Sensor indicates it is empty,\nbut there should be a tool in it.");
    EXPECT_EQ(AccToolInSpindle(), 0);
    EXPECT_EQ(changer->spindleStation.load(), kAtcNoStation);
    EXPECT_EQ(context_->currentTool.load(), 0);
    EXPECT_EQ(changer->stationTool[0].load(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_->MachineInfo()->CellValue(0), "00") << "Machine Info's tool";

    // Configure ATC: station 1 holds tool 1, none is in use, and with the spindle empty none can be chosen.
    dialogs_.On<CDlgATCCfg>([](CDlgATCCfg& d) {
        EXPECT_EQ(d.Station(0)->Tool(), 1);
        for (int i = 1; i < 5; ++i) {
            EXPECT_FALSE(d.InUse(i)->isChecked()) << "station " << i << " in use";
            EXPECT_FALSE(d.InUse(i)->isEnabled()) << "station " << i << " can be chosen";
        }
        d.findChild<QPushButton*>("2")->click();
    });
    ASSERT_TRUE(RunCommand(cmd::ConfigureAtc));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));

    // File > Exit: the box about the raised station comes while the main window still stands, owned by it and stacked
    // in front of it; it is answered as it came, and the exit asks nothing more.
    app_->Operator()->SetMessageBoxAnswerer({});
    XTopWindows x;
    ASSERT_TRUE(x.Open());
    struct ExitBox {
        std::string text;
        bool mainShown = false;
        bool owned = false;
        bool inFront = false;
    };
    std::vector<ExitBox> exitBoxes;
    QPointer<QMessageBox> waiting;
    std::chrono::steady_clock::time_point since;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box != waiting) {
            waiting = box;
            since = std::chrono::steady_clock::now();
        }
        // The window manager stacks the box once it has mapped it: wait for that, for a while.
        const std::vector<TopWindow> stacked = x.Stacked(::getpid());
        const auto boxAt = std::find_if(stacked.begin(), stacked.end(),
                                        [box](const TopWindow& w) { return w.id == box->winId(); });
        const auto mainAt = std::find_if(stacked.begin(), stacked.end(), &XTopWindows::IsMain);
        const bool inFront = boxAt != stacked.end() && mainAt != stacked.end() && boxAt > mainAt;
        if (!inFront && std::chrono::steady_clock::now() - since < std::chrono::seconds(20)) return;
        exitBoxes.push_back({box->text().toStdString(), frame_->isVisible() && mainAt != stacked.end(),
                             box->parentWidget() == frame_, inFront});
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    });
    watch.start(50);
    const std::filesystem::path ini = app_->ProgramIniPath();
    QMetaObject::invokeMethod(frame_, [this] { frame_->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    EXPECT_TRUE(RunUntilProgramCloses(120000));
    EndProgram();
    watch.stop();
    // What the next start finds: no tool in the spindle, tool 1 in station 1.
    plat::Profile::Forget(ini);
    const plat::Profile kept(ini);
    EXPECT_EQ(kept.GetInt("Settings", "Current Tool", -1), 0);
    EXPECT_EQ(kept.GetString("Settings", "Tool Stations").substr(0, 2), "1 ");
    ASSERT_EQ(exitBoxes.size(), 1u) << "the exit's boxes: " << exitBoxes.size();
    EXPECT_EQ(exitBoxes[0].text, "You must restore the ATC Hardware\nto a SAFE STATE before continuing");
    EXPECT_TRUE(exitBoxes[0].mainShown) << "the main window had gone";
    EXPECT_TRUE(exitBoxes[0].owned) << "the box stands for no window";
    EXPECT_TRUE(exitBoxes[0].inFront) << "the box is not stacked in front of the main window";
}

}  // namespace
