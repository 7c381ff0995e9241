// The lathes as a new user drives them, each program started in-process from a first start on the build tree's
// installation under a virtual X server, no settings written by hand: the turret switched on from Setup Tool Turret
// (the program restarts), homed and configured when the first run asks, a tool change run to its end with the
// station's button showing the tool; a G55 change that survives a restart and moves the next run; the lathe sample
// with tool changes answered at its prompts; and the Kavlathe's spindle gear on the emulated card. With
// WKAV_SCREENSHOTS naming a folder the Zorlathe's screen layouts are written there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/CellScene.h"
#include "gfx/Clump.h"
#include "cellview/setup/CDlgSetupTailStock.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "dialogs/common/LatheToolPictures.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/wizards/CWizardRefPt.h"
#include "dialogs/operating/CDlgJog.h"
#include "shell/widgets/CODCheckBox.h"
#include "dialogs/commands/OperatingCommands.h"
#include <QLabel>
#include <QTest>
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CLatheDlgSetupCS.h"
#include "dialogs/tools/CDlgLatheTools.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CDlgTurretSetHome.h"
#include "dialogs/tools/CStationCombo.h"
#include "driver/emulated/EmulatedCard.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "machines/kavlathe/KavlatheEngine.h"
#include "platform/Profile.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/MotionCardSetup.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/displays/CWndPosView.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "tests/programs/FastClock.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "verify/mill/SolidEngine.h"

namespace {

class LatheProgram : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    LatheProgram() : FirstStartFixture("latheprogram") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (HasFatalFailure()) return;
        SolidEngine::SetLibraryPath((env_.programFolder / "libpreview.so").string());
    }
    void TearDown() override
    {
        dialogs_.Stop();
        Stop();
        FirstStartFixture::TearDown();
        EXPECT_TRUE(dialogs_.Empty()) << "a dialog the test waited for never showed";
    }

    // The program started as the user starts it (in simulation unless the emulated card stands in for the machine).
    void Start(bool online = false)
    {
        env_.emulatedCard = online;
        ASSERT_NO_FATAL_FAILURE(StartProgram(
            GetParam(), [this] { app_->startProcess = [this](const CWKAV32App::RestartCommand&) { return restarts_++, true; }; },
            online ? std::vector<std::string>{} : std::vector<std::string>{"-MT"}));
        frame_ = app_->MainFrame();
        frame_->show();
        context_ = app_->Control()->Context();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            if (answers_.empty()) return DefaultAnswer(box);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        QCoreApplication::processEvents();
    }
    void Stop()
    {
        EndProgram();
        frame_ = nullptr;
        context_ = nullptr;
    }
    // Closed as the user closes it, and started again.
    void Restart()
    {
        Stop();
        Start();
    }
    template <class T>
    void OnDialog(std::function<void(T&)> act)
    {
        dialogs_.On<T>(std::move(act));
    }
    // A program run from the Program menu to its end; the prompts of the message bar are answered with F5.
    bool RunProgramFile(const std::filesystem::path& path)
    {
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
    bool RunProgramText(const std::string& name, const std::string& text)
    {
        const auto path = app_->DocumentsFolder() / name;
        std::ofstream(path, std::ios::binary) << text;
        return RunProgramFile(path);
    }
    double Machine(int axis)
    {
        double position[kMaxAxes] = {};
        GetMachinePosition(context_, position);
        return position[axis];
    }
    std::string LastBox() const { return boxes_.empty() ? std::string() : boxes_.back(); }
    void Shoot(const QString& name)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString("%1/%2.png").arg(folder, name));
    }

    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    std::vector<std::string> boxes_;
    std::deque<int> answers_;
    std::vector<std::string> prompts_;
    ModalDialogQueue dialogs_;
    int restarts_ = 0;
};

