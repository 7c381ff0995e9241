/*
 * Sets up the mills' verification window's inside, a button bar and the view. CreateWindow needs
 * the base class's Create to succeed before it touches the bar; it then collects the actions from
 * the command table in the order of ButtonIds and loads them.
 */
#include "verify/ui/CVerifyViewParent.h"

#include <QToolBar>

#include "shell/base/CommandIcons.h"
#include "shell/base/CommandTable.h"
#include "verify/ui/CVerifyView.h"
#include "verify/ui/VerifyCommands.h"

const std::vector<int>& CVerifyViewParent::ButtonIds() {
  static const std::vector<int> ids = {vcmd::Solid,    vcmd::Centerline, 0,          vcmd::Faster,     vcmd::Slower,
                                       0,              vcmd::ZoomIn,     vcmd::ZoomOut, vcmd::RotateCw, vcmd::TiltUp,
                                       vcmd::TiltDown, vcmd::RotateCcw,  0,          vcmd::Settings,   0,
                                       vcmd::Redraw,   vcmd::StopRedraw, vcmd::Reset};
  return ids;
}

CVerifyViewParent::CVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : CWndBtnBarChild(parent), environment_(std::move(environment)), commands_(commands) {
  setObjectName("18");
  resize(50, 50);
}

// Null while there is no client or when the client is not a CVerifyView.
CVerifyView* CVerifyViewParent::View() const { return qobject_cast<CVerifyView*>(Client()); }

// Returns null when the view cannot be created, after deleting it so that it does not linger as a
// child.
QWidget* CVerifyViewParent::CreateClient(const QRect& rect) {
  auto* view = new CVerifyView(environment_, this);
  view->setObjectName("18");
  view->setGeometry(rect);
  if (!view->Create()) {
    delete view;
    return nullptr;
  }
  return view;
}

bool CVerifyViewParent::CreateWindow() {
  if (!Create()) return false;
  QList<QAction*> actions;
  for (int id : ButtonIds()) {
    if (id == 0) {
      actions.append(nullptr);
      continue;
    }
    QAction* action = commands_.Action(id);
    // Only commands the table lacks are added, so an existing action keeps its text and
    // connections.
    if (!action) action = commands_.Add(id, VerifyCommandText(id));
    DressToolBarAction(action);
    actions.append(action);
  }
  LoadButtons(actions);
  ButtonBar()->setIconSize(QSize(20, 20));
  // The least height leaves 120 pixels for the view under the bar.
  setMinimumSize(240, BarHeight() + 120);
  return true;
}

// Wide enough for the whole bar but at least 360, with 300 pixels of height for the view.
QSize CVerifyViewParent::sizeHint() const {
  const int bar = ButtonBar() ? ButtonBar()->sizeHint().width() : 360;
  return QSize(std::max(bar, 360), BarHeight() + 300);
}
