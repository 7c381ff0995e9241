#include "tests/support/ArcPathCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>

namespace arc_path {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The stream's plane codes name the same planes; their axis bits, lowest axis first.
unsigned PlaneBits(int plane) { return plane == 1 ? 0x5u : plane == 2 ? 0x6u : 0x3u; }

std::int32_t I32(const std::string& b, std::size_t at) {
  const auto u = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
  return static_cast<std::int32_t>(u);
}
unsigned U8(const std::string& b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
double Coordinate(const std::string& b, std::size_t at) { return I32(b, at) / 1000000.0; }

bool ReadFile(const std::string& file, std::string& bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the recording " + file;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// Both streams frame their records alike; the lathe's store X negated, its tool records carry an outline.
bool ReadRecording(const std::string& file, const Point& start, bool lathe, std::vector<PathPoint>& path,
                   std::string& error) {
  path.clear();
  std::string b;
  if (!ReadFile(file, b, error)) return false;
  const double sign[3] = {1, lathe ? -1.0 : 1.0, 1};
  Point at = start;
  PathPoint first;
  first.kind = PathPoint::Rapid;
  first.at = start;
  path.push_back(first);
  std::size_t i = 0;
  while (i < b.size()) {
    const unsigned header = U8(b, i), kind = header & 0xF, n = header >> 4;
    std::size_t size = 0;
    if (kind == 1 || kind == 2) {
      size = 2 + 4 * std::size_t{n};
    } else if (kind == 3) {
      size = 4 + 4 * std::size_t{n};
    } else if (kind == 4) {
      if (!lathe) {
        size = 22;
      } else {
        if (i + 5 > b.size()) break;
        const int count = static_cast<std::int16_t>(U8(b, i + 3) | U8(b, i + 4) << 8);
        if (count < 0) {
          error = "damaged tool record" + At(i);
          return false;
        }
        size = 9 + 8 * static_cast<std::size_t>(count);
      }
    } else if (kind == 5) {
      if (i + 3 > b.size()) break;
      size = 4 + (U8(b, i + 1) | U8(b, i + 2) << 8);
    } else {
      error = "unknown record kind " + std::to_string(kind) + At(i);
      return false;
    }
    if (i + size > b.size()) {
      error = "record cut short" + At(i);
      return false;
    }
    if (kind == 1 || kind == 2 || kind == 3) {
      const unsigned mask = U8(b, i + 1) & 0x7;
      std::size_t p = i + (kind == 3 ? 4 : 2);
      PathPoint point;
      point.kind = kind == 1 ? PathPoint::Feed : kind == 2 ? PathPoint::Rapid : PathPoint::Arc;
      const Point from = at;
      for (int axis = 0; axis < 3; ++axis)
        if (mask & (1u << axis)) {
          at[static_cast<std::size_t>(axis)] = sign[axis] * Coordinate(b, p);
          p += 4;
        }
      if (kind == 3) {
        point.plane = static_cast<int>(U8(b, i + 2));
        point.counterClockwise = U8(b, i + 3) == 1;
        const unsigned bits = lathe ? 0x3u : PlaneBits(point.plane);
        point.centre = from;
        for (int axis = 0; axis < 3; ++axis)
          if (bits & (1u << axis)) {
            point.centre[static_cast<std::size_t>(axis)] += sign[axis] * Coordinate(b, p);
            p += 4;
          }
      }
      point.at = at;
      path.push_back(point);
    }
    i += size;
  }
  if (i != b.size()) {
    error = "record cut short" + At(i);
    return false;
  }
  return true;
}

double Angle(const Point& p, const Point& centre, const PlaneAxes& a) {
  return std::atan2(p[static_cast<std::size_t>(a.second)] - centre[static_cast<std::size_t>(a.second)],
                    p[static_cast<std::size_t>(a.first)] - centre[static_cast<std::size_t>(a.first)]);
}
double Radius(const Point& p, const Point& centre, const PlaneAxes& a) {
  return std::hypot(p[static_cast<std::size_t>(a.first)] - centre[static_cast<std::size_t>(a.first)],
                    p[static_cast<std::size_t>(a.second)] - centre[static_cast<std::size_t>(a.second)]);
}
// The turn from one angle to the next, the arc's way round: -pi .. pi, positive along the arc.
double Turn(double from, double to, bool clockwise) {
  double d = to - from;
  while (d > std::numbers::pi) d -= kTwoPi;
  while (d <= -std::numbers::pi) d += kTwoPi;
  return clockwise ? -d : d;
}

std::string Text(const Point& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.6f, %.6f, %.6f)", p[0], p[1], p[2]);
  return text;
}
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

bool Near(const Point& a, const Point& b, double tolerance) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tolerance)) return false;
  return true;
}

