#include "verify/ui/CVerifyViewParent.h"

#include <QResizeEvent>
#include <QToolBar>

#include "shell/CommandIcons.h"
#include "shell/CommandTable.h"
#include "verify/ui/CVerifyView.h"
#include "verify/ui/VerifyCommands.h"

const std::vector<int>& CVerifyViewParent::ButtonBar() {
  static const std::vector<int> ids = {vcmd::Solid,     vcmd::Centerline, 0,           vcmd::Faster,      vcmd::Slower,
                                       0,               vcmd::ZoomIn,     vcmd::ZoomOut, vcmd::RotateCw,  vcmd::TiltUp,
                                       vcmd::TiltDown,  vcmd::RotateCcw,  0,           vcmd::Settings,    0,
                                       vcmd::Redraw,    vcmd::StopRedraw, vcmd::Reset};
  return ids;
}

CVerifyViewParent::CVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), commands_(commands) {
  setObjectName("18");
}

bool CVerifyViewParent::Create() {
  bar_ = new QToolBar(this);
  bar_->setObjectName("59392");
  bar_->setMovable(false);
  bar_->setFloatable(false);
  bar_->setIconSize(QSize(20, 20));
  for (int id : ButtonBar()) {
    if (id == 0) {
      bar_->addSeparator();
      continue;
    }
    QAction* action = commands_.Action(id);
    if (!action) action = commands_.Add(id, VerifyCommandText(id));
    DressToolBarAction(action);
    bar_->addAction(action);
  }
  view_ = new CVerifyView(environment_, this);
  view_->setObjectName("18");
  if (!view_->Create()) {
    delete view_;
    view_ = nullptr;
    return false;
  }
  setMinimumSize(240, kBarHeight + 120);
  return true;
}

QSize CVerifyViewParent::sizeHint() const {
  const int bar = bar_ ? bar_->sizeHint().width() : 360;
  return QSize(std::max(bar, 360), kBarHeight + 300);
}

void CVerifyViewParent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (bar_) bar_->setGeometry(0, 0, width(), kBarHeight);
  if (view_) view_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
}
