#include "verify/ui/VerifyViewBarParent.h"

#include <QIcon>
#include <QToolBar>

#include "shell/base/CommandIcons.h"
#include "shell/base/CommandTable.h"

VerifyViewBarParent::VerifyViewBarParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : CWndBtnBarChild(parent), environment_(std::move(environment)), commands_(commands) {
  setObjectName("18");
  resize(50, 50);
}

bool VerifyViewBarParent::CreateWithButtons(const std::vector<int>& ids, const std::function<QString(int)>& text,
                                            const std::function<QString(int)>& picture, int iconSize) {
  if (!Create()) return false;
  QList<QAction*> actions;
  for (int id : ids) {
    if (id == 0) {
      actions.append(nullptr);
      continue;
    }
    QAction* action = commands_.Action(id);
    if (!action) action = commands_.Add(id, text(id));
    if (const QString icon = picture ? picture(id) : QString(); !icon.isEmpty() && action->icon().isNull())
      action->setIcon(QIcon(icon));
    DressToolBarAction(action);
    actions.append(action);
  }
  LoadButtons(actions);
  ButtonBar()->setIconSize(QSize(iconSize, iconSize));
  // The screen layouts give the window the operator panel's column (about 200 pixels) or a bottom row of 142
  // pixels on a 1024 x 768 screen, a window manager's title bar included: asking for more would push it over the
  // docked position window or the status bar. Buttons that do not fit go behind the bar's extension arrow.
  setMinimumSize(kMinimumWidth, BarHeight() + kMinimumViewHeight);
  return true;
}

QSize VerifyViewBarParent::sizeHint() const {
  const int bar = ButtonBar() ? ButtonBar()->sizeHint().width() : 360;
  return QSize(std::max(bar, 360), BarHeight() + 300);
}