double Along(const Point& p, const PlaneAxes& a, int which) {
  return p[static_cast<std::size_t>(which == 0 ? a.first : which == 1 ? a.second : a.third)];
}

double Distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The distance of p from the straight piece a-b.
double DistanceToPiece(const Point& p, const Point& a, const Point& b) {
  double ab[3], ap[3], length = 0, along = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    ab[i] = b[i] - a[i];
    ap[i] = p[i] - a[i];
    length += ab[i] * ab[i];
    along += ab[i] * ap[i];
  }
  const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
  double d = 0;
  for (std::size_t i = 0; i < 3; ++i) d += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
  return std::sqrt(d);
}

// The point of an arc (or of the path's circle under compensation) at an angle swept from its start direction.
Point OnArc(const Point& centre, double radius, double startAngle, double swept, bool clockwise, const PlaneAxes& a,
            double third) {
  const double angle = startAngle + (clockwise ? -swept : swept);
  Point p{};
  p[static_cast<std::size_t>(a.first)] = Along(centre, a, 0) + radius * std::cos(angle);
  p[static_cast<std::size_t>(a.second)] = Along(centre, a, 1) + radius * std::sin(angle);
  p[static_cast<std::size_t>(a.third)] = third;
  return p;
}

// The recorded path along one arc: its points in order with the angle swept to each, arc records laid out in
// pieces fine enough to stand for them.
struct Trace {
  std::vector<Point> points;
  std::vector<double> swept;  // never decreasing: a step back counts as no turn
  void Add(const Point& p, double angle) {
    points.push_back(p);
    swept.push_back(swept.empty() ? angle : std::max(angle, swept.back()));
  }
};

// Every point of the programmed arc, sampled finely, is within reach of the recorded path.
bool Covered(const Trace& trace, const ArcLine& arc, double radius, double startAngle, double sweep, double reach,
             double sampleStep, std::string& fault) {
  const PlaneAxes a = AxesOf(arc.plane);
  const double travel = Along(arc.end, a, 2) - Along(arc.start, a, 2);
  const int samples = static_cast<int>(std::clamp(std::ceil(sweep / sampleStep), 16.0, 200000.0));
  for (int j = 0; j <= samples; ++j) {
    const double at = sweep * j / samples;
    const Point q =
        OnArc(arc.centre, radius, startAngle, at, arc.clockwise, a, Along(arc.start, a, 2) + travel * at / sweep);
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(trace.swept.begin(), trace.swept.end(), at) - trace.swept.begin());
    double nearest = Distance(q, trace.points.back());
    for (std::size_t piece = k >= 3 ? k - 3 : 0; piece + 1 < trace.points.size() && piece <= k + 1; ++piece)
      nearest = std::min(nearest, DistanceToPiece(q, trace.points[piece], trace.points[piece + 1]));
    if (!(nearest <= reach)) {
      fault = "the programmed arc at " + Number(at * 180 / std::numbers::pi) + " degrees " + Text(q) + " lies " +
              Number(nearest) + " from the path, where a segment allows " + Number(reach);
      return false;
    }
  }
  return true;
}

