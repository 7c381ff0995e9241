// The lathes' commands and dialogs from the main window on a simulated Zorlathe or Kavlathe: the turret's station
// commands, Configure and Operate Turret with its bar, Setup Tool Turret with its restart, the coordinate systems
// along Z and X, Select Tool and Setup Library with the turret, the spindle, and the homing that holds back a quit.
#include "DialogRig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/commands/LatheCommands.h"
#include "dialogs/common/LatheToolPictures.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CLatheDlgSetupCS.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgOperateTurret.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CStationCombo.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretSettings.h"
#include "lathe/TurretState.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

namespace {

constexpr const char* kTurretQuestion = "Warning: You haven't configured the Turret yet.";

class LatheDialogs : public DialogFixture {
protected:
    void TearDown() override
    {
        SetLatheToolChooser({});
        DialogFixture::TearDown();
    }
    // The lathe as installed; with the turret switched on in its settings and started again.
    void StartLathe(bool turret, ProgramId program = ProgramId::Zorlathe)
    {
        Start({"-MT"}, program);
        if (turret) {
            rig->WriteProgramIni("Settings", "EnableATC", "1");
            Restart();
        }
        ASSERT_EQ(IsTurretEnabled(), turret ? 1 : 0);
        // Tools 1 and 2 in stations 1 and 2, tool 3 in station 2 as well, tool 4 without a station.
        DefineTool(1, "Turning", 1);
        DefineTool(2, "Facing", 2);
        DefineTool(3, "Threading", 2);
        DefineTool(4, "Parting", 0);
        // The simulated machine moves in real time: quick moves keep the changes short.
        context->rapidFeed = 500;
    }
    static void DefineTool(int n, const char* name, int station)
    {
        LatheToolRecord tool;
        tool.defined = true;
        tool.name = name;
        tool.station = station;
        tool.outline = {{0, 0}, {0.3, 0.05}, {0.3, 0.15}, {0, 0.15}};
        ASSERT_EQ(GetLatheToolLibrary()->Server()->SetTool(n, tool), kToolOk);
    }
    // The turret homed and configured: station 2 holds tool 3, which is in use.
    void TurretReady()
    {
        TurretState& turret = *context->turret;
        turret.homed.store(1);
        turret.currentStation.store(1);
        ApplyTurretConfiguration(context, {0, 3, 0, 0, 0, 0, 0, 0});
    }
    bool StationChecked(int station)
    {
        frame->Commands().UpdateAll();
        return frame->Commands().Action(cmd::AtcStation1 + station)->isChecked();
    }
    bool StationShows(int station, int tool)
    {
        QCoreApplication::processEvents();
        const QAction* action = frame->Commands().Action(cmd::AtcStation1 + station);
        return action->icon().pixmap(24, 24).toImage() == TurretToolIcon(tool).pixmap(24, 24).toImage();
    }
    bool Asked(const std::string& start) const
    {
        for (const MessageBoxRequest& box : boxes)
            if (box.text.rfind(start, 0) == 0) return true;
        return false;
    }
};

// The turret's question comes only where the turret is switched on (and not yet configured).
TEST_F(LatheDialogs, TheTurretQuestionOnlyWithTheTurretEnabled)
{
    StartLathe(false);
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    EXPECT_FALSE(Asked(kTurretQuestion)) << "no turret, no question";
    rig->WriteProgramIni("Settings", "EnableATC", "1");
    Restart();
    boxes.clear();
    Answer(AnswerYes);
    Answer(AnswerNo);
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    EXPECT_TRUE(Asked(kTurretQuestion)) << ::testing::PrintToString(TextsOf(boxes));
}

// A station command: the current tool's station does nothing; another station's tool is inserted when the
// operator agrees; an empty station asks for its tool first.
TEST_F(LatheDialogs, StationCommandsInsertTheStationsTool)
{
    StartLathe(true);
    TurretReady();
    EXPECT_TRUE(StationChecked(1));
    EXPECT_TRUE(StationShows(1, 3));
    EXPECT_TRUE(Run(cmd::AtcStation1 + 1));
    EXPECT_TRUE(boxes.empty()) << "the station whose tool is current does nothing";
    EXPECT_FALSE(IsRunInProgress());

    // Station 1 is empty: its tool is asked for (only tool 1 belongs there), then inserted.
    OnDialog<CDlgATCStationTool>([](CDlgATCStationTool& d) {
        EXPECT_EQ(d.windowTitle(), "Select Tool For Station 1");
        EXPECT_TRUE(d.Combo()->ShowsTurretTools());
        ASSERT_EQ(d.Combo()->count(), 2);
        EXPECT_EQ(d.Combo()->ToolAt(1), 1);
        d.Combo()->setCurrentIndex(1);
        d.accept();
    });
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::AtcStation1));
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{"Insert Tool 1?"}));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(context->currentTool.load(), 1);
    EXPECT_EQ(context->turret->currentStation.load(), 0);
    EXPECT_TRUE(StationChecked(0));
    EXPECT_FALSE(StationChecked(1));
    EXPECT_TRUE(StationShows(0, 1));

    // An empty station left empty: the operator is told, nothing runs.
    boxes.clear();
    OnDialog<CDlgATCStationTool>([](CDlgATCStationTool& d) { d.accept(); });
    EXPECT_TRUE(Run(cmd::AtcStation1 + 2));
    EXPECT_EQ(TextsOf(boxes),
              (std::vector<std::string>{"You must specify which tool is in the station before it can be inserted!"}));
    EXPECT_FALSE(IsRunInProgress());
}

