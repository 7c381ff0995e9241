#include "preview/SolidView.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <cmath>
#include <limits>
#include <numbers>

namespace preview {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A refresh drawing at least this many tiles shares them with helper threads,
// in bands of rows of tiles.
constexpr std::size_t kTilesForHelpers = 256;
constexpr int kFewestHelpers = 3, kMostHelpers = 7;
constexpr int kBandRows = 2;

// As many helpers as leave a core each to the reading and the cutting thread,
// which go on while a replay's refresh draws (the picture drawn whole at a
// replay's end holds the reading thread until it is done); on few cores still
// kFewestHelpers, or one fewer than the cores.
int HelpersForDrawing() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 3, std::min(kFewestHelpers, cores - 1), kMostHelpers);
}

std::uint32_t Shade(std::uint32_t colour, double intensity) {
  auto channel = [&](int shift) {
    const double v = ((colour >> shift) & 0xff) * intensity;
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5) << shift;
  };
  return 0xff000000u | channel(16) | channel(8) | channel(0);
}

// The slope of the surface over a cell along one axis: the mean of the two
// differences on a smooth surface; beside a step the smaller one, so that a
// cliff beside a cell does not tilt the cell's own face.
double Slope(double back, double here, double ahead, bool hasBack, bool hasAhead, double cell, double step) {
  double d = 0;
  if (hasBack && hasAhead) {
    const double a = here - back, b = ahead - here;
    if (std::fabs(a) < step && std::fabs(b) < step)
      d = (a + b) / 2;
    else
      d = std::fabs(a) < std::fabs(b) ? a : b;
  } else if (hasBack) {
    d = here - back;
  } else if (hasAhead) {
    d = ahead - here;
  }
  return d / cell;
}

}  // namespace

void SolidView::SetAngles(double azimuth, double elevation) {
  azimuth_ = std::isfinite(azimuth) ? azimuth : -150;
  elevation_ = std::isfinite(elevation) ? elevation : 60;
  BuildRotation();
  MarkAll();
}

void SolidView::BuildRotation() {
  const double theta = (-azimuth_ - 90) * std::numbers::pi / 180;
  const double phi = elevation_ * std::numbers::pi / 180;
  const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
  // Turn by theta about Z, then by -phi about X.
  rotation_ = {ct, -st, 0, cp * st, cp * ct, sp, -sp * st, -sp * ct, cp};
}

void SolidView::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0xff000000u);
  tilesX_ = (width_ + kTile - 1) / kTile;
  tilesY_ = (height_ + kTile - 1) / kTile;
  marked_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, 1);
}

std::array<double, 2> SolidView::Project(double x, double y, double z) const {
  const double px = x - centre_[0], py = y - centre_[1], pz = z - centre_[2];
  const double vx = rotation_[0] * px + rotation_[1] * py + rotation_[2] * pz;
  const double vy = rotation_[3] * px + rotation_[4] * py + rotation_[5] * pz;
  return {originX_ + scale_ * vx, originY_ - scale_ * vy};
}

void SolidView::Fit(const HeightField& field) {
  if (rotation_[8] == 0 && rotation_[0] == 0) BuildRotation();
  centre_ = {field.X0() + field.SizeX() / 2, field.Y0() + field.SizeY() / 2, (field.Bottom() + field.Top()) / 2};
  scale_ = 1, originX_ = 0, originY_ = 0;
  double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
  for (int c = 0; c < 8; ++c) {
    const auto p = Project(field.X0() + (c & 1 ? field.SizeX() : 0), field.Y0() + (c & 2 ? field.SizeY() : 0),
                           c & 4 ? field.Top() : field.Bottom());
    minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
    minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
  }
  const double sx = maxX - minX > 1e-12 ? 0.9 * width_ / (maxX - minX) : kInf;
  const double sy = maxY - minY > 1e-12 ? 0.9 * height_ / (maxY - minY) : kInf;
  scale_ = std::min(sx, sy);
  if (!std::isfinite(scale_) || scale_ <= 0) scale_ = 1;
  originX_ = width_ / 2.0 - scale_ * (minX + maxX) / 2;
  originY_ = height_ / 2.0 - scale_ * (minY + maxY) / 2;
  MarkAll();
}

void SolidView::MarkAll() { std::fill(marked_.begin(), marked_.end(), 1); }

bool SolidView::AnyMarked() const {
  return std::any_of(marked_.begin(), marked_.end(), [](std::uint8_t m) { return m != 0; });
}

ScreenRect SolidView::MarkCells(const HeightField& field, const CellRect& cells) {
  const ScreenRect r = Covering(field, cells);
  if (r.Empty()) return r;
  for (int ty = r.y / kTile; ty <= (r.y + r.height - 1) / kTile; ++ty)
    for (int tx = r.x / kTile; tx <= (r.x + r.width - 1) / kTile; ++tx) marked_[static_cast<std::size_t>(ty) * tilesX_ + tx] = 1;
  return r;
}