// The turret switched on from Setup Tool Turret (the program restarts), homed and configured when the first run asks
// for it, and "M6 T3" run to its end: T3's station button checked and showing T3's picture.
TEST_P(LatheProgram, TheTurretFromAFirstStart)
{
    Start();
    ASSERT_EQ(IsTurretEnabled(), 0);
    // Tool 3 with its station, as the library's editor defines it, when the starting library has none.
    int station = GetToolStationIndex(3);
    if (!IsLatheToolDefined(3) || station < 0) {
        LatheToolRecord threading;
        threading.defined = true;
        threading.name = "Threading";
        threading.station = 2;
        threading.outline = {{0, 0}, {0.05, 0.09}, {-0.05, 0.09}};
        ASSERT_EQ(GetLatheToolLibrary()->Server()->SetTool(3, threading), kToolOk);
        station = 1;
    }
    const bool kavlathe = GetParam() == ProgramId::Kavlathe;
    answers_ = {AnswerYes};
    if (kavlathe)
        OnDialog<CDlgSetupTT>([](CDlgSetupTT& d) {
            d.EnableBox()->click();
            d.accept();
        });
    else
        OnDialog<CDlgSetupTT2>([](CDlgSetupTT2& d) {
            d.EnableBox()->click();
            d.accept();
        });
    ASSERT_TRUE(RunCommand(cmd::SetupTurret));
    // The program's message loop ends as the main window closes for the restart.
    EXPECT_TRUE(RunUntilProgramCloses());
    EXPECT_FALSE(frame_->isVisible()) << "the program closes to restart";
    EXPECT_TRUE(app_->AppFlags() & kAppRestart);
    Stop();
    EXPECT_EQ(restarts_, 1);
    Start();
    ASSERT_EQ(IsTurretEnabled(), 1);
    EXPECT_TRUE(frame_->AtcBar()->isVisible()) << "the turret bar shows at the first start with the turret";
    boxes_.clear();

    // The first run: the turret is homed, then its stations confirmed.
    OnDialog<CDlgTurretSetHome>([](CDlgTurretSetHome& d) { d.Button(CDlgTurretSetHome::kHome)->click(); });
    OnDialog<CDlgTurretCfg>([station](CDlgTurretCfg& d) {
        CStationCombo* combo = d.Station(station);
        combo->setCurrentIndex(combo->findData(3));
        d.accept();
    });
    ASSERT_TRUE(RunProgramText("turret-t3.nc", "(Turret to tool 3)\nM6 T3\nM2\n"));
    EXPECT_EQ(boxes_, (std::vector<std::string>{kTurretMustBeHomed, kTurretVerify, "Normal Program Stop"}));
    EXPECT_EQ(context_->currentTool.load(), 3);
    EXPECT_EQ(context_->turret->currentStation.load(), station);
    frame_->Commands().UpdateAll();
    QCoreApplication::processEvents();
    const QAction* button = frame_->Commands().Action(cmd::AtcStation1 + station);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->icon().pixmap(24, 24).toImage(), TurretToolIcon(3).pixmap(24, 24).toImage());

    // The lathe's screen layouts with the turret bar.
    if (!kavlathe) {
        frame_->SetScreen(kPreparationScreen);
        Shoot("zorlathe-preparation-screen");
        frame_->SetScreen(kRunScreen);
        Shoot("zorlathe-run-screen");
    }
}

