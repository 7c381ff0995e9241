/*
 * Turns mouse drags, step buttons and a number box into one held integer and draws it as a dot on
 * a round face. The ways of setting it meet in SetValue, which clamps, filters, reports through
 * ValueChanged, refreshes the box and repaints. A drag remembers the last pointer position and
 * walks towards it, driven by mouse moves, a 100 ms timer and a queued follow-up step. Attach
 * supplies the buttons and the box, so the knob checks them for null wherever it uses them.
 */
#include "dialogs/operating/CRotaryWnd.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "core/context/MachineContext.h"
#include "dialogs/common/OperatorPictures.h"
#include "shell/base/ResourceDib.h"

namespace {

constexpr int kCtrlClickValue = 100;
constexpr int kDragInterval = 100;  // ms: the drag timer and the step buttons' repeat

// The program's main window above a control (a floating bar's frame is the main window's child).
QWidget* MainWindowOf(QWidget* widget)
{
    // Climbs the parent chain to the nearest QMainWindow; without one, the control's own top-level
    // window stands in.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return widget ? widget->window() : nullptr;
}

void FocusMainWindow(QWidget* from)
{
    if (QWidget* main = MainWindowOf(from)) {
        main->activateWindow();
        main->setFocus(Qt::OtherFocusReason);
    }
}

QPixmap Picture(int id)
{
    QPixmap picture = OperatorPicture(id);
    return picture.isNull() ? ResourceBitmap(id) : picture;
}

// The dialog's placeholder of a control is replaced by the knob's own, in its place and in its layout.
void TakePlace(QWidget* placeholder, QWidget* control)
{
    QWidget* parent = placeholder->parentWidget();
    control->setGeometry(placeholder->geometry());
    if (parent && parent->layout()) parent->layout()->replaceWidget(placeholder, control, Qt::FindChildrenRecursively);
    // isHidden tells whether the placeholder itself was hidden, not whether it is on screen, so
    // this also works while the dialog has not been shown yet.
    control->setVisible(!placeholder->isHidden());
    placeholder->hide();
    // deleteLater leaves the old widget alive for a while. Clearing its name keeps a findChild by
    // id from returning it instead of the new control.
    placeholder->setObjectName(QString());
    placeholder->deleteLater();
}

}  // namespace

int KnobValueFromPoint(int minimum, int maximum, int cx, int cy, int x, int y)
{
    // The centre itself has no angle: it counts as one pixel right and down.
    if (x == cx && y == cy) ++x, ++y;
    // Degrees with y down, so angles grow clockwise from the right. The factor 57.3 is slightly
    // large: straight down comes out just above 90 and therefore goes to the minimum.
    double angle = std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx)) * 57.3;
    // The dead zone at the bottom belongs to the nearer end.
    if (angle > 45 && angle <= 90)
        angle = 45;
    else if (angle > 90 && angle < 135)
        angle = 135;
    // Measures clockwise from the lower left, 0 to 270. Straight right is angle 0, so t = -135 +
    // 360 = 225, and a range of 0 to 200 gives 166 after truncation.
    double t = angle - 135;
    if (t < 0) t += 360;
    return static_cast<std::uint16_t>(static_cast<int>(minimum + t * (maximum - minimum) / 270));
}

QPoint KnobPointFromValue(int minimum, int maximum, int value, int cx, int cy, int radius, bool park)
{
    // A knob without a range has its only value at the start of the scale.
    const double span = maximum != minimum ? static_cast<double>(maximum - minimum) : 1.0;
    // The same scale in radians: 2.36 is about 135 degrees and 4.71 about 270. Value 50 of 0 to
    // 100 gives 4.715, which is straight up.
    double angle = 2.36 + (value - minimum) * 4.71 / span;
    if (park && !(value > minimum && value < maximum)) angle = 1.570796;
    return {static_cast<int>(cx + radius * std::cos(angle)), static_cast<int>(cy + radius * std::sin(angle))};
}

