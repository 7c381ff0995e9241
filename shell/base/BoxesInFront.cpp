#include "shell/base/BoxesInFront.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

BoxesInFront::BoxesInFront(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow)
{
    qApp->installEventFilter(this);
}

BoxesInFront::~BoxesInFront()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool BoxesInFront::IsBar(const QWidget& window)
{
    return window.isWindow() && window.windowType() == Qt::Tool;
}

bool BoxesInFront::IsBox(const QWidget& window, const QWidget* mainWindow)
{
    if (!window.isWindow() || &window == mainWindow) return false;
    // A dialog's window: one that stands for another. (A main window of its own stands for none, and the start's
    // picture and the connection's question, before the main window shows, are splash screens.)
    const Qt::WindowType type = window.windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

bool BoxesInFront::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::ZOrderChange) || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow()) return false;
    if (IsBar(*window)) {
        QueueRaise();
    } else if (type == QEvent::Show && IsBox(*window, main_)) {
        // (The show event comes before the window is handed to the window system: what it stands for is told with it.)
        Own(window);
        boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), window), boxes_.end());
        boxes_.emplace_back(window);
    }
    return false;
}

void BoxesInFront::Own(QWidget* box)
{
    if (!main_ || !main_->isVisible() || !main_->windowHandle()) return;
    QWindow* handle = box->windowHandle();
    if (!handle) return;
    QWindow* owner = handle->transientParent();
    if (owner == main_->windowHandle()) return;
    // A box asked from another box (a question over a dialog) stands for that one, in front of it.
    for (const QPointer<QWidget>& other : boxes_)
        if (other && other != box && other->isVisible() && other->windowHandle() == owner) return;
    handle->setTransientParent(main_->windowHandle());
}

void BoxesInFront::QueueRaise()
{
    if (queued_) return;
    queued_ = true;
    // Once the bar's own show or raise has gone to the window system: the boxes' raises follow it there.
    QTimer::singleShot(0, this, [this] { Raise(); });
}

void BoxesInFront::Raise()
{
    queued_ = false;
    boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(),
                                [](const QPointer<QWidget>& box) { return !box || !box->isVisible(); }),
                 boxes_.end());
    // The modal ones last: they take the keyboard, and a window manager keeps such a box in front of the others that
    // stand for the same window when it raises it.
    std::vector<QWidget*> order;
    for (const QPointer<QWidget>& box : boxes_)
        if (!box->isModal()) order.push_back(box);
    for (const QPointer<QWidget>& box : boxes_)
        if (box->isModal()) order.push_back(box);
    for (QWidget* box : order) box->raise();
}
