#include "preview/SweptCut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace preview {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoPi = 2 * std::numbers::pi;

double IntoTurn(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// A straight move of the tip from a to b.
class LineMove {
 public:
  LineMove(const ToolShape& tool, const Point3& a, const Point3& b) : tool_(tool), a_(a) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    length_ = std::hypot(dx, dy);
    dz_ = b[2] - a[2];
    zLow_ = std::min(a[2], b[2]);
    if (length_ > 1e-12) {
      ux_ = dx / length_, uy_ = dy / length_;
      slope_ = dz_ / length_;
    }
    const double r = tool.Radius();
    box_ = {std::min(a[0], b[0]) - r, std::max(a[0], b[0]) + r, std::min(a[1], b[1]) - r, std::max(a[1], b[1]) + r};
  }

  const std::array<double, 4>& Box() const { return box_; }

  double Distance(double x, double y) const {
    const double px = x - a_[0], py = y - a_[1];
    if (length_ <= 1e-12) return std::hypot(px, py);
    const double s = std::clamp(px * ux_ + py * uy_, 0.0, length_);
    return std::hypot(px - s * ux_, py - s * uy_);
  }

  double LowerBound(double x, double y, double halfDiagonal) const {
    const double d = std::max(0.0, Distance(x, y) - halfDiagonal);
    return d > tool_.Radius() ? kInf : zLow_ + tool_.Profile(d);
  }

  double BottomAt(double x, double y) const {
    const double R = tool_.Radius();
    const double px = x - a_[0], py = y - a_[1];
    if (length_ <= 1e-12) {
      const double r = std::hypot(px, py);
      return r > R ? kInf : zLow_ + tool_.Profile(r);
    }
    const double s = px * ux_ + py * uy_;
    const double d = std::fabs(px * uy_ - py * ux_);
    if (d > R) return kInf;
    if (std::fabs(dz_) <= 1e-12) {
      const double w = s - std::clamp(s, 0.0, length_);
      const double r = std::sqrt(d * d + w * w);
      return r > R ? kInf : a_[2] + tool_.Profile(r);
    }
    // Along the track u (0..length) the tip is at a.z + slope u; w = u - s.
    const double half = std::sqrt(std::max(0.0, R * R - d * d));
    const double lo = std::max(0.0, s - half) - s, hi = std::min(length_, s + half) - s;
    if (lo > hi) return kInf;
    return a_[2] + slope_ * s + tool_.LowestAlongRamp(slope_, d, lo, hi);
  }

 private:
  const ToolShape& tool_;
  Point3 a_;
  double length_ = 0, dz_ = 0, zLow_ = 0, ux_ = 1, uy_ = 0, slope_ = 0;
  std::array<double, 4> box_;
};

// An arc in the XY plane at one height.
class FlatArcMove {
 public:
  FlatArcMove(const ToolShape& tool, double cx, double cy, double radius, double start, double sweep, double z)
      : tool_(tool), cx_(cx), cy_(cy), radius_(radius), start_(start), sweep_(sweep), z_(z) {
    sx_ = cx + radius * std::cos(start), sy_ = cy + radius * std::sin(start);
    ex_ = cx + radius * std::cos(start + sweep), ey_ = cy + radius * std::sin(start + sweep);
    const double r = radius + tool.Radius();
    box_ = {cx - r, cx + r, cy - r, cy + r};
  }

  const std::array<double, 4>& Box() const { return box_; }

  double Distance(double x, double y) const {
    const double dx = x - cx_, dy = y - cy_;
    const double angle = std::atan2(dy, dx);
    const double travelled = IntoTurn(sweep_ >= 0 ? angle - start_ : start_ - angle);
    if (travelled <= std::fabs(sweep_)) return std::fabs(std::hypot(dx, dy) - radius_);
    return std::min(std::hypot(x - sx_, y - sy_), std::hypot(x - ex_, y - ey_));
  }

  double LowerBound(double x, double y, double halfDiagonal) const {
    const double d = std::max(0.0, Distance(x, y) - halfDiagonal);
    return d > tool_.Radius() ? kInf : z_ + tool_.Profile(d);
  }

  double BottomAt(double x, double y) const {
    const double d = Distance(x, y);
    return d > tool_.Radius() ? kInf : z_ + tool_.Profile(d);
  }

 private:
  const ToolShape& tool_;
  double cx_, cy_, radius_, start_, sweep_, z_;
  double sx_, sy_, ex_, ey_;
  std::array<double, 4> box_;
};

