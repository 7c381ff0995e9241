#pragma once
// The drawn parts of "Setup Coordinate Systems" (CDlgSetupCS):
//   CBtnCSXY    the X-Y preview: every user system's origin as a cross in a circle with its name above it (names
//               of systems at one place stacked, so that each can be read), the system being edited in black, the
//               others in grey; a system's origin can be dragged (it snaps to
//               "Defaults"/"CSDragResolution" from the left edge of the travel, Shift moves only along the axis
//               the mouse moved more, Escape puts it back);
//   CBtnCSZ     the Z preview: a tick and the name of every user system at its Z offset;
//   CBtnCSLabel a ruler along a preview: a base line with ticks at its ends and at every multiple of its step.
// Both previews show the whole travel of their axes, -Stroke at the left or bottom edge to +Stroke at the right
// or top. An axis without travel (a stroke of 0) shows every system at its middle.

#include <QPoint>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/context/MachineContext.h"
#include "shell/base/TextCells.h"

class CDlgSetupCS;

// One axis of a preview: the travel -stroke .. +stroke over a number of pixels.
struct CSPreviewAxis {
    double minimum = 0;        // -stroke
    double span = 0;           // 2 x stroke; 0 when the stroke is no positive number
    double pixelsPerUnit = 0;  // 0 when there is no travel
    int pixels = 0;

    static CSPreviewAxis Make(double stroke, int pixels);
    // Pixels from the start of the axis (left or bottom edge).
    double ToPixel(double value) const;
    // The value at a pixel; the middle of the travel when there is none.
    double FromPixel(double pixel) const;
};

// A dragged value snapped: a whole number of resolutions from the minimum, held within the travel. A
// resolution that is no positive number snaps nothing.
double SnapOffset(double value, double minimum, double span, double resolution);

// The drag resolution of "Defaults"/"CSDragResolution"; 0.1 when it is missing or no positive number.
double ReadDragResolution();

class CBtnCSXY final : public QWidget, public TextCellSource {
    Q_OBJECT
public:
    static constexpr int kInset = 2;
    static constexpr int kHitRadius = 5;

    CBtnCSXY(CDlgSetupCS& dialog, QWidget* parent = nullptr);

    // The travels of X and Y from the machine's strokes, over the area inside the frame.
    void SetUp(double strokeX, double strokeY);
    void SetDragResolution(double resolution) { resolution_ = resolution; }
    double DragResolution() const { return resolution_; }
    const CSPreviewAxis& XAxis() const { return x_; }
    const CSPreviewAxis& YAxis() const { return y_; }
    // The origin of an offset pair in the widget, and back.
    QPointF PointOf(double x, double y) const;
    std::pair<double, double> OffsetsAt(QPointF point) const;
    // The user system whose origin lies within 5 pixels of the point (the nearest); -1 for none.
    int SystemAt(QPointF point) const;
    bool Dragging() const { return dragging_; }

    std::vector<TextCell> TextCells() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect Area() const;
    QRect NameRoom(const QString& name, QPointF point) const;
    // Every user system's name where it is drawn: above its mark, names that would fall on one another stacked.
    std::vector<std::pair<int, QRect>> NameRooms() const;
    void EndDrag();

    CDlgSetupCS& dialog_;
    double strokeX_ = 0, strokeY_ = 0;
    CSPreviewAxis x_, y_;
    double resolution_ = 0.1;
    bool dragging_ = false;
    Vector4 pressOffsets_{};
    QPointF pressPoint_;
};

class CBtnCSZ final : public QWidget, public TextCellSource {
    Q_OBJECT
public:
    CBtnCSZ(CDlgSetupCS& dialog, QWidget* parent = nullptr);

    void SetUp(double strokeZ);
    const CSPreviewAxis& ZAxis() const { return z_; }
    // The height of a system's tick in the widget.
    double TickY(double z) const;

    std::vector<TextCell> TextCells() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect Area() const;
    QRect NameRoom(const QString& name, double y) const;
    // Every user system's name where it is drawn: below its tick, names that would fall on one another stacked.
    std::vector<std::pair<int, QRect>> NameRooms() const;

    CDlgSetupCS& dialog_;
    double strokeZ_ = 0;
    CSPreviewAxis z_;
};

class CBtnCSLabel final : public QWidget {
    Q_OBJECT
public:
    enum Orientation : int { kHorizontal = 0, kVertical = 1 };

    CBtnCSLabel(Orientation orientation, QWidget* parent = nullptr);

    void SetRange(double minimum, double maximum, double step);
    // The positions of the ticks along the ruler (pixels from its left or bottom end, inside the 1-pixel inset).
    std::vector<int> TickPositions() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Length() const;

    Orientation orientation_;
    double minimum_ = 0, maximum_ = 0, step_ = 1;
};

// Draws the raised frame of a preview (highlight above and left, shadow below and right, a face-coloured ring)
// and fills the inside white.
void DrawPreviewFrame(QPainter& painter, const QRect& rect, const QPalette& palette);
