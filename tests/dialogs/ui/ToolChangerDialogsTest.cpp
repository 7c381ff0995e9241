// The tool changer from the main window on the simulated mill ("SIMATC"): its bar and commands, Configure ATC,
// Operate ATC, a station loaded and "M6 T3" run from a program, and the reference tool asked for during a run.
#include "DialogRig.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QToolBar>

#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/HardwareIO.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "dialogs/common/DialogPictures.h"
#include "dialogs/tools/CATCWizAction.h"
#include "dialogs/tools/CDlgATC.h"
#include "dialogs/tools/CDlgATCCfg.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgATCWait.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTools.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/tools/CStationCombo.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

namespace {

// The simulated accessory board's sensors, as the tool changer reads them.
void SetSensor(int group, std::uint8_t mask, bool on)
{
    const std::uint8_t byte = GetSimulatedSensorByte(group);
    SetSimulatedSensorByte(group, on ? (byte | mask) : (byte & ~mask));
}
void SetToolInSpindle(bool on) { SetSensor(0, 0x40, on); }
void SetStationRaised(int station, bool on)
{
    static constexpr std::uint8_t kMask[4] = {0x40, 0x80, 0x20, 0x10};
    SetSensor(4, kMask[station], station == 1 ? !on : on);
}
void SetDrawbarUnclamped(bool on) { SetSensor(5, 0x40, on); }

class ToolChangerDialogs : public DialogFixture {
protected:
    // The mill with its tool changer simulated; tools n = 1 .. 4 of the library sit in station n.
    void StartMill()
    {
        Start({"-MT", "-SIMATC"});
        ASSERT_EQ(IsAtcActive(), 1);
        state = context->toolChanger;
        CToolLibrary& library = *app->ToolLibrary();
        for (int n = 1; n <= 4; ++n) {
            library.GetTool(n).Set(kToolEndMill, "High Speed Steel", "Tool " + std::to_string(n), 0.25, 0, 0.1 * n, n,
                                   2, 0, 0);
        }
        library.GetTool(5).Set(kToolDrill, "High Speed Steel", "No station", 0.125, 0, 0.5, 0, 2, 0, 0);
        // The simulated machine moves in real time: quick rapids keep the changes short.
        context->rapidFeed = 500;
    }
    void SetInput(int input, bool on)
    {
        std::lock_guard guard(context->ioLock);
        context->inputs.state.SetBit(input, on);
    }
    // The station button's picture shows the holder of the tool.
    bool ButtonShows(int station, int tool)
    {
        QCoreApplication::processEvents();
        const QAction* action = frame->Commands().Action(cmd::AtcStation1 + station);
        return action->icon().pixmap(22, 26).toImage() == HolderIcon(tool).pixmap(22, 26).toImage();
    }
    std::array<int, 4> Stations() const
    {
        std::array<int, 4> tools{};
        for (int s = 0; s < 4; ++s) tools[static_cast<std::size_t>(s)] = state->stationTool[static_cast<std::size_t>(s)].load();
        return tools;
    }
    void TearDown() override
    {
        DialogFixture::TearDown();
        SetSimulatedSensorsAllowed(false);
        ClearSimulatedSensorBytes();
    }
    AtcState* state = nullptr;
};

TEST_F(ToolChangerDialogs, TheBarAndItsCommandsFollowTheEnableRules)
{
    StartMill();
    // The Tools menu reaches every tool-changer command and the bar, which the default layout hides.
    QMenu* submenu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Tools")
            for (QAction* item : top->menu()->actions())
                if (item->text() == "Tool C&hanger") submenu = item->menu();
    ASSERT_NE(submenu, nullptr);
    QList<int> ids;
    for (QAction* item : submenu->actions())
        if (!item->isSeparator()) ids << item->data().toInt();
    EXPECT_EQ(ids, (QList<int>{cmd::OperateAtc, cmd::ConfigureAtc, cmd::Drawbar, cmd::AtcStation1, cmd::AtcStation1 + 1,
                               cmd::AtcStation1 + 2, cmd::AtcStation4, cmd::SetStation1, cmd::SetStation1 + 1,
                               cmd::SetStation1 + 2, cmd::SetStation4, cmd::ViewAtcBar}));
    EXPECT_FALSE(frame->AtcBar()->isVisibleTo(frame));
    ASSERT_TRUE(Run(cmd::ViewAtcBar));
    EXPECT_TRUE(frame->AtcBar()->isVisibleTo(frame));
    frame->Commands().UpdateAll();
    for (int id : {int(cmd::OperateAtc), int(cmd::ConfigureAtc), int(cmd::Drawbar)})
        EXPECT_TRUE(frame->Commands().State(id).enabled) << id;
    // A station never located cannot be used; its location is set only on a homed machine.
    EXPECT_FALSE(frame->Commands().State(cmd::AtcStation1).enabled);
    EXPECT_FALSE(frame->Commands().State(cmd::SetStation1).enabled);
    SetHomed(context, 1);
    ASSERT_TRUE(frame->Commands().State(cmd::SetStation1).enabled);
    // A raised station is refused; a lowered one takes the machine's position, which may be negative.
    SetStationRaised(0, true);
    ASSERT_TRUE(Run(cmd::SetStation1));
    EXPECT_EQ(TextsOf(boxes).back(), "Station must be down when its offset is set.");
    SetStationRaised(0, false);
    context->axes[0].position = 0.5;
    context->axes[1].position = -0.75;
    context->axes[2].position = -1;
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::SetStation1));
    EXPECT_EQ(TextsOf(boxes)[boxes.size() - 2], "Are you sure you want to set the location of Tool Station 1?");
    EXPECT_EQ(TextsOf(boxes).back(), "The location of Tool Station 1 has been initialized!");
    EXPECT_DOUBLE_EQ(GetAtcStationX(state, 0), 0.5);
    EXPECT_DOUBLE_EQ(GetAtcStationY(state, 0), -0.75);
    EXPECT_TRUE(frame->Commands().State(cmd::AtcStation1).enabled);
    state->stationX[1] = -2;
    EXPECT_TRUE(frame->Commands().State(cmd::AtcStation1 + 1).enabled);
    // While a program runs, none of them.
    context->flags.fetch_or(kFlagRunning);
    for (int id : {int(cmd::OperateAtc), int(cmd::ConfigureAtc), int(cmd::Drawbar), int(cmd::AtcStation1),
                   int(cmd::SetStation1)})
        EXPECT_FALSE(frame->Commands().State(id).enabled) << id;
    context->flags.fetch_and(~uint32_t(kFlagRunning));
    // The drawbar needs air; released it leaves the configuration unconfirmed, clamped on nothing it forgets
    // the tool in the spindle.
    SetSensor(1, 0x20, true);
    EXPECT_FALSE(frame->Commands().State(cmd::Drawbar).enabled) << "no air pressure";
    SetSensor(1, 0x20, false);
    state->verified = 1;
    ASSERT_TRUE(Run(cmd::Drawbar));
    EXPECT_EQ(state->verified.load(), 0);
    SetDrawbarUnclamped(true);
    EXPECT_TRUE(frame->Commands().State(cmd::Drawbar).checked);
    context->currentTool = 2;
    state->spindleStation = 1;
    ASSERT_TRUE(Run(cmd::Drawbar));
    SetDrawbarUnclamped(false);
    EXPECT_EQ(context->currentTool.load(), 0);
    EXPECT_EQ(state->spindleStation.load(), kAtcUnknownStation);
}

