#include "preview/SweptCut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace preview {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoPi = 2 * std::numbers::pi;

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

double IntoTurn(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Whether every point of the rectangle x0..x1 by y0..y1 lies farther than
// margin from a path whose points lie within box (held out by the tool's
// radius) all round: some rectangles that far are missed (one more tile
// looked at in vain), none nearer is taken.
bool BoxApart(const std::array<double, 4>& box, double radius, double x0, double x1, double y0, double y1,
              double margin) {
  const double dx = std::max({0.0, x0 - (box[1] - radius), (box[0] + radius) - x1});
  const double dy = std::max({0.0, y0 - (box[3] - radius), (box[2] + radius) - y1});
  return dx * dx + dy * dy > margin * margin;
}

// A straight move of the tip from a to b.
class LineMove {
 public:
  LineMove(const ToolShape& tool, const Point3& a, const Point3& b) : tool_(tool), a_(a) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    length_ = Length(dx, dy);
    dz_ = b[2] - a[2];
    level_ = std::fabs(dz_) <= 1e-12;
    zLow_ = std::min(a[2], b[2]);
    if (length_ > 1e-12) {
      // One division for the three: a move costs little more than its cells.
      const double inverse = 1 / length_;
      ux_ = dx * inverse, uy_ = dy * inverse;
      if (std::fabs(uy_) > 1e-12) inverseUy_ = length_ / dy;
      slope_ = dz_ * inverse;
    }
    const double r = tool.Radius();
    box_ = {std::min(a[0], b[0]) - r, std::max(a[0], b[0]) + r, std::min(a[1], b[1]) - r, std::max(a[1], b[1]) + r};
  }

  const std::array<double, 4>& Box() const { return box_; }
  // The lowest the tool's underside comes anywhere.
  double Floor() const { return zLow_; }
  // The y extent of the points within margin of the path.
  void ColumnSpan(double margin, double& y0, double& y1) const {
    const double by = a_[1] + uy_ * length_;
    y0 = std::min(a_[1], by) - margin, y1 = std::max(a_[1], by) + margin;
  }

  // The x extent of the points within margin of the path whose y lies in
  // [y0, y1]; false when there are none.
  bool RowSpan(double y0, double y1, double margin, double& x0, double& x1) const {
    const double ay = a_[1], by = a_[1] + uy_ * length_;
    const double lo = y0 - margin, hi = y1 + margin;
    if (std::max(ay, by) < lo || std::min(ay, by) > hi) return false;
    double t0 = 0, t1 = length_;
    if (std::fabs(uy_) > 1e-12) {
      t0 = (lo - ay) * inverseUy_, t1 = (hi - ay) * inverseUy_;
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.0), t1 = std::min(t1, length_);
    }
    const double xa = a_[0] + ux_ * t0, xb = a_[0] + ux_ * t1;
    x0 = std::min(xa, xb) - margin, x1 = std::max(xa, xb) + margin;
    return true;
  }

  bool Apart(double x0, double x1, double y0, double y1, double margin) const {
    return BoxApart(box_, tool_.Radius(), x0, x1, y0, y1, margin);
  }

  // Whether the path passes within margin (no square root: asked for every
  // tile near a move).
  bool Within(double x, double y, double margin) const {
    const double px = x - a_[0], py = y - a_[1];
    const double s = length_ <= 1e-12 ? 0 : std::clamp(px * ux_ + py * uy_, 0.0, length_);
    const double ex = px - s * ux_, ey = py - s * uy_;
    return ex * ex + ey * ey <= margin * margin;
  }

  double BottomAt(double x, double y, double above) const {
    const double R = tool_.Radius();
    const double px = x - a_[0], py = y - a_[1];
    if (length_ <= 1e-12) {
      const double r2 = px * px + py * py;
      return r2 > R * R ? kInf : zLow_ + tool_.ProfileOfSquare(r2);
    }
    const double s = px * ux_ + py * uy_;
    const double across = px * uy_ - py * ux_;
    const double d2 = across * across;
    if (d2 > R * R) return kInf;
    if (level_) {
      const double w = s < 0 ? s : (s > length_ ? s - length_ : 0);
      const double r2 = d2 + w * w;
      // Most cells a pass looks at again lie where the tool cannot lower them.
      if (r2 > R * R || !tool_.MayDipBelow(r2, above - a_[2])) return kInf;
      return a_[2] + tool_.ProfileOfSquare(r2);
    }
    const double d = std::fabs(across);
    // Along the track u (0..length) the tip is at a.z + slope u; w = u - s.
    const double half = std::sqrt(std::max(0.0, R * R - d * d));
    const double lo = std::max(0.0, s - half) - s, hi = std::min(length_, s + half) - s;
    if (lo > hi) return kInf;
    return a_[2] + slope_ * s + tool_.LowestAlongRamp(slope_, d, lo, hi);
  }

 private:
  const ToolShape& tool_;
  Point3 a_;
  double length_ = 0, dz_ = 0, zLow_ = 0, ux_ = 1, uy_ = 0, inverseUy_ = 0, slope_ = 0;
  bool level_ = true;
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
  double Floor() const { return z_; }
  void ColumnSpan(double, double& y0, double& y1) const { y0 = box_[2], y1 = box_[3]; }

  bool RowSpan(double, double, double, double& x0, double& x1) const {
    x0 = box_[0], x1 = box_[1];
    return true;
  }

  double Distance(double x, double y) const {
    const double dx = x - cx_, dy = y - cy_;
    const double angle = std::atan2(dy, dx);
    const double travelled = IntoTurn(sweep_ >= 0 ? angle - start_ : start_ - angle);
    if (travelled <= std::fabs(sweep_)) return std::fabs(Length(dx, dy) - radius_);
    return std::min(Length(x - sx_, y - sy_), Length(x - ex_, y - ey_));
  }

  bool Within(double x, double y, double margin) const { return Distance(x, y) <= margin; }
  bool Apart(double x0, double x1, double y0, double y1, double margin) const {
    return BoxApart(box_, tool_.Radius(), x0, x1, y0, y1, margin);
  }

  double BottomAt(double x, double y, double) const {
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
  if (bands_.All()) {
    CutRows(move, cells, changed);
    return changed;
  }
  // This cut's bands among those the move's rows cross, each on its own.
  constexpr int B = HeightField::kBandRows;
  for (int b = std::max(bands_.first, cells.j0 / B); b <= bands_.last && b * B <= cells.j1; ++b) {
    CellRect band = cells;
    band.j0 = std::max(cells.j0, b * B), band.j1 = std::min(cells.j1, b * B + B - 1);
    CutRows(move, band, changed);
  }
  return changed;
}

