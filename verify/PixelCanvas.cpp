/*
 * Draws lines, polygons, masks and other canvases into an array of 32-bit pixels held row by row.
 * Polygons go through Rasterise, which turns points into horizontal spans with half-open column
 * ranges; FillMask then shifts those spans, cuts them to the canvas and paints them. Lines go
 * through DrawLine, which cuts very long ones before WalkLine steps along them. Drawing calls clip
 * to the canvas themselves, so coordinates may lie outside it. LineTo depends on state left by
 * earlier calls, the selected pen and the current point, while Line takes both ends and its pen as
 * arguments.
 */
#include "verify/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Integer line stepping: error tracks the distance from the ideal line, and a step moves in x, y
// or both. From (0,0) to (3,1) it visits (0,0), (1,0), (2,1), (3,1). The count n handed to plot
// grows by one per step along the longer axis, which is what dotted pens test.
template <typename Plot>
void WalkLine(PixelPoint a, PixelPoint b, bool lastPixel, Plot plot) {
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  for (int n = 0;; ++n) {
    // Tested before stepping, so a line whose ends coincide gives one pixel with lastPixel and
    // none without it.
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

// Row by row: the spans inside the polygon (bit 1) and the pixels each edge passes in the row (bit 2), merged.
PixelMask Rasterise(std::span<const PixelPoint> points, const PixelRect& clip, int bits) {
  PixelMask mask;
  mask.clip = clip;
  if (points.empty() || clip.IsEmpty()) return mask;
  // The row range is cut to the clip before the loop, so a polygon reaching far above or below
  // costs no more than the clip's height.
  long long minY = points[0].y, maxY = minY;
  for (const PixelPoint& p : points) minY = std::min<long long>(minY, p.y), maxY = std::max<long long>(maxY, p.y);
  const int top = static_cast<int>(std::max<long long>(minY, clip.top));
  const int bottom = static_cast<int>(std::min<long long>(maxY, clip.bottom - 1));
  const std::size_t n = points.size();
  std::vector<double> crossings;
  std::vector<std::pair<long long, long long>> row;  // [first, last] columns
  for (int y = top; y <= bottom; ++y) {
    row.clear();
    if (bits & 1) {
      // Rows are sampled at their middle. Points have whole coordinates, so no corner ever lies on
      // the sample line: an edge either crosses it or not, horizontal edges drop out before the
      // division, and a closed polygon gives an even number of crossings.
      const double yc = y + 0.5;
      crossings.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const PixelPoint& a = points[i];
        const PixelPoint& b = points[(i + 1) % n];
        if ((a.y <= yc) == (b.y <= yc)) continue;
        crossings.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings are taken in pairs, so areas covered twice by a self-crossing outline
      // stay empty.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // A pixel belongs to the span if its middle, column + 0.5, lies from the left crossing up
        // to but not including the right one. Crossings 2.0 and 5.0 give columns 2 to 4, and a
        // neighbour starting at 5.0 begins with column 5, so shared edges neither overlap nor
        // leave a gap.
        const long long first = static_cast<long long>(std::ceil(crossings[k] - 0.5));
        const long long last = static_cast<long long>(std::ceil(crossings[k + 1] - 0.5)) - 1;
        if (first <= last) row.push_back({first, last});
      }
    }
    if (bits & 2) {
      for (std::size_t i = 0; i < n; ++i) {
        const PixelPoint& a = points[i];
        const PixelPoint& b = points[(i + 1) % n];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        // A horizontal edge covers its whole length in this row, and must leave here because the
        // slope below divides by the height.
        if (a.y == b.y) {
          row.push_back({static_cast<long long>(lo), static_cast<long long>(hi)});
          continue;
        }
        // The edge's columns in the band of this row, within the edge's own extent.
        const double slope = (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
        double xa = a.x + (y - 0.5 - a.y) * slope, xb = a.x + (y + 0.5 - a.y) * slope;
        if (xa > xb) std::swap(xa, xb);
        xa = std::clamp(xa, lo, hi);
        xb = std::clamp(xb, lo, hi);
        // Rounding both ends can give two columns for a steep edge. From (0,0) to (1,4), row 2
        // spans x 0.375 to 0.625, which rounds to 0 and 1; the middle, 0.5, settles on column 1.
        long long first = std::llround(xa), last = std::llround(xb);
        // A steep edge passes one pixel a row.
        if (last > first && xb - xa < 1) last = first = std::llround((xa + xb) / 2);
        row.push_back({first, last});
      }
    }
    if (row.empty()) continue;
    // Merging needs the spans ordered by first column. Touching ones join as well, [2,4] and [5,7]
    // becoming [2,7], so no pixel of a row appears in two spans.
    std::sort(row.begin(), row.end());
    long long first = row[0].first, last = row[0].second;
    auto emit = [&](long long a, long long b) {
      a = std::max<long long>(a, clip.left);
      b = std::min<long long>(b, clip.right - 1);
      if (a > b) return;
      // Inclusive columns become half-open here, hence the + 1. The bounds grow along with the
      // spans because FillMask uses them to reject a whole mask at once.
      mask.spans.push_back({y, static_cast<int>(a), static_cast<int>(b + 1)});
      mask.bounds = mask.bounds.United({static_cast<int>(a), y, static_cast<int>(b + 1), y + 1});
    };
    for (std::size_t k = 1; k < row.size(); ++k) {
      if (row[k].first <= last + 1) {
        last = std::max(last, row[k].second);
      } else {
        emit(first, last);
        first = row[k].first;
        last = row[k].second;
      }
    }
    emit(first, last);
  }
  return mask;
}

}  // namespace

// An empty rectangle is neutral, so its coordinates never stretch the result.
PixelRect PixelRect::United(const PixelRect& o) const {
  if (o.IsEmpty()) return *this;
  if (IsEmpty()) return o;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

// Rectangles that don't meet would give crossed edges, such as left 20 and right 10; these are
// replaced by the default rectangle.
PixelRect PixelRect::Intersected(const PixelRect& o) const {
  PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  return r.IsEmpty() ? PixelRect{} : r;
}

PixelMask PolygonInterior(std::span<const PixelPoint> points, const PixelRect& clip) {
  return Rasterise(points, clip, 1);
}

PixelMask PolygonOutline(std::span<const PixelPoint> points, const PixelRect& clip) {
  return Rasterise(points, clip, 2);
}

PixelMask PolygonArea(std::span<const PixelPoint> points, const PixelRect& clip) { return Rasterise(points, clip, 3); }

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

// Returns null for a size that isn't positive or when the pixels can't be allocated, so callers
// must test the result. The size is checked first because the constructor converts it to an
// unsigned count.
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

// Offsets move the mask without rasterising it again. A span from 5 to 9 shifted by -7 would run
// from -2 to 2 and paints columns 0 and 1.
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
  FillMask(PolygonInterior(points, Bounds()), 0, 0, brush);
}

// The outline goes second: it shares pixels with the interior, and the pen must win there.
void PixelCanvas::FillPolygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen) {
  FillMask(PolygonInterior(points, Bounds()), 0, 0, brush);
  FillMask(PolygonOutline(points, Bounds()), 0, 0, pen);
}

