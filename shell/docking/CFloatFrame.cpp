#include "shell/docking/CFloatFrame.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "shell/docking/CDockFloat.h"
#include "shell/state/ScreenLayout.h"

namespace {

std::atomic<int> g_overlap{20};

}  // namespace

void CFloatFrame::SetOverlap(int pixels)
{
    g_overlap.store(std::max(pixels, 5));
}

int CFloatFrame::Overlap()
{
    return g_overlap.load();
}

CFloatFrame::CFloatFrame(CDockFloat* bar, QWidget* child, bool resizable, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      bar_(bar), child_(child), resizable_(resizable)
{
    setObjectName(bar->objectName() + "Float");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    layout->addWidget(child);
    child->show();
}

QWidget* CFloatFrame::TakeChild()
{
    QWidget* child = child_;
    if (child) layout()->removeWidget(child);
    child_ = nullptr;
    return child;
}

void CFloatFrame::SetFrameRect(const QRect& rect)
{
    placing_ = true;
    // Where the window system adds a frame, the outer rectangle is the one given (the frame is known
    // once the window exists).
    if (!testAttribute(Qt::WA_WState_Created)) create();
    const QRect outer = frameGeometry();
    const QMargins margins(geometry().left() - outer.left(), geometry().top() - outer.top(),
                           outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
    const QRect inner = rect.marginsRemoved(margins);
    if (resizable_) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(inner.size());
    } else {
        setFixedSize(inner.size());
    }
    move(inner.topLeft() - QPoint(margins.left(), margins.top()));
    placing_ = false;
}

void CFloatFrame::closeEvent(QCloseEvent* event)
{
    // "&Hide": the frame stays, only out of sight.
    event->ignore();
    visible_ = false;
    hide();
}

void CFloatFrame::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!screen()) return;
    const QRect area = screen()->virtualGeometry();
    const QRect outer = frameGeometry();
    LayoutRect rect{outer.x(), outer.y(), outer.width(), outer.height()};
    if (KeepFloatingBarOnScreen(rect, {area.x(), area.y(), area.width(), area.height()}, false, Overlap()))
        move(pos() + QPoint(rect.x - outer.x(), rect.y - outer.y()));
    // Moved by the user: the layout is the user's own now.
    if (!placing_ && event->spontaneous()) emit bar_->layoutChanged();
}

void CFloatFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) bar_->Notice(true);
}

void CFloatFrame::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) bar_->Notice(false);
}

void CFloatFrame::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(bar_->MakeContextMenu(true, this));
    menu->exec(event->globalPos());
}
