/*
 * Gives the mills their tool changer commands: operating and configuring the changer, the drawbar,
 * inserting a station's tool and storing a station's location. The handlers act on the AtcState
 * held by the machine context and on the accessory board, while separate rules decide when each
 * command is enabled or ticked. One set of actions serves the Tools submenu and the bar's context
 * menu. The bar's icons are redrawn from the stations' tools once at installation and again
 * whenever the operator signals a change.
 */
#include "dialogs/commands/ToolChangerCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cmath>

#include "core/base/GeomLib.h"
#include "core/base/IOperator.h"
#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/common/DialogPictures.h"
#include "dialogs/tools/CDlgATC.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"

namespace {

MachineContext* AtcContextOf(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

// Null when there is no control, no context or no tool changer, so each caller has to test it.
AtcState* StateOf(CWKAV32App& app)
{
    MachineContext* context = AtcContextOf(app);
    return context ? context->toolChanger : nullptr;
}

int Ask(const std::string& text)
{
    return ::Operator().MessageBox({text, {}, MsgButtons::YesNo, MsgIcon::Question, 1});
}

void Tell(const std::string& text, MsgIcon icon = MsgIcon::Information)
{
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, icon, 0});
}

void StationCommand(CWKAV32App& app, int station)
{
    AtcState* state = StateOf(app);
    MachineContext* context = AtcContextOf(app);
    if (!state || !context) return;
    auto& entry = state->stationTool[static_cast<std::size_t>(station)];
    if (entry.load() == 0) {
        // An empty station first asks for its tool. The entry is read again afterwards because the
        // selection can succeed and still leave 0; then the operator is warned and no tool change
        // starts.
        if (!SelectStationTool(state, station, 0)) return;
        if (entry.load() == 0) {
            Tell(StdStr(2011), MsgIcon::Warning);
            return;
        }
        ::Operator().PostAtcStations();
    }
    const int tool = entry.load();
    // The same button loads and unloads. If the station holds tool 5 and tool 5 is current, it
    // offers to unload the spindle; if tool 3 is current, it offers a change to tool 5.
    if (tool == context->currentTool.load()) {
        if (Ask(FormatStr(2012, {std::to_string(tool)})) == AnswerYes) UnloadSpindleTool(state);
    } else if (Ask(FormatStr(2013, {std::to_string(tool)})) == AnswerYes) {
        RunToolChangeLine(state, tool);
    }
}

void DrawbarCommand(CWKAV32App& app)
{
    MachineContext* context = AtcContextOf(app);
    AtcState* state = StateOf(app);
    // Without air pressure the command ends before the drawbar is touched.
    if (!context || !WaitForAirPressure(context)) return;
    // The command toggles, and the direction comes from the drawbar's reported state, not from a
    // remembered one.
    if (AccDrawbarUnclamped()) {
        AccSetDrawbar(0);
        // The sensor is read only after the release delay, so the drawbar has had its time to move
        // before the reading decides whether the tool is forgotten.
        AccDelay(GetAtcDelayRelease(state));
        // Clamped on nothing: no tool is in the spindle, and which station's it was no longer counts.
        if (AccToolInSpindle() != 1) {
            context->currentTool.store(0);
            if (state) state->spindleStation.store(kAtcUnknownStation);
            // The offsets are applied again because the current tool has just become 0 and those
            // of the former tool must not stay in force.
            ApplyActiveOffsets(context);
        }
    } else {
        AccSetDrawbar(1);
        // With the drawbar open the tool can leave the spindle, so the earlier verification is
        // withdrawn.
        SetAtcVerified(state, 0);
    }
}

