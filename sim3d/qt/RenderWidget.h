#pragma once
// The widget of a render window: it paints the main view's last image and hands the window's
// messages to the engine's render window (mouse, the Escape key, its tilt bar and the 55 ms timer).
// Destroying it, with its host's window, destroys the render window and its context.
#include "sim3d/engine/SimConstants.h"

#include <QTimer>
#include <QWidget>

class QScrollBar;

namespace sim3d {

class QtWindowSystem;

class RenderWidget : public QWidget {
    Q_OBJECT
public:
    RenderWidget(QtWindowSystem& windows, WindowId id, QWidget* parent);
    ~RenderWidget() override;

    WindowId id() const { return id_; }
    // The main view's tilt bar along the right edge, hidden until the engine shows it; the view's client
    // area leaves its strip out.
    QScrollBar* tiltBar() const { return tilt_; }
    void showTiltBar();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void mouse(std::uint32_t message, QMouseEvent* e);

    QtWindowSystem& windows_;
    WindowId id_;
    QTimer tick_;
    QScrollBar* tilt_;
};

// The scroll code of a vertical scroll message for a scroll bar's action (-1 for none), so that a bar
// of a view tilts its camera as the engine's scroll handler expects.
int scrollCodeOf(int sliderAction);

// The key flags of a mouse message for Qt's buttons and modifiers.
int mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace sim3d