// A G55 offset changed in the lathe's coordinate-systems dialog is kept over a restart and moves the next run's end.
TEST_P(LatheProgram, AG55ChangeSurvivesARestartAndMovesTheNextRun)
{
    Start();
    const std::string program = "(G55)\nG90 G55 G0 Z0.5 X0\nM2\n";
    const Vector4 before = context_->coordSystems[2];
    ASSERT_TRUE(RunProgramText("g55.nc", program));
    EXPECT_EQ(LastBox(), "Normal Program Stop");
    EXPECT_NEAR(Machine(0), 0.5 + before[0], 1e-6);
    EXPECT_NEAR(Machine(1), 0 + before[1], 1e-6);

    OnDialog<CLatheDlgSetupCS>([](CLatheDlgSetupCS& d) {
        ASSERT_TRUE(d.SelectSystem(1));
        ASSERT_TRUE(d.SetField(CLatheDlgSetupCS::kFieldZ, "0.25"));
        ASSERT_TRUE(d.SetField(CLatheDlgSetupCS::kFieldX, "-0.25"));
        d.accept();
    });
    ASSERT_TRUE(RunCommand(cmd::CoordSetup));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    Restart();
    EXPECT_DOUBLE_EQ(context_->coordSystems[2][0], 0.25);
    EXPECT_DOUBLE_EQ(context_->coordSystems[2][1], -0.25);
    ASSERT_TRUE(RunProgramText("g55.nc", program));
    EXPECT_EQ(LastBox(), "Normal Program Stop");
    EXPECT_NEAR(Machine(0), 0.75, 1e-6);
    EXPECT_NEAR(Machine(1), -0.25, 1e-6);
}

