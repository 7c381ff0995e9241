/*
 * Rasterises polygons and lines into a picture of 32-bit pixels. Polygons become spans row by row,
 * which are either collected in a PixelMask, to be subtracted from another or filled at an offset,
 * or written straight to the picture. Beside the pixels the canvas keeps one bit for each cell of
 * kCell pixels in a row, set only when the whole cell is known to hold the clear colour. FillRun
 * uses the bits to skip clearing what is clear already, and IsClear reads nothing else, so code
 * that stores another colour has to drop the bits of the cells it touches.
 */
#include "verify/turning/PixelCanvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <new>

namespace {

// A run of pixels of one value: the C library's wide-character fill, which is vectorised, does it for 32-bit words.
static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
// A count of 0 leaves the pointer untouched, so callers may pass an empty run that starts at the
// end of a row.
inline void FillPixels(std::uint32_t* at, std::size_t count, std::uint32_t value) {
  if (count > 0) std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(value), count);
}

// Bresenham's line for all directions, where n counts the pixels from a so that the caller can
// leave out every second one. From (0,0) to (4,2) it plots (0,0), (1,1), (2,1), (3,2) and (4,2).
// Without lastPixel the end point is left out, and a line from a point to itself then plots
// nothing.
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
    // Both tests use the error from before either step, so one pass can move in x and y together,
    // which makes the diagonal steps.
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

// Row by row, within the clip: the columns inside the polygon (bit 1) and the columns each edge passes in the row
// (bit 2), merged into spans handed to emit(row, first, last + 1) in order.
template <typename Emit>
void RasteriseRows(std::span<const PixelPoint> points, const PixelRect& clip, int bits, Emit emit) {
  if (points.empty() || clip.IsEmpty()) return;
  long long minY = points[0].y, maxY = minY;
  for (const PixelPoint& p : points) minY = std::min<long long>(minY, p.y), maxY = std::max<long long>(maxY, p.y);
  // The polygon's lowest row is included because an edge may run along it, while clip.bottom is
  // exclusive, hence the - 1.
  const int top = static_cast<int>(std::max<long long>(minY, clip.top));
  const int bottom = static_cast<int>(std::min<long long>(maxY, clip.bottom - 1));
  const std::size_t n = points.size();
  // Kept from call to call: a replay fills polygons by the million.
  thread_local std::vector<double> crossings;
  // These buffers are shared by all calls of one instantiation on a thread, so emit must not start
  // another rasterisation with the same emit type: it would overwrite the row being handed out.
  thread_local std::vector<std::pair<long long, long long>> row;  // [first, last] columns
  for (int y = top; y <= bottom; ++y) {
    row.clear();
    if (bits & 1) {
      // The row is sampled halfway between whole coordinates, so no corner ever lies on the
      // sampling line. Each edge then clearly crosses it or does not, a closed polygon gives an
      // even number of crossings, and horizontal edges drop out before the division by their
      // height.
      const double yc = y + 0.5;
      crossings.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const PixelPoint& a = points[i];
        const PixelPoint& b = points[(i + 1) % n];
        if ((a.y <= yc) == (b.y <= yc)) continue;
        crossings.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings taken in pairs give the even-odd rule: inside between the first and
      // second, outside up to the third.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // A column belongs to the interior when its centre does. Crossings at 2 and 5 give columns
        // 2 to 4: the left border counts and the right one does not, so neighbouring polygons with
        // a common vertical edge neither overlap nor leave a gap.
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
        if (a.y == b.y) {
          row.push_back({static_cast<long long>(lo), static_cast<long long>(hi)});
          continue;
        }
        // The edge's columns in the band of this row, within the edge's own extent.
        const double slope = (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
        // The band reaches half a row up and down, so that the pieces of neighbouring rows join.
        // For the edge from (0,0) to (6,3) the slope is 2: row 1 covers columns 1 to 3, and row 0
        // would start at -1 but is clamped to 0.
        double xa = a.x + (y - 0.5 - a.y) * slope, xb = a.x + (y + 0.5 - a.y) * slope;
        if (xa > xb) std::swap(xa, xb);
        xa = std::clamp(xa, lo, hi);
        xb = std::clamp(xb, lo, hi);
        // Rounding alone would turn a band from 1.4 to 1.6 into the two columns 1 and 2.
        long long first = std::llround(xa), last = std::llround(xb);
        // A steep edge passes one pixel a row.
        if (last > first && xb - xa < 1) last = first = std::llround((xa + xb) / 2);
        row.push_back({first, last});
      }
    }
    if (row.empty()) continue;
    // Interior and edge pieces come in mixed order and overlap; sorted by first column they can be
    // merged in one pass.
    std::sort(row.begin(), row.end());
    long long first = row[0].first, last = row[0].second;
    auto out = [&](long long a, long long b) {
      a = std::max<long long>(a, clip.left);
      b = std::min<long long>(b, clip.right - 1);
      if (a <= b) emit(y, static_cast<int>(a), static_cast<int>(b + 1));
    };
    for (std::size_t k = 1; k < row.size(); ++k) {
      // The + 1 also joins pieces that merely touch: 2 to 4 and 5 to 7 become one span 2 to 7.
      // Spans of a row therefore come out ascending and disjoint, which MaskDifference relies on.
      if (row[k].first <= last + 1) {
        last = std::max(last, row[k].second);
      } else {
        out(first, last);
        first = row[k].first;
        last = row[k].second;
      }
    }
    out(first, last);
  }
}

