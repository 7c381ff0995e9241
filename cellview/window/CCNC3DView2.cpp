/*
 * Joins one camera picture and its tilt bar to the document's 3D control. The picture's window
 * number, looked up at each call, tells the control which view a draw, a scroll or a mouse message
 * belongs to. Mouse events are caught by an event filter on the picture, and bar actions arrive
 * through Scrolled. While the document has no control, drawing, scrolling and mouse forwarding do
 * nothing.
 */
#include "cellview/window/CCNC3DView2.h"

#include "cellview/scene/CCNC3DDoc.h"

#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/RenderWidget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>

CCNC3DView2::CCNC3DView2(CCNC3DDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), picture_(new QWidget(this)), tilt_(new QScrollBar(Qt::Vertical, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(picture_, 1);
    row->addWidget(tilt_);
    // Without tracking, Qt reports moves only while a button is held, and the control would miss
    // plain hovering.
    picture_->setMouseTracking(true);
    picture_->setFocusPolicy(Qt::ClickFocus);
    // Tells Qt not to erase the background before painting.
    picture_->setAttribute(Qt::WA_OpaquePaintEvent);
    picture_->installEventFilter(this);
    tilt_->setRange(0, 100);
    tilt_->setSingleStep(1);
    tilt_->setPageStep(5);
    tilt_->setToolTip("Tilts the camera of this view");
    connect(tilt_, &QScrollBar::actionTriggered, this, &CCNC3DView2::Scrolled);
    // The bar shows its camera's tilt as the control sets it (from the layout, a camera record or a command).
    sim3d::qtWindowSystem().attachTiltBar(picture_, tilt_);
    setMinimumSize(80, 60);
}

sim3d::WindowId CCNC3DView2::Window() const { return sim3d::qtWindowSystem().idOf(picture_); }

void CCNC3DView2::Render()
{
    sim3d::CWy3DSimCtrl* control = doc_.Control();
    if (!control) return;
    const sim3d::WindowId id = Window();
    control->RenderView(&id);
}

void CCNC3DView2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Render();
}

void CCNC3DView2::Scrolled(int action)
{
    sim3d::CWy3DSimCtrl* control = doc_.Control();
    if (!control) return;
    const int code = sim3d::scrollCodeOf(action);
    if (code < 0) return;
    const sim3d::WindowId id = Window();
    // Qt emits actionTriggered before value() changes, but sliderPosition() has already moved: a
    // page step down from 40 sends 45, while value() still says 40.
    control->On3DVScroll(&id, short(code), short(tilt_->sliderPosition()));
}

bool CCNC3DView2::eventFilter(QObject* watched, QEvent* event)
{
    sim3d::CWy3DSimCtrl* control = doc_.Control();
    if (watched != picture_ || !control) return QWidget::eventFilter(watched, event);
    // Null for events that are not mouse events; the cases below use it only for mouse types, and
    // the default leaves before the call.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    std::uint32_t message = 0;
    switch (event->type()) {
    case QEvent::MouseMove: message = sim3d::kWmMouseMove; break;
    case QEvent::MouseButtonPress:
        message = mouse->button() == Qt::RightButton ? sim3d::kWmRButtonDown : sim3d::kWmLButtonDown;
        break;
    case QEvent::MouseButtonRelease:
        message = mouse->button() == Qt::RightButton ? sim3d::kWmRButtonUp : sim3d::kWmLButtonUp;
        break;
    case QEvent::MouseButtonDblClick: message = mouse->button() == Qt::RightButton ? 0x0206u : sim3d::kWmLButtonDblClk; break;
    default: return QWidget::eventFilter(watched, event);
    }
    const QPoint at = mouse->position().toPoint();
    const sim3d::WindowId id = Window();
    control->On3DMouseMessage(&id, short(message), short(sim3d::mouseKeyFlags(mouse->buttons(), mouse->modifiers())),
                              at.x(), at.y());
    // False lets the picture go on to handle the event itself.
    return false;
}