// A tool measured in the tool library (Ctrl+T, Current Z, Current X, OK) as the guide's offsets page has it, from a
// first start where the machine rests and nothing is touched: measured twice at the same place, and once more with
// another tool in use, it keeps its offsets; the dialog's "Position:" line reads what the Position window reads; a
// second tool measured on a face at Z 0.5 and a diameter of 0.1 puts the Position window at Z 0.5, X 0.05 (the
// radius). lathe-arcs.nc then runs to its end, where the Position window reads the program's last point.
TEST_P(LatheProgram, AToolMeasuredTwiceKeepsItsOffsets)
{
    Start();
    CWndPosView* window = frame_->PositionView();
    ASSERT_NE(window, nullptr);
    const auto reading = [window](int axis) {
        window->OnPositionsChanged();
        const std::string row = window->RowText(axis);
        return QString::fromStdString(row.substr(1, row.size() - 3)).trimmed();
    };
    const auto readings = [&reading] {
        return ("Position: Z " + reading(0) + "  X " + reading(1) + " in").toStdString();
    };
    ASSERT_EQ(context_->currentTool.load(), 1) << "a first start's turning tool";
    // Ctrl+T on the main window, the tool chosen in the list, where its tip touches typed (nothing typed: the
    // program's zero), Current Z, Current X, OK. The dialog's Position line is kept.
    const auto measure = [&](int tool, const QString& faceZ, const QString& diameter) {
        QString line;
        OnDialog<CDlgLatheTools>([&](CDlgLatheTools& d) {
            line = d.findChild<QLabel*>(QString::number(CDlgLatheTools::kPosition))->text();
            ASSERT_TRUE(d.SelectTool(tool));
            if (!faceZ.isEmpty()) d.findChild<QLineEdit*>(QString::number(CDlgLatheTools::kTouchZ))->setText(faceZ);
            if (!diameter.isEmpty())
                d.findChild<QLineEdit*>(QString::number(CDlgLatheTools::kTouchDiameter))->setText(diameter);
            for (int button : {int(CDlgLatheTools::kCurrentZ), int(CDlgLatheTools::kCurrentX), 1})
                d.findChild<QAbstractButton*>(QString::number(button))->click();
        });
        frame_->activateWindow();
        PumpUntil([this] { return QApplication::activeWindow() == frame_; }, 10000);
        QTest::keyClick(frame_, Qt::Key_T, Qt::ControlModifier);
        EXPECT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
        return line.toStdString();
    };
    const auto offsets = [](int tool) {
        const CTTool t = GetLatheToolLibrary()->GetTool(tool);
        return std::make_pair(t.GetOffset0(), t.GetOffset1());
    };

    // Where the first start leaves the machine, the turning tool's tip in front of the face: measured as at the
    // program's zero, the Position window then reads 0.
    const std::string before = readings();
    EXPECT_EQ(measure(1, {}, {}), before);
    const auto first = offsets(1);
    EXPECT_NEAR(first.first, 0.76, 1e-9);
    EXPECT_NEAR(first.second, 0.032, 1e-9);
    EXPECT_EQ(readings(), "Position: Z 0.0000  X 0.0000 in");
    // Again at the same place: the same offsets, to the last bit.
    EXPECT_EQ(measure(1, {}, {}), "Position: Z 0.0000  X 0.0000 in");
    EXPECT_EQ(offsets(1), first);
    EXPECT_EQ(readings(), "Position: Z 0.0000  X 0.0000 in");

    // The facing tool in use: the Position window reads its tip (no offsets yet). The turning tool measured again
    // at the same place keeps its offsets; the facing tool touched on a face at Z 0.5 and a diameter of 0.1 gets
    // the offsets that make the Position window read that place.
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        auto* list = d.findChild<QComboBox*>("1240");
        list->setCurrentIndex(list->findData(2));
        d.findChild<QAbstractButton*>(QString::number(CDlgSelTool::kSelectTool))->click();
    });
    ASSERT_TRUE(RunCommand(cmd::SelectTool));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(context_->currentTool.load(), 2);
    EXPECT_EQ(readings(), "Position: Z 0.7600  X 0.0320 in");
    EXPECT_EQ(measure(1, {}, {}), "Position: Z 0.7600  X 0.0320 in");
    EXPECT_EQ(offsets(1), first) << "whichever tool is in use";
    EXPECT_EQ(measure(2, "0.5", "0.1"), "Position: Z 0.7600  X 0.0320 in");
    EXPECT_NEAR(offsets(2).first, 0.26, 1e-9);
    EXPECT_NEAR(offsets(2).second, -0.018, 1e-9);
    EXPECT_EQ(readings(), "Position: Z 0.5000  X 0.0500 in");
    if (std::getenv("WKAV_SCREENSHOTS")) {
        // The dialog over the main window, beside the Position window it agrees with.
        const QString name = GetParam() == ProgramId::Zorlathe ? "zorlathe-tool-library" : "kavlathe-tool-library";
        OnDialog<CDlgLatheTools>([this, name](CDlgLatheTools& d) {
            d.findChild<QLineEdit*>(QString::number(CDlgLatheTools::kTouchZ))->setText("0.5");
            d.findChild<QLineEdit*>(QString::number(CDlgLatheTools::kTouchDiameter))->setText("0.1");
            Shoot(name);
            d.reject();
        });
        ASSERT_TRUE(RunCommand(cmd::ToolLibrary));
        ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    }

    // The turning tool back in use, and the sample turned with its offsets, within the travel.
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        auto* list = d.findChild<QComboBox*>("1240");
        list->setCurrentIndex(list->findData(1));
        d.findChild<QAbstractButton*>(QString::number(CDlgSelTool::kSelectTool))->click();
    });
    ASSERT_TRUE(RunCommand(cmd::SelectTool));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(readings(), "Position: Z 0.0000  X 0.0000 in");
    FastClock fast(20);
    GetSimClock().Reset(&fast);
    boxes_.clear();
    const bool ran = RunProgramFile(app_->DocumentsFolder() / "Samples" / "lathe-arcs.nc");
    GetSimClock().Reset(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Normal Program Stop"});
    EXPECT_EQ(readings(), "Position: Z 0.5000  X 1.5000 in") << "where the program ends";
}

