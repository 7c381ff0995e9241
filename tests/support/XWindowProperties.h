#pragma once
// What a test reads and sends as a window manager or a pager does, through Xlib: a window's properties of 32-bit
// items (cardinals, window ids, atoms) and the close request of a window's close button.
//
//   const std::vector<long> pid = WindowProperty32(display, window, "_NET_WM_PID");
//   SendCloseRequest(display, window);   // as a click on the close button
//
// Include it after the Qt and project headers: Xlib's macros (Bool, None, Status) would break them.
#include <X11/Xlib.h>

#include <vector>

// The items of the property; none when the window has no such property of 32-bit items (or is gone).
inline std::vector<long> WindowProperty32(Display* display, Window window, const char* name)
{
    std::vector<long> items;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i) items.push_back(reinterpret_cast<long*>(data)[i]);
    if (data) XFree(data);
    return items;
}

// What a window manager sends when the user clicks the window's close button: WM_DELETE_WINDOW.
inline void SendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
