#include "verify/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The polygon's pixels on a small grid over its bounds: bit 1 inside, bit 2 on an edge.
struct PolygonGrid {
  PixelRect bounds;
  std::vector<std::uint8_t> cells;

  std::uint8_t& At(int x, int y) {
    return cells[static_cast<std::size_t>(y - bounds.top) * bounds.Width() + (x - bounds.left)];
  }
};

template <typename Plot>
void WalkLine(PixelPoint a, PixelPoint b, bool lastPixel, Plot plot) {
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  for (int n = 0;; ++n) {
    const bool end = x == b.x && y == b.y;
    if (!end || lastPixel) plot(x, y, n);
    if (end) return;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

PolygonGrid Rasterise(std::span<const PixelPoint> points) {
  PolygonGrid grid;
  if (points.empty()) return grid;
  int x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const PixelPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  grid.bounds = {x0, y0, x1 + 1, y1 + 1};
  grid.cells.assign(static_cast<std::size_t>(grid.bounds.Width()) * grid.bounds.Height(), 0);
  const std::size_t n = points.size();
  // Inside: rows sampled at pixel centres, crossings paired (alternate rule).
  std::vector<double> crossings;
  for (int y = y0; y <= y1; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const PixelPoint& a = points[i];
      const PixelPoint& b = points[(i + 1) % n];
      if ((a.y <= yc) == (b.y <= yc)) continue;
      crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int first = static_cast<int>(std::ceil(crossings[k] - 0.5));
      const int last = static_cast<int>(std::ceil(crossings[k + 1] - 0.5)) - 1;
      for (int x = std::max(first, x0); x <= std::min(last, x1); ++x) grid.At(x, y) |= 1;
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    WalkLine(points[i], points[(i + 1) % n], true, [&grid](int x, int y, int) { grid.At(x, y) |= 2; });
  return grid;
}

PixelMask MaskOf(PolygonGrid& grid, std::uint8_t bits) {
  PixelMask mask;
  const PixelRect& b = grid.bounds;
  for (int y = b.top; y < b.bottom; ++y) {
    int start = -1;
    for (int x = b.left; x <= b.right; ++x) {
      const bool on = x < b.right && (grid.At(x, y) & bits);
      if (on && start < 0) start = x;
      if (!on && start >= 0) {
        mask.spans.push_back({y, start, x});
        mask.bounds = mask.bounds.United({start, y, x, y + 1});
        start = -1;
      }
    }
  }
  return mask;
}

}  // namespace

PixelRect PixelRect::United(const PixelRect& o) const {
  if (o.IsEmpty()) return *this;
  if (IsEmpty()) return o;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

PixelRect PixelRect::Intersected(const PixelRect& o) const {
  PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  return r.IsEmpty() ? PixelRect{} : r;
}

PixelMask PolygonInterior(std::span<const PixelPoint> points) {
  PolygonGrid grid = Rasterise(points);
  return MaskOf(grid, 1);
}

PixelMask PolygonOutline(std::span<const PixelPoint> points) {
  PolygonGrid grid = Rasterise(points);
  return MaskOf(grid, 2);
}

PixelMask PolygonArea(std::span<const PixelPoint> points) {
  PolygonGrid grid = Rasterise(points);
  return MaskOf(grid, 3);
}

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

std::unique_ptr<PixelCanvas> PixelCanvas::Create(int width, int height, ColourRef background) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<PixelCanvas> canvas;
  try {
    canvas.reset(new PixelCanvas(width, height));
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  canvas->background_ = background;
  canvas->Fill(background);
  return canvas;
}

ColourRef PixelCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return ColourOf(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void PixelCanvas::Fill(ColourRef colour) { std::fill(pixels_.begin(), pixels_.end(), PixelOf(colour)); }

void PixelCanvas::FillRect(const PixelRect& rect, ColourRef colour) {
  const PixelRect r = rect.Intersected(Bounds());
  const std::uint32_t p = PixelOf(colour);
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + r.left, row + r.right, p);
  }
}

void PixelCanvas::FillMask(const PixelMask& mask, int x, int y, ColourRef colour) {
  if (mask.bounds.Offset(x, y).Intersected(Bounds()).IsEmpty()) return;
  const std::uint32_t p = PixelOf(colour);
  for (const PixelSpan& s : mask.spans) {
    const int row = s.dy + y;
    if (row < 0 || row >= height_) continue;
    const int a = std::max(s.x0 + x, 0), b = std::min(s.x1 + x, width_);
    if (a >= b) continue;
    std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(row) * width_;
    std::fill(line + a, line + b, p);
  }
}

void PixelCanvas::FillPolygon(std::span<const PixelPoint> points, ColourRef brush) {
  FillMask(PolygonInterior(points), 0, 0, brush);
}

void PixelCanvas::FillPolygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen) {
  PolygonGrid grid = Rasterise(points);
  FillMask(MaskOf(grid, 1), 0, 0, brush);
  FillMask(MaskOf(grid, 2), 0, 0, pen);
}

void PixelCanvas::DrawLine(PixelPoint from, PixelPoint to, ViewportPen pen, bool lastPixel) {
  const std::uint32_t p = PixelOf(pen.colour);
  // A line far outside the picture is not walked pixel by pixel.
  const PixelRect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                      std::max(from.y, to.y) + 1};
  if (box.Intersected(Bounds()).IsEmpty()) return;
  WalkLine(from, to, lastPixel, [&](int x, int y, int n) {
    if (!pen.dotted || n % 2 == 0) Plot(x, y, p);
  });
}

void PixelCanvas::Line(PixelPoint from, PixelPoint to, ViewportPen pen) { DrawLine(from, to, pen, true); }

ViewportPen PixelCanvas::SelectPen(ViewportPen pen) {
  const ViewportPen old = pen_;
  pen_ = pen;
  return old;
}

void PixelCanvas::LineTo(int x, int y) {
  DrawLine(current_, {x, y}, pen_, false);
  current_ = {x, y};
}

void PixelCanvas::DrawTransparent(const PixelCanvas& source, int x, int y, ColourRef transparent) {
  const std::uint32_t clear = PixelOf(transparent);
  const PixelRect r = source.Bounds().Offset(x, y).Intersected(Bounds());
  for (int row = r.top; row < r.bottom; ++row)
    for (int col = r.left; col < r.right; ++col) {
      const std::uint32_t p = source.pixels_[static_cast<std::size_t>(row - y) * source.width_ + (col - x)];
      if (p != clear) pixels_[static_cast<std::size_t>(row) * width_ + col] = p;
    }
}

void PixelCanvas::CopyScaled(const PixelCanvas& source, const PixelRect& rect, ColourRef fill) {
  const PixelRect r = rect.Intersected(Bounds());
  const std::uint32_t background = PixelOf(fill);
  const bool same = source.width_ == width_ && source.height_ == height_;
  for (int y = r.top; y < r.bottom; ++y) {
    const long sy = same ? y : static_cast<long>(y) * source.height_ / height_;
    std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(y) * width_;
    for (int x = r.left; x < r.right; ++x) {
      const long sx = same ? x : static_cast<long>(x) * source.width_ / width_;
      line[x] = sx < source.width_ && sy < source.height_
                    ? source.pixels_[static_cast<std::size_t>(sy) * source.width_ + sx]
                    : background;
    }
  }
}