CRotaryWnd::CRotaryWnd(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), dragTimer_(new QTimer(this))
{
    setCursor(Qt::ArrowCursor);
    dragTimer_->setInterval(kDragInterval);
    // The timer repeats the last pointer position, so the knob keeps turning while the mouse is
    // held still.
    connect(dragTimer_, &QTimer::timeout, this, [this] { DragTo(pointer_); });
}

CRotaryWnd::~CRotaryWnd()
{
    dragTimer_->stop();
}

int CRotaryWnd::Id() const
{
    return objectName().toInt();
}

void CRotaryWnd::SetMinimum(int minimum)
{
    minimum_ = minimum;
    // Setting the held value again pulls it into the new range and reports it if that changed it.
    SetValue(value_);
}

void CRotaryWnd::SetMaximum(int maximum)
{
    maximum_ = maximum;
    SetValue(value_);
}

int CRotaryWnd::SetValue(int value)
{
    // On a range of 50 to 150, 30 becomes 50 and 180 becomes 150.
    if (value < 0 || (value & 0x8000) || value < minimum_)
        value = minimum_;
    else if (value > maximum_)
        value = maximum_;
    // An unchanged value stops here: no report, no repaint and no refresh of the box. Callers that
    // need the box rewritten must call Show themselves.
    if (value == value_) return value_;
    // The filter runs after the clamp, and its result is stored without another range check, so an
    // override has to stay within the range.
    value_ = FilterValue(value_, value);
    ValueChanged(value_);
    if (box_) box_->Show(value_);
    repaint();
    return value_;
}

void CRotaryWnd::SetIndicatorRadius(int radius)
{
    radius_ = radius;
    update();
}

void CRotaryWnd::SetPenWidth(int width)
{
    penWidth_ = width;
    update();
}

void CRotaryWnd::SetPark(bool park)
{
    park_ = park;
    update();
}

void CRotaryWnd::ValueChanged(int) {}

int CRotaryWnd::FilterValue(int, int newValue)
{
    return newValue;
}

void CRotaryWnd::SetFace(int faceId)
{
    face_ = Picture(faceId);
    if (!face_.isNull()) {
        // The widget takes the exact size of its picture, so the centre used for angles is the
        // centre of the face. Without a picture the size is left alone.
        resize(face_.size());
        setFixedSize(face_.size());
    }
    update();
}

QSize CRotaryWnd::sizeHint() const
{
    return face_.isNull() ? QSize(64, 64) : face_.size();
}

bool CRotaryWnd::Attach(QWidget* dialog, int boxId, int minusId, int plusId, int faceId)
{
    SetFace(faceId);
    bool whole = true;
    const auto button = [this, dialog, &whole](int id, int up, int down, int fallbackStep) -> CRotaryBtn* {
        auto* placeholder = dialog ? dialog->findChild<QAbstractButton*>(QString::number(id)) : nullptr;
        if (!placeholder) {
            whole = false;
            return nullptr;
        }
        // A button already taken over by an earlier Attach is reused, which makes a second call
        // harmless to it.
        if (auto* own = qobject_cast<CRotaryBtn*>(placeholder)) return own;
        bool ok = false;
        // The caption decides the step: "-5" gives -5, while a caption that is not a number falls
        // back to -1 or 1.
        const int step = placeholder->text().toInt(&ok);
        auto* control = new CRotaryBtn(this, ok ? step : fallbackStep, placeholder->parentWidget());
        TakePlace(placeholder, control);
        control->SubclassCheckBox(id, nullptr, Picture(up), Picture(down), QPixmap(), CODCheckBox::kReport);
        control->setObjectName(QString::number(id));
        return control;
    };
    minus_ = button(minusId, 166, 165, -1);
    plus_ = button(plusId, 164, 163, 1);
    if (auto* placeholder = dialog ? dialog->findChild<QLineEdit*>(QString::number(boxId)) : nullptr) {
        auto* own = qobject_cast<CRotaryEdit*>(placeholder);
        if (!own) {
            own = new CRotaryEdit(this, placeholder->parentWidget());
            TakePlace(placeholder, own);
            own->setObjectName(QString::number(boxId));
        }
        box_ = own;
    } else {
        whole = false;
    }
    // The constructor stores the range without checking the starting value of 100 against it;
    // these two calls do that.
    SetMinimum(minimum_);
    SetMaximum(maximum_);
    // SetValue skips the box when the value stays the same, so the first number is written here.
    if (box_) box_->Show(value_);
    return whole;
}