// The lathe sample with tool changes, from the user's samples folder: each "Insert Tool" prompt answered with F5.
TEST_P(LatheProgram, TheTurretSampleRunsWithItsPromptsAnswered)
{
    Start();
    const auto sample = app_->DocumentsFolder() / "Samples" / "lathe-turret.nc";
    ASSERT_TRUE(std::filesystem::exists(sample));
    // The sample needs the lathe's starting tools (1 to 3) and its travel (X up to 1.5).
    const plat::Profile ini(app_->ProgramIniPath());
    ASSERT_TRUE(IsLatheToolDefined(3));
    ASSERT_GE(ini.GetDouble("Axis1", "SoftLimPos", 0), 1.5);
    ASSERT_TRUE(RunProgramFile(sample));
    EXPECT_EQ(LastBox(), "Normal Program Stop");
    ASSERT_EQ(prompts_.size(), 3u);
    for (const char* tool : {"2", "3", "1"})
        EXPECT_NE(std::find_if(prompts_.begin(), prompts_.end(),
                               [tool](const std::string& p) { return p.find(std::string("Tool ") + tool) != std::string::npos; }),
                  prompts_.end())
            << tool;
    EXPECT_EQ(context_->currentTool.load(), 1);
    // Where the program ends, in its own coordinates (the work zero of a first start).
    EXPECT_NEAR(Machine(0) - context_->activeOffset[0], 0.3, 1e-6);
    EXPECT_NEAR(Machine(1) - context_->activeOffset[1], 1.2, 1e-6);
}

// The tailstock brought in as far as Setup Tailstock lets it (asked for Base 4 and Quill 2 with the carriage where the
// turret sample leaves it), File > Exit and a new start: the machine stands where it stood, no box, no impact. A
// tailstock left deeper than the dialog allows (an older setting) makes the cell report the carriage in it at the
// start; the stop is shown but the machine still stands where it stood.
TEST_P(LatheProgram, AStartWithTheTailstockInNeverMovesTheMachine)
{
    Start();
    ASSERT_TRUE(RunProgramText("rest.nc", "(Rest)\nG0 Z0.3 X1.2\nM2\n"));
    const double z = Machine(0), x = Machine(1);
    OnDialog<CDlgSetupTailStock>([](CDlgSetupTailStock& d) {
        d.findChild<QLineEdit*>(QString::number(CDlgSetupTailStock::kBaseEdit))->setText("4");
        d.findChild<QLineEdit*>(QString::number(CDlgSetupTailStock::kQuillEdit))->setText("2");
        d.accept();
    });
    ASSERT_TRUE(RunCommand(cmd::SetupTailstock));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    const std::filesystem::path ini = app_->ProgramIniPath();
    const double base = plat::Profile(ini).GetDouble("Graphic", "TailStockBase", 0);
    EXPECT_GT(base, 0);
    if (GetParam() == ProgramId::Zorlathe) {
        EXPECT_LT(base, 4 * 25.4) << "kept clear of the carriage";
    }

    boxes_.clear();
    Restart();
    PumpUntil([] { return false; }, 1500);  // the cell's first positions and the poll thread's
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_DOUBLE_EQ(Machine(0), z);
    EXPECT_DOUBLE_EQ(Machine(1), x);
    EXPECT_EQ(context_->stopCode.load(), 0);

    if (GetParam() != ProgramId::Zorlathe) return;
    Stop();
    plat::Profile(ini).WriteDouble("Graphic", "TailStockBase", 101.6);
    boxes_.clear();
    Start();
    EXPECT_TRUE(PumpUntil([this] { return !boxes_.empty(); })) << "the carriage stands in the tailstock";
    for (const std::string& box : boxes_) EXPECT_EQ(box, "Operator Requested Stop");
    EXPECT_DOUBLE_EQ(Machine(0), z);
    EXPECT_DOUBLE_EQ(Machine(1), x);
}

