#pragma once
// The windowing layer the engine runs on: child windows and their sizes, scroll bars, cursors, mouse
// capture, message boxes, the beep, and the drawing of a view into its window. The Qt control
// implements it over widgets; tests use testing/FakeWindowSystem.h.
#include "sim3d/engine/Overlay.h"
#include "sim3d/engine/SimConstants.h"

#include <functional>
#include <string>
#include <string_view>

namespace gfx {
class Scene;
class Camera;
}  // namespace gfx

namespace sim3d {

struct WindowSize {
    int width = 0, height = 0;
};

// A window's place on the screen.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Message-box styles and answers.
enum : unsigned {
    kBoxOk = 0x0,
    kBoxYesNo = 0x4,
    kBoxIconError = 0x10,
    kBoxIconWarning = 0x30,
    kBoxIconInformation = 0x40,
    kBoxSystemModal = 0x1000,
};
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdYes = 6,
    kIdNo = 7,
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // A visible child window of the container, at (0, 0) with the given size; kNoWindow on failure.
    // The class name is the render window's class ("CellSimulation1"), the title its mode name.
    virtual WindowId createChildWindow(WindowId container, const std::string& className, const std::string& title,
                                       WindowSize size) = 0;
    virtual void destroyWindow(WindowId window) = 0;
    virtual bool isWindow(WindowId window) = 0;
    virtual WindowSize clientSize(WindowId window) = 0;
    virtual WindowRect screenRect(WindowId window) = 0;
    virtual void resizeWindow(WindowId window, int width, int height) = 0;
    // The top-level window that holds the window, repainted at once.
    virtual void updateTopLevel(WindowId window) = 0;
    virtual WindowSize screenSize() = 0;

    // The window's vertical scroll bar.
    virtual void showVerticalScrollBar(WindowId window) = 0;
    virtual void setVerticalScrollPosition(WindowId window, int position) = 0;

    // Cursor by resource name ("" the standard arrow), mouse capture.
    virtual void setCursor(std::string_view name) = 0;
    virtual void captureMouse(WindowId window) = 0;
    virtual void releaseMouse() = 0;
    // Puts the mouse pointer in the middle of the window's client area.
    virtual void centreCursor(WindowId window) = 0;
    // Drops the mouse input that reaches the window during the next milliseconds (clicks made while a
    // creation was being armed).
    virtual void discardMouseInput(WindowId window, int milliseconds) = 0;

    // A message box; owner kNoWindow for none. Returns kIdOk, kIdYes or kIdNo.
    virtual int messageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned style) = 0;
    virtual void beep() = 0;

    // Runs work later on the user-interface thread; callable from any thread (wakes the window's
    // receiver when another thread sent it a message).
    virtual void postToUiThread(std::function<void()> work) = 0;

    // Draws the scene through the camera into the window, then the overlay over it; the camera's
    // image holds the rendered scene afterwards. A layer may put the drawing off until the window is
    // painted (the draws asked for meanwhile make one): it then draws through RedrawWindowView, and
    // finishDrawing makes it draw what is outstanding at once.
    virtual void drawView(WindowId window, gfx::Scene& scene, gfx::Camera& camera, const Overlay& overlay) = 0;
    virtual void finishDrawing(WindowId) {}
};

}  // namespace sim3d