// The direction of (x, y) as the machine takes it: a component within the snap of zero is zero, so that a
// direction near an axis lies on it.
double SnappedAngle(double x, double y, double snap) {
  const bool xZero = std::fabs(x) <= snap, yZero = std::fabs(y) <= snap;
  if (xZero && yZero) return 0;
  if (xZero) return y > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  if (yZero) return x > 0 ? 0 : std::numbers::pi;
  return std::atan2(y, x);
}

// How far the machine's sweep of the arc may differ from the programmed one: by what the snap turns each end's
// direction, unless the snapped sweep is so short that the machine goes by the true directions (ends apart).
double SnapAllowance(const ArcLine& arc, const PlaneAxes& a, double radius, const CutSettings& cut) {
  double turned[2], snapped[2];
  const Point* ends[2] = {&arc.start, &arc.end};
  for (int i = 0; i < 2; ++i) {
    const double x = Along(*ends[i], a, 0) - Along(arc.centre, a, 0), y = Along(*ends[i], a, 1) - Along(arc.centre, a, 1);
    snapped[i] = SnappedAngle(x, y, cut.snap);
    turned[i] = std::fabs(Turn(std::atan2(y, x), snapped[i], false));
  }
  double snappedSweep = arc.clockwise ? snapped[0] - snapped[1] : snapped[1] - snapped[0];
  while (snappedSweep < 0) snappedSweep += kTwoPi;
  while (snappedSweep >= kTwoPi) snappedSweep -= kTwoPi;
  const double chord =
      std::hypot(Along(arc.end, a, 0) - Along(arc.start, a, 0), Along(arc.end, a, 1) - Along(arc.start, a, 1));
  if (snappedSweep * radius < cut.minDist && chord > cut.minDist) return 0;
  return turned[0] + turned[1];
}

// How a walk along an arc ended.
struct WalkEnd {
  std::optional<std::size_t> last;  // the arc's last point, when it was cut right
  std::string fault;
  bool leftAtOnce = false;          // the first move after the start already left the arc's circle
};

