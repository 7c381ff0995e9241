/*
 * Gives lathe builds their menus, command handlers and turret bar. The installer builds the menus
 * first, then attaches handlers and enabling rules, and finally fills the bar. Handlers share the
 * machine context, above all the turret's station tools and the current tool: station buttons and
 * the tool chooser start a tool change or alter these values, and the operator's station signal
 * refreshes the bar's icons and tips. The context is looked up at each use and may be null, so the
 * helpers test it before relying on it.
 */
#include "dialogs/commands/LatheCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QToolBar>
#include <algorithm>
#include <string>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/common/LatheToolPictures.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CLatheDlgSetupCS.h"
#include "dialogs/tools/CDlgOperateTurret.h"
#include "dialogs/tools/TurretRoutines.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "machines/kavlathe/KavlatheEngine.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameExtensions.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIcons.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"

namespace {

// A local static exists from its first use, so a chooser can be set however early. It is empty
// until then, and the Select Tool command is disabled while it is.
LatheToolChooser& Chooser()
{
    static LatheToolChooser chooser;
    return chooser;
}

MachineContext* LatheContextOf(CWKAV32App& app)
{
    // Null as long as the application has no control.
    return app.Control() ? app.Control()->Context() : nullptr;
}

int AskLathe(const std::string& text)
{
    // Callers compare the result with AnswerYes, so every other answer counts as a refusal.
    return ::Operator().MessageBox({text, {}, MsgButtons::YesNo, MsgIcon::Question, 1});
}

void TellLathe(const std::string& text)
{
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
}

bool TurretOn(MachineContext* context)
{
    // Needs both a turret state on the context and the turret enabled. The order of the tests lets
    // callers pass a null context.
    return context && context->turret && IsTurretEnabled();
}

// The user systems (rows 1 .. count of the machine's table) and the G92 offset go to the dialog; the system it
// leaves active becomes current (its last row, the work system, is the machine's system 0).
void SetupLatheCoordSystems(CWKAV32App& app, CMainFrame* frame)
{
    MachineContext* context = LatheContextOf(app);
    if (!context) return;
    // Limits the machine's count to the rows that exist beyond row 0: 6 systems in a table of 5
    // rows give 4, and an empty table gives 0.
    const int count = std::max(0, std::min<int>(context->coordSystemCount,
                                                static_cast<int>(context->coordSystems.size()) - 1));
    CLatheDlgSetupCS dialog(context, frame);
    for (int row = 1; row <= count; ++row) dialog.table.push_back(context->coordSystems[static_cast<std::size_t>(row)]);
    // The G92 offset takes the place after the user systems, so its index is count when the table
    // is read back.
    dialog.table.push_back(context->g92Offset);
    const int current = context->currentCoordSystem.load();
    // Converts a system number to a dialog row: with count 6, system 2 is row 1, while system 0 or
    // a number above 6 becomes row 6. The call to SelectCoordSystem below converts back.
    dialog.active = current >= 1 && current <= count ? current - 1 : count;
    const int result = dialog.Run();
    if (result == CLatheDlgSetupCS::kCancel) return;
    // Everything up to here worked on copies, so Cancel leaves the machine's table alone. The rows
    // are stored before the selection so that it sees the edited values.
    for (int row = 1; row <= count; ++row)
        context->coordSystems[static_cast<std::size_t>(row)] = dialog.table[static_cast<std::size_t>(row - 1)];
    context->g92Offset = dialog.table[static_cast<std::size_t>(count)];
    app.Control()->SelectCoordSystem(dialog.active >= count ? 0 : dialog.active + 1);
    if (result == CLatheDlgSetupCS::kGoToOffset) CDlgGoto::RunDialog(context, context->activeOffset.data(), frame);
}

void LatheSpindle(CWKAV32App& app, CMainFrame* frame)
{
    MachineContext* context = LatheContextOf(app);
    if (!context) return;
    // The gear callbacks below keep the context pointer and only adapt the int routines to the
    // bool the dialog expects.
    CDlgSpindle dialog(context, frame);
    dialog.UseLatheCaptions();
    // The Kavlathe's gear has its two ranges on the machine's card alone.
    if (app.Build().id == ProgramId::Kavlathe && context->controllerType == 1)
        dialog.ShowGearRange({[context] { return IsSpindleHighRange(context) != 0; },
                              [context](bool high) { return SetSpindleHighRange(context, high ? 1 : 0) != 0; }});
    dialog.exec();
}

void SetupToolTurret(CWKAV32App& app, CMainFrame* frame)
{
    MachineContext* context = LatheContextOf(app);
    const bool runwell = app.Edition() != 0;
    // The two set-up dialogs are separate classes, so each branch copies its answers here before
    // its dialog goes out of scope.
    bool changed = false, enabled = false;
    if (app.Build().id == ProgramId::Kavlathe) {
        CDlgSetupTT dialog(context, app.Profile(), runwell, frame);
        if (dialog.exec() != QDialog::Accepted) return;
        changed = dialog.TurretChanged();
        enabled = dialog.TurretEnabled();
    } else {
        CDlgSetupTT2 dialog(context, app.Profile(), runwell, frame);
        if (dialog.exec() != QDialog::Accepted) return;
        changed = dialog.TurretChanged();
        enabled = dialog.TurretEnabled();
    }
    // The bar disappears at once when the turret was switched off, without waiting for the
    // restart.
    if (changed && !enabled && frame->AtcBar()) frame->AtcBar()->hide();
    // The 3D cell shows the tools where the dialog put them.
    if (runwell) frame->Commands().Execute(cmd::ResetWorkcell);
    // The workcell is reset above even without a turret change, since accepting the dialog may
    // still have moved tools; only the restart depends on the change.
    if (!changed) return;
    // The turret is set up with the machine: the program starts again with the new setting.
    app.SetAppFlags(kAppRestart);
    // Queued, so that the exit runs from the event loop after this command has returned rather
    // than inside its handler. The restart flag is set beforehand because the exit has to find it.
    QMetaObject::invokeMethod(frame, [frame] { frame->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
}

void OperateTurret(CWKAV32App& app, CMainFrame* frame)
{
    CDlgOperateTurret dialog(LatheContextOf(app), frame);
    dialog.exec();
}

// The menus: the Tools menu as the lathes have it, the turret's set-up and the cell's dialogs in Setup.
void BuildLatheMenus(CMainFrame* frame)
{
    CommandTable& c = frame->Commands();
    QMenu* tools = nullptr;
    QMenu* setup = nullptr;
    // Menus are recognised by their exact text, ampersand included. One that is not found stays
    // null and its block below is skipped.
    for (QAction* top : frame->menuBar()->actions()) {
        if (!top->menu()) continue;
        if (top->text() == "&Tools") tools = top->menu();
        if (top->text() == "&Setup") setup = top->menu();
    }
    // Their words exactly; in the Tools menu every entry stands indented under the menu, the stations below the
    // turret's commands.
    c.Action(cmd::ToolLibrary)->setText("  Setup &Library...\tCtrl+T");
    c.Action(cmd::SelectTool)->setText("  &Select Tool...");
    c.Add(cmd::ConfigureTurret, QString())->setText("  &Configure Turret...");
    c.Add(cmd::OperateTurret, QString())->setText("  Operate &Turret...");
    // Station commands have consecutive ids: s = 0 is AtcStation1 and reads "Station 1", with the
    // number as its mnemonic.
    for (int s = 0; s < kTurretStationCount; ++s)
        c.Add(cmd::AtcStation1 + s, QString())->setText(QString("    Station &%1").arg(s + 1));
    c.Add(cmd::ViewTurretBar, QString())->setText("  Turret Control &Bar");
    c.Add(cmd::SetupTurret, QString())->setText("S&etup Tool Turret...");
    c.Add(cmd::SetupAcc, QString())->setText("&ACC...");
    c.Add(cmd::SetupTailstock, QString())->setText("&Tailstock...");
    // Placed in neither menu here; InstallLatheCommands gives it a rule that keeps it disabled.
    c.Add(cmd::Drawbar, QString());
    if (tools) {
        // The menu is rebuilt from nothing, so the order of these calls is the order the operator
        // sees.
        tools->clear();
        tools->addAction(c.Action(cmd::ToolLibrary));
        tools->addAction(c.Action(cmd::SelectTool));
        tools->addSeparator();
        tools->addAction(c.Action(cmd::ConfigureTurret));
        tools->addAction(c.Action(cmd::OperateTurret));
        for (int s = 0; s < kTurretStationCount; ++s) tools->addAction(c.Action(cmd::AtcStation1 + s));
        tools->addSeparator();
        tools->addAction(c.Action(cmd::ViewTurretBar));
    }
    if (setup) {
        const QList<QAction*> items = setup->actions();
        // The new entries go right after Spindle. If Spindle is item 2 of 6, all three are
        // inserted before item 3, which keeps them in the listed order. When Spindle is absent or
        // last, before is null and Qt appends them.
        const qsizetype spindle = items.indexOf(c.Action(cmd::Spindle));
        QAction* before = spindle >= 0 && spindle + 1 < items.size() ? items[spindle + 1] : nullptr;
        for (int id : {int(cmd::SetupTurret), int(cmd::SetupAcc), int(cmd::SetupTailstock)})
            setup->insertAction(before, c.Action(id));
    }
}

}  // namespace

void SetLatheToolChooser(LatheToolChooser chooser)
{
    // The command reads the chooser each time it is used, so one set after installation takes
    // effect as well.
    Chooser() = std::move(chooser);
}

int LatheStationCommand(MachineContext* context, int station)
{
    TurretState* state = context ? context->turret : nullptr;
    if (!state || !IsTurretStation(station)) return 0;
    // A reference to the live entry, so the loads further down see what the selection dialog
    // stored.
    auto& entry = state->stationTools[static_cast<std::size_t>(station)];
    // An empty station first asks for its tool. If tool 5 is picked for it, the entry becomes 5,
    // the stations are posted, and a Yes to "Insert Tool 5?" runs "M6T5".
    if (entry.load() == 0) {
        if (!SelectTurretStationTool(context, station)) return 0;
        // The selection can be accepted with the station still empty; there is then no tool number
        // to insert.
        if (entry.load() == 0) {
            TellLathe("You must specify which tool is in the station before it can be inserted!");
            return 0;
        }
        ::Operator().PostAtcStations();
    }
    const int tool = entry.load();
    // The tool is already in use, so no question is asked and no program runs.
    if (tool == context->currentTool.load()) return 0;
    if (AskLathe("Insert Tool " + std::to_string(tool) + "?") != AnswerYes) return 0;
    auto run = GetContextExtensions().runLineList;
    return run ? run(context, ("M6T" + std::to_string(tool)).c_str()) : 0;
}

int ApplyLatheToolChoice(MachineContext* context, const LatheToolChoice& choice)
{
    if (!context) return 0;
    switch (choice.button) {
    case LatheToolChoice::Select:
        // With the turret on, the chosen tool is never made current directly. Choosing the current
        // tool succeeds at once; for another one the result is that of the configuration dialog,
        // which is not told the choice.
        if (TurretOn(context)) {
            // The turret decides which tool is in use: another one is a matter of its configuration.
            if (choice.tool == context->currentTool.load()) return 1;
            if (AskLathe("You must use the Configure ATC dialog box to select another tool.\n\nWould you like to open "
                         "the Configure ATC dialog box now?") != AnswerYes)
                return 0;
            return RunConfigureTurretDialog();
        }
        if (!SelectLatheToolForUse(context, choice.tool)) return 0;
        // Reached only when the selection succeeded, so a refused tool leaves the models as they
        // were.
        RebuildTurretToolModels(context);
        return 1;
    case LatheToolChoice::Insert: return RunLineList(context, {"M06 T" + std::to_string(choice.tool)}, false);
    case LatheToolChoice::Cancel: break;
    }
    return 0;
}

int LatheLibraryCommand(MachineContext* context, QWidget* parent)
{
    const LibraryEditResult result = EditLatheToolLibrary(context, parent);
    // Any end other than Cancel counts as an edit. The stations are then posted and the models
    // rebuilt, because both show data from the library.
    if (result.cancelled) return 0;
    ::Operator().PostAtcStations();
    RebuildTurretToolModels(context);
    return 1;
}

void RefreshTurretBar(CMainFrame& frame)
{
    // Only the frame is passed in, so the context comes from the application instance. Without an
    // application, context or turret every station is shown as tool 0.
    MachineContext* context = nullptr;
    if (CWKAV32App* app = CWKAV32App::Instance()) context = LatheContextOf(*app);
    TurretState* state = context ? context->turret : nullptr;
    for (int s = 0; s < kTurretStationCount; ++s)
        if (QAction* action = frame.Commands().Action(cmd::AtcStation1 + s)) {
            const int tool = state ? state->stationTools[static_cast<std::size_t>(s)].load() : 0;
            action->setIcon(TurretToolIcon(tool));
            const QString name = TurretToolName(tool);
            // The number is filled in before the name, so a percent sign in a tool's name cannot
            // be taken for a placeholder. The first station with a tool named Drill reads "Station
            // 1: Drill".
            action->setToolTip(name.isEmpty() ? QString("Station %1: no tool").arg(s + 1)
                                              : QString("Station %1: %2").arg(s + 1).arg(name));
        }
    if (QAction* configure = frame.Commands().Action(cmd::ConfigureTurret))
        configure->setIcon(CommandIcon(cmd::ConfigureTurret, true));
}

void RegisterLatheCommands()
{
    // Needs no check for the kind of build; the installer returns by itself when it is not a
    // lathe.
    RegisterFrameExtension(InstallLatheCommands);
}

void InstallLatheCommands(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame || !app.Build().lathe) return;
    InstallTurretDialogs(app);
    // Comes before the handlers and the final refresh, because it adds the station actions that
    // the refresh looks up by id.
    BuildLatheMenus(frame);
    CommandTarget& target = frame->FrameTarget();
    const auto idle = [frame](int id) { return [frame, id](CommandUi& ui) { ui.enabled = frame->IdleRule(id); }; };
    const auto never = [](CommandUi& ui) { ui.enabled = false; };
    // Turret commands need the turret on and no program running. Both are tested at every update,
    // so the commands follow a change of either.
    const auto turretRule = [&app, frame](CommandUi& ui) {
        ui.enabled = TurretOn(LatheContextOf(app)) && !frame->Running();
    };

    target.On(cmd::ToolLibrary,
              [&app, frame] {
                  MachineContext* context = LatheContextOf(app);
                  // The library command is called even without a context; the test after it
                  // protects the use of currentTool below.
                  if (!LatheLibraryCommand(context, frame) || !context) return;
                  // Machine Info's TRC or TSC follows an edit of the tool in use.
                  if (CMachineInfoView* info = frame->MachineInfo()) info->OnTool(context->currentTool.load());
              },
              idle(cmd::ToolLibrary));
    target.On(cmd::SelectTool,
              [&app, frame] {
                  MachineContext* context = LatheContextOf(app);
                  // Both tests come first, because calling an empty chooser would throw and the
                  // choice is applied to the context.
                  if (Chooser() && context) ApplyLatheToolChoice(context, Chooser()(context, frame));
              },
              [frame](CommandUi& ui) { ui.enabled = Chooser() && frame->IdleRule(cmd::SelectTool); });
    target.On(cmd::CoordSetup, [&app, frame] { SetupLatheCoordSystems(app, frame); }, idle(cmd::CoordSetup));
    target.On(cmd::Spindle, [&app, frame] { LatheSpindle(app, frame); }, idle(cmd::Spindle));
    target.On(cmd::SetupTurret, [&app, frame] { SetupToolTurret(app, frame); }, idle(cmd::SetupTurret));
    target.On(cmd::ConfigureTurret, [] { RunConfigureTurretDialog(); }, turretRule);
    target.On(cmd::OperateTurret, [&app, frame] { OperateTurret(app, frame); }, turretRule);
    // A lathe has no drawbar, no axis set to zero by touching off and no tool-height wizard.
    for (int id : {int(cmd::Drawbar), int(cmd::SetAxisToZero), int(cmd::ToolWizard)}) target.On(id, [] {}, never);
    for (int s = 0; s < kTurretStationCount; ++s)
        target.On(
            cmd::AtcStation1 + s, [&app, s] { LatheStationCommand(LatheContextOf(app), s); },
            [&app, frame, s](CommandUi& ui) {
                MachineContext* context = LatheContextOf(app);
                ui.checkable = true;
                const int tool = context && context->turret
                                     ? context->turret->stationTools[static_cast<std::size_t>(s)].load()
                                     : 0;
                // Tool 0 is excluded, since with no current tool every empty station would
                // otherwise appear checked.
                ui.checked = tool != 0 && tool == context->currentTool.load();
                ui.enabled = TurretOn(context) && !frame->Running();
            });

    QToolBar* bar = frame->AtcBar();
    if (bar) {
        // Unlike the turret commands, the bar can be shown or hidden while a program runs. The
        // check mark comes from the bar's real visibility, so it stays right when something else
        // hides the bar.
        target.On(cmd::ViewTurretBar, [bar] { bar->setVisible(!bar->isVisible()); },
                  [&app, bar](CommandUi& ui) {
                      ui.enabled = TurretOn(LatheContextOf(app));
                      ui.checkable = true;
                      ui.checked = bar->isVisible();
                  });
        frame->KeepScreenBesideBar(bar);
        // Stored as a function, so the frame gets the turret's state at the time it asks and not
        // the one at installation.
        frame->changerOn = [&app] { return TurretOn(LatheContextOf(app)); };
        // Qt emits customContextMenuRequested only under this policy; the connection below depends
        // on it.
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(bar, &QWidget::customContextMenuRequested, bar, [frame, bar](const QPoint& at) {
            CommandTable& c = frame->Commands();
            // Brings the enabled and checked states up to date before the menu shows them.
            c.UpdateAll();
            // The menu may live on the stack because exec returns only once it has closed. Its
            // actions belong elsewhere and outlast it.
            QMenu menu(bar);
            menu.addAction(c.Action(cmd::ConfigureTurret));
            menu.addAction(c.Action(cmd::OperateTurret));
            menu.addSeparator();
            for (int s = 0; s < kTurretStationCount; ++s) menu.addAction(c.Action(cmd::AtcStation1 + s));
            menu.exec(bar->mapToGlobal(at));
        });
    }
    // With the frame as context object, Qt drops the connection when the frame is destroyed, so
    // the captured pointer is not used afterwards.
    if (ShellOperator* op = app.Operator())
        QObject::connect(op, &ShellOperator::atcStations, frame, [frame] { RefreshTurretBar(*frame); });
    // The first fill of the bar, needed because the signal reports only later changes.
    RefreshTurretBar(*frame);
    frame->Commands().UpdateAll();
}