// The spans are stored in row order with an exclusive right end, and the bounds grow with them. No
// points or an empty clip give a mask without spans.
PixelMask Rasterise(std::span<const PixelPoint> points, const PixelRect& clip, int bits) {
  PixelMask mask;
  mask.clip = clip;
  RasteriseRows(points, clip, bits, [&mask](int y, int a, int b) {
    mask.spans.push_back({y, a, b});
    mask.bounds = mask.bounds.United({a, y, b, y + 1});
  });
  return mask;
}

}  // namespace

// A single point or a flat line has no interior; only the outline and area functions give pixels
// for it.
PixelMask PolygonInterior(std::span<const PixelPoint> points, const PixelRect& clip) {
  return Rasterise(points, clip, 1);
}

PixelMask PolygonOutline(std::span<const PixelPoint> points, const PixelRect& clip) {
  return Rasterise(points, clip, 2);
}

PixelMask PolygonArea(std::span<const PixelPoint> points, const PixelRect& clip) { return Rasterise(points, clip, 3); }

// What a covers and b, moved by (dx, dy), does not. Both masks must have their spans sorted by row
// and column, as the rasteriser delivers them. One pass over the rows is enough, because j never
// has to go back.
PixelMask MaskDifference(const PixelMask& a, const PixelMask& b, int dx, int dy) {
  PixelMask out;
  out.clip = a.clip;
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.spans.size();) {
    const int row = a.spans[i].dy;
    // b's spans of this row, moved.
    while (j < b.spans.size() && b.spans[j].dy + dy < row) ++j;
    // Each span of a in this row starts again at the row's first span of b, since one span of b
    // can cut several of a.
    std::size_t k = j;
    for (; i < a.spans.size() && a.spans[i].dy == row; ++i) {
      int from = a.spans[i].x0;
      const int to = a.spans[i].x1;
      // From left to right, the part before each span of b is kept and from jumps behind it. Span
      // 0 to 10 less 2 to 4 and 6 to 12 leaves 0 to 2 and 4 to 6.
      for (std::size_t m = k; m < b.spans.size() && b.spans[m].dy + dy == row && from < to; ++m) {
        const int b0 = b.spans[m].x0 + dx, b1 = b.spans[m].x1 + dx;
        if (b1 <= from || b0 >= to) continue;
        if (b0 > from) {
          out.spans.push_back({row, from, b0});
          out.bounds = out.bounds.United({from, row, b0, row + 1});
        }
        from = std::max(from, b1);
      }
      if (from < to) {
        out.spans.push_back({row, from, to});
        out.bounds = out.bounds.United({from, row, to, row + 1});
      }
    }
  }
  return out;
}