// An impact outside a turret index (the carriage run into the tailstock brought in as far as Setup Tailstock lets it)
// stops the run and leaves the turret homed and its stations confirmed: the next tool change runs without a word.
// Only the Zorlathe's carriage meets its tailstock.
using ZorlatheProgram = LatheProgram;
TEST_P(ZorlatheProgram, AnImpactLeavesTheTurretHomed)
{
    Start();
    answers_ = {AnswerYes};
    OnDialog<CDlgSetupTT2>([](CDlgSetupTT2& d) {
        d.EnableBox()->click();
        d.accept();
    });
    ASSERT_TRUE(RunCommand(cmd::SetupTurret));
    EXPECT_TRUE(RunUntilProgramCloses());
    Stop();
    Start();
    OnDialog<CDlgTurretSetHome>([](CDlgTurretSetHome& d) { d.Button(CDlgTurretSetHome::kHome)->click(); });
    OnDialog<CDlgTurretCfg>([](CDlgTurretCfg& d) { d.accept(); });
    ASSERT_TRUE(RunProgramText("t1.nc", "(T1)\nM6 T1\nM2\n"));
    ASSERT_EQ(context_->turret->homed.load(), 1);
    OnDialog<CDlgSetupTailStock>([](CDlgSetupTailStock& d) {
        d.findChild<QLineEdit*>(QString::number(CDlgSetupTailStock::kBaseEdit))->setText("4");
        d.accept();
    });
    ASSERT_TRUE(RunCommand(cmd::SetupTailstock));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));

    boxes_.clear();
    ASSERT_TRUE(RunProgramText("crash.nc", "(Into the tailstock)\nG0 X1.2\nG0 Z1\nM6 T2\nM2\n"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Operator Requested Stop"});
    EXPECT_LT(Machine(0), 0.1) << "put back clear of the tailstock";
    EXPECT_EQ(context_->turret->homed.load(), 1);
    EXPECT_EQ(context_->turret->verified.load(), 1);
    boxes_.clear();
    ASSERT_TRUE(RunProgramText("back.nc", "(Back)\nG0 Z0\nM6 T2\nM2\n"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Normal Program Stop"}) << "out of the tailstock, the change without a word";
}

// Zorlathe's reference wizard from a first start, as the operator walks it: X jogged onto its + switch; Z+ then
// does not move, and the message bar says why, also once the key is let go; X a step back off its switch, Z onto
// its own; the reference set there. The machine reads about what it read before, and the 3D cell's slides keep
// their pose.
TEST_P(ZorlatheProgram, TheReferenceWizardKeepsThePoseAndSaysWhyAnAxisWaits)
{
    Start();
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { d.findChild<QAbstractButton*>("1010")->click(); });
    ASSERT_TRUE(RunCommand(cmd::SetCheckHome));
    ASSERT_TRUE(PumpUntil([this] { return frame_->findChild<CWizardRefPt*>() != nullptr; }, 5000));
    auto* wizard = frame_->findChild<CWizardRefPt*>();
    CDlgJog* pad = JogPadOf(*app_);
    const auto code = [pad](std::uint32_t axes, std::uint32_t negative) {
        for (int c = 0; c < 12; ++c) {
            std::uint32_t a = 0, n = 0;
            pad->CodeAxes(c, a, n);
            if (a == axes && n == negative) return c;
        }
        return -1;
    };
    const auto stopped = [this] { return PumpUntil([this] { return !GetMovingAxes(context_, 0xF); }, 10000); };
    // Jogs (a continuous jog, started again should anything end it) until the axis's switch closes.
    const auto jogOntoSwitch = [this, pad, &stopped](int jogCode) {
        for (int tries = 0; tries < 20 && context_->limitAxes.load() == 0; ++tries) {
            pad->StartJog(jogCode);
            PumpUntil([this] { return context_->limitAxes.load() != 0 || !GetMovingAxes(context_, 0xF); }, 30000);
        }
        pad->StartJog(CDlgJog::kStopCode);
        return stopped() && context_->limitAxes.load() != 0;
    };
    const auto shown = [this] { return frame_->MessageBar()->MessageButton()->Shown().toStdString(); };
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 285);
    EXPECT_EQ(wizard->Page(285)->findChild<QLabel*>("1100")->text(), "\tX - Positive ");

    // X to its switch: the simulated machine's closes past the end of the travel.
    ASSERT_TRUE(jogOntoSwitch(code(0x2, 0)));
    EXPECT_GT(Machine(1), 3);
    const double z = Machine(0);
    pad->StartJog(code(0x1, 0));
    EXPECT_EQ(shown(), "Positive Limit Hit: jog the axis on its switch back first (Z+ held)");
    pad->StartJog(CDlgJog::kStopCode);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Machine(0), z) << "the refusal stays";
    EXPECT_EQ(shown(), "Positive Limit Hit: jog the axis on its switch back first (Z+ held)") << "and so does its word";
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->Page(285)->findChild<QLabel*>("1100")->text(), "\tZ - Positive ");

    // X stepped back off its switch (as often as it takes), Z onto its own.
    QTest::mouseClick(pad->Button(CDlgJog::kStepB), Qt::LeftButton);
    for (int step = 0; step < 20 && context_->limitAxes.load() != 0; ++step) {
        const double x = Machine(1);
        pad->StartJog(code(0x2, 0x2));
        PumpUntil([this, x] { return Machine(1) < x - 0.005 && !GetMovingAxes(context_, 0xF); }, 5000);
        PumpUntil([this] { return context_->limitAxes.load() == 0; }, 300);
    }
    ASSERT_EQ(context_->limitAxes.load(), 0u);
    EXPECT_GT(Machine(1), 2.9);
    QTest::mouseClick(pad->Button(CDlgJog::kContinuous), Qt::LeftButton);
    ASSERT_TRUE(jogOntoSwitch(code(0x1, 0)));
    EXPECT_GT(Machine(0), 1);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 286);

    gfx::Clump* machine = MachineModelClump();
    ASSERT_NE(machine, nullptr);
    const gfx::Vec3 carriage = machine->findTagged(2)->joint().origin(), slide = machine->findTagged(3)->joint().origin();
    const double before[2] = {Machine(0), Machine(1)};
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 287);
    EXPECT_TRUE(context_->flags.load() & kFlagHomed);
    // The reference point is the end of each travel the switches stand at: the readout moves by what the axes
    // overran their switches, nowhere near a whole travel.
    EXPECT_NEAR(Machine(0), before[0], 0.05);
    EXPECT_NEAR(Machine(1), before[1], 0.05);
    PumpUntil([] { return false; }, 500);  // the poll sends the new position to the cell
    EXPECT_NEAR(machine->findTagged(2)->joint().origin().x, carriage.x, 0.002);
    EXPECT_NEAR(machine->findTagged(3)->joint().origin().y, slide.y, 0.002);
    wizard->NextButton()->click();
}