// Walks the arc from the point at index `from` (its start).
WalkEnd Walk(const std::vector<PathPoint>& path, std::size_t from, const ArcLine& arc, const CutSettings& cut) {
  WalkEnd result;
  std::string& fault = result.fault;
  const double tolerance = cut.tolerance;
  const PlaneAxes a = AxesOf(arc.plane);
  const std::size_t third = static_cast<std::size_t>(a.third);
  const double expectedRadius = Radius(arc.start, arc.centre, a);
  const double radius = arc.radiusFree ? Radius(path[from].at, arc.centre, a) : expectedRadius;
  const double travel = arc.end[third] - arc.start[third];
  const double slack = tolerance / std::max(radius, tolerance);  // an angle the tolerance allows
  // A start or end direction within the snap of an axis is taken as that axis: the sweep may be off by the angle
  // the snap turns it, the path may pass the end by as much, and a helix's third axis follows the sweep so found.
  const double snapped = SnapAllowance(arc, a, radius, cut);
  const double thirdReach =
      tolerance + (snapped > 0 && arc.sweep > 0 ? std::fabs(travel) * std::min(1.0, snapped / arc.sweep) : 0.0);
  const double step = std::min(StepAngle(radius, cut), kTwoPi);
  const double slope = arc.sweep > 0 ? std::fabs(travel) / (std::max(radius, tolerance) * arc.sweep) : 0.0;
  double last = Angle(path[from].at, arc.centre, a);
  const double startAngle = last;
  // Under compensation the path starts on the start's ray at its own radius.
  const double startOffset = arc.radiusFree ? Turn(Angle(arc.start, arc.centre, a), last, arc.clockwise) : 0.0;
  double swept = startOffset;
  Trace trace;
  trace.Add(path[from].at, 0);
  for (std::size_t i = from + 1; i < path.size(); ++i) {
    const PathPoint& p = path[i];
    const std::string where = "point " + std::to_string(i) + " " + Text(p.at) + ": ";
    if (p.kind == PathPoint::Rapid) {
      fault = where + "a rapid move inside the arc";
      result.leftAtOnce = i == from + 1;
      return result;
    }
    const double r = Radius(p.at, arc.centre, a);
    if (!(std::fabs(r - radius) <= tolerance)) {
      fault = where + "off the circle: radius " + Number(r) + " where it is " + Number(radius) + " about " +
              Text(arc.centre);
      result.leftAtOnce = i == from + 1;
      return result;
    }
    const double angle = Angle(p.at, arc.centre, a);
    double turn = Turn(last, angle, arc.clockwise);
    const bool record = p.kind == PathPoint::Arc;
    if (record) {
      if (!Near(p.centre, arc.centre, tolerance) && Radius(p.centre, arc.centre, a) > tolerance) {
        fault = where + "an arc record about " + Text(p.centre) + " where the centre is " + Text(arc.centre);
        return result;
      }
      if (p.counterClockwise == arc.clockwise) {
        fault = where + "an arc record turning the wrong way";
        return result;
      }
      // A record's own arc turns its way from the last point; back to where it began is a whole turn.
      if (turn < -slack) turn += kTwoPi;
      if (turn <= slack) turn += kTwoPi;
    } else if (turn < -slack && turn + kTwoPi <= step + snapped + slack &&
               swept + turn + kTwoPi <= arc.sweep + slack + snapped) {
      // A segment of more than half a turn (the step of a very small circle) seen the short way round.
      turn += kTwoPi;
    }
    if (turn < -(slack + snapped)) {
      fault = where + "turns back by " + Number(-turn * 180 / std::numbers::pi) + " degrees";
      return result;
    }
    if (record) {
      // The record's own arc, in pieces whose sagitta is far below the tolerance.
      const double piece = 2 * std::acos(std::max(-1.0, 1 - tolerance / 50 / std::max(radius, tolerance)));
      const int pieces = static_cast<int>(std::clamp(std::ceil(turn / piece), 1.0, 100000.0));
      const Point before = trace.points.back();
      for (int k = 1; k < pieces; ++k) {
        const double share = static_cast<double>(k) / pieces;
        trace.Add(OnArc(arc.centre, radius, last, turn * share, arc.clockwise, a,
                        before[third] + (p.at[third] - before[third]) * share),
                  swept - startOffset + turn * share);
      }
    }
    swept += turn;
    last = angle;
    trace.Add(p.at, swept - startOffset);
    if (swept > arc.sweep + slack + snapped) {
      fault = where + "turns past the arc's end: " + Number(swept * 180 / std::numbers::pi) + " of " +
              Number(arc.sweep * 180 / std::numbers::pi) + " degrees";
      return result;
    }
    const double share = arc.sweep > 0 ? std::clamp(swept / arc.sweep, 0.0, 1.0) : 1.0;
    const double expectedThird = arc.start[third] + travel * share;
    // How far the point lies from the helix: on a steep one a small slip along it (the recording's rounding of an
    // angle on a small circle) changes the third axis at a given angle by much more.
    if (!(std::fabs(p.at[third] - expectedThird) / std::hypot(1.0, slope) <= thirdReach)) {
      fault = where + "the third axis at " + Number(p.at[third]) + " where " + Number(share * 100) +
              "% of the sweep puts it at " + Number(expectedThird);
      return result;
    }
    Point end = arc.end;
    if (arc.radiusFree) {
      // The end on its ray at the path's radius.
      const double k = radius / std::max(expectedRadius, tolerance);
      end[static_cast<std::size_t>(a.first)] =
          arc.centre[static_cast<std::size_t>(a.first)] +
          (arc.end[static_cast<std::size_t>(a.first)] - arc.centre[static_cast<std::size_t>(a.first)]) * k;
      end[static_cast<std::size_t>(a.second)] =
          arc.centre[static_cast<std::size_t>(a.second)] +
          (arc.end[static_cast<std::size_t>(a.second)] - arc.centre[static_cast<std::size_t>(a.second)]) * k;
    }
    // Short of the whole sweep, or a point the last steps pass on the way to the end (on a small circle, or near
    // a snapped end, more than one point may lie within the tolerance of the end: the arc ends at the last).
    if (swept < arc.sweep - slack - snapped) continue;
    const bool more = i + 1 < path.size() && path[i + 1].kind != PathPoint::Rapid;
    if (!Near(p.at, end, tolerance)) {
      if (more) continue;
      fault = where + "the whole sweep ends away from the arc's end " + Text(end);
      return result;
    }
    if (more && Near(path[i + 1].at, end, tolerance)) continue;
    if (!(std::fabs(swept - arc.sweep) <= slack + snapped)) {
      fault = where + "the path sweeps " + Number(swept * 180 / std::numbers::pi) + " degrees to the arc's end, where the arc sweeps " +
              Number(arc.sweep * 180 / std::numbers::pi);
      return result;
    }
    // The other way: the programmed arc is never farther from the path than a segment's sagitta (a chord across
    // its step, and across what a snapped end adds to the last one).
    const double chord = std::min(step + snapped, kTwoPi);
    const double reach = radius * (1 - std::cos(chord / 2)) + thirdReach + tolerance;
    const double sampleStep = std::max(step / 8, 1e-4);
    if (!Covered(trace, arc, radius, startAngle, arc.sweep - startOffset, reach, sampleStep, fault)) return result;
    result.last = i;
    return result;
  }
  fault = "the path ends after " + Number(swept * 180 / std::numbers::pi) + " of " +
          Number(arc.sweep * 180 / std::numbers::pi) + " degrees";
  return result;
}

