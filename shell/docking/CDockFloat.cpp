/*
 * Moves one child window between a Qt dock widget and a separate floating frame, and saves and
 * restores where it stands. Float and Dock hand the child over; once either returns, an undocked
 * bar has a frame in floatFrame_ and a docked one has none. floatRect_ carries the frame's
 * rectangle across docked spells, so a caller that wants a certain place sets it before calling
 * Float. Show and hide changes reach the child as posted notices, and layoutChanged tells outside
 * listeners.
 */
#include "shell/docking/CDockFloat.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>

#include "core/base/AppProfile.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellStrings.h"
#include "shell/docking/CDockFloatWnd.h"
#include "shell/docking/CFloatFrame.h"

namespace {

Qt::DockWidgetArea AreaOf(int dockBarId)
{
    switch (dockBarId) {
    case kDockBarTop: return Qt::TopDockWidgetArea;
    case kDockBarLeft: return Qt::LeftDockWidgetArea;
    case kDockBarBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::RightDockWidgetArea;
    }
}

// Right and bottom edges are exclusive in an entry but inclusive in QRect, hence the -1: {10, 20,
// 110, 70} becomes 100 wide and 50 high. Four zeros give a width and height of 0, which
// ApplyPosition does not apply to the child.
QRect FromEdges(const std::array<int, 4>& e)
{
    return QRect(QPoint(e[0], e[1]), QPoint(e[2] - 1, e[3] - 1));
}

std::array<int, 4> ToEdges(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

CDockFloat::CDockFloat(const QString& title, QMainWindow* frame) : QDockWidget(title, frame), frame_(frame)
{
    // DockWidgetFloatable is left out so that Qt does not detach the bar itself; floating goes
    // through Float and its CFloatFrame, which keeps docked_ right.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

CDockFloat::~CDockFloat()
{
    // While floating, the frame is the child's Qt parent, so the child goes with it; docked, the
    // pointer is null and nothing happens.
    delete floatFrame_;
}

bool CDockFloat::Create(QWidget* child, int barId, std::uint16_t style)
{
    if (!child) return false;
    child_ = child;
    barId_ = barId;
    style_ = style;
    setObjectName(QString::number(barId));
    if (auto* wnd = qobject_cast<CDockFloatWnd*>(child)) wnd->SetBar(this);
    setWidget(child);
    frame_->addDockWidget(Qt::RightDockWidgetArea, this);
    docked_ = true;
    visible_ = true;
    show();
    return true;
}

bool CDockFloat::IsBarVisible() const
{
    if (!child_) return false;
    // isHidden() tells whether the bar itself was hidden, so a bar in a main window that is not
    // shown yet still counts as visible.
    return docked_ ? !isHidden() : floatFrame_ && floatFrame_->VisibleFlag();
}

bool CDockFloat::ShowBar(bool show)
{
    if (IsBarVisible() == show) return true;
    if (!docked_ && floatFrame_) {
        if (show) {
            floatFrame_->setAttribute(Qt::WA_ShowWithoutActivating);
            floatFrame_->show();
        } else {
            floatFrame_->hide();
        }
        floatFrame_->SetVisibleFlag(show);
    } else {
        setVisible(show);
    }
    visible_ = show;
    return true;
}

bool CDockFloat::Dock(bool hide)
{
    if (docked_ || !floatFrame_) return true;
    CFloatFrame* frame = floatFrame_;
    if (QApplication::activeWindow() == frame) frame_->activateWindow();
    floatRect_ = frame->OuterRect();
    QWidget* child = frame->TakeChild();
    // Cleared before hide(), whose hide event calls back into Notice and its listeners; they must
    // not find a frame without its child.
    floatFrame_ = nullptr;
    frame->hide();
    frame->deleteLater();
    // The child needs its new parent before the deferred deletion runs, since a frame deletes the
    // widgets still parented to it.
    setWidget(child);
    child->show();
    // Set before setVisible so that event() passes the bar's own show on as a notice. Float clears
    // it before hiding the bar for the opposite reason: there the frame reports for itself.
    docked_ = true;
    setVisible(!hide);
    visible_ = !hide;
    return true;
}

bool CDockFloat::Float(bool hide)
{
    if (!child_) return false;
    if (!docked_) return ShowBar(!hide);
    const QPoint place = isVisible() ? mapToGlobal(QPoint(0, 0)) : frame_->mapToGlobal(QPoint(0, 0));
    // Around the child at its own size (docked it takes the size of its edge).
    const QSize childSize = child_->sizeHint().isValid() ? child_->sizeHint() : child_->size();
    setWidget(nullptr);
    auto* frame = new CFloatFrame(this, child_, style_ & kResizable, frame_);
    floatFrame_ = frame;
    frame->setWindowTitle(windowTitle());
    docked_ = false;
    setVisible(false);
    // A width below 1 means no floating rectangle has been kept, as with a default QRect.
    if (floatRect_.width() < 1)
        frame->SetFrameAround(place, childSize);
    else
        frame->SetFrameRect(floatRect_);
    frame->SetVisibleFlag(!hide);
    if (!hide) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating);
        frame->show();
    }
    visible_ = !hide;
    return true;
}

void CDockFloat::PlaceFloating(const QRect& rect, bool show)
{
    floatRect_ = rect;
    placedByUser_ = false;
    // Placed before it shows: floated, the frame takes the floating rectangle.
    if (docked_) {
        Float(!show);
        return;
    }
    if (floatFrame_) floatFrame_->SetFrameRect(rect);
    ShowBar(show);
}

int CDockFloat::AreaDockBar(Qt::DockWidgetArea area) const
{
    switch (area) {
    case Qt::TopDockWidgetArea: return kDockBarTop;
    case Qt::LeftDockWidgetArea: return kDockBarLeft;
    case Qt::RightDockWidgetArea: return kDockBarRight;
    case Qt::BottomDockWidgetArea: return kDockBarBottom;
    default: return 0;
    }
}

int CDockFloat::DockBarId() const
{
    // A floated bar is only hidden, not removed from the main window, so this still names the edge
    // it returns to.
    return AreaDockBar(frame_->dockWidgetArea(const_cast<CDockFloat*>(this)));
}

void CDockFloat::DockAt(int dockBarId)
{
    // An id that is not accepted is compared as the right dock bar, matching AreaOf's default.
    // Returning early avoids adding the bar again, which could change its place among others at
    // the same edge.
    if (DockBarId() == (IsDockBarId(dockBarId) ? dockBarId : kDockBarRight)) return;
    frame_->addDockWidget(AreaOf(dockBarId), this);
}

FloatWindowEntry CDockFloat::Position() const
{
    FloatWindowEntry entry;
    if (child_) entry.child = ToEdges(QRect(child_->mapToGlobal(QPoint(0, 0)), child_->size()));
    entry.dockBar = DockBarId();
    entry.floating = ToEdges(floatFrame_ ? floatFrame_->OuterRect() : floatRect_);
    entry.docked = docked_;
    entry.visible = IsBarVisible();
    return entry;
}

bool CDockFloat::ApplyPosition(const std::optional<FloatWindowEntry>& entry)
{
    if (!child_) return false;
    if (!entry) {
        if (!docked_) Dock(!visible_);
        DockAt(kDockBarTop);
        return false;
    }
    const QRect childRect = FromEdges(entry->child);
    if (childRect.width() > 0 && childRect.height() > 0) child_->resize(childRect.size());
    // Done for floating entries too, so that a later Dock returns to the stored edge; 0 means no
    // edge was recorded.
    if (entry->dockBar) DockAt(entry->dockBar);
    const QRect floating = FromEdges(entry->floating);
    if (!entry->docked) {
        floatRect_ = floating;
        if (docked_) {
            Float(!entry->visible);
        } else {
            floatFrame_->SetFrameRect(floating);
            ShowBar(entry->visible);
        }
    } else {
        if (!docked_)
            Dock(!entry->visible);
        else
            ShowBar(entry->visible);
        // Assigned after Dock, which overwrites floatRect_ with the rectangle of the frame it
        // closes.
        floatRect_ = floating;
    }
    return true;
}

bool CDockFloat::SerializePosition(AppProfile& profile, bool save, const std::string& key)
{
    if (save) return profile.WriteProfileString("FloatWindow", key, Position().Format());
    return ApplyPosition(FloatWindowEntry::Parse(profile.GetProfileString("FloatWindow", key, "")));
}

QMenu* CDockFloat::MakeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* hide = menu->addAction(Str(2155), this, [this] { ShowBar(false); });
    hide->setObjectName(QString::number(hideId_));
    return menu;
}

