/*
 * Draws the side view of a tool, shaft included, as lines and arcs on a canvas, hanging from the
 * top of the target and centred across it. Sizes are scaled to whole pixels first, and the tool
 * type then selects the outline. The target's bottom does not limit the drawing, so the scale has
 * to make the tool fit.
 */
#include "core/machine/ToolProfile.h"

#include <cmath>
#include <numbers>

#include "core/machine/CTool.h"

namespace {

// Whole pixels, truncated; a value no screen could show is held where the conversion stays defined.
int Pixels(double value) {
    // Not-a-number must be caught first: fmin and fmax would drop it and return a limit instead.
    if (!(value == value)) return 0;
    return static_cast<int>(std::fmax(-1e9, std::fmin(1e9, value)));
}

void Box(ToolCanvas& c, int left, int top, int right, int bottom) {
    c.moveTo(left, top);
    c.lineTo(right, top);
    c.lineTo(right, bottom);
    c.lineTo(left, bottom);
    c.lineTo(left, top);
}

}  // namespace

void DrawToolProfile(const CTool& tool, ToolCanvas& c, const ToolRect& target, double scale, double shaftLength) {
    const double across = tool.type == kToolTaperedEndMill ? tool.extra2 : tool.diameter;
    const int w = Pixels(scale * across);
    const int h = Pixels(scale * (tool.height + shaftLength));
    const int cx = (target.left + target.right) / 2;
    // The right edge is derived from the left, so an odd width keeps its size: w = 5 around cx =
    // 50 gives 48 to 53.
    const int left = cx - w / 2;
    const int top = target.top;
    const int right = left + w;
    const int bottom = top + h;

    switch (tool.type) {
        case kToolEndMill:
            Box(c, left, top, right, bottom);
            break;
        case kToolBallMill: {
            const int r = Pixels(scale * tool.diameter / 2);
            // A radius under 2 pixels is drawn as a plain box.
            if (r < 2) {
                Box(c, left, top, right, bottom);
                break;
            }
            c.moveTo(left, bottom - r);
            c.lineTo(left, top);
            c.lineTo(right, top);
            c.lineTo(right, bottom - r);
            c.arc(left, bottom - 2 * r, right + 1, bottom, left, bottom - r, right + 1, bottom - r);
            break;
        }
        case kToolBullMill: {
            const int r = Pixels(scale * tool.extra1);
            if (r < 2) {
                Box(c, left, top, right, bottom);
                break;
            }
            c.moveTo(right, bottom - r);
            c.lineTo(right, top);
            c.lineTo(left, top);
            c.lineTo(left, bottom - r);
            c.arc(left, bottom - 2 * r, left + 2 * r + 1, bottom, left, bottom - r, left + r + 1, bottom);
            // The flat between the two corner arcs gets its own start point instead of relying on
            // where the arc left the pen.
            c.moveTo(left + r + 1, bottom);
            c.lineTo(right - r, bottom);
            c.arc(right - 2 * r, bottom - 2 * r, right + 1, bottom, right - r, bottom, right + 1, bottom - r);
            break;
        }
        case kToolDrill: {
            // The point is as high as half the diameter, so its edges slope at about 45 degrees:
            // 50 pixels wide gives a tip 25 high.
            const int p = bottom - Pixels(scale * tool.diameter / 2);
            c.moveTo(left, p);
            c.lineTo(left, top);
            c.lineTo(right, top);
            c.lineTo(right, p);
            c.lineTo(cx, bottom);
            c.lineTo(left, p);
            break;
        }
        case kToolTaperedEndMill: {
            const int t = Pixels(scale * tool.diameter / 2);
            const double d = (tool.extra2 - tool.diameter) / 2;
            // The cone height follows from the angle, measured from the horizontal, and half the
            // width difference. With scale 100, diameter 0.25, extra2 0.75 and 60 degrees, d is
            // 0.25 and q is 43. When both widths are practically equal, q becomes 0 and the
            // tangent is not used.
            const int q = std::fabs(d) > 0.000001 ? Pixels(scale * std::tan(tool.extra1 * std::numbers::pi / 180) * d)
                                                  : Pixels(d);
            c.moveTo(left, top);
            c.lineTo(right, top);
            c.lineTo(right, bottom - q);
            c.lineTo(cx + t, bottom);
            c.lineTo(cx - t, bottom);
            c.lineTo(left, bottom - q);
            c.lineTo(left, top);
            break;
        }
        default:
            break;
    }
}