// Whether a point can be the arc's start: the start itself, or (under compensation) a point on its ray.
bool StartsHere(const PathPoint& p, const ArcLine& arc, double tolerance) {
  if (!arc.radiusFree) return Near(p.at, arc.start, tolerance);
  const PlaneAxes a = AxesOf(arc.plane);
  const std::size_t third = static_cast<std::size_t>(a.third);
  const double r = Radius(p.at, arc.centre, a);
  if (r <= tolerance || !(std::fabs(p.at[third] - arc.start[third]) <= tolerance)) return false;
  return std::fabs(Turn(Angle(arc.start, arc.centre, a), Angle(p.at, arc.centre, a), false)) * r <= tolerance;
}

}  // namespace

bool ReadMillRecording(const std::string& file, const Point& start, std::vector<PathPoint>& path, std::string& error) {
  return ReadRecording(file, start, false, path, error);
}

bool ReadLatheRecording(const std::string& file, const Point& start, std::vector<PathPoint>& path,
                        std::string& error) {
  return ReadRecording(file, start, true, path, error);
}

PlaneAxes AxesOf(int plane) {
  switch (plane) {
    case 1: return {2, 0, 1};
    case 2: return {1, 2, 0};
    default: return {0, 1, 2};
  }
}

double SweepOf(const ArcLine& arc) {
  const PlaneAxes a = AxesOf(arc.plane);
  if (std::hypot(Along(arc.end, a, 0) - Along(arc.start, a, 0), Along(arc.end, a, 1) - Along(arc.start, a, 1)) <=
      0.0001)
    return kTwoPi;
  const double from = Angle(arc.start, arc.centre, a), to = Angle(arc.end, arc.centre, a);
  double sweep = arc.clockwise ? from - to : to - from;
  while (sweep < 0) sweep += kTwoPi;
  while (sweep >= kTwoPi) sweep -= kTwoPi;
  return sweep;
}

Point CentreOfRadius(int plane, bool clockwise, const Point& start, const Point& end, double r) {
  const PlaneAxes a = AxesOf(plane);
  const double ca = Along(end, a, 0) - Along(start, a, 0), cb = Along(end, a, 1) - Along(start, a, 1);
  const double length = std::hypot(ca, cb), half = length / 2;
  // (R - half)(R + half) keeps its digits where R is a hair over half the chord.
  const double excess = std::fabs(r) - half;
  const double h = excess > 0 ? std::sqrt(excess * (std::fabs(r) + half)) : 0.0;
  // Left of the chord (its direction turned counter-clockwise) for a counter-clockwise arc the short way round.
  const double side = (clockwise ? -h : h) * (r < 0 ? -1.0 : 1.0);
  Point centre{};
  centre[static_cast<std::size_t>(a.first)] = (Along(start, a, 0) + Along(end, a, 0)) / 2 - side * cb / length;
  centre[static_cast<std::size_t>(a.second)] = (Along(start, a, 1) + Along(end, a, 1)) / 2 + side * ca / length;
  return centre;
}

