/*
 * Paints the backdrop of the MDI area and reacts to two triggers, a resize and a window state
 * change. Both ask for an icon pass that runs from a zero timer, so it comes after Qt's own
 * placing. A change into the minimised state also queues the handing on of the keyboard, while a
 * change out of it emits a signal at once. The owner supplies two optional callbacks, one for the
 * areas icons must avoid and one for the windows preferred for the keyboard.
 */
#include "shell/app/CFrameClient.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "shell/base/ShellPictures.h"
#include "shell/state/ProgramScreenLayout.h"

CFrameClient::CFrameClient(bool runwell, QWidget* parent) : QMdiArea(parent)
{
    setObjectName("FrameClient");
    picture_ = ShellPicture(runwell ? 331 : 343);
}

QRect CFrameClient::PictureRect() const
{
    // The offsets go negative when the picture is larger: an 800 wide picture in a 600 wide
    // viewport starts at x = -100, losing 100 on either side.
    const QSize area = viewport()->size();
    const QSize size = picture_.deviceIndependentSize().toSize();
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void CFrameClient::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0xDC, 0xDC, 0xDC));
    if (!picture_.isNull()) painter.drawPixmap(PictureRect(), picture_);
}

void CFrameClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    // The picture is centred, so a new size moves it; repainting just the newly exposed strip
    // would leave parts of it at the old place.
    viewport()->update();
    ArrangeIconsAfterwards();
}

bool CFrameClient::eventFilter(QObject* watched, QEvent* event)
{
    const bool taken = QMdiArea::eventFilter(watched, event);
    auto* window = qobject_cast<QMdiSubWindow*>(watched);
    if (event->type() != QEvent::WindowStateChange || !window) return taken;
    // (The client area lines the icons up along its bottom after the window's own handling of the change.)
    ArrangeIconsAfterwards();
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = window->windowState();
    if (!(before & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) {
        // Once the window has become its icon (the client area keeps it the active one).
        QTimer::singleShot(0, this, [this, minimised = QPointer<QMdiSubWindow>(window)] {
            // The window may be deleted before the timer fires; the QPointer is then null and
            // nothing happens.
            if (minimised) PassKeyboardOn(minimised);
        });
    } else if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
        emit restoredFromIcon(window);
    }
    return taken;
}

void CFrameClient::PassKeyboardOn(QMdiSubWindow* minimised)
{
    // It may have been restored between the state change and this deferred call.
    if (!minimised->isMinimized()) return;
    const QWidget* focus = QApplication::focusWidget();
    if (activeSubWindow() != minimised && !(focus && (focus == minimised || minimised->isAncestorOf(focus)))) return;
    const QList<QMdiSubWindow*> stacked = subWindowList(QMdiArea::StackingOrder);
    // Two passes from the topmost window down, as StackingOrder lists the topmost last: first the
    // preferred windows, then any in view. Without keyboardFirst the first pass already accepts
    // any.
    for (const bool first : {true, false})
        for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
            if (*it != minimised && !(*it)->isHidden() && !(*it)->isMinimized() &&
                (!first || !keyboardFirst || keyboardFirst(*it))) {
                setActiveSubWindow(*it);
                return;
            }
    // None in view: the keyboard stays with the main window, in no program window.
    setActiveSubWindow(nullptr);
    if (focus && minimised->isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void CFrameClient::ArrangeIconsAfterwards()
{
    // Several requests before the timer fires share one pass.
    if (iconsPending_) return;
    iconsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a request made during it schedules another.
        iconsPending_ = false;
        ArrangeIcons();
    });
}

void CFrameClient::ArrangeIcons()
{
    QList<QMdiSubWindow*> icons;
    QSize size;
    for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden() && window->isMinimized()) {
            icons.append(window);
            // One cell size fits every icon: 160x30 and 120x40 give 160x40.
            size = size.expandedTo(window->size());
        }
    if (icons.isEmpty()) return;
    std::vector<LayoutRect> inTheWay;
    if (overClient)
        for (const QRect& r : overClient()) inTheWay.push_back({r.x(), r.y(), r.width(), r.height()});
    const QRect area = viewport()->rect();
    const std::vector<LayoutRect> places = IconPlaces({area.x(), area.y(), area.width(), area.height()},
                                                      static_cast<int>(icons.size()), size.width(), size.height(),
                                                      inTheWay);
    // In front of the windows beside them; a window shown maximised covers them, as it covers the whole client area.
    const QList<QMdiSubWindow*> windows = subWindowList();
    const bool maximised = std::any_of(windows.begin(), windows.end(),
                                       [](const QMdiSubWindow* w) { return !w->isHidden() && w->isMaximized(); });
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const LayoutRect& at = places[static_cast<std::size_t>(i)];
        if (icons[i]->pos() != QPoint(at.x, at.y)) icons[i]->move(at.x, at.y);
        if (!maximised) icons[i]->raise();
    }
}