template <class Move>
void SweptCut::CutRows(const Move& move, const CellRect& cells, CellRect& changed) {
  HeightField& f = field_;
  constexpr int T = HeightField::kTile;
  const double tolerance = f.Tolerance();
  const double radius = tool_.Radius();
  const double floor = move.Floor() + tolerance;
  if (!(static_cast<double>(f.HighestOver(cells)) > floor)) return;
  // A short move looks at a dozen tiles and cuts in one or none: the loops
  // over them keep their bounds and the row's centres at hand.
  const int tjLast = cells.j1 / T;
  for (int tj = cells.j0 / T; tj <= tjLast; ++tj) {
    const int j0 = std::max(cells.j0, tj * T), j1 = std::min(cells.j1, tj * T + T - 1);
    const double y0 = f.CentreY(j0), y1 = f.CentreY(j1);
    // Only the tiles of this row that the tool can reach.
    double xa, xb;
    if (!move.RowSpan(y0, y1, radius, xa, xb)) continue;
    const int ia = std::max(cells.i0, f.CellAtOrAboveX(xa)), ib = std::min(cells.i1, f.CellAtOrAboveX(xb));
    if (ia > ib) continue;
    const double cy = (y0 + y1) / 2, hy = (j1 - j0) * f.CellY() / 2;
    const float* highest = f.TileMaxRow(tj);
    const int tiLast = ib / T;
    for (int ti = ia / T; ti <= tiLast; ++ti) {
      // Mostly the tile lies as low as the tool goes already.
      if (!(static_cast<double>(highest[ti]) > floor)) continue;
      const int i0 = std::max(cells.i0, ti * T), i1 = std::min(cells.i1, ti * T + T - 1);
      const double cx = (f.CentreX(i0) + f.CentreX(i1)) / 2, hx = (i1 - i0) * f.CellX() / 2;
      // Cells farther from the path than the tool's underside stays below the
      // tile's highest cell cannot be lowered; a tile none of whose cells lies
      // that near is passed by (with a hair to spare for rounding: a tile
      // looked at in vain costs only time).
      const double tileHighest = static_cast<double>(highest[ti]);
      const double reach = std::min(radius, tool_.ReachWithin(tileHighest - tolerance - move.Floor()));
      if (reach < 0 || !move.Within(cx, cy, reach + Length(hx, hy) + 1e-9)) continue;
      // The same for the tile's own rectangle, which a short move's footprint
      // mostly only grazes (a reach too short to spare a hair is left to the
      // rows).
      if (reach > 1e-6 && move.Apart(cx - hx, cx + hx, cy - hy, cy + hy, reach + 1e-9)) continue;
      double ya, yb;
      move.ColumnSpan(reach, ya, yb);
      CellRect near = cells;
      near.j0 = std::max(cells.j0, f.CellAtOrAboveY(ya));
      near.j1 = std::min(cells.j1, f.CellAtOrAboveY(yb));
      f.CutTile(
          ti, tj, near,
          [&move, &f, this, reach, tolerance, tileHighest](double y, double highest, int& from, int& to) {
            // A row holding the tile's highest cell reaches as far as the tile.
            const double rowReach =
                highest >= tileHighest ? reach : std::min(reach, tool_.ReachWithin(highest - tolerance - move.Floor()));
            double x0, x1;
            if (rowReach < 0 || !move.RowSpan(y, y, rowReach, x0, x1)) return false;
            from = std::max(from, f.CellAtOrAboveX(x0)), to = std::min(to, f.CellAtOrAboveX(x1));
            return from <= to;
          },
          [&move](double x, double y, double above) { return move.BottomAt(x, y, above); }, move.Floor(), changed,
          *tally_);
    }
  }
}

CellRect SweptCut::Counted(const CellRect& changed) {
  if (tally_ == &ownTally_) field_.Count(ownTally_), ownTally_ = CutTally();
  return changed;
}

CellRect SweptCut::CutLine(const Point3& from, const Point3& to) { return Cut(LineMove(tool_, from, to)); }

CellRect SweptCut::Line(const Point3& from, const Point3& to) { return Counted(CutLine(from, to)); }

CellRect SweptCut::Arc(const Point3& from, const Point3& to, const Point3& centre, int plane, bool ccw) {
  int a, b, n;
  PlaneAxes(plane, a, b, n);
  const double ra = Length(from[a] - centre[a], from[b] - centre[b]);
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
    if (Length(onCircle[0] - to[0], onCircle[1] - to[1]) > 1e-9) changed.Add(CutLine(onCircle, to));
    return Counted(changed);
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
    changed.Add(CutLine(last, p));
    last = p;
  }
  return Counted(changed);
}

}  // namespace preview
