#include "shell/docking/CFloatFrame.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "shell/base/WindowFrame.h"
#include "shell/docking/CDockFloat.h"
#include "shell/state/ScreenLayout.h"
#include "shell/widgets/CScenicDialog.h"

namespace {

std::atomic<int> g_overlap{20};
// The frame a window manager last drew round a floating frame (user-interface thread only).
QMargins g_knownFrame;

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
    // The frame's size is the one it is given; the child makes do with the room inside.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    child->setParent(this);
    // A picture face keeps its picture's size, in the middle of a larger room.
    if (qobject_cast<CScenicDialog*>(child))
        layout->addWidget(child, 0, Qt::AlignCenter);
    else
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
    Place(rect, QSize());
}

void CFloatFrame::SetFrameAround(const QPoint& topLeft, const QSize& inside)
{
    Place(QRect(topLeft, inside.grownBy(FrameMargins())), inside);
}

void CFloatFrame::Place(const QRect& outer, const QSize& around)
{
    outer_ = outer;
    around_ = around;
    pending_ = true;
    tries_ = 0;
    looksLeft_ = 100;
    Apply();
}

void CFloatFrame::Apply()
{
    const QMargins margins = FrameMargins();
    const bool drawn = Framed();
    // Placed around a room: the frame is that room with the frame as it is known now.
    if (around_.isValid()) outer_.setSize(around_.grownBy(margins));
    // Never smaller than what the child needs (a picture face whose keys stand at fixed places): where a window
    // manager's title bar is taller than the faces were drawn for, the frame grows rather than cut the face.
    const QSize needed = NeededSize();
    const QSize inside = outer_.size().shrunkBy(margins).expandedTo(needed).expandedTo(QSize(1, 1));
    // The rectangle kept (and written for the next start) takes the growth only by the frame the window manager
    // drew: by a frame expected before it did, its error would stay in the rectangle, and the frame would grow by it
    // at every start.
    if (drawn) {
        outer_.setSize(inside.grownBy(margins));
        around_ = QSize();
    }
    if (resizable_) {
        setMinimumSize(needed);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(inside);
    } else {
        setFixedSize(inside);
    }
    appliedMargins_ = margins;
    answered_ = false;
    asked_[nextAsked_++ % asked_.size()] = outer_;
    MoveWindowFrame(this, outer_.topLeft(), margins);
    // Placed where it already stands, it hears of no move: confirmed by a look.
    QueueFollow();
}

void CFloatFrame::LookAgainLater()
{
    // Qt does not always tell of the window manager's answer (a window it already believed there is framed or
    // moved without an event), nor is there an answer without a window manager: looked at again for a while.
    if (looksLeft_ <= 0) return;
    --looksLeft_;
    QTimer::singleShot(100, this, [this] { QueueFollow(); });
}

bool CFloatFrame::Asked(const QRect& rect) const
{
    return std::find(asked_.begin(), asked_.end(), rect) != asked_.end();
}

void CFloatFrame::NoteAnswer(const QEvent* event)
{
    if (event->spontaneous()) answered_ = true;
}

void CFloatFrame::Follow()
{
    followQueued_ = false;
    if (!isVisible()) return;
    if (!Framed()) {
        if (pending_) LookAgainLater();
        return;
    }
    const QRect now = WindowFrameRect(*this);
    if (pending_) {
        if (now == outer_) {
            pending_ = false;
            return;
        }
        // Not there yet: a busy window manager carries out the program's requests late, one after another. The
        // program's own moves and resizes, which Qt reports at once, say nothing of where it has the frame, nor does
        // its late answer to an earlier request.
        const bool reframed = FrameMargins() != appliedMargins_;
        if (!reframed && (!answered_ || Asked(now))) {
            LookAgainLater();
            return;
        }
        // Placed with a frame guessed before the window manager drew its own (or put elsewhere by it): placed again
        // with the frame it drew.
        if (tries_++ < 3) {
            Apply();
            return;
        }
        pending_ = false;
    }
    // A late answer to one of the program's own requests is no move of the user's.
    if (Asked(now)) {
        outer_ = now;
        return;
    }
    // Moved or resized by the user (or kept elsewhere by the window manager): that is the frame's place now.
    const bool moved = now.topLeft() != outer_.topLeft();
    outer_ = now;
    if (moved) {
        asked_.fill(QRect());
        bar_->SetPlacedByUser(true);
        emit bar_->layoutChanged();
    }
}

QMargins CFloatFrame::FrameMargins() const
{
    // Its own frame once the window manager has framed it (and as it was while it is hidden); before that the one
    // expected of a floating frame stands in for it.
    if (Framed()) {
        const QMargins own = WindowFrameMargins(*this);
        margins_ = own;
        g_knownFrame = own;
        return own;
    }
    if (!margins_.isNull()) return margins_;
    return ExpectedFrame(parentWidget());
}

QMargins CFloatFrame::ExpectedFrame(const QWidget* mainWindow)
{
    if (!g_knownFrame.isNull()) return g_knownFrame;
    return mainWindow ? WindowFrameMargins(*mainWindow->window()) : QMargins();
}

bool CFloatFrame::Framed() const
{
    return !WindowFrameMargins(*this).isNull();
}

QRect CFloatFrame::OuterRect() const
{
    if (Framed() && !pending_) return WindowFrameRect(*this);
    return outer_.isValid() ? outer_ : geometry().marginsAdded(FrameMargins());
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
    NoteAnswer(event);
    KeepOnScreen();
    QueueFollow();
}

void CFloatFrame::KeepOnScreen()
{
    // The move made here comes straight back as a move event, while the window system (a window manager that has not
    // answered yet) may still show the frame where it was: the frame is taken where it was just put, and that move is
    // not looked at again. Taken where the screen shows it, every move event in turn added the same step again, without
    // end on a busy machine.
    if (keepingOnScreen_ || !screen()) return;
    const QRect area = screen()->virtualGeometry();
    const QMargins frame = FrameMargins();
    const QRect outer = geometry().marginsAdded(frame);
    LayoutRect rect{outer.x(), outer.y(), outer.width(), outer.height()};
    if (!KeepFloatingBarOnScreen(rect, {area.x(), area.y(), area.width(), area.height()}, false, Overlap())) return;
    keepingOnScreen_ = true;
    setGeometry(geometry().translated(rect.x - outer.x(), rect.y - outer.y()));
    keepingOnScreen_ = false;
}

void CFloatFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    NoteAnswer(event);
    QueueFollow();
}

void CFloatFrame::QueueFollow()
{
    if (followQueued_) return;
    followQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { Follow(); }, Qt::QueuedConnection);
}

void CFloatFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) bar_->Notice(true);
    QueueFollow();
}

void CFloatFrame::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) bar_->Notice(false);
}

void CFloatFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // The margin round the window it holds (a picture face keeps its size in a larger room), or a gap the window left
    // unhandled: the bar's own pop-up.
    bar_->ShowPopup(event->globalPos());
}
