#include "shell/base/WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>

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
#endif

// Qt's own idea of the frame (right while nothing was shown again since it learned it).
QMargins QtFrameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

}  // namespace

bool WindowManagerRuns()
{
#ifdef WKAV_HAVE_XKB
    if (Display* display = XDisplayOfWindows()) {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named = check != None &&
                           XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           type == XA_WINDOW && count == 1;
        if (data) XFree(data);
        return named;
    }
#endif
    return false;
}

QMargins WindowFrameMargins(const QWidget& window)
{
    if (!window.isVisible() || !window.testAttribute(Qt::WA_WState_Created)) return {};
#ifdef WKAV_HAVE_XKB
    if (Display* display = XDisplayOfWindows()) {
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Left, right, top, bottom; the window manager empties them while the window is not framed.
        if (extents != None &&
            XGetWindowProperty(display, static_cast<Window>(window.winId()), extents, 0, 4, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 4) {
            const long* v = reinterpret_cast<const long*>(data);
            const QMargins margins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                                   static_cast<int>(v[3]));
            XFree(data);
            return margins;
        }
        if (data) XFree(data);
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
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->move(topLeft);
    else
        window->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), window->size()));
}

void PlaceWindowFrame(QWidget* window, const QRect& rect, const QMargins& margins)
{
    window->resize(rect.size().shrunkBy(margins).expandedTo(QSize(1, 1)));
    MoveWindowFrame(window, rect.topLeft(), margins);
}
