/*
 * Turns mouse events into a pressed look, optional reports and a command. A left press grabs the
 * mouse and starts a timer, moves switch the look as the pointer crosses the edge, and a release
 * sends the command only when inside. Losing the mouse leads to LetGo, which ends the hold without
 * a command. The pressed state changes only in SetPressed, so with kReport presses and releases
 * alternate for the receiver.
 */
#include "shell/widgets/CODCheckBox.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "shell/base/ResourceDib.h"

namespace {
const QColor kTransparentColour(0, 0, 128);
}

CODCheckBox::CODCheckBox(QWidget* parent) : QAbstractButton(parent), captureCheck_(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    captureCheck_->setInterval(50);
    connect(captureCheck_, &QTimer::timeout, this, &CODCheckBox::CheckCapture);
}

void CODCheckBox::CheckCapture()
{
    if (tracking_ && QWidget::mouseGrabber() != this) LetGo();
}

int CODCheckBox::SubclassCheckBox(int id, QWidget* dialog, int up, int down, int selected, unsigned style)
{
    // The id 0 for down or selected means that there is no such picture; paintEvent then falls
    // back to another one.
    return SubclassCheckBox(id, dialog, ResourceBitmap(up), down ? ResourceBitmap(down) : QPixmap(),
                            selected ? ResourceBitmap(selected) : QPixmap(), style);
}

int CODCheckBox::SubclassCheckBox(int id, QWidget* dialog, const QPixmap& up, const QPixmap& down,
                                  const QPixmap& selected, unsigned style)
{
    id_ = id;
    style_ = style;
    setObjectName(QString::number(id));
    if (dialog && parentWidget() != dialog) setParent(dialog);
    up_ = up;
    down_ = down;
    selectedPicture_ = selected;
    if (!(style_ & kStretch) && !up_.isNull()) resize(up_.deviceIndependentSize().toSize());
    // The program's pointer over the button (the pointing hand), unless it keeps the default one.
    if (!(style_ & kDefaultCursor))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    updateGeometry();
    return 1;
}

QSize CODCheckBox::sizeHint() const
{
    if (!(style_ & kStretch) && !up_.isNull()) return up_.deviceIndependentSize().toSize();
    return QAbstractButton::sizeHint().expandedTo(QSize(16, 16));
}

void CODCheckBox::SetCheckState(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

int CODCheckBox::SetPressed(bool pressed)
{
    // An unchanged state ends here, which keeps reports to one per change however often the mouse
    // handlers call. The new state is stored before the signal, so a receiver that asks Pressed()
    // reads it.
    if (pressed == pressed_) return 0;
    pressed_ = pressed;
    setDown(pressed);
    if (style_ & kReport) emit pressReport(id_, pressed);
    return 1;
}

void CODCheckBox::paintEvent(QPaintEvent*)
{
    ++paints_;
    // Down wins over selected, and selected over up. A checked button without a down picture keeps
    // showing the selected one while it is held.
    const QPixmap& picture = isDown() && !down_.isNull() ? down_ : selected_ && !selectedPicture_.isNull() ? selectedPicture_ : up_;
    if (picture.isNull()) return;
    QPainter painter(this);
    if (style_ & kTransparent) {
        painter.setBackground(kTransparentColour);
        DrawTransparent(painter, 0, 0, width(), height(), picture.toImage(), 0, 0);
    } else if (style_ & kStretch) {
        painter.drawPixmap(rect(), picture);
    } else {
        painter.drawPixmap(0, 0, picture);
    }
}

void CODCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // mouseGrabber() names only an explicit grab, and both mouseMoveEvent and CheckCapture test
    // it: without this call the hold would end at the first move or timer tick.
    grabMouse();
    tracking_ = true;
    inside_ = true;
    captureCheck_->start();
    SetPressed(true);
}

void CODCheckBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click; it counts as a full press
    // here.
    mousePressEvent(event);
}

void CODCheckBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracking_) return;
    // Sliding out and back in reports false, then true, within one hold. A lost grab ends the
    // tracking for good, so coming back does not press again.
    if (QWidget::mouseGrabber() == this)
        inside_ = rect().contains(event->position().toPoint());
    else
        tracking_ = false;
    SetPressed(inside_ && tracking_);
}

void CODCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    captureCheck_->stop();
    // Worked out before the flags are cleared. The release report goes out before the command.
    const bool send = tracking_ && inside_;
    tracking_ = false;
    inside_ = false;
    SetPressed(false);
    if (send) emit command(id_);
}

void CODCheckBox::LetGo()
{
    captureCheck_->stop();
    if (!tracking_ && !pressed_) return;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    tracking_ = false;
    inside_ = false;
    SetPressed(false);
}

void CODCheckBox::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) LetGo();
    QAbstractButton::focusOutEvent(event);
}

void CODCheckBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) LetGo();
    QAbstractButton::changeEvent(event);
}

void CODCheckBox::hideEvent(QHideEvent* event)
{
    LetGo();
    QAbstractButton::hideEvent(event);
}

bool CODCheckBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::UngrabMouse:
        // One loss of the mouse can raise several of these events; after the first, LetGo finds
        // nothing held and reports nothing more.
        LetGo();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}