TEST_F(ToolChangerDialogs, ConfigureWithAnEmptySpindleStoresNoToolInUse)
{
    StartMill();
    state->spindleStation = 0;
    context->currentTool = 1;
    OnDialog<CDlgATCCfg>([](CDlgATCCfg& d) {
        // Each list holds only its station's tools; the tool without a station is in none.
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(d.Station(s)->count(), 2) << s;
            EXPECT_EQ(d.Station(s)->ToolAt(1), s + 1);
        }
        EXPECT_EQ(d.Station(0)->Tool(), 0);
        d.Station(0)->setCurrentIndex(1);
        d.Station(2)->setCurrentIndex(1);
        // The spindle is empty: nothing can be in use, and OK takes whatever the radios show.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(d.InUse(i)->isEnabled()) << i;
        EXPECT_TRUE(d.InUse(1)->isChecked());
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ConfigureAtc));
    EXPECT_EQ(Stations(), (std::array<int, 4>{1, 0, 3, 0}));
    EXPECT_EQ(state->spindleStation.load(), kAtcNoStation);
    EXPECT_EQ(context->currentTool.load(), 0);
    EXPECT_EQ(state->verified.load(), 1);
    EXPECT_TRUE(ButtonShows(0, 1));
    EXPECT_TRUE(ButtonShows(1, 0));
    EXPECT_TRUE(ButtonShows(2, 3));
}

