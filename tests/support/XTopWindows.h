#pragma once
// A program's windows read from the X server as another client reads them (a pager, xwininfo): each shown top-level
// window of a process with its title, its own rectangle on the screen and the frame the window manager says it drew
// round it ("_NET_FRAME_EXTENTS"; none without a window manager), their stacking, and a user's keys, mouse and close
// button through the server (xdotool). The screen, or a part of it, can be read as a picture.
//
//   XTopWindows x;
//   for (const TopWindow& w : x.Windows(pid)) std::cout << w.title << " " << Text(w.Frame()) << "\n";
//   x.Keys(main.id, {"alt+f", "x"});   // File > Exit
//
// Include it after the Qt and project headers: Xlib's macros (Bool, None, Status) would break them.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/XWindowProperties.h"

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Intersects(const ScreenRect& o) const
    {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    bool Contains(const ScreenRect& o) const
    {
        return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
    bool operator==(const ScreenRect&) const = default;
};

// A window placement as the program INI keeps it (ten numbers: flags, show command, the minimised and maximised
// positions, the normal rectangle's edges): its show command and its normal rectangle; none when it is not one.
inline std::optional<std::pair<int, ScreenRect>> ParsePlacement(const std::string& text)
{
    std::vector<int> v;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        try {
            v.push_back(std::stoi(item));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (v.size() != 10) return std::nullopt;
    return std::pair{v[1], ScreenRect{v[6], v[7], v[8] - v[6], v[9] - v[7]}};
}

inline std::string Text(const ScreenRect& r)
{
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

struct TopWindow {
    unsigned long id = 0;
    std::string title;
    ScreenRect inside;            // the window's own rectangle on the screen
    int left = 0, right = 0, top = 0, bottom = 0;  // the window manager's frame round it
    bool framed = false;          // the window manager has said what frame it drew
    bool splash = false;          // the start's picture, which goes by itself
    bool transient = false;       // it stands for another window (a dialog, a floating bar): not a main window
    // The rectangle with the frame, title bar included.
    ScreenRect Frame() const
    {
        return {inside.x - left, inside.y - top, inside.width + left + right, inside.height + top + bottom};
    }
};

class XTopWindows {
public:
    XTopWindows() : display_(XOpenDisplay(nullptr))
    {
        // A window may go between being listed and being asked about: Xlib's own handler would end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XTopWindows()
    {
        if (display_) XCloseDisplay(display_);
    }
    XTopWindows(const XTopWindows&) = delete;
    XTopWindows& operator=(const XTopWindows&) = delete;

    bool Open() const { return display_ != nullptr; }
    // A window manager runs (it names itself on the root window).
    bool Managed() const { return !WindowProperty32(display_, Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }
    ScreenRect Screen() const
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, Root(), &a);
        return {0, 0, a.width, a.height};
    }

    // The shown top-level windows of the process: those the window manager manages, or without one the root's
    // children that are not menus or tips.
    std::vector<TopWindow> Windows(long pid) const
    {
        XSync(display_, False);
        std::vector<TopWindow> windows;
        for (unsigned long id : TopLevelIds("_NET_CLIENT_LIST")) {
            const std::vector<long> process = WindowProperty32(display_, id, "_NET_WM_PID");
            if (process.size() != 1 || process.front() != pid) continue;
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, id, &a) || a.map_state != IsViewable || a.override_redirect) continue;
            TopWindow w;
            w.id = id;
            w.title = Title(id);
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display_, id, Root(), 0, 0, &x, &y, &child);
            w.inside = {x, y, a.width, a.height};
            const std::vector<long> e = WindowProperty32(display_, id, "_NET_FRAME_EXTENTS");
            if (e.size() == 4) {
                w.left = static_cast<int>(e[0]);
                w.right = static_cast<int>(e[1]);
                w.top = static_cast<int>(e[2]);
                w.bottom = static_cast<int>(e[3]);
                w.framed = w.left || w.right || w.top || w.bottom;
            }
            const Atom splash = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_SPLASH", False);
            for (long type : WindowProperty32(display_, id, "_NET_WM_WINDOW_TYPE"))
                w.splash = w.splash || static_cast<Atom>(type) == splash;
            Window stands = 0;
            w.transient = XGetTransientForHint(display_, id, &stands) && stands != 0;
            windows.push_back(w);
        }
        return windows;
    }
    // The window is mapped and shows on the screen as the X server has it now (a menu Qt has shown may not be yet).
    bool Viewable(unsigned long id) const
    {
        XSync(display_, False);
        XWindowAttributes a;
        return XGetWindowAttributes(display_, id, &a) && a.map_state == IsViewable;
    }
    // The process's windows as a user sees them once started: without the start's picture, which goes by itself.
    std::vector<TopWindow> ShownWindows(long pid) const
    {
        std::vector<TopWindow> windows;
        for (const TopWindow& w : Windows(pid))
            if (!w.splash) windows.push_back(w);
        return windows;
    }
    // Their ids, to tell a window shown later (a box) from those shown now.
    std::set<unsigned long> ShownIds(long pid) const
    {
        std::set<unsigned long> ids;
        for (const TopWindow& w : ShownWindows(pid)) ids.insert(w.id);
        return ids;
    }
    // The main window among them: it stands for no other and is large (the first start's notice may stand for none
    // either).
    static bool IsMain(const TopWindow& w) { return !w.transient && w.inside.width >= 600 && w.inside.height >= 400; }
    std::optional<TopWindow> MainWindow(long pid) const
    {
        for (const TopWindow& w : ShownWindows(pid))
            if (IsMain(w)) return w;
        return std::nullopt;
    }

    // The window takes the keyboard (activated by the window manager, or given the focus without one), and the keys
    // are pressed one after the other as a user presses them. (A window that does not take it in a few seconds is
    // given up on: what the keys should have brought then tells.)
    void Keys(unsigned long window, std::initializer_list<const char*> keys) const
    {
        Keys(window, std::vector<std::string>(keys.begin(), keys.end()));
    }
    void Keys(unsigned long window, const std::vector<std::string>& keys) const
    {
        Run(std::string("timeout 5 xdotool ") + (Managed() ? "windowactivate" : "windowfocus") + " --sync " +
            std::to_string(window));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const std::string& key : keys) {
            Run("xdotool key --clearmodifiers " + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    // Text typed where the keyboard is.
    void Type(const std::string& text) const
    {
        Run("xdotool type --delay 30 '" + text + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // A drag with the mouse from one point to another (a title bar taken and let go elsewhere).
    void Drag(int fromX, int fromY, int toX, int toY) const
    {
        Run("xdotool mousemove --sync " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Run("xdotool mousemove --sync " + std::to_string((fromX + toX) / 2) + " " + std::to_string((fromY + toY) / 2));
        Run("xdotool mousemove --sync " + std::to_string(toX) + " " + std::to_string(toY));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Run("xdotool mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // A click of the mouse's first button at a point of the screen.
    void Click(int x, int y) const
    {
        // (No --sync: with the pointer there already it would wait for a move that never comes.)
        Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // What the close button of the window's frame sends.
    void Close(unsigned long window) const { SendCloseRequest(display_, window); }

    // The screen as a picture; false when it could not be read or written.
    bool SavePicture(const std::filesystem::path& file) const
    {
        const QImage picture = Picture(Screen());
        return !picture.isNull() && picture.save(QString::fromStdString(file.string()));
    }
    // A part of the screen as it shows now (what stands in front there included); a null picture when it could not be
    // read.
    QImage Picture(const ScreenRect& part) const
    {
        XSync(display_, False);
        XImage* image = XGetImage(display_, Root(), part.x, part.y, static_cast<unsigned>(part.width),
                                  static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
        if (!image) return {};
        QImage picture(part.width, part.height, QImage::Format_RGB32);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                picture.setPixel(x, y, static_cast<unsigned>(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return picture;
    }
    // The shown top-level windows of the process from the one at the back to the one in front, as the window manager
    // stacks them (without one, as the display does).
    std::vector<TopWindow> Stacked(long pid) const
    {
        std::vector<TopWindow> stacked;
        const std::vector<TopWindow> windows = Windows(pid);
        for (unsigned long id : TopLevelIds("_NET_CLIENT_LIST_STACKING"))
            for (const TopWindow& w : windows)
                if (w.id == id) stacked.push_back(w);
        return stacked;
    }
    // The mouse pointer moved to a point of the screen (where it shows no tip and lights no button).
    void Pointer(int x, int y) const
    {
        // (Not --sync: the pointer may stand there already, and xdotool then waits for a move that never comes.)
        Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

private:
    Window Root() const { return DefaultRootWindow(display_); }
    // The top-level windows the window manager lists in a root property of its own, or without one the root's
    // children (back to front, as the display stacks them).
    std::vector<unsigned long> TopLevelIds(const char* managedList) const
    {
        std::vector<unsigned long> ids;
        if (Managed()) {
            for (long id : WindowProperty32(display_, Root(), managedList)) ids.push_back(static_cast<unsigned long>(id));
            return ids;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, Root(), &root, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i) ids.push_back(children[i]);
        if (children) XFree(children);
        return ids;
    }
    std::string Title(Window window) const
    {
        // The UTF-8 title the window manager shows, else the old one.
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256, False, utf8,
                               &type, &format, &count, &after, &data) == Success &&
            data && type == utf8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        if (!text.empty()) return text;
        char* name = nullptr;
        if (XFetchName(display_, window, &name) && name) {
            text = name;
            XFree(name);
        }
        return text;
    }
    static void Run(const std::string& command)
    {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            // A key or a window that went on the way is the test's to notice by what follows.
        }
    }

    Display* display_;
};
