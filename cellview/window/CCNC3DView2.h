#pragma once
// CCNC3DView2: an extra camera view of the 3D window: the control draws its own camera's view of the cell into
// the view's picture, the view hands its mouse to the control (dragging moves that camera, clicks pick) and its
// scroll bar tilts the camera.
#include "sim3d/engine/SimConstants.h"

#include <QWidget>

class CCNC3DDoc;
class QScrollBar;

class CCNC3DView2 final : public QWidget {
    Q_OBJECT
public:
    CCNC3DView2(CCNC3DDoc& doc, QWidget* parent = nullptr);

    // The window the control draws this view into (its number goes to the control's list of views).
    QWidget* Picture() const { return picture_; }
    sim3d::WindowId Window() const;
    QScrollBar* TiltBar() const { return tilt_; }
    // Draws the view again (after the control has its views).
    void Render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Scrolled(int action);

    CCNC3DDoc& doc_;
    QWidget* picture_;
    QScrollBar* tilt_;
};