// Each row's cell bits start in a word of their own, and the division rounds up so that a part
// cell at the right edge has a bit too.
PixelCanvas::PixelCanvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height),
      wordsPerRow_((width + 64 * kCell - 1) / (64 * kCell)),
      clearCells_(static_cast<std::size_t>(wordsPerRow_) * height) {}

// Drops the bits of all cells that columns a to b - 1 touch, even in part. Row and columns must
// lie within the picture. Whole words go at once: for cells 60 to 130, word 1 is zeroed and the
// cells on either side are cleared one by one.
void PixelCanvas::MarkUsed(int y, int a, int b) {
  if (a >= b) return;
  std::uint64_t* words = clearCells_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
  for (int c = a / kCell, last = (b - 1) / kCell; c <= last;) {
    if (c % 64 == 0 && c + 63 <= last) {
      words[c / 64] = 0;
      c += 64;
      continue;
    }
    words[c / 64] &= ~(std::uint64_t{1} << (c % 64));
    ++c;
  }
}

// Judges by cells and not by pixels, so false can also come from a used pixel beside the rectangle
// in the same cell, or from a cell that was cleared piecemeal. Nothing left within the picture
// counts as clear.
bool PixelCanvas::IsClear(const PixelRect& rect) const {
  const PixelRect r = rect.Intersected(Bounds());
  if (r.IsEmpty()) return true;
  const int c0 = r.left / kCell, c1 = (r.right - 1) / kCell;
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint64_t* words = clearCells_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
    for (int c = c0; c <= c1;) {
      const int word = c / 64, bit = c % 64, n = std::min(64 - bit, c1 - c + 1);
      // A shift by 64 is undefined, so a full word takes its mask directly. Cells 60 to 70 are
      // tested as bits 60 to 63 of word 0 and bits 0 to 6 of word 1.
      const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
      if ((words[word] & mask) != mask) return false;
      c += n;
    }
  }
  return true;
}

// Stores one colour in columns a to b - 1 of a row and keeps the cell bits right. Nothing is
// clipped here: the callers cut row and columns to the picture first.
void PixelCanvas::FillRun(int y, int a, int b, std::uint32_t pixel) {
  if (a >= b) return;
  std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(y) * width_;
  if (pixel != clearPixel_) {
    FillPixels(line + a, static_cast<std::size_t>(b - a), pixel);
    MarkUsed(y, a, b);
    return;
  }
  // Whole cells: only those not known to be clear are written (and are clear afterwards); the ends are written.
  // The picture's last cell counts as whole when the run reaches the picture's edge.
  const int c0 = (a + kCell - 1) / kCell, c1 = b == width_ ? (b + kCell - 1) / kCell : b / kCell;
  // With no whole cell in the run the bits stay as they are, since the rest of the cell may hold
  // another colour, and the clear colour cannot spoil a bit already set.
  if (c0 >= c1) {
    FillPixels(line + a, static_cast<std::size_t>(b - a), pixel);
    return;
  }
  FillPixels(line + a, static_cast<std::size_t>(c0 * kCell - a), pixel);
  // At the picture's edge c1 * kCell can lie beyond b, and the unsigned count would then wrap to a
  // huge value.
  if (c1 * kCell < b) FillPixels(line + c1 * kCell, static_cast<std::size_t>(b - c1 * kCell), pixel);
  std::uint64_t* words = clearCells_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
  for (int c = c0; c < c1;) {
    const int word = c / 64, bit = c % 64, n = std::min(64 - bit, c1 - c);
    const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
    // The cells of the run whose bit is not set; the others hold the clear colour already and are
    // not written.
    std::uint64_t todo = mask & ~words[word];
    while (todo) {
      // Each pass takes the lowest group of neighbouring bits and fills it in one go. With bits 2,
      // 3, 5 and 6 set, the first pass fills cells 2 and 3 and the second cells 5 and 6.
      const int first = std::countr_zero(todo);
      const std::uint64_t from = todo >> first;
      const int run = std::countr_one(from);
      const int start = (word * 64 + first) * kCell;
      FillPixels(line + start, static_cast<std::size_t>(std::min(run * kCell, width_ - start)), pixel);
      // Bits up to the end of the group are dropped. A group that ends at bit 63 leaves nothing,
      // and is handled apart because the shift would be by 64.
      todo &= run + first >= 64 ? 0 : ~std::uint64_t{0} << (first + run);
    }
    words[word] |= mask;
    c += n;
  }
}

