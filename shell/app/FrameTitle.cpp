#include "shell/app/FrameTitle.h"

#include <QChildEvent>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

FrameTitle::FrameTitle(QMainWindow* frame, QMdiArea* client) : QObject(frame), frame_(frame), client_(client)
{
    // The windows of the client area are children of its viewport: each one is watched from the moment it joins.
    client_->viewport()->installEventFilter(this);
    for (QMdiSubWindow* window : client_->subWindowList()) window->installEventFilter(this);
    connect(client_, &QMdiArea::subWindowActivated, this, [this] { Follow(); });
}

void FrameTitle::SetBase(const QString& title)
{
    base_ = title;
    Apply();
}

QString FrameTitle::Expected() const
{
    // The maximised window in sight: the active one, else another (the MDI area keeps one maximised at most).
    const QMdiSubWindow* shown = nullptr;
    const QMdiSubWindow* active = client_->activeSubWindow();
    if (active && active->isVisible() && active->isMaximized()) shown = active;
    for (const QMdiSubWindow* window : client_->subWindowList())
        if (!shown && window->isVisible() && window->isMaximized()) shown = window;
    if (!shown || shown->windowTitle().isEmpty()) return base_;
    return base_ + " - [" + shown->windowTitle() + "]";
}

void FrameTitle::Follow()
{
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] { Apply(); });
}

void FrameTitle::Apply()
{
    queued_ = false;
    const QString title = Expected();
    if (frame_->windowTitle() != title) frame_->setWindowTitle(title);
}

bool FrameTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_->viewport()) {
        // (Made there, a window is not yet one of the MDI area's when it joins: it is taken once polished.)
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            if (auto* window = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                window->installEventFilter(this);
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
        Follow();
        break;
    default:
        break;
    }
    return false;
}
