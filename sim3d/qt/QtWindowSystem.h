#pragma once
// The engine's windowing layer over Qt widgets: every widget the engine names gets a window number
// (host windows when first named, render windows when created), views are drawn offscreen into
// images that their widgets paint with the overlay over them, and message boxes, cursors and mouse
// capture are Qt's. Runs on the user-interface thread; postToUiThread may be called from any.
//
// A view is drawn when its window is painted (or its image asked for), not each time the engine asks:
// loading a cell asks again for every object, and a picture nobody has seen yet need not be drawn. The
// drawing then shows the scene as it is at that moment, as the last draw asked for would have.
#include "sim3d/engine/IWindowSystem.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace gfx {
class OffscreenRenderer;
}

namespace sim3d {

class QtWindowSystem : public IWindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;

    // The window number of a widget, given on first use; kNoWindow for null.
    WindowId idOf(QWidget* widget);
    // The widget of a window number, or null when it is gone.
    QWidget* widget(WindowId window) const;
    // The image of a window (the scene with its overlay), drawn first when a draw is outstanding; null
    // when none was drawn.
    QImage image(WindowId window);
    // True while mouse input of the window is to be dropped.
    bool discardingMouse(WindowId window) const;
    // The widget shows the cursors of the next mouse steps.
    void setCursorWidget(QWidget* widget) { cursorWidget_ = widget; }
    // The scroll bar a host placed beside a view's window to tilt its camera: it shows where the engine
    // puts the view's scroll position from now on (and at once, when the engine has set one already).
    void attachTiltBar(QWidget* window, QScrollBar* bar);
    // The tilt bar of a window: the one attached, or the render window's own; null when it has none.
    QScrollBar* tiltBar(WindowId window);
    // While set, render windows do not tick on their own timers: their host ticks them on its clock.
    void setHostPacedTicks(bool paced) { hostPacedTicks_ = paced; }
    bool hostPacedTicks() const { return hostPacedTicks_; }
    // A host with nobody to answer a box answers it here: the answer, or none to show the box and wait.
    using BoxAnswerer = std::function<std::optional<int>(std::string_view text, std::string_view caption, unsigned style)>;
    void setBoxAnswerer(BoxAnswerer answer) { boxAnswerer_ = std::move(answer); }

    WindowId createChildWindow(WindowId container, const std::string& className, const std::string& title,
                               WindowSize size) override;
    void destroyWindow(WindowId window) override;
    bool isWindow(WindowId window) override;
    WindowSize clientSize(WindowId window) override;
    WindowRect screenRect(WindowId window) override;
    void resizeWindow(WindowId window, int width, int height) override;
    void updateTopLevel(WindowId window) override;
    WindowSize screenSize() override;
    void showVerticalScrollBar(WindowId window) override;
    void setVerticalScrollPosition(WindowId window, int position) override;
    void setCursor(std::string_view name) override;
    void captureMouse(WindowId window) override;
    void releaseMouse() override;
    void centreCursor(WindowId window) override;
    void discardMouseInput(WindowId window, int milliseconds) override;
    int messageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned style) override;
    void beep() override;
    void postToUiThread(std::function<void()> work) override;
    void drawView(WindowId window, gfx::Scene& scene, gfx::Camera& camera, const Overlay& overlay) override;
    void finishDrawing(WindowId window) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        QImage image;
        bool outstanding = false;  // a draw was asked for since the image was drawn
        std::chrono::steady_clock::time_point discardUntil{};
        int scrollPosition = 0;
        QPointer<QScrollBar> tiltBar;  // attached by the host
    };
    class ImagePainter;

    Entry* entry(WindowId window);

    std::map<WindowId, Entry> windows_;
    WindowId next_ = 1;
    std::unique_ptr<gfx::OffscreenRenderer> renderer_;
    std::unique_ptr<ImagePainter> painter_;
    QPointer<QWidget> cursorWidget_;
    QPointer<QWidget> captured_;
    bool hostPacedTicks_ = false;
    BoxAnswerer boxAnswerer_;
    WindowId drawingNow_ = kNoWindow;  // the window whose outstanding draw is being made
};

// A Qt cursor for the engine's cursor names ("" the standard arrow).
Qt::CursorShape cursorShapeFor(std::string_view name);

// Paints the overlay's steps over an image (lines, texts; dirty marks need nothing here).
void paintOverlay(QImage& image, const Overlay& overlay);

}  // namespace sim3d