// Returns null for a size that is not positive and when the memory cannot be had, be it a failed
// allocation or a length the container refuses.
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
  // Must come before Fill, which compares its colour with clearPixel_ to decide whether the cells
  // are marked clear.
  canvas->clearPixel_ = PixelOf(background);
  canvas->Fill(background);
  return canvas;
}

// Outside the picture the answer is 0, the same as for a black pixel.
ColourRef PixelCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return ColourOf(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void PixelCanvas::Fill(ColourRef colour) {
  const std::uint32_t p = PixelOf(colour);
  FillPixels(pixels_.data(), pixels_.size(), p);
  // All bits are dropped first and set again only for the clear colour, and only for cells that
  // exist; spare bits at the end of a row's last word stay 0.
  std::fill(clearCells_.begin(), clearCells_.end(), std::uint64_t{0});
  if (p == clearPixel_)
    for (int y = 0; y < height_; ++y)
      for (int c = 0; c < (width_ + kCell - 1) / kCell; ++c)
        clearCells_[static_cast<std::size_t>(y) * wordsPerRow_ + c / 64] |= std::uint64_t{1} << (c % 64);
}

void PixelCanvas::FillRect(const PixelRect& rect, ColourRef colour) {
  const PixelRect r = rect.Intersected(Bounds());
  const std::uint32_t p = PixelOf(colour);
  for (int y = r.top; y < r.bottom; ++y) {
    FillRun(y, r.left, r.right, p);
  }
}

void PixelCanvas::FillMask(const PixelMask& mask, int x, int y, ColourRef colour) {
  const PixelRect placed = mask.bounds.Offset(x, y);
  if (placed.Intersected(Bounds()).IsEmpty()) return;
  const std::uint32_t p = PixelOf(colour);
  // The bounds enclose all spans, so when they fit between the sides no span needs cutting. Rows
  // are still checked one by one.
  const bool inside = placed.left >= 0 && placed.right <= width_;
  for (const PixelSpan& s : mask.spans) {
    const int row = s.dy + y;
    if (row < 0 || row >= height_) continue;
    int a = s.x0 + x, b = s.x1 + x;
    if (!inside) {
      a = std::max(a, 0);
      b = std::min(b, width_);
      if (a >= b) continue;
    }
    // The few pixels a step's cut adds to a row are stored straight away (the background colour leaves the
    // cells' record as it is: a cell is only ever marked clear whole).
    if (b - a <= 4 && p == clearPixel_) {
      std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(row) * width_;
      for (int i = a; i < b; ++i) line[i] = p;
      continue;
    }
    FillRun(row, a, b, p);
  }
}

void PixelCanvas::FillPolygon(std::span<const PixelPoint> points, ColourRef brush) {
  FillMask(PolygonInterior(points, Bounds()), 0, 0, brush);
}

void PixelCanvas::FillPolygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen) {
  // The interior goes first, so that the pen's colour wins where the outline covers the same
  // pixels.
  FillMask(PolygonInterior(points, Bounds()), 0, 0, brush);
  FillMask(PolygonOutline(points, Bounds()), 0, 0, pen);
}

// Interior and outline in one colour, written as the rows are found, without building a mask in
// between.
void PixelCanvas::FillPolygonArea(std::span<const PixelPoint> points, ColourRef colour) {
  const std::uint32_t p = PixelOf(colour);
  RasteriseRows(points, Bounds(), 3, [this, p](int y, int a, int b) {
    FillRun(y, a, b, p);
  });
}

