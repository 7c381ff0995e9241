/*
 * Turns engine motion blocks into plane moves, and lists of moves into SVG text. PathMoveFromBlock
 * does the first for the code that records a run. PathSvg does the second: it measures both paths
 * into one Box, derives a single scale from it and has PathData write each layer with that scale,
 * so the two paths lie over each other as they do in the plane. Nothing is kept between calls.
 */
#include "tools/pathsvg/PathSvg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Starts inside out, with the minimum above the maximum, so the first point sets all four sides
// and Empty can tell that none was added.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return minX > maxX; }
};

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return text;
}

void AddExtent(Box& box, const PathMove& m)
{
    box.Add(m.x0, m.y0);
    box.Add(m.x1, m.y1);
    if (m.kind == PathMove::ArcCw || m.kind == PathMove::ArcCcw) {
        // The arc's extreme points on the axes it sweeps past.
        const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
        double from = std::atan2(m.y0 - m.cy, m.x0 - m.cx), to = std::atan2(m.y1 - m.cy, m.x1 - m.cx);
        // A clockwise arc covers the same points as the counter-clockwise one from its end to its
        // start, so after the swap one sweep serves both.
        if (m.kind == PathMove::ArcCw) std::swap(from, to);
        // The difference can be negative: from 170 to -170 degrees gives -340, which the loop
        // turns into 20.
        double sweep = to - from;
        while (sweep <= 1e-12) sweep += 2 * std::numbers::pi;
        for (int q = 0; q < 8; ++q) {
            double a = q * std::numbers::pi / 2 - from;
            while (a < 0) a += 2 * std::numbers::pi;
            if (a < sweep) box.Add(m.cx + r * std::cos(from + a), m.cy + r * std::sin(from + a));
        }
    }
}

// The moves as SVG path data; each run of joined moves is one subpath. y grows upwards in the plane and
// downwards in the picture.
std::string PathData(const std::vector<PathMove>& moves, bool rapids, double scale, const Box& box, double margin)
{
    const auto px = [&](double x) { return Number((x - box.minX) * scale + margin); };
    const auto py = [&](double y) { return Number((box.maxY - y) * scale + margin); };
    std::string d;
    double lastX = 1e300, lastY = 1e300;
    for (const PathMove& m : moves) {
        if ((m.kind == PathMove::Rapid) != rapids) continue;
        if (std::fabs(m.x0 - lastX) > 1e-9 || std::fabs(m.y0 - lastY) > 1e-9)
            d += (d.empty() ? "M" : " M") + px(m.x0) + "," + py(m.y0);
        if (m.kind == PathMove::ArcCw || m.kind == PathMove::ArcCcw) {
            const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
            const double cross = (m.x0 - m.cx) * (m.y1 - m.cy) - (m.y0 - m.cy) * (m.x1 - m.cx);
            const double dot = (m.x0 - m.cx) * (m.x1 - m.cx) + (m.y0 - m.cy) * (m.y1 - m.cy);
            double sweep = std::atan2(cross, dot);   // counter-clockwise, -pi .. pi
            if (m.kind == PathMove::ArcCw) sweep = -sweep;
            // A quarter from (1,0) to (0,1) about the origin has cross 1 and dot 0, so 90 degrees
            // counter-clockwise. Taken clockwise it becomes -90 and then 270, which sets the large
            // flag.
            if (sweep <= 1e-9) sweep += 2 * std::numbers::pi;
            const bool large = sweep > std::numbers::pi;
            // The picture shows the plane as seen, y up: the sweep flag 1 turns clockwise on the screen.
            const bool pictureClockwise = m.kind == PathMove::ArcCw;
            d += " A" + Number(r * scale) + "," + Number(r * scale) + " 0 " + (large ? "1" : "0") + "," +
                 (pictureClockwise ? "1" : "0") + " " + px(m.x1) + "," + py(m.y1);
        } else {
            d += " L" + px(m.x1) + "," + py(m.y1);
        }
        lastX = m.x1;
        lastY = m.y1;
    }
    return d;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

bool PathMoveFromBlock(const CommandBlock* block, PathMove* move)
{
    if (!block || block->kind < BlockFeedMove || block->kind > BlockArcCcw) return false;
    auto* b = const_cast<CommandBlock*>(block);
    const double* start = GetBlockStartPoint(b);
    const AxisVector* end = GetBlockEndPoint(b);
    PathMove m;
    // Holds as long as Kind lists the moves in the order of the block kinds: kind 6 less 3 is 3,
    // ArcCcw.
    m.kind = static_cast<PathMove::Kind>(block->kind - BlockFeedMove);
    m.x0 = start[0];
    m.y0 = start[1];
    // An axis the block does not name keeps its start value; mask bit 1 stands for X and bit 2 for
    // Y.
    m.x1 = (end->mask & 1) ? end->values[0] : start[0];
    m.y1 = (end->mask & 2) ? end->values[1] : start[1];
    if (m.kind == PathMove::ArcCw || m.kind == PathMove::ArcCcw) {
        // An incremental centre counts from the start: start X10 with a centre value of -10 gives
        // cx 0.
        const bool relative = (block->arc.centre.kind & 0xF) == CoordIncremental;
        m.cx = block->arc.centre.values[0] + (relative ? start[0] : 0.0);
        m.cy = block->arc.centre.values[1] + (relative ? start[1] : 0.0);
    }
    *move = m;
    return true;
}

std::string PathSvg(const std::vector<PathMove>& programmed, const std::vector<PathMove>& compensated,
                    const std::string& title, double size)
{
    Box box;
    for (const PathMove& m : programmed) AddExtent(box, m);
    for (const PathMove& m : compensated) AddExtent(box, m);
    // Without a move the box would stay inside out; one point at the origin gives a 40 by 40
    // picture, margins alone.
    if (box.Empty()) box.Add(0, 0);
    // The floor keeps the division below from hitting zero when all points coincide. An extent of
    // 30 by 15 at size 600 gives scale 20 and a picture of 640 by 340.
    const double extent = std::max({box.maxX - box.minX, box.maxY - box.minY, 1e-6});
    const double margin = 20, scale = size / extent;
    const double width = (box.maxX - box.minX) * scale + 2 * margin;
    const double height = (box.maxY - box.minY) * scale + 2 * margin;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
           "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\">\n";
    svg += "<title>" + Escape(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // SVG paints in document order, so the compensated layers must come last to lie on top.
    const struct {
        const std::vector<PathMove>* moves;
        bool rapids;
        const char* style;
    } layers[] = {
        {&programmed, true, "stroke=\"#999999\" stroke-width=\"1\" stroke-dasharray=\"4,3\""},
        {&programmed, false, "stroke=\"#999999\" stroke-width=\"1.5\""},
        {&compensated, true, "stroke=\"#1f5fbf\" stroke-width=\"1\" stroke-dasharray=\"4,3\""},
        {&compensated, false, "stroke=\"#1f5fbf\" stroke-width=\"1.5\""},
    };
    for (const auto& layer : layers) {
        const std::string d = PathData(*layer.moves, layer.rapids, scale, box, margin);
        if (!d.empty()) svg += "<path fill=\"none\" " + std::string(layer.style) + " d=\"" + d + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}