TEST_F(LatheDialogs, ConfigureTurretOffersEachStationsToolsAndRedrawsTheBar)
{
    StartLathe(true);
    context->turret->currentStation.store(1);
    OnDialog<CDlgTurretCfg>([](CDlgTurretCfg& d) {
        EXPECT_EQ(d.Station(0)->count(), 2);   // empty, tool 1
        ASSERT_EQ(d.Station(1)->count(), 3);   // empty, tools 2 and 3
        EXPECT_EQ(d.Station(1)->ToolAt(2), 3);
        EXPECT_EQ(d.Station(2)->count(), 1);
        d.Station(0)->setCurrentIndex(1);
        d.Station(1)->setCurrentIndex(1);
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::ConfigureTurret));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(context->turret->verified.load(), 1);
    EXPECT_EQ(context->turret->stationTools[0].load(), 1);
    EXPECT_EQ(context->turret->stationTools[1].load(), 2);
    EXPECT_EQ(context->currentTool.load(), 2) << "the current station's tool is in use";
    EXPECT_TRUE(StationShows(0, 1));
    EXPECT_TRUE(StationShows(1, 2));
    EXPECT_TRUE(StationShows(2, 0));
    EXPECT_TRUE(StationChecked(1));
}

// Operate Turret: a hold button leaves the turret unhomed; Home homes it with the dialog out of the way.
TEST_F(LatheDialogs, OperateTurretJogsAndHomes)
{
    StartLathe(true);
    TurretReady();
    OnDialog<CDlgOperateTurret>([this](CDlgOperateTurret& d) {
        EXPECT_TRUE(d.HomedLamp());
        d.HoldButton(CDlgOperateTurret::kPlus)->pressed();
        PumpUntil([this] { return context->turret->homed.load() == 0; });
        EXPECT_EQ(context->turret->homed.load(), 0);
        d.HoldButton(CDlgOperateTurret::kPlus)->released();
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.Jog().Active());
        d.Refresh();
        EXPECT_FALSE(d.HomedLamp());
        d.HomeTurret();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(context->turret->homed.load(), 1);
        EXPECT_EQ(context->turret->currentStation.load(), 0);
        d.Refresh();
        EXPECT_TRUE(d.HomedLamp());
        d.Button(CDlgOperateTurret::kDone)->click();
    });
    ASSERT_TRUE(Run(cmd::OperateTurret));
    ASSERT_TRUE(HandlersDone());
    EXPECT_FALSE(IsRunInProgress());
    EXPECT_FALSE(app->AppFlags() & kAppWizardOpen) << "the homing's flag is cleared again";
}