// For convex polygons only: each row is filled from the leftmost to the rightmost column its edges
// pass, so a notch would be filled as well. That needs no crossings, sorting or merging, unlike
// FillPolygonArea.
void PixelCanvas::FillConvexArea(std::span<const PixelPoint> points, ColourRef colour) {
  if (points.empty()) return;
  int minY = points[0].y, maxY = minY;
  for (const PixelPoint& p : points) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  const int top = std::max(minY, 0);
  const int bottom = std::min(maxY, height_ - 1);
  if (top > bottom) return;
  // Each row's first and last column, from the columns each edge passes in the row's band.
  thread_local std::vector<long long> first, last;
  const std::size_t rows = static_cast<std::size_t>(bottom - top + 1);
  // The starting values are the wrong way round on purpose: a row that no edge reaches keeps first
  // above last and is skipped below.
  first.assign(rows, std::numeric_limits<long long>::max());
  last.assign(rows, std::numeric_limits<long long>::min());
  // Floor of v + 0.5 without a library call. The cast cuts towards zero, so a negative value may
  // need one less: -1.7 gives -1.2, cut to -1, corrected to -2.
  auto nearest = [](double v) {
    const double h = v + 0.5;
    const long long i = static_cast<long long>(h);
    return i - (h < static_cast<double>(i));
  };
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[(i + 1) % n];
    // Only the edge's rows within the picture are walked; an edge wholly above or below leaves y0
    // greater than y1.
    const int y0 = std::max(std::min(a.y, b.y), top), y1 = std::min(std::max(a.y, b.y), bottom);
    if (y0 > y1) continue;
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (a.y == b.y) {
      const std::size_t r = static_cast<std::size_t>(y0 - top);
      first[r] = std::min(first[r], static_cast<long long>(lo));
      last[r] = std::max(last[r], static_cast<long long>(hi));
      continue;
    }
    const double slope = (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    // The edge's column at the upper border of row y0's band. Each further row only adds the
    // slope, so x and x + slope are the two ends of the current band.
    double x = a.x + (y0 - 0.5 - a.y) * slope;
    for (int y = y0; y <= y1; ++y, x += slope) {
      double xa = x, xb = x + slope;
      if (xa > xb) std::swap(xa, xb);
      // The band always overlaps the edge, so its left end can only fall short of lo and its right
      // end only pass hi; one test for each is enough.
      xa = xa < lo ? lo : xa;
      xb = xb > hi ? hi : xb;
      const std::size_t r = static_cast<std::size_t>(y - top);
      first[r] = std::min(first[r], nearest(xa));
      last[r] = std::max(last[r], nearest(xb));
    }
  }
  const std::uint32_t p = PixelOf(colour);
  for (std::size_t r = 0; r < rows; ++r) {
    // The columns are cut to the picture here because FillRun does not clip.
    const long long a = std::max<long long>(first[r], 0), b = std::min<long long>(last[r], width_ - 1);
    if (a > b) continue;
    FillRun(top + static_cast<int>(r), static_cast<int>(a), static_cast<int>(b + 1), p);
  }
}