// The Kavlathe's Set Home (it has no reference wizard) from a first start: each axis in the homing order goes to its
// reference point at the end of its travel, the message bar saying which, and the machine is homed there; the 3D
// cell's carriage went with it.
using KavlatheProgram = LatheProgram;
TEST_P(KavlatheProgram, SetHomeMovesToTheReferencePointAndSaysSo)
{
    Start();
    std::vector<std::string> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string m = frame_->MessageBar()->MessageButton()->Shown().toStdString();
        if (seen.empty() || seen.back() != m) seen.push_back(m);
    });
    watch.start(20);
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { d.findChild<QAbstractButton*>("1010")->click(); });
    ASSERT_TRUE(RunCommand(cmd::SetCheckHome));
    ASSERT_TRUE(PumpUntil([this] { return (context_->flags.load() & kFlagHomed) && !IsRunInProgress(); }, 90000));
    watch.stop();
    for (const char* message : {"Setting X-Axis Reference Position", "Setting Z-Axis Reference Position"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), message), seen.end()) << message;
    EXPECT_DOUBLE_EQ(Machine(0), 1);
    EXPECT_DOUBLE_EQ(Machine(1), 3);
    PumpUntil([] { return false; }, 300);
    gfx::Clump* machine = MachineModelClump();
    ASSERT_NE(machine, nullptr);
    EXPECT_NEAR(machine->findTagged(3)->joint().origin().x, 1 * 0.0254, 1e-5) << "the carriage at Z 1";
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheProgram, ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramBuildOf(info.param).name); });
INSTANTIATE_TEST_SUITE_P(Zorlathe, ZorlatheProgram, ::testing::Values(ProgramId::Zorlathe),
                         [](const auto&) { return std::string("Zorlathe"); });