// Setup Tool Turret (Zorlathe): switching the turret on asks first (No keeps the dialog), then writes the turret's
// settings and restarts the program.
TEST_F(LatheDialogs, SetupToolTurretSwitchesTheTurretAndRestarts)
{
    StartLathe(false);
    rig->WriteProgramIni("INPUT2", "TBBtn", "2");
    OnDialog<CDlgSetupTT2>([this](CDlgSetupTT2& d) {
        EXPECT_FALSE(d.TurretGroup()->isVisible());
        EXPECT_TRUE(d.PostGroup()->isVisible());
        d.EnableBox()->click();
        EXPECT_TRUE(d.TurretGroup()->isVisible());
        d.SelectStation(2);
        Type(d, CDlgSetupTT2::kStationZ, "0.125");
        Type(d, CDlgSetupTT2::kStationX, "-0.5");
        Answer(AnswerNo);
        d.accept();
        EXPECT_TRUE(d.isVisible()) << "No keeps the dialog open";
        Answer(AnswerYes);
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::SetupTurret));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{kTurretRestartWarning, kTurretRestartWarning}));
    EXPECT_EQ(rig->ReadProgramIni("Settings", "EnableATC"), "1");
    EXPECT_EQ(rig->ReadProgramIni("Settings", "ShowATC"), "1");
    EXPECT_EQ(rig->ReadProgramIni("Settings", "AxisSPU"), kTurretAxisSpu);
    EXPECT_EQ(rig->ReadProgramIni("Settings", "QuadrantNeg"), kTurretQuadrantNeg);
    EXPECT_EQ(rig->ReadProgramIni("INPUT2", "TBBtn"), "-2");
    EXPECT_EQ(rig->ReadProgramIni("Graphic", "ToolPosSt3"), "0.125,-0.5");
    EXPECT_TRUE(app->AppFlags() & kAppRestart);

    // Started again with the turret: switched off, the axes take the tool post's settings ("Config.NoATC").
    Restart();
    ASSERT_EQ(IsTurretEnabled(), 1);
    rig->WriteProgramIni("Config.NoATC", "AxisSPU", "-4000 4000 -4000");
    OnDialog<CDlgSetupTT2>([this](CDlgSetupTT2& d) {
        d.EnableBox()->click();
        Answer(AnswerYes);
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::SetupTurret));
    EXPECT_EQ(rig->ReadProgramIni("Settings", "EnableATC"), "0");
    EXPECT_EQ(rig->ReadProgramIni("Settings", "AxisSPU"), "-4000 4000 -4000");
    EXPECT_EQ(rig->ReadProgramIni("Settings", "QuadrantNeg"), kToolPostQuadrantNeg);
    EXPECT_EQ(rig->ReadProgramIni("INPUT2", "TBBtn"), "2");
}

// The Kavlathe's Setup Tool Turret shows all eight stations at once and keeps no button or offset setting.
TEST_F(LatheDialogs, KavlatheSetupToolTurretShowsEveryStation)
{
    StartLathe(false, ProgramId::Kavlathe);
    OnDialog<CDlgSetupTT>([this](CDlgSetupTT& d) {
        EXPECT_TRUE(d.PostGroup()->isVisible());
        EXPECT_EQ(d.Radio(CDlgSetupTT::kToolFirst)->text(), "Top");
        d.Radio(CDlgSetupTT::kHorizontal)->click();
        EXPECT_EQ(d.Radio(CDlgSetupTT::kToolFirst)->text(), "Left");
        d.EnableBox()->click();
        EXPECT_FALSE(d.PostGroup()->isVisible());
        for (int s = 0; s < 8; ++s)
            EXPECT_TRUE(Ctl<QLineEdit>(d, CDlgSetupTT::kStationX[static_cast<std::size_t>(s)])->isVisible());
        Type(d, CDlgSetupTT::kStationZ[7], "1.5");
        Answer(AnswerYes);
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::SetupTurret));
    EXPECT_EQ(rig->ReadProgramIni("Settings", "EnableATC"), "1");
    EXPECT_EQ(rig->ReadProgramIni("Graphic", "ToolPosSt8"), "1.5,0");
    EXPECT_EQ(rig->ReadProgramIni("INPUT2", "TBBtn"), "");
    EXPECT_EQ(rig->ReadProgramIni("Graphic", "TTPos"), "");
}