// The plane's first and second axes and the one out of it.
void PlaneAxes(int plane, int& a, int& b, int& n) {
  switch (plane) {
    case 1:
      a = 2, b = 0, n = 1;
      break;
    case 2:
      a = 1, b = 2, n = 0;
      break;
    default:
      a = 0, b = 1, n = 2;
      break;
  }
}

}  // namespace

template <class Move>
CellRect SweptCut::Cut(const Move& move) {
  CellRect changed;
  HeightField& f = field_;
  if (tool_.Radius() <= 0) return changed;
  const auto& box = move.Box();
  CellRect cells;
  cells.i0 = std::max(0, f.CellAtOrAboveX(box[0]));
  cells.i1 = std::min(f.Nx() - 1, f.CellAtOrAboveX(box[1]) - 1);
  cells.j0 = std::max(0, f.CellAtOrAboveY(box[2]));
  cells.j1 = std::min(f.Ny() - 1, f.CellAtOrAboveY(box[3]) - 1);
  // A cell centre exactly on the box's far edge belongs to it too.
  if (cells.i1 + 1 < f.Nx() && f.CentreX(cells.i1 + 1) <= box[1]) ++cells.i1;
  if (cells.j1 + 1 < f.Ny() && f.CentreY(cells.j1 + 1) <= box[3]) ++cells.j1;
  if (cells.Empty()) return changed;
  constexpr int T = HeightField::kTile;
  const double tolerance = f.Tolerance();
  for (int tj = cells.j0 / T; tj <= cells.j1 / T; ++tj) {
    const int j0 = std::max(cells.j0, tj * T), j1 = std::min(cells.j1, tj * T + T - 1);
    const double cy = (f.CentreY(j0) + f.CentreY(j1)) / 2, hy = (j1 - j0) * f.CellY() / 2;
    for (int ti = cells.i0 / T; ti <= cells.i1 / T; ++ti) {
      const int i0 = std::max(cells.i0, ti * T), i1 = std::min(cells.i1, ti * T + T - 1);
      const double cx = (f.CentreX(i0) + f.CentreX(i1)) / 2, hx = (i1 - i0) * f.CellX() / 2;
      const double bound = move.LowerBound(cx, cy, std::hypot(hx, hy));
      if (!(static_cast<double>(f.TileMax(ti, tj)) > bound + tolerance)) continue;
      f.CutTile(ti, tj, cells, [&move](double x, double y) { return move.BottomAt(x, y); }, changed);
    }
  }
  return changed;
}

CellRect SweptCut::Line(const Point3& from, const Point3& to) { return Cut(LineMove(tool_, from, to)); }

CellRect SweptCut::Arc(const Point3& from, const Point3& to, const Point3& centre, int plane, bool ccw) {
  int a, b, n;
  PlaneAxes(plane, a, b, n);
  const double ra = std::hypot(from[a] - centre[a], from[b] - centre[b]);
  if (ra <= 1e-12) return Line(from, to);
  const double start = std::atan2(from[b] - centre[b], from[a] - centre[a]);
  const double end = std::atan2(to[b] - centre[b], to[a] - centre[a]);
  double sweep = IntoTurn(ccw ? end - start : start - end);
  if (sweep <= 1e-12) sweep = kTwoPi;
  if (!ccw) sweep = -sweep;

  if (plane == 0 && std::fabs(to[2] - from[2]) <= 1e-12) {
    CellRect changed = Cut(FlatArcMove(tool_, centre[0], centre[1], ra, start, sweep, from[2]));
    // An end off the circle (a rounded centre) is reached straight.
    const Point3 onCircle{centre[0] + ra * std::cos(start + sweep), centre[1] + ra * std::sin(start + sweep), from[2]};
    if (std::hypot(onCircle[0] - to[0], onCircle[1] - to[1]) > 1e-9) changed.Add(Line(onCircle, to));
    return changed;
  }

  // Straight pieces whose middles stray at most a quarter of a cell.
  const double tolerance = std::min(field_.CellX(), field_.CellY()) / 4;
  const double step = tolerance < ra ? 2 * std::acos(1 - tolerance / ra) : std::numbers::pi / 2;
  const int pieces = static_cast<int>(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, 100000.0));
  CellRect changed;
  Point3 last = from;
  for (int k = 1; k <= pieces; ++k) {
    Point3 p = to;
    if (k < pieces) {
      const double t = static_cast<double>(k) / pieces;
      const double angle = start + sweep * t;
      p[a] = centre[a] + ra * std::cos(angle);
      p[b] = centre[b] + ra * std::sin(angle);
      p[n] = from[n] + (to[n] - from[n]) * t;
    }
    changed.Add(Line(last, p));
    last = p;
  }
  return changed;
}

}  // namespace preview