double StepAngle(double radius, const CutSettings& cut) {
  const double degrees = cut.resolution > 0 ? cut.resolution : -cut.resolution / std::max(radius, 1e-9);
  return degrees * std::numbers::pi / 180;
}

std::vector<std::string> CheckArcPath(const std::vector<PathPoint>& path, const std::vector<ArcLine>& arcs,
                                      const CutSettings& cut) {
  const double tolerance = cut.tolerance;
  std::vector<std::string> faults;
  std::size_t cursor = 0;
  for (const ArcLine& arc : arcs) {
    // The arc is cut from the first place the start appears, unless the path only passes through it there (its
    // next move leaves the circle): then from the next.
    std::string first;
    std::optional<std::size_t> end;
    for (std::size_t i = cursor; i < path.size() && !end; ++i) {
      if (!StartsHere(path[i], arc, tolerance)) continue;
      WalkEnd walk = Walk(path, i, arc, cut);
      end = walk.last;
      if (!end && first.empty()) first = walk.fault;
      if (!end && !walk.leftAtOnce) break;
    }
    if (!end) {
      faults.push_back(arc.label + ": " +
                       (first.empty() ? "its start " + Text(arc.start) + " is not on the path" : first));
      continue;
    }
    cursor = *end;
  }
  return faults;
}

double PathLength(const Point& start, const std::vector<PathPoint>& path) {
  double length = 0;
  Point from = start;
  for (const PathPoint& p : path) {
    if (p.kind == PathPoint::Arc) {
      ArcLine arc;
      arc.plane = p.plane;
      arc.clockwise = !p.counterClockwise;
      arc.start = from;
      arc.end = p.at;
      arc.centre = p.centre;
      const PlaneAxes a = AxesOf(p.plane);
      const double r = Radius(from, p.centre, a);
      const double third = p.at[static_cast<std::size_t>(a.third)] - from[static_cast<std::size_t>(a.third)];
      length += std::hypot(r * SweepOf(arc), third);
    } else {
      length += std::hypot(p.at[0] - from[0], p.at[1] - from[1], p.at[2] - from[2]);
    }
    from = p.at;
  }
  return length;
}

namespace {

// The words of one program line: letters with their numbers, up to a comment.
struct Words {
  double value[26] = {};
  bool given[26] = {};
  std::vector<double> g, m;
};

bool ReadWords(const std::string& line, Words& w, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    if (c == '(' || c == ';' || c == '%') break;  // the rest of the line is a comment
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c < 'A' || c > 'Z') {
      error = "cannot read '" + line + "'";
      return false;
    }
    const char* begin = line.c_str() + i + 1;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) {
      error = "a letter without a number in '" + line + "'";
      return false;
    }
    i = static_cast<std::size_t>(end - line.c_str());
    if (c == 'G')
      w.g.push_back(v);
    else if (c == 'M')
      w.m.push_back(v);
    else {
      w.value[c - 'A'] = v;
      w.given[c - 'A'] = true;
    }
  }
  return true;
}

bool Is(double code, double wanted) { return std::fabs(code - wanted) < 1e-6; }

}  // namespace