void LocationCommand(CWKAV32App& app, int station)
{
    MachineContext* context = AtcContextOf(app);
    AtcState* state = StateOf(app);
    if (!context || !state) return;
    // A raised station is refused before the operator is asked anything.
    if (AccStationRaised(station)) {
        ShowMessageText(StdStr(8771));
        return;
    }
    // Stations count from 0 in the code and from 1 in the messages, so station 0 is announced as
    // 1.
    if (Ask(FormatStr(2010, {std::to_string(station + 1)})) != AnswerYes) return;
    // The position is brought up to date before it is read; otherwise the station could be stored
    // at a place the machine has already left.
    UpdateMachinePosition(context);
    double position[4] = {};
    GetMachinePosition(context, position);
    SetAtcStation(state, station, position);
    Tell(FormatStr(2031, {std::to_string(station + 1)}));
}

}  // namespace

void RefreshAtcBar(CMainFrame& frame)
{
    AtcState* state = nullptr;
    if (CWKAV32App* app = CWKAV32App::Instance()) state = StateOf(*app);
    for (int s = 0; s < kAtcStations; ++s) {
        QAction* action = frame.Commands().Action(cmd::AtcStation1 + s);
        if (!action) continue;
        // Without a tool changer each station gets the picture for tool 0, the same as an empty
        // station, so no old icon remains.
        action->setIcon(HolderIcon(state ? state->stationTool[static_cast<std::size_t>(s)].load() : 0));
    }
}