void CRotaryWnd::SetEnabledLook(bool enabled)
{
    if (enabled == enabledLook_) return;
    enabledLook_ = enabled;
    face_ = Picture(enabled ? 162 : 301);
    if (minus_)
        minus_->SubclassCheckBox(minus_->ControlId(), nullptr, Picture(enabled ? 166 : 300), Picture(enabled ? 165 : 299),
                                 QPixmap(), CODCheckBox::kReport);
    if (plus_)
        plus_->SubclassCheckBox(plus_->ControlId(), nullptr, Picture(enabled ? 164 : 297), Picture(enabled ? 163 : 298),
                                QPixmap(), CODCheckBox::kReport);
    setEnabled(enabled);
    if (minus_) minus_->setEnabled(enabled);
    if (plus_) plus_->setEnabled(enabled);
    // The box is not disabled, only given another cursor. Its own event handlers ask the knob
    // whether it is enabled.
    if (box_) box_->setCursor(enabled ? Qt::IBeamCursor : Qt::ArrowCursor);
    // A disabled widget gets no mouse release, so a running drag has to be ended here for its
    // timer to stop and dragEnded to be sent.
    if (!enabled && dragging_) EndDrag();
    update();
    if (minus_) minus_->update();
    if (plus_) plus_->update();
}

void CRotaryWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!face_.isNull()) {
        painter.setBackground(QColor(0, 0, 255));
        DrawTransparent(painter, 0, 0, face_.width(), face_.height(), face_.toImage(), 0, 0);
    }
    const QPoint dot = KnobPointFromValue(minimum_, maximum_, value_, width() / 2, height() / 2, radius_, park_);
    painter.setPen(QPen(Qt::red, penWidth_));
    painter.setBrush(Qt::red);
    painter.drawEllipse(dot, 2, 2);
}

void CRotaryWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Goes through SetValue, so the range still applies. No drag starts and valueChanging is
        // not emitted.
        SetValue(kCtrlClickValue);
        return;
    }
    // The widget pressed keeps the mouse until the release.
    dragging_ = true;
    pointer_ = event->position().toPoint();
    // The press alone does not turn the knob; the first step comes with a mouse move or after 100
    // ms.
    dragTimer_->start();
}

void CRotaryWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    pointer_ = event->position().toPoint();
    DragTo(pointer_);
}

void CRotaryWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) EndDrag();
}

void CRotaryWnd::DragTo(const QPoint& pointer)
{
    if (!dragging_) return;
    const int target = KnobValueFromPoint(minimum_, maximum_, width() / 2, height() / 2, pointer.x(), pointer.y());
    // At most one step of 5 at a time: the knob turns towards the pointer, never jumps.
    const int before = value_;
    // With the value at 100 and the target at 117, successive calls give 105, 110, 115 and 117.
    const int next = std::clamp(target, before - kDragStep, before + kDragStep);
    SetValue(next);
    // Sent on each pass, even when the value stayed the same, so listeners must accept repeats.
    emit valueChanging(Id(), value_);
    // Not there yet: another step once the events waiting now are handled, as if the pointer moved again.
    if (value_ != before && value_ != target && !stepQueued_) {
        stepQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            stepQueued_ = false;
            // If the button was released meanwhile, DragTo sees dragging_ cleared and does
            // nothing.
            DragTo(pointer_);
        });
    }
}

void CRotaryWnd::EndDrag()
{
    // Cleared before the signal, so a listener that asks Dragging() already gets false.
    dragging_ = false;
    dragTimer_->stop();
    emit dragEnded(Id(), value_);
}