void CDockFloat::ShowPopup(const QPoint& globalPos)
{
    QWidget* window = popupWindow_ ? popupWindow_.data() : child_;
    if (!window || inPopup_) return;
    // The window's own right click: whatever it leaves unhandled comes back up to the bar (or its floating frame),
    // which then has nothing more to offer.
    inPopup_ = true;
    QContextMenuEvent click(QContextMenuEvent::Mouse, window->mapFromGlobal(globalPos), globalPos);
    QCoreApplication::sendEvent(window, &click);
    inPopup_ = false;
}

void CDockFloat::OnIdleNotify()
{
    if (child_) {
        IdleNotifyEvent idle;
        QCoreApplication::sendEvent(child_, &idle);
    }
}

QRect CDockFloat::TrackedRect() const
{
    if (floatFrame_) return floatFrame_->OuterRect();
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void CDockFloat::EndTracking(const QRect& rect, const QPoint& pointer, bool ctrlHeld)
{
    if (floatFrame_) {
        floatFrame_->SetFrameRect(QRect(rect.topLeft(), floatFrame_->OuterRect().size()));
        placedByUser_ = true;
        emit layoutChanged();
        return;
    }
    // Over an edge of the main window (a band of 48 pixels inside it) the bar docks there.
    const QRect main = frame_->frameGeometry();
    const int band = 48;
    int dockBar = 0;
    if (main.contains(pointer)) {
        // The sides are tested before top and bottom, so corners go to a side. With x from 0 to
        // 999, the left band is 0 to 47 and the right one 952 to 999; a pointer at (10, 10) docks
        // left.
        if (pointer.x() < main.left() + band)
            dockBar = kDockBarLeft;
        else if (pointer.x() > main.right() - band)
            dockBar = kDockBarRight;
        else if (pointer.y() < main.top() + band)
            dockBar = kDockBarTop;
        else if (pointer.y() > main.bottom() - band)
            dockBar = kDockBarBottom;
    }
    if (dockBar && !ctrlHeld) {
        frame_->addDockWidget(AreaOf(dockBar), this);
    } else {
        floatRect_ = rect;
        Float(false);
        placedByUser_ = true;
    }
    emit layoutChanged();
}

void CDockFloat::Notice(bool shown)
{
    // Posted, not sent: the child hears of it from the event loop, after the current dock or float
    // step is finished, and the queue owns the event.
    if (child_) QCoreApplication::postEvent(child_, new ShowNoticeEvent(shown));
    emit layoutChanged();
}

bool CDockFloat::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The bar moves only with Ctrl held, unless its style says otherwise.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !(style_ & kDragWithoutCtrl)) {
            // Consumes the press, so QDockWidget does not see it and starts no drag.
            if (!(mouse->modifiers() & Qt::ControlModifier)) return true;
            ctrlDrag_ = true;
            if (FramePrompts* prompts = FramePromptsOf(this)) prompts->ShowPrompt(Str(2500));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (ctrlDrag_) {
            ctrlDrag_ = false;
            if (FramePrompts* prompts = FramePromptsOf(this)) prompts->RestorePrompt();
        }
        break;
    // These two events come when the bar itself is shown or hidden, not when the main window is;
    // while floating, CFloatFrame gives the notices instead.
    case QEvent::ShowToParent:
        if (docked_) Notice(true);
        break;
    case QEvent::HideToParent:
        if (docked_) Notice(false);
        break;
    default: break;
    }
    return QDockWidget::event(event);
}

void CDockFloat::contextMenuEvent(QContextMenuEvent* event)
{
    // Its title, the margin round its window, or a gap its window left unhandled.
    ShowPopup(event->globalPos());
}
