/*
 * Binds the verification commands to the view and builds the menu that runs them.
 * InstallVerifyCommands gives the target a handler for each command it covers, most with a rule
 * that fills in the command's state. The menu holds no logic of its own: a click goes by id
 * through the command table, and each opening asks that table for the states again. The handlers
 * keep a reference to the view, so it must outlive their use.
 */
#include "verify/mill/ui/VerifyCommands.h"

#include <QMenu>

#include "core/context/MachineContext.h"
#include "shell/base/CommandTable.h"
#include "verify/mill/ui/CVerifyView.h"

namespace {

bool ProgramRuns() {
  MachineContext* c = GetMachineContext();
  return c && (c->flags.load() & kFlagRunning);
}

// Faster and slower follow the speed during a verification without a
// machine, never during a machine run.
bool SpeedMayChange() {
  // No context or no running program allows a change; while one runs, the verify flag must be set
  // too.
  MachineContext* c = GetMachineContext();
  return !c || !(c->flags.load() & kFlagRunning) || (c->flags.load() & kFlagVerify);
}

}  // namespace

QString VerifyCommandText(int id) {
  switch (id) {
    case vcmd::Solid:
      return "&Solid";
    case vcmd::Centerline:
      return "&Centerline";
    case vcmd::Faster:
      return "Verify &Faster";
    case vcmd::Slower:
      return "Verify S&lower";
    case vcmd::ZoomIn:
      return "Zoom &In";
    case vcmd::ZoomOut:
      return "Zoom &Out";
    case vcmd::RotateCw:
      return "Rotate &Clockwise";
    case vcmd::RotateCcw:
      return "Rotate Counter-Clock&wise";
    case vcmd::TiltDown:
      return "Tilt &Down";
    case vcmd::TiltUp:
      return "Tilt &Up";
    case vcmd::Settings:
      return "&Verify Settings...";
    case vcmd::Redraw:
      return "Re&draw";
    case vcmd::StopRedraw:
      return "S&top Redraw";
    case vcmd::Reset:
      return "&Reset";
    case vcmd::Hide:
      return "&Hide";
    case vcmd::Window:
      return "&Verify Window";
    default:
      return {};
  }
}

void InstallVerifyCommands(CommandTarget& target, CVerifyView& view, VerifyWindowAccess access) {
  // Makes the state rule for one player type. The type is captured by value because the parameter
  // is gone when the rule runs. The check follows the player on screen, so when the solid falls
  // back to the centre line, Centerline is the one checked.
  auto type = [&view](int t) {
    return [&view, t](CommandUi& ui) {
      ui.checkable = true;
      ui.checked = view.ActivePlayerType() == t;
    };
  };
  target.On(vcmd::Solid, [&view] { view.SwitchPlayer(CVerifyView::kSolid); }, type(CVerifyView::kSolid));
  target.On(vcmd::Centerline, [&view] { view.SwitchPlayer(CVerifyView::kCenterLine); }, type(CVerifyView::kCenterLine));
  // The limits match those of ChangeSpeed: at 11 a step to 12 is still offered, at 12 Faster is
  // disabled.
  target.On(vcmd::Faster, [&view] { view.ChangeSpeed(1); },
            [&view](CommandUi& ui) { ui.enabled = view.Settings().speedIndex < 12 && SpeedMayChange(); });
  target.On(vcmd::Slower, [&view] { view.ChangeSpeed(-1); },
            [&view](CommandUi& ui) { ui.enabled = view.Settings().speedIndex > 0 && SpeedMayChange(); });
  auto zoomable = [&view](CommandUi& ui) { ui.enabled = view.ActivePlayerType() != CVerifyView::kSolid; };
  // The two factors multiply to 1, so a step in and a step out cancel but for rounding.
  target.On(vcmd::ZoomIn, [&view] { view.Zoom(1.1); }, zoomable);
  target.On(vcmd::ZoomOut, [&view] { view.Zoom(1 / 1.1); }, zoomable);
  // Rotate subtracts its arguments, hence the signs: Tilt Down passes 5 and takes a tilt of 60 to
  // 55, Tilt Up passes -5 and takes it to 65.
  target.On(vcmd::RotateCw, [&view] { view.Rotate(0, 5); });
  target.On(vcmd::RotateCcw, [&view] { view.Rotate(0, -5); });
  target.On(vcmd::TiltDown, [&view] { view.Rotate(5, 0); });
  target.On(vcmd::TiltUp, [&view] { view.Rotate(-5, 0); });
  target.On(vcmd::Settings, [access] { access.runSetup(); }, [](CommandUi& ui) { ui.enabled = !ProgramRuns(); });
  // Redraw and Stop Redraw test the same pending state in opposite senses, so they are not both
  // enabled for one state.
  target.On(vcmd::Redraw, [&view] { view.Redraw(true); },
            [&view, access](CommandUi& ui) { ui.enabled = access.visible() && !view.Redrawing(); });
  target.On(vcmd::StopRedraw, [&view] { view.Redraw(false); },
            [&view](CommandUi& ui) { ui.enabled = view.Redrawing(); });
  target.On(vcmd::Reset, [&view] { view.ResetStock(); });
  target.On(vcmd::Hide, [access] { access.show(false); });
}

QMenu* MakeVerifyMenu(CommandTable& commands, QWidget* parent) {
  auto* menu = new QMenu("Verify", parent);
  const struct {
    int id;
    const char* text;
  } items[] = {{vcmd::Solid, "&Solid"},           {vcmd::Centerline, "&Centerline"}, {0, nullptr},
               {vcmd::Settings, "Set&up..."},     {0, nullptr},                      {vcmd::Redraw, "Re&draw"},
               {vcmd::StopRedraw, "S&top Redraw"}, {vcmd::Reset, "&Reset"},          {0, nullptr},
               {vcmd::Hide, "&Hide"}};
  for (const auto& item : items) {
    // The null text marks a separator, not the id 0.
    if (!item.text) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.text);
    // The id is kept in the action so that the refresh at opening can look up its state.
    action->setData(item.id);
    QObject::connect(action, &QAction::triggered, menu, [&commands, id = item.id] { commands.Execute(id); });
  }
  // The entries take their commands' states each time the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &commands] {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const CommandUi ui = commands.State(action->data().toInt());
      action->setEnabled(ui.enabled);
      // Checkable is set before checked, since an action shows a check only when it is checkable.
      // Setting the check does not emit triggered, so a refresh runs no command.
      action->setCheckable(ui.checkable);
      action->setChecked(ui.checked);
    }
  });
  return menu;
}