// The lathes' coordinate systems: Z and X of the selected system, copied onto another, made active, and Go To.
TEST_F(LatheDialogs, CoordinateSystemsAlongZAndX)
{
    StartLathe(false);
    OnDialog<CLatheDlgSetupCS>([](CLatheDlgSetupCS& d) {
        ASSERT_TRUE(d.SelectSystem(1));   // G55
        EXPECT_FALSE(d.ActiveBox()->isChecked());
        EXPECT_FALSE(d.PasteButton()->isEnabled());
        Type(d, CLatheDlgSetupCS::kFieldZ, "0.25");
        Type(d, CLatheDlgSetupCS::kFieldX, "-0.125");
        d.Copy();
        EXPECT_TRUE(d.PasteButton()->isEnabled());
        ASSERT_TRUE(d.SelectSystem(2));   // G56
        d.Paste();
        d.ActiveBox()->click();
        EXPECT_TRUE(d.ActiveBox()->isChecked());
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    ASSERT_TRUE(HandlersDone());
    EXPECT_DOUBLE_EQ(context->coordSystems[2][0], 0.25);
    EXPECT_DOUBLE_EQ(context->coordSystems[2][1], -0.125);
    EXPECT_DOUBLE_EQ(context->coordSystems[3][0], 0.25);
    EXPECT_DOUBLE_EQ(context->coordSystems[3][1], -0.125);
    EXPECT_EQ(context->currentCoordSystem.load(), 3);

    // "&Go To Offset" makes the selection active and opens Go To Position.
    OnDialog<CLatheDlgSetupCS>([](CLatheDlgSetupCS& d) {
        ASSERT_TRUE(d.SelectSystem(1));
        d.GoToOffset();
    });
    OnDialog<CDlgGoto>([](CDlgGoto& d) { d.reject(); });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    ASSERT_TRUE(PumpUntil([this] { return HandlersDone(); }));
    EXPECT_EQ(context->currentCoordSystem.load(), 2);
}

// Select Tool with the turret takes only the current tool; another goes through Configure Turret. Insert Tool runs
// the change.
TEST_F(LatheDialogs, SelectToolWithAndWithoutTheTurret)
{
    StartLathe(true);
    TurretReady();
    frame->Commands().UpdateAll();
    EXPECT_TRUE(frame->Commands().State(cmd::SelectTool).enabled) << "offered with the library's own dialog";
    LatheToolChoice next{LatheToolChoice::Select, 1};
    SetLatheToolChooser([&next](MachineContext*, QWidget*) { return next; });
    Answer(AnswerNo);
    ASSERT_TRUE(Run(cmd::SelectTool));
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{"You must use the Configure ATC dialog box to select another "
                                                        "tool.\n\nWould you like to open the Configure ATC dialog box "
                                                        "now?"}));
    EXPECT_EQ(context->currentTool.load(), 3);
    boxes.clear();
    next = {LatheToolChoice::Select, 3};
    ASSERT_TRUE(Run(cmd::SelectTool));
    EXPECT_TRUE(boxes.empty());

    // Yes opens Configure Turret.
    next = {LatheToolChoice::Select, 2};
    Answer(AnswerYes);
    OnDialog<CDlgTurretCfg>([](CDlgTurretCfg& d) { d.reject(); });
    ASSERT_TRUE(Run(cmd::SelectTool));
    EXPECT_TRUE(HandlersDone());

    next = {LatheToolChoice::Insert, 1};
    ASSERT_TRUE(Run(cmd::SelectTool));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(context->currentTool.load(), 1);
    EXPECT_EQ(context->turret->currentStation.load(), 0);
}

TEST_F(LatheDialogs, SelectToolWithoutTheTurretMakesTheToolCurrent)
{
    StartLathe(false);
    SetLatheToolChooser([](MachineContext*, QWidget*) { return LatheToolChoice{LatheToolChoice::Select, 4}; });
    ASSERT_TRUE(Run(cmd::SelectTool));
    EXPECT_EQ(context->currentTool.load(), 4);
    EXPECT_TRUE(boxes.empty());
}

