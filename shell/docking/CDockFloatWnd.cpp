/*
 * Gives a docked child window its tool tips, status-bar prompts and Ctrl-drag. A tool tip request
 * looks up the id under the pointer, shows the tip and puts up the prompt; a later idle
 * notification takes the prompt back. During a drag only a rubber band moves, and the release
 * calls the bar's EndTracking, which moves, docks or floats it.
 */
#include "shell/docking/CDockFloatWnd.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>

#include "shell/base/FrameMessages.h"
#include "shell/docking/CDockFloat.h"

namespace {

// The whole object name must be a number: "2155" gives 2155, while a plain word or no control
// gives 0, meaning no string.
int ControlId(const QWidget* control)
{
    bool ok = false;
    const int id = control ? control->objectName().toInt(&ok) : 0;
    return ok ? id : 0;
}

}  // namespace

CDockFloatWnd::CDockFloatWnd(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

CDockFloatWnd::~CDockFloatWnd()
{
    // The rubber band is created without a parent so that it can move over the whole screen, which
    // leaves no Qt owner to delete it.
    delete tracker_;
}

int CDockFloatWnd::ToolIdAt(const QPoint& point) const
{
    const QWidget* control = childAt(point);
    return control && control->isVisible() ? ControlId(control) : 0;
}

QString CDockFloatWnd::ToolTipAt(const QPoint& point)
{
    const int id = ToolIdAt(point);
    if (id == 0) return {};
    const QString tip = TipOfString(id);
    if (FramePrompts* prompts = FramePromptsOf(this)) {
        prompts->ShowPrompt(PromptOfString(id));
        tracking_ = true;
    }
    return tip;
}

bool CDockFloatWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    if (event->type() == frame_msg::kIdleNotify) {
        OnIdleNotify();
        return true;
    }
    if (event->type() == frame_msg::kShowNotice) {
        OnShowNotice(static_cast<ShowNoticeEvent*>(event)->Shown());
        return true;
    }
    return QWidget::event(event);
}

void CDockFloatWnd::OnIdleNotify()
{
    OnIdleNotify(mapFromGlobal(QCursor::pos()), QApplication::queryKeyboardModifiers());
}

void CDockFloatWnd::OnIdleNotify(const QPoint& pointer, Qt::KeyboardModifiers keys)
{
    const bool inside = rect().contains(pointer);
    if (inside && !childAt(pointer) && !dragging_)
        setCursor((keys & Qt::ControlModifier) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (tracking_ && (!inside || ToolIdAt(pointer) == 0)) {
        tracking_ = false;
        if (FramePrompts* prompts = FramePromptsOf(this)) prompts->RestorePrompt();
    }
}

void CDockFloatWnd::mousePressEvent(QMouseEvent* event)
{
    if (!bar_ || event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier)) {
        // QWidget ignores the press, so it goes on to the parent, where a docked bar applies its
        // own Ctrl rule.
        QWidget::mousePressEvent(event);
        return;
    }
    // A rectangle follows the pointer; where it ends decides.
    dragging_ = true;
    dragStart_ = event->globalPosition().toPoint();
    dragRect_ = bar_->TrackedRect();
    if (!tracker_) tracker_ = new QRubberBand(QRubberBand::Rectangle);
    tracker_->setGeometry(dragRect_);
    tracker_->show();
    if (!bar_->FloatingFrame())
        if (FramePrompts* prompts = FramePromptsOf(this)) prompts->ShowPrompt(PromptOfString(2500));
}

void CDockFloatWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the press each time, not added up: pressed at (500, 300) and now at (530,
    // 290), a rectangle at (100, 100) shows at (130, 90).
    tracker_->setGeometry(dragRect_.translated(event->globalPosition().toPoint() - dragStart_));
}

void CDockFloatWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    tracker_->hide();
    const QPoint moved = event->globalPosition().toPoint() - dragStart_;
    // Asked before EndTracking, which may float a docked bar; afterwards FloatingFrame() would be
    // set and the prompt would stay.
    if (!bar_->FloatingFrame())
        if (FramePrompts* prompts = FramePromptsOf(this)) prompts->RestorePrompt();
    // A Ctrl-click without movement must not count as a drop, which with Ctrl still held would
    // float a docked bar.
    if (moved.manhattanLength() > 0)
        bar_->EndTracking(dragRect_.translated(moved), event->globalPosition().toPoint(),
                          event->modifiers() & Qt::ControlModifier);
}
