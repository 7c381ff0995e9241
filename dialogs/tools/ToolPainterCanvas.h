#pragma once
// ToolPainterCanvas: the tool canvas of the core's silhouette drawing (core/machine/ToolProfile.h) on a
// QPainter, with the painter's pen. The pictures of the tool dialogs draw through it.
//
//   ToolPainterCanvas canvas(painter);
//   DrawToolProfile(tool, canvas, {2, 2, w - 2, h - 2}, ToolPictureScale(tool, w - 4, h - 4, shaft), shaft);

#include <QPoint>

#include "core/machine/ToolProfile.h"

class QPainter;

class ToolPainterCanvas final : public ToolCanvas {
public:
    explicit ToolPainterCanvas(QPainter& painter) : painter_(painter) {}
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;

private:
    QPainter& painter_;
    QPoint at_;
};

// The scale a tool is drawn at in a room of width x height pixels, hanging from a shaft: the smaller of
// height / (tool height + shaft) and width / the tool's width (the outer diameter of a tapered end mill).
// A length that is 0 or below gives no scale of its own (tool files can hold such tools); 0 when neither does.
double ToolPictureScale(const CTool& tool, double width, double height, double shaft);
// The same over the largest height and width of several tools.
double ToolPictureScale(double largestWidth, double largestHeight, double width, double height, double shaft);