// After the library's editor: a current tool that no longer exists is dropped and the operator told; a tool moved
// to another station leaves its old one.
TEST_F(LatheDialogs, SetupLibraryChecksTheCurrentToolAndTheStations)
{
    StartLathe(true);
    TurretReady();
    ApplyTurretConfiguration(context, {1, 3, 0, 0, 0, 0, 0, 0});
    ToolLibraryServer* server = GetLatheToolLibrary()->Server();
    server->SetEditor([server](int, void*, double, double, bool) {
        LatheToolRecord tool;
        server->Tool(1, tool);
        tool.station = 5;
        server->SetTool(1, tool);
        server->SetTool(3, LatheToolRecord{});
        return 1;
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{kCurrentToolChanged}));
    EXPECT_EQ(context->currentTool.load(), 0);
    EXPECT_EQ(context->turret->stationTools[0].load(), 0) << "tool 1 now belongs to station 5";
    EXPECT_EQ(context->turret->stationTools[1].load(), 0) << "tool 3 is gone";
    EXPECT_TRUE(StationShows(0, 0));

    // A cancelled editor changes nothing.
    boxes.clear();
    server->SetEditor([](int, void*, double, double, bool) { return -999; });
    context->turret->stationTools[4].store(1);
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(context->turret->stationTools[4].load(), 1);
    server->SetEditor({});
}

// The lathes' table: the drawbar, Set Axis To Zero and the tool wizard never; the turret's commands only with the
// turret; the Tools menu in the lathes' words.
TEST_F(LatheDialogs, TheLatheCommandTable)
{
    StartLathe(false);
    frame->Commands().UpdateAll();
    CommandTable& c = frame->Commands();
    for (int id : {int(cmd::Drawbar), int(cmd::SetAxisToZero), int(cmd::ToolWizard), int(cmd::ConfigureTurret),
                   int(cmd::OperateTurret), int(cmd::AtcStation1), int(cmd::AtcStation1 + 7)})
        EXPECT_FALSE(c.State(id).enabled) << id;
    for (int id : {int(cmd::SoftLimits), int(cmd::SaveSettings), int(cmd::RestoreSettings), int(cmd::ToolLibrary),
                   int(cmd::SetupTurret), int(cmd::CoordSetup)})
        EXPECT_TRUE(c.State(id).enabled) << id;
    QStringList tools;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Tools")
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator()) tools << item->text();
    EXPECT_EQ(tools.front(), "  Setup &Library...\tCtrl+T");
    EXPECT_TRUE(tools.contains("  &Configure Turret..."));
    EXPECT_TRUE(tools.contains("    Station &8"));
    EXPECT_FALSE(tools.contains("Setup Tool &Wizard..."));

    // While a program runs the idle-only commands are not offered.
    SetMachineFlags(context, kFlagRunning, 1);
    for (int id : {int(cmd::SoftLimits), int(cmd::SaveSettings), int(cmd::RestoreSettings)})
        EXPECT_FALSE(c.State(id).enabled) << id;
    SetMachineFlags(context, kFlagRunning, 0);
}

// The lathes' spindle dialog: "Spindle On", 1-rpm steps below a range of 1000; the Kavlathe's range radios only
// under its stepper controller (not in simulation).
TEST_F(LatheDialogs, SpindleOfTheLathes)
{
    StartLathe(false, ProgramId::Kavlathe);
    context->maxSpindleSpeed = 900;
    OnDialog<CDlgSpindle>([](CDlgSpindle& d) {
        EXPECT_EQ(Ctl<QPushButton>(d, CDlgSpindle::kOn)->text(), "Spindle &On");
        EXPECT_EQ(d.ScrollStep(), 1);
        EXPECT_FALSE(Ctl<QWidget>(d, CDlgSpindle::kRange)->isVisible());
        d.accept();
    });
    ASSERT_TRUE(Run(cmd::Spindle));
    EXPECT_TRUE(HandlersDone());
}

// A quit asked for while the turret homes stops the turret first; the quit follows once the homing has ended.
TEST_F(LatheDialogs, HomingHoldsAQuitUntilTheTurretStopped)
{
    StartLathe(true);
    TurretReady();
    struct QuitWatch : QObject {
        int quits = 0;
        bool runningAtQuit = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != qApp || event->type() != QEvent::Quit) return false;
            ++quits;
            runningAtQuit = IsRunInProgress();
            return true;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
    RunTurretHoming(context, -1);
    EXPECT_EQ(watch.quits, 0) << "held back while the turret turned";
    EXPECT_FALSE(IsRunInProgress());
    EXPECT_EQ(LastRunStopCode(), 2) << "the homing was stopped";
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.quits, 1) << "the quit made afterwards";
    EXPECT_FALSE(watch.runningAtQuit);
}

}  // namespace
