/*
 * Converts between a live widget and its placement record, and fits rectangles onto an area.
 * PlacementOf reads the window's state and rectangle; the two Apply functions set the geometry
 * first and the show state after, so that a window being maximised has a normal rectangle to
 * return to.
 */
#include "shell/base/WindowPlacement.h"

#include <QWidget>

#include <algorithm>

#include "shell/base/WindowFrame.h"

namespace {

// The record's right and bottom are one past the last pixel, unlike QRect's own: left 10 and right
// 210 make a width of 200.
QRect RectOf(const WindowPlacement& p)
{
    return QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
}

}  // namespace

WindowPlacement PlacementOf(const QWidget* window)
{
    WindowPlacement p;
    p.length = sizeof(WindowPlacement);
    const bool maximized = window->isMaximized();
    const bool minimized = window->isMinimized();
    // Kept beside the show command, so that a hidden window that was maximised still says so.
    p.flags = maximized ? kRestoreToMaximized : 0;
    // Hidden on purpose (not merely never shown yet): kept hidden.
    const bool hidden = window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide);
    p.showCommand = hidden             ? kShowHide
                    : maximized        ? kShowMaximized
                    : minimized        ? kShowMinimized
                                       : kShowNormal;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    // A top-level window's rectangle as the window system has it (Qt's own goes stale when a window shows again).
    const QRect r = !window->isWindow()      ? window->geometry()
                    : maximized || minimized ? window->normalGeometry()
                                             : WindowInsideRect(*window);
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    return p;
}

void ApplyPlacement(QWidget* window, const WindowPlacement& p)
{
    const QRect r = RectOf(p);
    if (r.width() > 0 && r.height() > 0) window->setGeometry(r);
    if (p.showCommand == kShowMaximized || (p.flags & kRestoreToMaximized))
        window->showMaximized();
    else
        window->showNormal();
}

void ApplyChildPlacement(QWidget* window, const WindowPlacement& p)
{
    const QRect r = RectOf(p);
    // An empty rectangle is applied too, but the last branch does not show a child without height.
    if (r.width() >= 0 && r.height() >= 0) window->setGeometry(r);
    if (p.showCommand == kShowHide)
        window->hide();
    else if (p.showCommand == kShowMaximized || (p.flags & kRestoreToMaximized))
        window->showMaximized();
    else if (r.height() > 0)
        window->show();
}

QRect FitRectInArea(const QRect& rect, const QRect& area)
{
    if (area.isEmpty()) return rect;
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    // The size was cut to the area first, so the upper bound is not below the lower, as std::clamp
    // needs. In an area from 0 to 1920, a width of 300 at 1800 moves to 1620.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}