TEST_F(ToolChangerDialogs, ConfigureWithAToolInTheSpindleNeedsItsStation)
{
    StartMill();
    SetToolInSpindle(true);
    state->spindleStation = 1;
    OnDialog<CDlgATCCfg>([this](CDlgATCCfg& d) {
        EXPECT_TRUE(d.InUse(0)->isEnabled());
        EXPECT_FALSE(d.InUse(2)->isEnabled()) << "station 2's list shows the empty holder";
        d.InUse(2)->setChecked(true);
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(TextsOf(boxes).back(), "There is a tool in the spindle.\nYou must select the 'In Use' button for the "
                                         "station that has this tool assigned.");
        d.Station(1)->setCurrentIndex(1);
        EXPECT_TRUE(d.InUse(2)->isEnabled());
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ConfigureAtc));
    EXPECT_EQ(state->spindleStation.load(), 1);
    EXPECT_EQ(context->currentTool.load(), 2);

    // The library moves the current tool to another station: the table no longer holds, and the operator is told.
    OnDialog<CDlgTools>([](CDlgTools& d) {
        EXPECT_EQ(d.List()->ToolNumberAt(d.List()->currentRow()), 2) << "the current tool is shown first";
        Ctl<QSpinBox>(d, CDlgTools::kStation)->setValue(3);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_EQ(Stations()[1], 0);
    EXPECT_EQ(context->currentTool.load(), 0);
    EXPECT_EQ(state->verified.load(), 0);
    EXPECT_EQ(TextsOf(boxes).back().rfind("The current tool has changed.", 0), 0u);
    EXPECT_TRUE(ButtonShows(1, 0));
}

TEST_F(ToolChangerDialogs, OperateAtcClosesOnlyByCloseAndWarnsWhileUnsafe)
{
    StartMill();
    SetToolInSpindle(true);
    context->currentTool = 1;
    state->verified = 1;
    OnDialog<CDlgATC>([this](CDlgATC& d) {
        EXPECT_FALSE(d.SpindleWasEmpty());
        EXPECT_EQ(d.Sensor(1199)->text(), "YES");
        EXPECT_FALSE(Ctl<QPushButton>(d, 1197)->isVisible()) << "the lock's buttons only with the debug setting";
        // Escape and the close box only read the sensors again.
        d.reject();
        d.close();
        EXPECT_TRUE(d.isVisible());
        // A station raised by hand shows; closing then asks, and Yes keeps the dialog.
        SetStationRaised(2, true);
        d.Refresh();
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1192)->isChecked());
        Answer(AnswerYes);
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(TextsOf(boxes).back().rfind("Warning: You should lower all tool stations and clamp the drawbar", 0), 0u);
        // The station lowered and the tool taken out: Close ends it.
        SetStationRaised(2, false);
        SetToolInSpindle(false);
        const std::size_t asked = boxes.size();
        Click(d, 1);
        EXPECT_EQ(boxes.size(), asked);
    });
    ASSERT_TRUE(Run(cmd::OperateAtc));
    EXPECT_EQ(context->currentTool.load(), 0) << "the tool was taken out";
    EXPECT_EQ(state->verified.load(), 0);
    EXPECT_NEAR(context->activeOffset[2], 0, 1e-12);

    // Opened with an empty spindle, a tool put in by hand: unconfirmed again.
    state->verified = 1;
    OnDialog<CDlgATC>([](CDlgATC& d) {
        EXPECT_TRUE(d.SpindleWasEmpty());
        SetToolInSpindle(true);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::OperateAtc));
    EXPECT_EQ(state->verified.load(), 0);
}

