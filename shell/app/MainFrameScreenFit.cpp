// A window state kept on one screen, brought back on another: a smaller screen, a larger one, or a window kept larger
// than its screen. Nothing the state kept may stand off the screen the program starts on: the user could not reach a
// bar or a title there, and a floating bar put off the screen is pulled back at every move. The screen the program left
// with is laid out again for the new screen, as Window > Preparation (or Run And Edit, or Run) would lay it out there.
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>

#include "core/base/AppProfile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/WindowFrame.h"
#include "shell/base/WindowPlacement.h"

namespace {

// The work area of the screen a rectangle stands on (by its middle), else of the window's own screen.
QRect WorkAreaFor(const QWidget* window, const QRect& rect)
{
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A program window's rectangle brought into the client area: it keeps its corner where a window a program can be
// worked in still fits from there, and gives up what stands beyond the area (a cascade keeps its titles apart as
// far as the room allows); a corner too near the area's far edges moves back by as much as that window needs.
QRect FitProgramWindow(const QRect& window, const QRect& room)
{
    constexpr int kWorkableWidth = 360, kWorkableHeight = 160;
    const int width = std::min({window.width(), room.width(), kWorkableWidth});
    const int height = std::min({window.height(), room.height(), kWorkableHeight});
    const int x = std::clamp(window.x(), room.left(), room.left() + room.width() - width);
    const int y = std::clamp(window.y(), room.top(), room.top() + room.height() - height);
    return QRect(x, y, std::min(window.width(), room.left() + room.width() - x),
                 std::min(window.height(), room.top() + room.height() - y));
}

}  // namespace

void CMainFrame::NoteStartScreen(int keptWidth, int keptHeight)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A state kept before the size was kept with it is taken as kept here.
    startScreenChanged_ =
        screen && keptWidth > 0 && keptHeight > 0 && screen->geometry().size() != QSize(keptWidth, keptHeight);
    fitMainWindow_ = false;
}

void CMainFrame::FitKeptPlacement(WindowPlacement& placement)
{
    const QRect kept(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
    if (kept.width() <= 0 || kept.height() <= 0) return;
    const QRect area = WorkAreaFor(this, kept);
    if (!startScreenChanged_ && kept.width() <= area.width() && kept.height() <= area.height()) return;
    // (A window kept larger than its screen brings back the rest of the state as kept on a larger one.)
    startScreenChanged_ = true;
    // Its inside on the area now; its frame with it once the window manager has drawn one (a maximised window is the
    // window manager's to fit, and comes back from it at this size).
    fitMainWindow_ = true;
    const QRect fitted = FitRectInArea(kept, area);
    placement.left = fitted.left();
    placement.top = fitted.top();
    placement.right = fitted.left() + fitted.width();
    placement.bottom = fitted.top() + fitted.height();
}

bool CMainFrame::FitMainWindowOnScreen()
{
    // (A maximised one is the window manager's to fit, until it is restored: changeEvent.)
    if (!fitMainWindow_ || isMaximized() || isMinimized() || isFullScreen()) return false;
    const QMargins frame = WindowFrameMargins(*this);
    if (frame.isNull() && WindowManagerRuns()) return true;
    fitMainWindow_ = false;
    const QRect now = WindowFrameRect(*this);
    const QRect fitted = FitRectInArea(now, WorkAreaFor(this, now));
    if (fitted == now) return false;
    // Watched until the window manager has carried it out, as a first start's frame is.
    firstFrame_ = fitted;
    firstFrameSeen_ = 0;
    PlaceWindowFrame(this, fitted, frame);
    return true;
}

std::optional<FloatWindowEntry> CMainFrame::FitKeptBar(std::optional<FloatWindowEntry> entry) const
{
    if (!entry || !startScreenChanged_) return entry;
    const auto& f = entry->floating;
    const QRect kept(f[0], f[1], f[2] - f[0], f[3] - f[1]);
    if (kept.width() <= 0 || kept.height() <= 0) return entry;
    const QRect fitted = FitRectInArea(kept, WorkAreaFor(this, kept));
    entry->floating = {fitted.left(), fitted.top(), fitted.left() + fitted.width(), fitted.top() + fitted.height()};
    return entry;
}

void CMainFrame::LayOutForStartScreen()
{
    if (!startScreenChanged_) return;
    const int last = app_.Profile() ? app_.Profile()->GetProfileInt("Settings", "LastScreenPos", kCustomScreen)
                                    : kCustomScreen;
    if (last < kPreparationScreen || last > kRunScreen) return;
    // Laid out for the client area as it stands now; laid out again while the start settles wherever the window
    // manager then puts the window (SettleFloatingBars).
    if (layout()) layout()->activate();
    SetScreen(last);
}

void CMainFrame::FitProgramWindowsInClient()
{
    if (!startScreenChanged_) return;
    startScreenChanged_ = false;
    const QRect room = client_->viewport()->rect();
    if (room.isEmpty()) return;
    const bool wasPlacing = placing_;
    placing_ = true;
    for (QMdiSubWindow* window : client_->subWindowList()) {
        if (window->isHidden() || window->isMinimized() || window->isMaximized()) continue;
        const QRect fitted = FitProgramWindow(window->geometry(), room);
        if (fitted != window->geometry()) window->setGeometry(fitted);
    }
    placing_ = wasPlacing;
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !fitMainWindow_ || settling_) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !isMaximized() && !isFullScreen()) {
        fitSeen_ = QRect();
        QTimer::singleShot(100, this, [this] { FitRestoredMainWindow(50); });
    }
}

void CMainFrame::FitRestoredMainWindow(int looksLeft)
{
    if (!fitMainWindow_ || isMaximized() || isMinimized() || isFullScreen()) return;
    // Restored by the window manager from maximised, its normal place is the one kept on the other screen: fitted by its
    // frame once that has stood still over two looks.
    const QMargins frame = WindowFrameMargins(*this);
    const QRect now = WindowFrameRect(*this);
    if (looksLeft > 0 && ((frame.isNull() && WindowManagerRuns()) || now != fitSeen_)) {
        fitSeen_ = now;
        QTimer::singleShot(100, this, [this, looksLeft] { FitRestoredMainWindow(looksLeft - 1); });
        return;
    }
    fitMainWindow_ = false;
    const QRect fitted = FitRectInArea(now, WorkAreaFor(this, now));
    if (fitted != now) PlaceWindowFrame(this, fitted, frame);
}
