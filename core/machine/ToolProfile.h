// A tool's silhouette for the tool dialogs, drawn as outlines on a small canvas so that the geometry
// does not depend on the window system. Pixel values are whole numbers, y grows downwards.
#pragma once

class CTool;

class ToolCanvas {
public:
    virtual ~ToolCanvas() = default;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    // An arc of the ellipse in the box (left, top) .. (right, bottom), counter-clockwise from the
    // point (x1, y1) to the point (x2, y2).
    virtual void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
};

struct ToolRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The tool hangs from the top of target, centred: its width is scale times its (outer) diameter and
// its length scale times its height plus shaftLength. An undefined tool draws nothing.
void DrawToolProfile(const CTool& tool, ToolCanvas& canvas, const ToolRect& target, double scale, double shaftLength);
