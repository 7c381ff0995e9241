#pragma once
// The flat drawing over a view's image (origin marker, labels, connection lines, envelope outline),
// kept as a list of drawing steps that the windowing layer paints in order. Colours are Windows
// colour values (red in the low byte).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sim3d {

struct OverlayLine {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t color = 0;
    int width = 1;
};

// Text drawn at a point: centred on its base line, or left-aligned with the top at the point.
struct OverlayText {
    float x = 0, y = 0;
    std::string text;
    std::uint32_t color = 0;
    bool opaque = false;    // background filled (white) behind the text
    bool centred = false;   // centred on the base line
};

// A rectangle of the image that changed (marked for the camera's next update).
struct OverlayDirty {
    int left = 0, top = 0, right = 0, bottom = 0;
};

using OverlayStep = std::variant<OverlayLine, OverlayText, OverlayDirty>;

class Overlay {
public:
    void line(float x0, float y0, float x1, float y1, std::uint32_t color, int width)
    {
        steps_.emplace_back(OverlayLine{x0, y0, x1, y1, color, width});
    }
    void text(float x, float y, std::string s, std::uint32_t color, bool opaque, bool centred)
    {
        steps_.emplace_back(OverlayText{x, y, std::move(s), color, opaque, centred});
    }
    void markDirty(int left, int top, int right, int bottom)
    {
        steps_.emplace_back(OverlayDirty{left, top, right, bottom});
    }
    const std::vector<OverlayStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    void clear() { steps_.clear(); }

private:
    std::vector<OverlayStep> steps_;
};

}  // namespace sim3d
