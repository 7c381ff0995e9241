#include "shell/docking/CFloatFrame.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMargins>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "shell/docking/CDockFloat.h"
#include "shell/state/ScreenLayout.h"
#include "shell/widgets/CScenicDialog.h"

namespace {

std::atomic<int> g_overlap{20};
// The frame a window manager last drew round a floating frame (user-interface thread only).
QMargins g_knownFrame;

QMargins MarginsOf(const QWidget& window)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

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
    // Where the window system adds a frame, the outer rectangle is the one given.
    if (!testAttribute(Qt::WA_WState_Created)) create();
    placedUnframed_ = !Framed();
    const QMargins margins = FrameMargins();
    QRect inner = rect.marginsRemoved(margins);
    // Never smaller than what the child needs: a window manager's title bar comes out of the rectangle, and
    // the child's last row must not go with it.
    const QSize needed = NeededSize();
    inner.setSize(inner.size().expandedTo(needed));
    if (resizable_) {
        setMinimumSize(needed);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(inner.size());
    } else {
        setFixedSize(inner.size());
    }
    move(inner.topLeft() - QPoint(margins.left(), margins.top()));
    placing_ = false;
}

QMargins CFloatFrame::FrameMargins() const
{
    // A frame is known once the window manager has framed the window; until then the one it drew round
    // another floating frame, or round the main window, stands in for it.
    const QMargins own = MarginsOf(*this);
    if (!own.isNull()) {
        g_knownFrame = own;
        return own;
    }
    if (!g_knownFrame.isNull()) return g_knownFrame;
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    return main && main->isVisible() ? MarginsOf(*main) : QMargins();
}

bool CFloatFrame::Framed() const
{
    return !MarginsOf(*this).isNull();
}

QRect CFloatFrame::OuterRect() const
{
    return geometry().marginsAdded(FrameMargins());
}

QSize CFloatFrame::NeededSize() const
{
    if (!child_) return {0, 0};
    // A picture face's keys stand at fixed places on its picture: the whole picture stays in sight. (Docked, the
    // face asks for nothing: the main window must still fit a small screen.)
    if (const auto* face = qobject_cast<const CScenicDialog*>(child_); face && face->sizeHint().isValid())
        return face->sizeHint();
    const QSize hint = child_->minimumSizeHint();
    return hint.expandedTo(child_->minimumSize()).expandedTo(QSize(0, 0));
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