ScreenRect SolidView::Covering(const HeightField& field, const CellRect& cells) const {
  if (cells.Empty() || width_ == 0 || height_ == 0) return {};
  const double x0 = field.X0() + (cells.i0 - 1) * field.CellX(), x1 = field.X0() + (cells.i1 + 2) * field.CellX();
  const double y0 = field.Y0() + (cells.j0 - 1) * field.CellY(), y1 = field.Y0() + (cells.j1 + 2) * field.CellY();
  double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
  for (int c = 0; c < 8; ++c) {
    const auto p = Project(c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? field.Top() : field.Bottom());
    minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
    minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
  }
  const int left = static_cast<int>(std::clamp(std::floor(minX) - 1, 0.0, static_cast<double>(width_)));
  const int right = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, static_cast<double>(width_)));
  const int top = static_cast<int>(std::clamp(std::floor(minY) - 1, 0.0, static_cast<double>(height_)));
  const int bottom = static_cast<int>(std::clamp(std::ceil(maxY) + 1, 0.0, static_cast<double>(height_)));
  if (left >= right || top >= bottom) return {};
  return {left, top, right - left, bottom - top};
}

std::uint32_t SolidView::Cast(const HeightField& f, const SolidColours& colours, double px, double py) const {
  const auto& r = rotation_;
  const double vx = (px - originX_) / scale_, vy = (originY_ - py) / scale_;
  const double o[3] = {centre_[0] + vx * r[0] + vy * r[3], centre_[1] + vx * r[1] + vy * r[4],
                       centre_[2] + vx * r[2] + vy * r[5]};
  const double d[3] = {-r[6], -r[7], -r[8]};  // into the picture
  const double lo[3] = {f.X0(), f.Y0(), f.Bottom()};
  const double hi[3] = {f.X0() + f.SizeX(), f.Y0() + f.SizeY(), f.Top()};
  double tNear = -kInf, tFar = kInf;
  int enterAxis = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < 1e-12) {
      if (o[k] < lo[k] || o[k] > hi[k]) return colours.background;
      continue;
    }
    double t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) tNear = t1, enterAxis = k;
    tFar = std::min(tFar, t2);
  }
  if (tNear > tFar || enterAxis < 0) return colours.background;

  const int nx = f.Nx(), ny = f.Ny();
  const double hx = f.CellX(), hy = f.CellY();
  int i = std::clamp(static_cast<int>(std::floor((o[0] + tNear * d[0] - lo[0]) / hx)), 0, nx - 1);
  int j = std::clamp(static_cast<int>(std::floor((o[1] + tNear * d[1] - lo[1]) / hy)), 0, ny - 1);
  const int stepX = d[0] > 0 ? 1 : (d[0] < 0 ? -1 : 0);
  const int stepY = d[1] > 0 ? 1 : (d[1] < 0 ? -1 : 0);
  double tMaxX = stepX ? (lo[0] + (i + (stepX > 0)) * hx - o[0]) / d[0] : kInf;
  double tMaxY = stepY ? (lo[1] + (j + (stepY > 0)) * hy - o[1]) / d[1] : kInf;
  const double tDeltaX = stepX ? hx / std::fabs(d[0]) : kInf;
  const double tDeltaY = stepY ? hy / std::fabs(d[1]) : kInf;

  // Light from the viewer's upper left, in the stock's frame.
  const double lv[3] = {-0.35, 0.55, 0.76};
  const double ln = std::sqrt(lv[0] * lv[0] + lv[1] * lv[1] + lv[2] * lv[2]);
  const double light[3] = {(lv[0] * r[0] + lv[1] * r[3] + lv[2] * r[6]) / ln,
                           (lv[0] * r[1] + lv[1] * r[4] + lv[2] * r[7]) / ln,
                           (lv[0] * r[2] + lv[1] * r[5] + lv[2] * r[8]) / ln};
  auto lit = [&](std::uint32_t colour, double nx_, double ny_, double nz_) {
    const double n = std::sqrt(nx_ * nx_ + ny_ * ny_ + nz_ * nz_);
    const double lambert = (nx_ * light[0] + ny_ * light[1] + nz_ * light[2]) / n;
    return Shade(colour, 0.28 + 0.72 * std::max(0.0, lambert));
  };
  // Steps lower than this are a slope's terraces, not walls.
  const double step = 2 * std::max(hx, hy);
  auto top = [&](int ci, int cj) {
    const double h = f.At(ci, cj);
    const double gx = Slope(ci > 0 ? f.At(ci - 1, cj) : h, h, ci + 1 < nx ? f.At(ci + 1, cj) : h, ci > 0,
                            ci + 1 < nx, hx, step);
    const double gy = Slope(cj > 0 ? f.At(ci, cj - 1) : h, h, cj + 1 < ny ? f.At(ci, cj + 1) : h, cj > 0,
                            cj + 1 < ny, hy, step);
    const bool uncut = h >= f.Top() - f.Tolerance();
    return lit(uncut ? colours.stock : colours.cut, -gx, -gy, 1);
  };
  // A wall inside the stock faces down the heights around it (so that a
  // slanted wall is lit evenly, not in the stripes of its cells' sides).
  auto wall = [&](int ci, int cj, double faceX, double faceY) {
    auto h = [&](int a, int b) { return f.At(std::clamp(a, 0, nx - 1), std::clamp(b, 0, ny - 1)); };
    const double gx = (h(ci + 1, cj - 1) + 2 * h(ci + 1, cj) + h(ci + 1, cj + 1)) -
                      (h(ci - 1, cj - 1) + 2 * h(ci - 1, cj) + h(ci - 1, cj + 1));
    const double gy = (h(ci - 1, cj + 1) + 2 * h(ci, cj + 1) + h(ci + 1, cj + 1)) -
                      (h(ci - 1, cj - 1) + 2 * h(ci, cj - 1) + h(ci + 1, cj - 1));
    const double n = std::hypot(gx, gy);
    if (n > 0 && (-gx * d[0] - gy * d[1]) < 0) return lit(colours.cut, -gx / n, -gy / n, 0);
    return lit(colours.cut, faceX, faceY, 0);
  };

  const double zTiny = 1e-7 * (1 + std::fabs(f.Top()) + std::fabs(f.Bottom()));
  // The face the ray entered the current cell by: 0/1 a side across X/Y
  // (outer while still the box's own face), 2 the box's top or bottom.
  int face = enterAxis;
  bool outer = true;
  int prevI = i, prevJ = j;
  double tIn = tNear;
  for (;;) {
    const double tOut = std::min({tMaxX, tMaxY, tFar});
    const double h = f.At(i, j);
    if (h > f.Bottom() + zTiny) {
      const double zIn = o[2] + tIn * d[2];
      if (zIn <= h + zTiny && zIn >= f.Bottom() - zTiny) {
        if (face == 2) return d[2] < 0 ? top(i, j) : lit(colours.stock, 0, 0, -1);
        const double faceX = face == 0 ? -stepX : 0, faceY = face == 1 ? -stepY : 0;
        if (outer) return lit(colours.stock, faceX, faceY, 0);
        if (h - f.At(prevI, prevJ) < step) return top(i, j);
        return wall(i, j, faceX, faceY);
      }
      if (zIn > h && d[2] < 0) {
        if ((h - o[2]) / d[2] <= tOut) return top(i, j);
      } else if (zIn < f.Bottom() && d[2] > 0) {
        if ((f.Bottom() - o[2]) / d[2] <= tOut) return lit(colours.stock, 0, 0, -1);
      }
    }
    if (tOut >= tFar) return colours.background;
    outer = false;
    prevI = i, prevJ = j;
    if (tMaxX < tMaxY) {
      i += stepX, tIn = tMaxX, tMaxX += tDeltaX, face = 0;
      if (i < 0 || i >= nx) return colours.background;
    } else {
      j += stepY, tIn = tMaxY, tMaxY += tDeltaY, face = 1;
      if (j < 0 || j >= ny) return colours.background;
    }
  }
}

