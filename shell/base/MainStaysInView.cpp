#include "shell/base/MainStaysInView.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

// How long a window put away waits for the window manager to bring it back with the main window before it is closed
// all the same (a window manager that does not answer).
constexpr int kPutAwayWaitMs = 3000;

}  // namespace

MainStaysInView::MainStaysInView(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow)
{
    mainWindow->installEventFilter(this);
}

QWidget* MainStaysInView::AskedFrom(const QWidget* mainWindow, QWidget* active)
{
    if (!mainWindow || !active || active == mainWindow || !active->isWindow() || !active->isVisible()) return nullptr;
    const QWindow* main = mainWindow->windowHandle();
    const QWindow* handle = active->windowHandle();
    if (!main || !handle) return nullptr;
    // (A box asked from another box stands for that one.)
    for (const QWindow* owner = handle->transientParent(); owner; owner = owner->transientParent())
        if (owner == main) return active;
    return nullptr;
}

bool MainStaysInView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window == main_) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!(change->oldState() & Qt::WindowMinimized) && window->isMinimized()) {
            // The window manager gives the keyboard to the window whose minimise button is pressed before it
            // minimises: the window with it now is the one the minimise was asked from.
            if (QWidget* asked = AskedFrom(window, QApplication::activeWindow())) ShowAgain(asked);
        }
    } else if (window == away_ && !window->isMinimized()) {
        // Back with the main window: now it goes out of view. (Closed while minimised, its window would keep that
        // state and open minimised the next time.)
        PutAway();
    }
    return false;
}

void MainStaysInView::PutAway()
{
    QWidget* window = away_;
    away_ = nullptr;
    if (!window) return;
    window->removeEventFilter(this);
    window->close();
}

void MainStaysInView::ShowAgain(QWidget* asked)
{
    if (putAway && putAway(asked)) {
        if (away_) away_->removeEventFilter(this);
        away_ = asked;
        asked->installEventFilter(this);
        QTimer::singleShot(kPutAwayWaitMs, this, [this, window = QPointer<QWidget>(asked)] {
            if (window && window.data() == away_.data()) PutAway();
        });
    }
    // Once the window manager's own handling of the change is over (a state set from inside its report would be
    // overwritten by it).
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        if (!main_ || !main_->isMinimized()) return;
        // Mapped again, the main window brings back every window minimised with it; the keyboard goes to the box that
        // waits for an answer, else to the main window (which passes it on to its program window).
        main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
        // A window to put away that the window system never reported minimised (the window manager brought it back
        // before its report was read) goes now.
        if (away_ && !away_->isMinimized()) PutAway();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->activateWindow();
        else
            main_->activateWindow();
        emit shownAgain();
    });
}
