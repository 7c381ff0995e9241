#include "shell/base/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

#ifdef WKAV_HAVE_XKB
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

#ifdef WKAV_HAVE_XKB
// The X display the windows are on; none on another platform (the offscreen one may still hold an X connection of
// its own, whose windows are not these).
Display* XDisplayOfWindows()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Up to `most` 32-bit items of a window's property of the given type; empty when the window has none such (a name
// no client ever made an atom of is on no window).
std::vector<long> PropertyItems32(Display* display, Window window, const char* name, Atom type, long most)
{
    std::vector<long> values;
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        actual == type && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);
        values.assign(v, v + count);
    }
    if (data) XFree(data);
    return values;
}

// A window's property of exactly `items` 32-bit items; empty when it has another count.
std::vector<long> Property32(Display* display, Window window, const char* name, Atom type, long items)
{
    std::vector<long> values = PropertyItems32(display, window, name, type, items);
    if (values.size() != static_cast<std::size_t>(items)) values.clear();
    return values;
}

// The windows a window manager manages, back to front; without one the root window's children, which stack the same
// way.
std::vector<Window> StackingOfScreen(Display* display)
{
    std::vector<Window> stack;
    const Window root = DefaultRootWindow(display);
    if (WindowManagerRuns()) {
        for (long id : PropertyItems32(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, 4096))
            stack.push_back(static_cast<Window>(id));
        return stack;
    }
    Window parent = None, rootReturned = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturned, &parent, &children, &count))
        stack.assign(children, children + count);
    if (children) XFree(children);
    return stack;
}
#endif

// Qt's own idea of the frame (right while nothing was shown again since it learned it).
QMargins QtFrameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

}  // namespace

int TitleStep(const QWidget* subWindow)
{
    return std::max(18, subWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subWindow) + 4);
}

bool WindowManagerRuns()
{
#ifdef WKAV_HAVE_XKB
    if (Display* display = XDisplayOfWindows())
        return !Property32(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty();
#endif
    return false;
}

QMargins WindowFrameMargins(const QWidget& window)
{
    if (!window.isVisible() || !window.testAttribute(Qt::WA_WState_Created)) return {};
#ifdef WKAV_HAVE_XKB
    if (Display* display = XDisplayOfWindows()) {
        // Left, right, top, bottom; the window manager empties them while the window is not framed.
        const std::vector<long> v =
            Property32(display, static_cast<Window>(window.winId()), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
        if (!v.empty())
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
    }
#endif
    return QtFrameMargins(window);
}

QRect WindowInsideRect(const QWidget& window)
{
    if (!window.isVisible() || !window.testAttribute(Qt::WA_WState_Created)) return window.geometry();
#ifdef WKAV_HAVE_XKB
    if (Display* display = XDisplayOfWindows()) {
        int x = 0, y = 0;
        Window child = None;
        if (XTranslateCoordinates(display, static_cast<Window>(window.winId()), DefaultRootWindow(display), 0, 0, &x,
                                  &y, &child))
            return QRect(QPoint(x, y), window.size());
    }
#endif
    return window.geometry();
}

QRect WindowFrameRect(const QWidget& window)
{
    return WindowInsideRect(window).marginsAdded(WindowFrameMargins(window));
}

void MoveWindowFrame(QWidget* window, const QPoint& topLeft, const QMargins& margins)
{
    // Qt frames a window it has not made yet where it is put; one it has made it places by its inside.
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(topLeft);
        return;
    }
    const QRect inside(topLeft + QPoint(margins.left(), margins.top()), window->size());
    // Qt drops a move to where it believes the window is already. Its belief goes stale when the window manager puts
    // a window it frames elsewhere than asked (a place given before the window was made, read by another gravity):
    // Qt is told where the window system has the window first, so that the move is made.
    if (window->geometry() == inside) {
        const QRect now = WindowInsideRect(*window);
        if (now.topLeft() != inside.topLeft()) window->setGeometry(now);
    }
    window->setGeometry(inside);
}

void PlaceWindowFrame(QWidget* window, const QRect& rect, const QMargins& margins)
{
    window->resize(rect.size().shrunkBy(margins).expandedTo(QSize(1, 1)));
    MoveWindowFrame(window, rect.topLeft(), margins);
}

QPoint TitleBarOnArea(const QRect& frame, int titleHeight, const QRect& area)
{
    const int reach = std::min(kTitleBarReach, frame.width());
    const int title = std::min(titleHeight, area.height());
    const int x = std::clamp(frame.x(), area.left() - frame.width() + reach, area.right() + 1 - reach);
    const int y = std::clamp(frame.y(), area.top(), area.bottom() + 1 - title);
    return {x, y};
}

void KeepTitleBarOnScreen(QWidget* window, const QMargins& margins)
{
    if (!window->isVisible() || window->isMaximized() || window->isFullScreen()) return;
    const QRect frame = WindowFrameRect(*window);
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft() + QPoint(frame.width() / 2, margins.top() / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QPoint corner = TitleBarOnArea(frame, margins.top(), screen->availableGeometry());
    if (corner != frame.topLeft()) MoveWindowFrame(window, corner, margins);
}

std::vector<QWidget*> StackedBackToFront(const std::vector<QWidget*>& windows)
{
    std::vector<QWidget*> ordered = windows;
#ifdef WKAV_HAVE_XKB
    Display* display = XDisplayOfWindows();
    if (!display) return ordered;
    const std::vector<Window> stack = StackingOfScreen(display);
    const auto depth = [&stack](const QWidget* window) -> std::ptrdiff_t {
        if (!window->isVisible() || !window->testAttribute(Qt::WA_WState_Created)) return -1;
        const auto it = std::find(stack.begin(), stack.end(), static_cast<Window>(window->winId()));
        return it == stack.end() ? -1 : it - stack.begin();
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&depth](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
#endif
    return ordered;
}
