/*
 * Carries out move, line and arc calls on a QPainter and computes the scale at which tools fit a
 * picture. The canvas keeps a current point that moveTo sets and that lineTo and arc leave at
 * their end. The scale functions are independent of it.
 */
#include "dialogs/tools/ToolPainterCanvas.h"

#include <QPainter>
#include <QRectF>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/machine/CTool.h"

void ToolPainterCanvas::moveTo(int x, int y)
{
    at_ = QPoint(x, y);
}

void ToolPainterCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    painter_.drawLine(at_, to);
    at_ = to;
}

void ToolPainterCanvas::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    // A flat box would divide by zero below; it draws nothing and leaves the current point alone.
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPointF centre = box.center();
    // Angles counter-clockwise from 3 o'clock with y up, as the painter counts them.
    const auto angle = [&](int x, int y) {
        // Dividing by the box's size measures the angle as if the ellipse were a circle.
        return qRadiansToDegrees(std::atan2(-(y - centre.y()) / box.height(), (x - centre.x()) / box.width()));
    };
    const double from = angle(x1, y1);
    double span = angle(x2, y2) - from;
    // The arc runs counter-clockwise: from 90 to -90 degrees gives -180, hence 180. Equal ends
    // give a full turn.
    if (span <= 0) span += 360;
    // drawArc counts in sixteenths of a degree.
    painter_.drawArc(box, qRound(from * 16), qRound(span * 16));
    at_ = QPoint(x2, y2);
}

// The tighter direction wins: width 2, height 4 and shaft 1 in 96 by 63 pixels give 48 and 12.6,
// so 12.6. With no usable size the result is 0.
double ToolPictureScale(double largestWidth, double largestHeight, double width, double height, double shaft)
{
    double scale = std::numeric_limits<double>::infinity();
    const double length = largestHeight + shaft;
    if (length > 0 && height > 0) scale = std::min(scale, height / length);
    if (largestWidth > 0 && width > 0) scale = std::min(scale, width / largestWidth);
    return std::isfinite(scale) ? scale : 0.0;
}

double ToolPictureScale(const CTool& tool, double width, double height, double shaft)
{
    const double across = tool.type == kToolTaperedEndMill ? tool.extra2 : tool.diameter;
    return ToolPictureScale(across, tool.height, width, height, shaft);
}