bool ArcLinesOfProgram(const std::string& text, const Point& start, std::vector<ArcLine>& arcs, std::string& error) {
  arcs.clear();
  Point at = start;
  bool known[3] = {true, true, true};
  int motion = 1, plane = 0;
  bool absolute = true, absoluteCentres = false, compensated = false;
  double unit = 1.0;
  Point lastCentre = start;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    Words w;
    if (!ReadWords(line, w, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    bool lost = false;
    for (double g : w.g) {
      if (Is(g, 0) || Is(g, 1) || Is(g, 2) || Is(g, 3)) motion = static_cast<int>(std::lround(g));
      else if (Is(g, 17) || Is(g, 18) || Is(g, 19)) plane = static_cast<int>(std::lround(g)) - 17;
      else if (Is(g, 20)) unit = 1.0;
      else if (Is(g, 21)) unit = 1 / 25.4;
      else if (Is(g, 90)) absolute = true;
      else if (Is(g, 91)) absolute = false;
      else if (Is(g, 90.1)) absoluteCentres = true;
      else if (Is(g, 91.1)) absoluteCentres = false;
      else if (Is(g, 40)) compensated = false;
      else if (Is(g, 41) || Is(g, 42)) compensated = true;
      else if (Is(g, 94) || Is(g, 61) || Is(g, 64) || Is(g, 80) || Is(g, 98) || Is(g, 99) || Is(g, 49) || Is(g, 4)) {
      } else {
        lost = true;  // cycles, offsets, transforms, machine moves: not followed
      }
    }
    for (double m : w.m)
      if (Is(m, 98) || Is(m, 99) || Is(m, 6) || Is(m, 47)) lost = true;
    if (w.given['O' - 'A'] || w.given['N' - 'A'] || w.given['P' - 'A']) lost = true;
    if (lost) {
      known[0] = known[1] = known[2] = false;
      continue;
    }
    Point end = at;
    bool moves = false;
    for (int axis = 0; axis < 3; ++axis) {
      const int letter = "XYZ"[axis] - 'A';
      if (!w.given[letter]) continue;
      moves = true;
      const double v = w.value[letter] * unit;
      if (absolute) {
        end[static_cast<std::size_t>(axis)] = v;
        known[axis] = true;
      } else {
        end[static_cast<std::size_t>(axis)] += v;
      }
    }
    const bool centreWords = w.given['I' - 'A'] || w.given['J' - 'A'] || w.given['K' - 'A'];
    if ((motion == 2 || motion == 3) && (moves || centreWords)) {
      const PlaneAxes a = AxesOf(plane);
      const int firstLetter = "XZY"[plane] - 'A', secondLetter = "YXZ"[plane] - 'A';
      const bool namesPlane = !moves || w.given[firstLetter] || w.given[secondLetter];
      if (namesPlane) {
        if (!known[0] || !known[1] || !known[2]) {
          error = "line " + std::to_string(number) + ": an arc from a position this reader cannot follow";
          return false;
        }
        ArcLine arc;
        arc.label = "line " + std::to_string(number) + " \"" + line + "\"";
        arc.plane = plane;
        arc.clockwise = motion == 2;
        arc.start = at;
        arc.end = end;
        arc.radiusFree = compensated;
        if (w.given['R' - 'A']) {
          if (compensated) {
            error = "line " + std::to_string(number) + ": arcs by radius under compensation are not worked out here";
            return false;
          }
          arc.centre = CentreOfRadius(plane, arc.clockwise, at, end, w.value['R' - 'A'] * unit);
          arc.sweep = SweepOf(arc);
          arcs.push_back(arc);
          at = end;
          continue;
        }
        // I, J, K name the centre along X, Y, Z.
        Point centre = at;
        for (int axis = 0; axis < 3; ++axis) {
          const int letter = "IJK"[axis] - 'A';
          const std::size_t k = static_cast<std::size_t>(axis);
          if (axis != a.first && axis != a.second) {
            centre[k] = 0;
            continue;
          }
          if (absoluteCentres && absolute)
            centre[k] = w.given[letter] ? w.value[letter] * unit : lastCentre[k];
          else
            centre[k] = at[k] + (w.given[letter] ? w.value[letter] * unit : 0.0);
        }
        lastCentre = centre;
        centre[static_cast<std::size_t>(a.third)] = 0;
        arc.centre = centre;
        arc.sweep = SweepOf(arc);
        arcs.push_back(arc);
      }
    }
    at = end;
  }
  return true;
}

}  // namespace arc_path