INSTANTIATE_TEST_SUITE_P(Kavlathe, KavlatheProgram, ::testing::Values(ProgramId::Kavlathe),
                         [](const auto&) { return std::string("Kavlathe"); });

// The Kavlathe On-Line over the emulated card: the high range chosen in Setup Spindle is kept, sets the card's range
// bit and gives the card a third of the speed shown, which triples (600 rpm set shows 1800).
using KavlatheOnLine = LatheProgram;
TEST_P(KavlatheOnLine, TheSpindlesHighRange)
{
    Start(true);
    ASSERT_EQ(context_->controllerType, 1) << "the stepper controller on the card";
    ASSERT_NE(app_->MotionCard()->EmulatedCard(), nullptr);
    emu::EmulatedCard& card = *app_->MotionCard()->EmulatedCard();
    int low600 = -1, high300 = -1, high1800 = -1;
    OnDialog<CDlgSpindle>([&card, &low600, &high300, &high1800](CDlgSpindle& d) {
        QWidget* range = d.findChild<QWidget*>(QString::number(CDlgSpindle::kRange));
        ASSERT_NE(range, nullptr);
        EXPECT_TRUE(range->isVisible());
        EXPECT_TRUE(d.RangeRadio(false)->isChecked());
        auto* speed = d.findChild<QLineEdit*>(QString::number(CDlgSpindle::kSpeed));
        speed->setText("600");
        d.ApplySpeedText();
        // The card takes the command from the step generator's queue while the spindle turns.
        d.findChild<QPushButton*>(QString::number(CDlgSpindle::kOn))->click();
        PumpUntil([&card] { return card.Spindle() != 0; }, 10000);
        low600 = card.Spindle();
        d.RangeRadio(true)->click();
        EXPECT_EQ(speed->text(), "1800") << "the same command turns the spindle three times as fast";
        EXPECT_EQ(d.speed, 1800);
        // A speed set in the high range reaches the card as a third of it.
        speed->setText("300");
        d.ApplySpeedText();
        PumpUntil([&card, &low600] { return card.Spindle() != low600; }, 10000);
        high300 = card.Spindle();
        speed->setText("1800");
        d.ApplySpeedText();
        PumpUntil([&card, &low600] { return card.Spindle() == low600; }, 10000);
        high1800 = card.Spindle();
        d.findChild<QPushButton*>(QString::number(CDlgSpindle::kOff))->click();
        d.accept();
    });
    ASSERT_TRUE(RunCommand(cmd::Spindle));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(IsSpindleHighRange(context_), 1);
    EXPECT_EQ(card.PortB() & 0x10, 0x10) << "register 10's range bit";
    EXPECT_DOUBLE_EQ(context_->spindleSpeed, 1800);
    EXPECT_GT(low600, 0);
    EXPECT_LT(high300, low600);
    EXPECT_EQ(high1800, low600) << "the card turns the spindle at a third of 1800 in the high range";
    const std::filesystem::path ini = app_->ProgramIniPath();
    Stop();
    EXPECT_EQ(plat::Profile(ini).GetInt("Spindle", "HighRange", 0), 1);
}
INSTANTIATE_TEST_SUITE_P(Kavlathe, KavlatheOnLine, ::testing::Values(ProgramId::Kavlathe),
                         [](const auto&) { return std::string("Kavlathe"); });

}  // namespace