void PixelCanvas::DrawLine(PixelPoint from, PixelPoint to, ViewportPen pen, bool lastPixel) {
  const std::uint32_t p = PixelOf(pen.colour);
  // A line far outside the picture is not walked pixel by pixel: what lies more than a margin beyond the
  // picture is cut off first.
  const PixelRect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                      std::max(from.y, to.y) + 1};
  // The box has 1 added to its far sides, otherwise a horizontal or vertical line would count as
  // empty and vanish.
  if (box.Intersected(Bounds()).IsEmpty()) return;
  constexpr int kMargin = 64;
  const PixelRect near{-kMargin, -kMargin, width_ + kMargin, height_ + kMargin};
  if (!(box.Intersected(near) == box)) {
    // t0 and t1 are the fractions of the line that remain after cutting at the four sides. On a
    // canvas 100 wide, a line from x -1000 to 1000 keeps 0.468 to 0.582, that is x -64 to 164.
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    auto clipTo = [&](double p, double q) {
      // A line parallel to this side is either wholly inside it or wholly outside.
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!clipTo(-dx, from.x - near.left) || !clipTo(dx, near.right - from.x) || !clipTo(-dy, from.y - near.top) ||
        !clipTo(dy, near.bottom - from.y))
      return;
    const PixelPoint a{static_cast<int>(std::lround(from.x + t0 * dx)), static_cast<int>(std::lround(from.y + t0 * dy))};
    const PixelPoint b{static_cast<int>(std::lround(from.x + t1 * dx)), static_cast<int>(std::lround(from.y + t1 * dy))};
    // The dots keep their places along the whole line.
    const bool shift = pen.dotted && (static_cast<long long>(std::llround(t0 * std::max(std::fabs(dx), std::fabs(dy)))) & 1);
    WalkLine(a, b, true, [&](int x, int y, int n) {
      if (!pen.dotted || (n + shift) % 2 == 0) Plot(x, y, p);
    });
    return;
  }
  WalkLine(from, to, lastPixel, [&](int x, int y, int n) {
    if (!pen.dotted || n % 2 == 0) Plot(x, y, p);
  });
}

void PixelCanvas::Line(PixelPoint from, PixelPoint to, ViewportPen pen) { DrawLine(from, to, pen, true); }

// Hands back the previous pen so that the caller can select it again afterwards.
ViewportPen PixelCanvas::SelectPen(ViewportPen pen) {
  const ViewportPen old = pen_;
  pen_ = pen;
  return old;
}

// Asks for the end pixel to be left out, since the next LineTo starts on it. Dots count afresh
// from the start of each segment.
void PixelCanvas::LineTo(int x, int y) {
  DrawLine(current_, {x, y}, pen_, false);
  current_ = {x, y};
}

void PixelCanvas::DrawTransparent(const PixelCanvas& source, int x, int y, ColourRef transparent) {
  const std::uint32_t clear = PixelOf(transparent);
  // Clipping in this canvas's coordinates also keeps row - y and col - x inside the source.
  const PixelRect r = source.Bounds().Offset(x, y).Intersected(Bounds());
  for (int row = r.top; row < r.bottom; ++row)
    for (int col = r.left; col < r.right; ++col) {
      const std::uint32_t p = source.pixels_[static_cast<std::size_t>(row - y) * source.width_ + (col - x)];
      if (p != clear) pixels_[static_cast<std::size_t>(row) * width_ + col] = p;
    }
}

// The scale relates the two whole canvases; rect only limits which pixels are rewritten, so a part
// can be refreshed without shifting the picture. Each takes one source pixel, rounded down: from
// 200 wide to 100, column 30 reads column 60.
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
