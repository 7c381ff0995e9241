#include "shell/app/CMyToolBar.h"

#include <QMainWindow>
#include <QMouseEvent>

#include "shell/app/CWKAV32App.h"
#include "shell/base/FrameMessages.h"

namespace {

bool LayoutBeingRestored()
{
    const CWKAV32App* app = CWKAV32App::Instance();
    return app && (app->AppFlags() & kAppLayoutRestored);
}

}  // namespace

CMyToolBar::CMyToolBar(const QString& title, QMainWindow* frame) : QToolBar(title, frame), frame_(frame)
{
    setFloatable(false);
}

bool CMyToolBar::WrapTest(const QPoint& place)
{
    if (wrapping_ || isWindow() || !frame_) return false;
    const Qt::ToolBarArea area = frame_->toolBarArea(this);
    if (area == Qt::NoToolBarArea) return false;
    // The dock area runs along the whole edge of the main window.
    const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    const QRect client = frame_->rect();
    const int value = horizontal ? place.x() : place.y();
    const int limit = (horizontal ? client.width() : client.height()) - 5;
    if (value < limit) return false;
    wrapping_ = true;
    const bool shown = !isHidden();
    frame_->removeToolBar(this);
    frame_->addToolBarBreak(area);
    frame_->addToolBar(area, this);
    setVisible(shown);
    wrapping_ = false;
    return true;
}

bool CMyToolBar::event(QEvent* event)
{
    if (event->type() == frame_msg::kRedock) {
        auto* redock = static_cast<RedockEvent*>(event);
        redock->SetRedocked(WrapTest(redock->Place()));
        return true;
    }
    return QToolBar::event(event);
}

void CMyToolBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A press in place of the double-click: the bar stays docked or floating as it is.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers());
    mousePressEvent(&press);
}

void CMyToolBar::moveEvent(QMoveEvent* event)
{
    QToolBar::moveEvent(event);
    if (event->pos() == event->oldPos() || LayoutBeingRestored() || wrapping_) return;
    // After the frame's layout pass that moved it, not inside it.
    const QPoint place = event->pos();
    QMetaObject::invokeMethod(this, [this, place] { WrapTest(place); }, Qt::QueuedConnection);
}