std::vector<std::uint8_t> SolidView::TakeMarks() {
  std::vector<std::uint8_t> marks(marked_.size(), 0);
  marks.swap(marked_);
  return marks;
}

void SolidView::Render(const HeightField& field, const SolidColours& colours, const std::vector<std::uint8_t>& marks) {
  if (width_ == 0 || height_ == 0 || marks.size() != static_cast<std::size_t>(tilesX_) * tilesY_) return;
  const bool hasField = field.Nx() > 0 && field.Ny() > 0;
  // Rows of tiles [from, to): each pixel is worked out alone, so rows go to
  // several threads when much is to be drawn (a new stock, a turned view).
  auto rows = [&](int from, int to) {
    for (int ty = from; ty < to; ++ty) {
      for (int tx = 0; tx < tilesX_; ++tx) {
        if (!marks[static_cast<std::size_t>(ty) * tilesX_ + tx]) continue;
        const int y1 = std::min(height_, (ty + 1) * kTile), x1 = std::min(width_, (tx + 1) * kTile);
        for (int y = ty * kTile; y < y1; ++y) {
          std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
          for (int x = tx * kTile; x < x1; ++x)
            row[x] = hasField ? Cast(field, colours, x + 0.5, y + 0.5) : colours.background;
        }
      }
    }
  };
  const auto marked = static_cast<std::size_t>(std::count(marks.begin(), marks.end(), std::uint8_t{1}));
  const int helpers = marked < kTilesForHelpers ? 0 : HelpersForDrawing();
  if (helpers <= 0) {
    rows(0, tilesY_);
    return;
  }
  // Interleaved bands of rows, so that a change in one part of the picture is shared too.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int band; (band = next.fetch_add(1)) * kBandRows < tilesY_;)
      rows(band * kBandRows, std::min(tilesY_, (band + 1) * kBandRows));
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(helpers));
  try {
    for (int k = 0; k < helpers; ++k) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Without more threads this one draws it all.
  }
  work();
  for (std::thread& t : threads) t.join();
}

}  // namespace preview
