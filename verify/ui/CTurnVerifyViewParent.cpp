/*
 * Sets up the lathe verification window's inside: a button bar and the view that CreateClient
 * makes. CreateWindow has the base class create its part first, then gathers one action per button
 * number from the command table and loads them into the bar. The table's own actions are used, so
 * a button shares its text, icon and state with other places showing the same action.
 */
#include "verify/ui/CTurnVerifyViewParent.h"

#include <QToolBar>

#include "shell/base/CommandIcons.h"
#include "shell/base/CommandTable.h"
#include "verify/ui/CTurnVerifyView.h"
#include "verify/ui/TurnVerifyCommands.h"

// The order here is the order on the bar, and 0 marks a separator.
const std::vector<int>& CTurnVerifyViewParent::ButtonIds() {
  static const std::vector<int> ids = {tcmd::Redraw,   tcmd::StopRedraw, 0,          tcmd::Faster,      tcmd::Slower,
                                       0,              tcmd::ZoomIn,     tcmd::ZoomOut, tcmd::PanLeft,  tcmd::PanUp,
                                       tcmd::PanDown,  tcmd::PanRight,   0,          tcmd::CenterStock, 0,
                                       tcmd::Setup,    tcmd::Reset};
  return ids;
}

CTurnVerifyViewParent::CTurnVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : CWndBtnBarChild(parent), environment_(std::move(environment)), commands_(commands) {
  setObjectName("18");
  resize(50, 50);
}

CTurnVerifyView* CTurnVerifyViewParent::View() const { return qobject_cast<CTurnVerifyView*>(Client()); }

QWidget* CTurnVerifyViewParent::CreateClient(const QRect& rect) {
  auto* view = new CTurnVerifyView(environment_, this);
  view->setObjectName("18");
  view->setGeometry(rect);
  // A view that cannot be created is deleted at once, so no half-made child stays behind under
  // this window.
  if (!view->Create()) {
    delete view;
    return nullptr;
  }
  return view;
}

bool CTurnVerifyViewParent::CreateWindow() {
  if (!Create()) return false;
  QList<QAction*> actions;
  for (int id : ButtonIds()) {
    if (id == 0) {
      // A null action keeps the separator's place in the list.
      actions.append(nullptr);
      continue;
    }
    QAction* action = commands_.Action(id);
    // An action already in the table is reused; only a missing one is added, with its menu text.
    if (!action) action = commands_.Add(id, TurnVerifyCommandText(id));
    // The picture is set only on an action that has no icon yet, so one given elsewhere is kept.
    if (const QString picture = TurnVerifyCommandPicture(id); !picture.isEmpty() && action->icon().isNull())
      action->setIcon(QIcon(picture));
    DressToolBarAction(action);
    actions.append(action);
  }
  LoadButtons(actions);
  // Thirteen commands: at 16 pixels they fit the width the window gets docked beside the position display.
  ButtonBar()->setIconSize(QSize(16, 16));
  setMinimumSize(240, BarHeight() + 120);
  return true;
}

// Before the bar exists its width is taken as 360, which is also the least width: a bar of 300
// gives 360, one of 420 gives 420.
QSize CTurnVerifyViewParent::sizeHint() const {
  const int bar = ButtonBar() ? ButtonBar()->sizeHint().width() : 360;
  return QSize(std::max(bar, 360), BarHeight() + 300);
}