void InstallToolChangerCommands(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame || app.Build().lathe) return;
    CommandTable& commands = frame->Commands();
    CommandTarget& target = frame->FrameTarget();
    // While the program starts, the commands keep the state they have.
    const auto guarded = [&app, frame](int id, std::function<void(CommandUi&)> rule) {
        // Wraps a rule so that it is not run during start-up. The action's present state is copied
        // back instead, and an id without an action comes out disabled. This also keeps the
        // drawbar's rule from reading the accessory board that early.
        return [&app, frame, id, rule](CommandUi& ui) {
            if (app.AppFlags() & kAppStarting) {
                const QAction* action = frame->Commands().Action(id);
                ui.enabled = action && action->isEnabled();
                ui.checkable = action && action->isCheckable();
                ui.checked = action && action->isChecked();
                return;
            }
            rule(ui);
        };
    };
    // Evaluated at each update rather than once, so the commands follow the changer being switched
    // on or off and a program starting or ending.
    const auto atcRule = [&app, frame] { return IsAtcActive() && StateOf(app) && !frame->Running(); };

    // A text set earlier is kept for this command, while the two below are always given theirs.
    if (commands.Action(cmd::OperateAtc)->text().isEmpty()) commands.Action(cmd::OperateAtc)->setText("&Operate ATC...\tF12");
    commands.Action(cmd::Drawbar)->setText("&Drawbar\tCtrl+F12");
    commands.Action(cmd::ConfigureAtc)->setText("&Configure ATC...");
    target.On(cmd::OperateAtc,
              [&app, frame] {
                  CDlgATC dialog(AtcContextOf(app), (app.Debug() & 1) != 0, frame);
                  dialog.exec();
              },
              guarded(cmd::OperateAtc, [atcRule](CommandUi& ui) { ui.enabled = atcRule(); }));
    target.On(cmd::ConfigureAtc, [] { RunConfigureAtcDialog(); },
              guarded(cmd::ConfigureAtc, [atcRule](CommandUi& ui) { ui.enabled = atcRule(); }));
    target.On(cmd::Drawbar, [&app] { DrawbarCommand(app); },
              guarded(cmd::Drawbar, [atcRule](CommandUi& ui) {
                  // The checks run from left to right and stop at the first failure, so the air
                  // sensor is read only with an active, idle changer, and the drawbar's state only
                  // with air present. The tick therefore disappears when the air does.
                  const bool air = atcRule() && AccAirPressureOk();
                  ui.enabled = air;
                  ui.checkable = true;
                  ui.checked = air && AccDrawbarUnclamped();
              }));
    for (int s = 0; s < kAtcStations; ++s) {
        // The command ids of the stations must be consecutive, because each is formed by adding
        // the station's index to the first; the location commands below rely on the same.
        const int station = cmd::AtcStation1 + s;
        target.On(station, [&app, s] { StationCommand(app, s); },
                  guarded(station, [&app, frame, s](CommandUi& ui) {
                      AtcState* state = StateOf(app);
                      MachineContext* context = AtcContextOf(app);
                      ui.checkable = true;
                      if (!state || !context) {
                          ui.enabled = false;
                          return;
                      }
                      const int tool = state->stationTool[static_cast<std::size_t>(s)].load();
                      // Tool 0 is excluded because an empty station would otherwise be ticked
                      // whenever the spindle is empty too, as both hold 0.
                      ui.checked = tool != 0 && tool == context->currentTool.load();
                      // A station never located has no place to go to; machine coordinates may be negative.
                      ui.enabled = !frame->Running() && IsAtcActive() &&
                                   std::fabs(GetAtcStationX(state, s)) > GetTolerance();
                  }));
        const int location = cmd::SetStation1 + s;
        commands.Add(location, QString("Set Station &%1 Location...").arg(s + 1));
        target.On(location, [&app, s] { LocationCommand(app, s); },
                  guarded(location, [&app, frame, location](CommandUi& ui) {
                      MachineContext* context = AtcContextOf(app);
                      // A location is stored in machine coordinates, which mean something only
                      // after homing, hence the homed flag on top of the idle rule.
                      ui.enabled = context && IsAtcActive() && StateOf(app) && (context->flags.load() & kFlagHomed) &&
                                   frame->IdleRule(location);
                  }));
    }

    // The places the operator reaches them: the Tools menu's "Tool C&hanger" submenu (with the bar's toggle) and
    // the bar's context menu.
    QToolBar* bar = frame->AtcBar();
    if (bar) {
        commands.Add(cmd::ViewAtcBar, "ATC Control &Bar");
        target.On(cmd::ViewAtcBar, [bar] { bar->setVisible(!bar->isVisible()); },
                  guarded(cmd::ViewAtcBar, [bar](CommandUi& ui) {
                      ui.enabled = IsAtcActive() != 0;
                      ui.checkable = true;
                      ui.checked = bar->isVisible();
                  }));
    }
    const auto fill = [frame](QMenu& menu, bool withBar) {
        CommandTable& c = frame->Commands();
        for (int id : {int(cmd::OperateAtc), int(cmd::ConfigureAtc), int(cmd::Drawbar)}) menu.addAction(c.Action(id));
        menu.addSeparator();
        for (int s = 0; s < kAtcStations; ++s) menu.addAction(c.Action(cmd::AtcStation1 + s));
        menu.addSeparator();
        for (int s = 0; s < kAtcStations; ++s) menu.addAction(c.Action(cmd::SetStation1 + s));
        // The bar's toggle exists only when the frame has a bar. The bar's own context menu leaves
        // it out.
        if (withBar && c.Has(cmd::ViewAtcBar)) {
            menu.addSeparator();
            menu.addAction(c.Action(cmd::ViewAtcBar));
        }
    };
    // The menu is found by its exact text, mnemonic included, so renaming or translating "&Tools"
    // would leave the submenu out.
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->text() == "&Tools") fill(*top->menu()->addMenu("Tool C&hanger"), true);
    if (bar) {
        frame->KeepScreenBesideBar(bar);
        frame->changerOn = [] { return IsAtcActive() != 0; };
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(bar, &QWidget::customContextMenuRequested, bar, [frame, bar, fill](const QPoint& at) {
            // The states are refreshed before the menu opens, so it shows the changer as it is
            // now. The menu is local and exec waits for the choice, so it lives just long enough.
            frame->Commands().UpdateAll();
            QMenu menu(bar);
            fill(menu, false);
            menu.exec(bar->mapToGlobal(at));
        });
    }
    // Using the frame as the connection's context ends the connection when the frame is destroyed,
    // so the captured pointer is not used afterwards.
    if (ShellOperator* op = app.Operator())
        QObject::connect(op, &ShellOperator::atcStations, frame, [frame] { RefreshAtcBar(*frame); });
    // The first pictures are drawn here without waiting for a signal.
    RefreshAtcBar(*frame);
}