TEST_F(ToolChangerDialogs, ZeroPositionWarnsWhileTheToolChangerIsUnconfirmed)
{
    StartMill();
    context->axes[0].position = 0.5;
    const double before = context->activeOffset[0];
    Answer(AnswerYes);  // "Are you sure you want to reset the current position to ZERO ...?"
    Answer(AnswerNo);   // "Warning: You haven't configured the ATC yet. ..."
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Warning: You haven't configured the ATC yet.\nThe result of this action depends on knowing "
                             "which tool is selected.\nDo you want to perform this action anyway?");
    EXPECT_DOUBLE_EQ(context->activeOffset[0], before);
    state->verified = 1;
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    EXPECT_EQ(boxes.size(), 3u) << "a confirmed tool changer asks nothing more";
    EXPECT_NEAR(Machine(0) - context->activeOffset[0], 0, 1e-9);
}

TEST_F(ToolChangerDialogs, AStationLoadedAndM6T3RunFromAProgram)
{
    StartMill();
    SetHomed(context, 1);
    for (int s = 0; s < 4; ++s) {
        const double location[3] = {2.5 + 0.25 * s, -0.5, -0.5};
        SetAtcStation(state, s, location);
    }
    // Configure: tool 1 in station 1, tool 3 in station 3, station 2 empty, the spindle empty.
    OnDialog<CDlgATCCfg>([](CDlgATCCfg& d) {
        d.Station(0)->setCurrentIndex(1);
        d.Station(1)->setCurrentIndex(0);
        d.Station(2)->setCurrentIndex(1);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ConfigureAtc));
    ASSERT_EQ(Stations(), (std::array<int, 4>{1, 0, 3, 0}));

    // Station 2's button: which tool it holds is asked first, then the tool goes into the spindle.
    OnDialog<CDlgATCStationTool>([](CDlgATCStationTool& d) {
        EXPECT_EQ(d.Combo()->Tool(), 0);
        d.Combo()->setCurrentIndex(1);
        Click(d, 1);
    });
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::AtcStation1 + 1));
    EXPECT_EQ(TextsOf(boxes).back(), "Insert Tool 2?");
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(context->currentTool.load(), 2);
    EXPECT_EQ(state->spindleStation.load(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ButtonShows(1, 2));
    frame->Commands().UpdateAll();
    EXPECT_TRUE(frame->Commands().Action(cmd::AtcStation1 + 1)->isChecked());

    // A program changes to tool 3: tool 2 goes back to station 2, tool 3 comes from station 3.
    ASSERT_TRUE(RunProgram("M6 T3\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(LastRunStopCode(), 1) << TextsOf(boxes).back();
    EXPECT_EQ(context->currentTool.load(), 3);
    EXPECT_EQ(state->spindleStation.load(), 2);
    EXPECT_EQ(Stations(), (std::array<int, 4>{1, 2, 3, 0}));
    EXPECT_NEAR(context->activeOffset[2], 0.3, 1e-9) << "tool 3's height is in force";
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().Action(cmd::AtcStation1 + 1)->isChecked());
    EXPECT_TRUE(frame->Commands().Action(cmd::AtcStation1 + 2)->isChecked());

    // Station 3's button now offers to put tool 3 away.
    Answer(AnswerNo);
    ASSERT_TRUE(Run(cmd::AtcStation1 + 2));
    EXPECT_EQ(TextsOf(boxes).back(), "Remove Tool 3?");
}

TEST_F(ToolChangerDialogs, TheReferenceToolPromptOfARunWaitsForTheOperator)
{
    StartMill();
    SetHomed(context, 1);
    for (int s = 0; s < 4; ++s) {
        const double location[3] = {2.5 + 0.25 * s, -0.5, -0.5};
        SetAtcStation(state, s, location);
    }
    state->spindleStation = kAtcNoStation;
    state->verified = 1;
    context->currentTool = 0;
    // The first dialog: the run waits, Continue stays off until the E-stop is pressed.
    QElapsedTimer shown;
    OnDialogUntil<CATCWizAction>([&](CATCWizAction& d) {
        if (!shown.isValid()) {
            shown.start();
            EXPECT_EQ(d.windowTitle(), "Reference Tool Insert/Remove");
            EXPECT_TRUE(Ctl<QLabel>(d, 1292)->text().startsWith("Press the machine's E-Stop and open the door."));
        }
        if (shown.elapsed() < 300) {
            EXPECT_TRUE(IsRunInProgress());
            EXPECT_FALSE(d.ContinueButton()->isEnabled());
            return false;
        }
        SetInput(0, true);
        if (!d.ContinueButton()->isEnabled()) return false;
        EXPECT_TRUE(d.ContinueButton()->hasFocus());
        d.ContinueButton()->click();
        return true;
    });
    // The second: Continue stays off while the E-stop is pressed; released with the start input on, the
    // dialog continues by itself.
    OnDialog<CATCWizContinue>([this](CATCWizContinue& d) {
        EXPECT_EQ(Ctl<QLabel>(d, 1292)->text(), "Once the Reference Tool has been Inserted:\n    -> Close the door, and\n"
                                                "    -> Release the machine's E-Stop.");
        EXPECT_FALSE(d.ContinueButton()->isEnabled());
        SetInput(32, true);
        SetInput(0, false);
    });
    ASSERT_TRUE(RunProgram("M6 T0 Q1234\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    SetInput(32, false);
    EXPECT_TRUE(HandlersDone());
    EXPECT_EQ(LastRunStopCode(), 1) << (boxes.empty() ? std::string() : boxes.back().text);
}

TEST_F(ToolChangerDialogs, AStationWaitsForAirUntilItComesOrTheOperatorStops)
{
    StartMill();
    // The simulated sensors follow the board's outputs here.
    SetSimulatedSensorsAllowed(true);
    SetSensor(1, 0x20, true);  // no air pressure
    OnDialog<CDlgATC>([this](CDlgATC& d) {
        // Air comes back while "Waiting..." shows: the station is raised.
        OnDialog<CDlgATCWait>([](CDlgATCWait& w) {
            EXPECT_EQ(Ctl<QLabel>(w, 1211)->text(), "Waiting for Sufficient Air Pressure...");
            SetSensor(1, 0x20, false);
        });
        Ctl<QRadioButton>(d, 1190)->click();
        EXPECT_TRUE(HandlersDone());
        EXPECT_EQ(AccStationRaised(1), 1);
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1190)->isChecked());
        // The operator stops waiting: the station stays up, the choice goes back to "Raised".
        SetSensor(1, 0x20, true);
        OnDialog<CDlgATCWait>([](CDlgATCWait& w) { Click(w, 2); });
        Ctl<QRadioButton>(d, 1189)->click();
        EXPECT_EQ(AccStationRaised(1), 1);
        EXPECT_EQ(d.focusWidget(), Ctl<QRadioButton>(d, 1190));
        SetSensor(1, 0x20, false);
        Ctl<QRadioButton>(d, 1189)->click();
        EXPECT_EQ(AccStationRaised(1), 0);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::OperateAtc));
}

TEST_F(ToolChangerDialogs, SelectToolSendsTheOperatorToConfigureAtc)
{
    StartMill();
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        auto* combo = Ctl<QComboBox>(d, 1240);
        combo->setCurrentIndex(combo->findData(3));
        Click(d, CDlgSelTool::kSelectTool);
    });
    Answer(AnswerYes);
    OnDialog<CDlgATCCfg>([](CDlgATCCfg& d) { Click(d, 2); });
    ASSERT_TRUE(Run(cmd::SelectTool));
    EXPECT_EQ(TextsOf(boxes).back(), "You must use the Configure ATC dialog box to select another tool.\n\nWould you "
                                     "like to open the Configure ATC dialog box now?");
    EXPECT_EQ(context->currentTool.load(), 0) << "only Configure ATC changes the tool in use";
}

TEST_F(ToolChangerDialogs, TheKeyboardStopCancelsTheReferenceToolPrompt)
{
    StartMill();
    SetHomed(context, 1);
    for (int s = 0; s < 4; ++s) {
        const double location[3] = {2.5 + 0.25 * s, -0.5, -0.5};
        SetAtcStation(state, s, location);
    }
    state->spindleStation = kAtcNoStation;
    state->verified = 1;
    context->currentTool = 0;
    OnDialog<CATCWizAction>([](CATCWizAction& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
        QApplication::sendEvent(d.CancelButton(), &press);
    });
    ASSERT_TRUE(RunProgram("M6 T0 Q1234\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(LastRunStopCode(), 2);
    EXPECT_EQ(TextsOf(boxes).back(), "Operator Requested Stop");
}

}  // namespace
