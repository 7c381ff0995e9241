/*
 * Turns the Qt events of one widget into messages for the engine's render window of the same
 * number, and paints that window's image. The render window is looked up by number for each
 * message instead of being held, so an event that finds none is dropped. Mouse events share one
 * path, which first asks the windowing layer whether input is being discarded. The tilt bar and
 * the timer call the render window from slots connected in the constructor.
 */
#include "sim3d/qt/RenderWidget.h"

#include "sim3d/engine/RenderWindow.h"
#include "sim3d/qt/QtWindowSystem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace sim3d {

int mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton) flags |= 0x0001;
    if (buttons & Qt::RightButton) flags |= 0x0002;
    if (modifiers & Qt::ShiftModifier) flags |= kMkShift;
    if (modifiers & Qt::ControlModifier) flags |= kMkControl;
    if (buttons & Qt::MiddleButton) flags |= 0x0010;
    return flags;
}

// Actions without a case, such as a jump to either end, give -1, and the constructor's slot then
// sends nothing.
int scrollCodeOf(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return kSbLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kSbLineDown;
    case QAbstractSlider::SliderPageStepSub: return kSbPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kSbPageDown;
    case QAbstractSlider::SliderMove: return kSbThumbTrack;
    default: return -1;
    }
}

RenderWidget::RenderWidget(QtWindowSystem& windows, WindowId id, QWidget* parent)
    : QWidget(parent), windows_(windows), id_(id), tilt_(new QScrollBar(Qt::Vertical, this))
{
    // Qt does not erase the background of such a widget, so paintEvent fills it with black itself
    // when there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    tick_.setInterval(kSimTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
        // The timer keeps running while the host paces the ticks, so going back to the widget's
        // own timer needs no restart.
        if (windows_.hostPacedTicks()) return;
        if (RenderWindow* w = findRenderWindow(id_)) w->timer(kSimTimerId);
    });
    tick_.start();
    tilt_->setRange(0, 100);
    tilt_->setSingleStep(1);
    tilt_->setPageStep(5);
    tilt_->setToolTip(tr("Tilts the camera"));
    tilt_->hide();
    connect(tilt_, &QScrollBar::actionTriggered, this, [this](int action) {
        const int code = scrollCodeOf(action);
        if (code < 0) return;
        // When actionTriggered fires, sliderPosition() already holds the new place while value()
        // is still the old one.
        if (RenderWindow* w = findRenderWindow(id_)) w->verticalScroll(code, tilt_->sliderPosition());
    });
}

void RenderWidget::showTiltBar()
{
    // isHidden() tells whether the bar itself was hidden; isVisible() would also be false while
    // the parent window is not shown yet.
    if (!tilt_->isHidden()) return;
    // The margin comes first because the bar's place is derived from it: in a widget 300 wide with
    // a bar of 16, contentsRect() ends at 283 and the bar starts at 284.
    setContentsMargins(0, 0, tilt_->sizeHint().width(), 0);
    tilt_->show();
    tilt_->setGeometry(contentsRect().right() + 1, 0, tilt_->sizeHint().width(), height());
}

void RenderWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!tilt_->isHidden()) tilt_->setGeometry(contentsRect().right() + 1, 0, tilt_->sizeHint().width(), height());
}

RenderWidget::~RenderWidget()
{
    tick_.stop();
    DestroyRenderWindow(id_);
}

void RenderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage img = windows_.image(id_);
    if (img.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, img);
}

void RenderWidget::mouse(std::uint32_t message, QMouseEvent* e)
{
    if (windows_.discardingMouse(id_)) return;
    RenderWindow* w = findRenderWindow(id_);
    if (!w) return;
    // Set before the message goes out, so that a cursor the engine chooses while handling it lands
    // on this widget.
    windows_.setCursorWidget(this);
    const QPoint at = e->position().toPoint();
    w->mouse(message, mouseKeyFlags(e->buttons(), e->modifiers()), at.x(), at.y());
}

void RenderWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) mouse(kWmLButtonDown, e);
    if (e->button() == Qt::RightButton) mouse(kWmRButtonDown, e);
}

void RenderWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) mouse(kWmLButtonUp, e);
    if (e->button() == Qt::RightButton) mouse(kWmRButtonUp, e);
}

void RenderWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) mouse(kWmLButtonDblClk, e);
}

void RenderWidget::mouseMoveEvent(QMouseEvent* e)
{
    mouse(kWmMouseMove, e);
}

void RenderWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        if (RenderWindow* w = findRenderWindow(id_)) w->keyDown(kVkEscape);
    QWidget::keyPressEvent(e);
}

}  // namespace sim3d