void CFeedrateRotary::ValueChanged(int value)
{
    // Percent becomes a factor: 150 is passed on as 1.5. Without a machine context the knob still
    // keeps its value.
    if (MachineContext* context = GetMachineContext()) SetFeedOverride(context, value / 100.0);
}

void CSpindleRotary::ValueChanged(int value)
{
    if (MachineContext* context = GetMachineContext()) SetSpindleOverride(context, value / 100.0);
}

bool CSpindleDial::Attach(QWidget* dialog, int boxId, int minusId, int plusId, int faceId)
{
    const bool whole = CRotaryWnd::Attach(dialog, boxId, minusId, plusId, faceId);
    SetIndicatorRadius(28);
    SetPenWidth(3);
    // With parking on, 0 and 100 draw the dot at the same place, so the number box is what tells
    // them apart.
    SetPark(true);
    return whole;
}

CRotaryBtn::CRotaryBtn(CRotaryWnd* knob, int step, QWidget* parent)
    : CODCheckBox(parent), knob_(knob), step_(step), repeat_(new QTimer(this))
{
    repeat_->setInterval(kDragInterval);
    connect(repeat_, &QTimer::timeout, this, &CRotaryBtn::OnRepeat);
    connect(this, &CODCheckBox::pressReport, this, [this](int, bool pressed) { OnPress(pressed); });
}

void CRotaryBtn::OnPress(bool pressed)
{
    // The first press steps at once; coming back over the button while held only lets the repeat go on.
    if (!pressed || repeat_->isActive() || !isEnabled()) return;
    knob_->Step(step_);
    repeat_->start();
}

void CRotaryBtn::OnRepeat()
{
    // The timer outlives the pointer leaving the button: off the button it ticks without stepping,
    // and it stops at the first tick after tracking has ended.
    if (!Tracking()) {
        repeat_->stop();
        return;
    }
    if (Pressed()) knob_->Step(step_);
}

CRotaryEdit::CRotaryEdit(CRotaryWnd* knob, QWidget* parent) : QLineEdit(parent), knob_(knob)
{
    setAlignment(Qt::AlignCenter);
    setMaxLength(5);
}

void CRotaryEdit::Show(int value)
{
    setText(QString::number(value));
    selectAll();
}

void CRotaryEdit::Take()
{
    // Cleared first, because moving the focus away after Enter raises a focus-out that would
    // otherwise take the text a second time.
    typing_ = false;
    bool ok = false;
    const int value = text().toInt(&ok);
    if (ok) knob_->SetValue(value);
    // Shows what the knob kept: 250 typed on a 0 to 200 knob turns into 200, and an empty box gets
    // the current value back.
    Show(knob_->Value());
}

void CRotaryEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Take();
        // Returning without the base handler consumes Enter, so in a dialog it does not also press
        // the default button.
        FocusMainWindow(this);
        return;
    // Steps from the knob's value, not from digits typed but not yet taken.
    case Qt::Key_Plus: knob_->Step(1); return;
    case Qt::Key_Minus: knob_->Step(-1); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        typing_ = true;
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: QLineEdit::keyPressEvent(event); return;
    default: break;
    }
    // Digits only: letters and other signs are ignored.
    const QString text = event->text();
    if (text.size() == 1 && text[0].isDigit()) {
        typing_ = true;
        QLineEdit::keyPressEvent(event);
    }
}

void CRotaryEdit::focusInEvent(QFocusEvent* event)
{
    // The box itself stays enabled, so a disabled knob hands the focus straight back to the main
    // window.
    if (!knob_->isEnabled()) {
        FocusMainWindow(this);
        return;
    }
    QLineEdit::focusInEvent(event);
}

void CRotaryEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the box without having typed must not set the knob again.
    if (typing_) Take();
    QLineEdit::focusOutEvent(event);
}

void CRotaryEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && !knob_->isEnabled()) return;
    QLineEdit::mousePressEvent(event);
}

void CRotaryEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Stops the menu however it is requested, including from the keyboard.
    if (!knob_->isEnabled()) return;
    QLineEdit::contextMenuEvent(event);
}
