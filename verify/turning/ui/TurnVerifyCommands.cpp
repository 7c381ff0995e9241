/*
 * Ties the command numbers of the lathe verification window to a view's playback. Each number has
 * a menu text, some have a picture, and a handler, with an enable rule where one is needed, goes
 * on the command target. The menu knows its commands only by number: it runs them and asks their
 * states through the command table. The handlers keep a reference to the view's playback, so the
 * view must live as long as they can be called.
 */
#include "verify/turning/ui/TurnVerifyCommands.h"

#include <QMenu>

#include "core/context/MachineContext.h"
#include "shell/base/CommandTable.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace {

// Without a machine context no program counts as running, so set-up stays enabled then.
bool TurnProgramRuns() {
  MachineContext* c = GetMachineContext();
  return c && (c->flags.load() & kFlagRunning);
}

}  // namespace

QString TurnVerifyCommandText(int id) {
  switch (id) {
    case tcmd::Redraw: return "Re&draw";
    case tcmd::StopRedraw: return "S&top Redraw";
    case tcmd::Faster: return "Verify &Faster";
    case tcmd::Slower: return "Verify S&lower";
    case tcmd::ZoomIn: return "Zoom &In";
    case tcmd::ZoomOut: return "Zoom &Out";
    case tcmd::PanLeft: return "Pan &Left";
    case tcmd::PanUp: return "Pan &Up";
    case tcmd::PanDown: return "Pan &Down";
    case tcmd::PanRight: return "Pan &Right";
    case tcmd::CenterStock: return "&Center Stock";
    case tcmd::Setup: return "Set&up...";
    case tcmd::Reset: return "&Reset";
    case tcmd::VerifyNc: return "Verify NC";
    case tcmd::Hide: return "&Hide";
    default: return {};
  }
}

QString TurnVerifyCommandPicture(int id) {
  switch (id) {
    case tcmd::PanLeft: return ":/icons/pan-left.svg";
    case tcmd::PanUp: return ":/icons/pan-up.svg";
    case tcmd::PanDown: return ":/icons/pan-down.svg";
    case tcmd::PanRight: return ":/icons/pan-right.svg";
    case tcmd::CenterStock: return ":/icons/center-stock.svg";
    default: return {};
  }
}

// The access functions are copied into the handlers and called without a test, so runSetup,
// visible and show must all be set.
void InstallTurnVerifyCommands(CommandTarget& target, CTurnVerifyView& view, TurnVerifyAccess access) {
  TurnPlayback& playback = view.Playback();
  target.On(tcmd::Setup, [access] { access.runSetup(); }, [](CommandUi& ui) { ui.enabled = !TurnProgramRuns(); });
  target.On(tcmd::Redraw, [&playback] { playback.Redraw(true); },
            [access](CommandUi& ui) { ui.enabled = access.visible(); });
  target.On(tcmd::StopRedraw, [&playback] { playback.Redraw(false); });
  target.On(tcmd::Reset, [&playback] { playback.Reset(); });
  target.On(tcmd::Faster, [&playback] { playback.SpeedUp(); },
            [&playback](CommandUi& ui) { ui.enabled = playback.CanSpeedUp(); });
  target.On(tcmd::Slower, [&playback] { playback.SlowDown(); },
            [&playback](CommandUi& ui) { ui.enabled = playback.CanSlowDown(); });
  // The first number is the step to the right and the second the step up, so down is (0, -1) and
  // left is (-1, 0).
  target.On(tcmd::PanDown, [&playback] { playback.Pan(0, -1, false); });
  target.On(tcmd::PanUp, [&playback] { playback.Pan(0, 1, false); });
  target.On(tcmd::PanRight, [&playback] { playback.Pan(1, 0, false); });
  target.On(tcmd::PanLeft, [&playback] { playback.Pan(-1, 0, false); });
  target.On(tcmd::CenterStock, [&playback] { playback.Center(); });
  // This is 1/1.1, the reciprocal of Zoom Out's factor, so one step in and one step out multiply
  // to 1.
  target.On(tcmd::ZoomIn, [&playback] { playback.Zoom(0.9090909090909091); });
  target.On(tcmd::ZoomOut, [&playback] { playback.Zoom(1.1); });
  target.On(tcmd::VerifyNc, [] {}, [&playback](CommandUi& ui) { ui.enabled = playback.VerifyNcEnabled(); });
  target.On(tcmd::Hide, [access] { access.show(false); });
}

QMenu* MakeTurnVerifyMenu(CommandTable& commands, QWidget* parent) {
  auto* menu = new QMenu("Verify", parent);
  // A 0 stands for a separator, so no command in this list may have the number 0.
  const int items[] = {tcmd::Setup, 0, tcmd::Redraw, tcmd::StopRedraw, tcmd::Reset, 0, tcmd::Hide};
  for (int id : items) {
    if (id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(TurnVerifyCommandText(id));
    // The number is kept on the entry because the handler for opening the menu sees only actions
    // and needs it to ask for the state.
    action->setData(id);
    QObject::connect(action, &QAction::triggered, menu, [&commands, id] { commands.Execute(id); });
  }
  // The entries take their commands' states each time the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &commands] {
    // Separators carry no number and would be looked up as command 0, so they are passed over.
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) action->setEnabled(commands.State(action->data().toInt()).enabled);
  });
  return menu;
}