// Andrew's monotone chain: the sorted points are walked forwards for one side of the hull and
// backwards for the other. Duplicates go first, and points on a straight side are dropped too, so
// (0,0), (1,1), (2,2) gives just the two ends. Fewer than three different points come back sorted
// as they are.
std::vector<PixelPoint> ConvexHull(std::vector<PixelPoint> points) {
  std::sort(points.begin(), points.end(), [](const PixelPoint& a, const PixelPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  // Positive, negative or zero for a turn to one side, to the other or none. The arithmetic is
  // 64-bit because products of pixel differences can exceed an int.
  auto cross = [](const PixelPoint& o, const PixelPoint& a, const PixelPoint& b) {
    return (static_cast<long long>(a.x) - o.x) * (static_cast<long long>(b.y) - o.y) -
           (static_cast<long long>(a.y) - o.y) * (static_cast<long long>(b.x) - o.x);
  };
  std::vector<PixelPoint> hull(2 * points.size());
  std::size_t k = 0;
  for (const PixelPoint& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The way back starts at the last point but one, as the last is on the hull already. The limit k
  // + 1 keeps the second walk from removing points of the first.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second walk ends on the point the first began with, so the repeated one is cut off.
  hull.resize(k - 1);
  return hull;
}

// Compares the direction of all turns along the outline, in either winding. Straight or doubled
// points give 0 and are ignored, and up to three points always pass. For (0,0), (4,0), (1,1),
// (0,4) the first turn is 4 and the second -8, so the answer is false.
bool IsConvex(std::span<const PixelPoint> points) {
  const std::size_t n = points.size();
  if (n < 4) return true;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const PixelPoint& o = points[i];
    const PixelPoint& a = points[(i + 1) % n];
    const PixelPoint& b = points[(i + 2) % n];
    const long long c = (static_cast<long long>(a.x) - o.x) * (static_cast<long long>(b.y) - o.y) -
                        (static_cast<long long>(a.y) - o.y) * (static_cast<long long>(b.x) - o.x);
    if (c == 0) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

void PixelCanvas::DrawLine(PixelPoint from, PixelPoint to, ViewportPen pen, bool lastPixel) {
  const std::uint32_t p = PixelOf(pen.colour);
  // A line far outside the picture is not walked pixel by pixel: what lies more than a margin beyond the
  // picture is cut off first.
  const PixelRect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                      std::max(from.y, to.y) + 1};
  if (box.Intersected(Bounds()).IsEmpty()) return;
  constexpr int kMargin = 64;
  const PixelRect near{-kMargin, -kMargin, width_ + kMargin, height_ + kMargin};
  if (!(box.Intersected(near) == box)) {
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    // Liang-Barsky clipping: t0 and t1 bound the part of the line that is kept, as fractions of
    // its length. A negative p means the line enters across that border and raises t0, a positive
    // one that it leaves and lowers t1; with p 0 it runs parallel and only its side counts. In a
    // picture 200 wide, a level line from x -1000 to 1000 keeps 0.468 to 0.632, which is -64 to
    // 264.
    auto clipTo = [&](double p, double q) {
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
  // This walk too can hand Plot coordinates outside the picture, as far as the margin, so Plot has
  // to cope with them.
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

// The end pixel is left out because the next LineTo starts on it; a chain of lines thus draws each
// joint once. The position moves on even when nothing of the line was visible.
void PixelCanvas::LineTo(int x, int y) {
  DrawLine(current_, {x, y}, pen_, false);
  current_ = {x, y};
}

void PixelCanvas::DrawTransparent(const PixelCanvas& source, int x, int y, ColourRef transparent) {
  const std::uint32_t clear = PixelOf(transparent);
  // Cutting the placed source to this picture first keeps the subtraction of x and y below within
  // the source's own pixels.
  const PixelRect r = source.Bounds().Offset(x, y).Intersected(Bounds());
  for (int row = r.top; row < r.bottom; ++row)
    for (int col = r.left; col < r.right; ++col) {
      const std::uint32_t p = source.pixels_[static_cast<std::size_t>(row - y) * source.width_ + (col - x)];
      if (p != clear) Plot(col, row, p);
    }
}

// Stretches the whole source over the whole canvas but renews only the pixels inside rect, so a
// damaged part can be redrawn alone. Each pixel takes one source pixel, without blending: from a
// source 100 wide to a canvas 200 wide, column 151 reads column 75.
void PixelCanvas::CopyScaled(const PixelCanvas& source, const PixelRect& rect, ColourRef fill) {
  const PixelRect r = rect.Intersected(Bounds());
  const std::uint32_t background = PixelOf(fill);
  const bool same = source.width_ == width_ && source.height_ == height_;
  for (int y = r.top; y < r.bottom; ++y) {
    // The copied colours are not examined, so the cells count as used even where the source holds
    // the clear colour.
    MarkUsed(y, r.left, r.right);
    // Multiplying before dividing matters: the ratio of the heights alone would be cut to a whole
    // number.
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
