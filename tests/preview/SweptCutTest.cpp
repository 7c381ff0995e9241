#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "preview/HeightField.h"
#include "preview/SweptCut.h"
#include "preview/ToolShape.h"

namespace preview {
namespace {

constexpr double kPi = std::numbers::pi;

// A 4 x 2 x 1 inch stock whose top is at 0, 400 cells along X (0.01-inch cells).
struct Stock {
  HeightField field;
  Stock(int cells = 400) { EXPECT_TRUE(field.Reset(0, 0, -1, 4, 2, 1, cells)); }
  // The height of the cell whose centre is nearest to (x, y).
  double At(double x, double y) const {
    const int i = static_cast<int>(std::floor((x - field.X0()) / field.CellX()));
    const int j = static_cast<int>(std::floor((y - field.Y0()) / field.CellY()));
    return field.At(i, j);
  }
  std::vector<float> Heights() const {
    std::vector<float> h;
    for (int j = 0; j < field.Ny(); ++j)
      for (int i = 0; i < field.Nx(); ++i) h.push_back(field.At(i, j));
    return h;
  }
};

ToolShape Flat(double d) { return ToolShape::FromRecord(1, d, 0, 90); }
ToolShape Ball(double d) { return ToolShape::FromRecord(2, d, 0, 90); }
ToolShape BullNose(double d, double corner) { return ToolShape::FromRecord(3, d, corner, 90); }
ToolShape Drill(double d, double tipAngle) { return ToolShape::FromRecord(4, d, 0, tipAngle); }

TEST(PreviewHeightField, CellsCoverTheStockAndStartAtItsTop) {
  HeightField f;
  ASSERT_TRUE(f.Reset(1, -2, -1.5, 3, 2, 1.5, 300));
  EXPECT_EQ(f.Nx(), 300);
  EXPECT_EQ(f.Ny(), 200);
  EXPECT_DOUBLE_EQ(f.SizeX(), 3);
  EXPECT_DOUBLE_EQ(f.SizeY(), 2);
  EXPECT_DOUBLE_EQ(f.Top(), 0);
  EXPECT_FLOAT_EQ(f.At(123, 45), 0);
  EXPECT_DOUBLE_EQ(f.RemovedVolume(), 0);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_FALSE(f.Reset(0, 0, 0, bad, 1, 1, 100)) << bad;
  // A stock far narrower than a cell still gets one cell across.
  ASSERT_TRUE(f.Reset(0, 0, 0, 5, 0.001, 1, 100));
  EXPECT_EQ(f.Ny(), 1);
}

// A stock whose sides are not whole tiles: a cut across its far corner must
// lower exactly the cells under the tool, the last partial row and column too.
TEST(PreviewHeightField, CutThroughPartialTilesLowersExactlyTheCellsUnderTheTool) {
  HeightField f;
  ASSERT_TRUE(f.Reset(0, 0, -1, 3.7, 2.3, 1, 37));
  ASSERT_EQ(f.Nx(), 37);
  ASSERT_EQ(f.Ny(), 23);
  const ToolShape tool = Flat(0.9);
  const Point3 a{1.5, 0.9, -0.5}, b{3.7, 2.3, -0.5};
  SweptCut(f, tool).Line(a, b);
  double removed = 0;
  for (int j = 0; j < f.Ny(); ++j) {
    for (int i = 0; i < f.Nx(); ++i) {
      const double x = f.CentreX(i), y = f.CentreY(j);
      const double t = std::clamp(((x - a[0]) * (b[0] - a[0]) + (y - a[1]) * (b[1] - a[1])) /
                                      ((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1])),
                                  0.0, 1.0);
      const double d = std::hypot(x - a[0] - t * (b[0] - a[0]), y - a[1] - t * (b[1] - a[1]));
      const float want = d <= tool.Radius() ? -0.5f : 0.0f;
      EXPECT_FLOAT_EQ(f.At(i, j), want) << "cell " << i << "," << j;
      removed += -want;
    }
  }
  EXPECT_GT(removed, 0);
  EXPECT_NEAR(f.RemovedVolume(), removed * f.CellX() * f.CellY(), 1e-9);
}

TEST(PreviewSweptCut, FlatSlotHasTheToolsWidthAndDepthAndAFlatFloor) {
  Stock s;
  const ToolShape tool = Flat(0.5);
  SweptCut cut(s.field, tool);
  // Two passes 0.3 apart (less than the diameter): one floor, no ridge between.
  cut.Line({0.5, 0.8, 0.1}, {0.5, 0.8, -0.2});  // plunge
  cut.Line({0.5, 0.8, -0.2}, {3.5, 0.8, -0.2});
  cut.Line({3.5, 0.8, -0.2}, {3.5, 1.1, -0.2});
  cut.Line({3.5, 1.1, -0.2}, {0.5, 1.1, -0.2});
  for (double x = 0.5; x <= 3.5; x += 0.05) {
    for (double y = 0.555; y <= 1.345; y += 0.01) EXPECT_NEAR(s.At(x, y), -0.2, 1e-6) << x << "," << y;
    EXPECT_NEAR(s.At(x, 0.545), 0, 1e-6) << "beyond the tool's edge at " << x;
    EXPECT_NEAR(s.At(x, 1.355), 0, 1e-6) << "beyond the tool's edge at " << x;
  }
  // The slot's ends are the tool's half circles.
  EXPECT_NEAR(s.At(0.255, 0.8), -0.2, 1e-6);
  EXPECT_NEAR(s.At(0.245, 0.8), 0, 1e-6);
  EXPECT_NEAR(s.At(0.5 - 0.24 * std::cos(kPi / 4), 0.8 - 0.24 * std::sin(kPi / 4)), -0.2, 1e-6);
  EXPECT_NEAR(s.At(0.5 - 0.26 * std::cos(kPi / 4), 0.8 - 0.26 * std::sin(kPi / 4)), 0, 1e-6);
}

TEST(PreviewSweptCut, BallSlotHasARoundBottomOfTheToolsRadius) {
  Stock s;
  const ToolShape tool = Ball(0.5);
  SweptCut(s.field, tool).Line({0.5, 1, -0.3}, {3.5, 1, -0.3});
  const double R = 0.25;
  for (int j = 0; j < s.field.Ny(); ++j) {
    const double d = std::fabs(s.field.CentreY(j) - 1);
    const double want = d < R ? std::min(0.0, -0.3 + R - std::sqrt(R * R - d * d)) : 0;
    EXPECT_NEAR(s.field.At(200, j), want, s.field.Tolerance()) << "at " << d << " from the path";
  }
}

TEST(PreviewSweptCut, DrillMakesTheConeOfItsTipAngle) {
  // The tip angle is the slope of the point's edges above the horizontal.
  for (double angle : {30.0, 45.0, 10.0}) {
    Stock s;
    const ToolShape tool = Drill(0.5, angle);
    SweptCut(s.field, tool).Line({2, 1, 0.5}, {2, 1, -0.6});
    const double slope = std::tan(angle * kPi / 180);
    for (int i = 150; i < 250; ++i) {
      const double r = std::hypot(s.field.CentreX(i) - 2, s.field.CentreY(100) - 1);
      const double want = r <= 0.25 ? std::min(0.0, -0.6 + slope * r) : 0;
      EXPECT_NEAR(s.field.At(i, 100), want, 2 * s.field.Tolerance()) << angle << " degrees, r " << r;
    }
  }
  // Nothing at all, or at most a right angle, keeps the bottom flat or steep.
  EXPECT_EQ(Drill(0.5, 0).Profile(0.2), 0);
  EXPECT_GT(Drill(0.5, 120).Profile(0.2), 10);
}

TEST(PreviewSweptCut, HelicalArcCutsARamp) {
  Stock s;
  const ToolShape tool = Flat(0.2);
  // Half a turn of radius 0.6 about (2, 1), counter-clockwise from the right,
  // descending from -0.1 to -0.4.
  SweptCut(s.field, tool).Arc({2.6, 1, -0.1}, {1.4, 1, -0.4}, {2, 1, -0.1}, 0, true);
  double last = 1;
  for (int k = 1; k < 18; ++k) {
    const double a = kPi * k / 18;
    const double h = s.At(2 + 0.6 * std::cos(a), 1 + 0.6 * std::sin(a));
    // The flat bottom reaches a little further down the ramp than the tip
    // under it: at most the tool's radius along the path.
    const double here = -0.1 - 0.3 * a / kPi, ahead = -0.1 - 0.3 * std::min(1.0, (a + 0.1 / 0.6) / kPi);
    EXPECT_LE(h, here + 1e-3) << a;
    EXPECT_GE(h, ahead - 1e-3) << a;
    EXPECT_LT(h, last) << "the ramp falls along the way, at " << a;
    last = h;
  }
  EXPECT_NEAR(s.At(2, 0.3), 0, 1e-9) << "the other half is not cut";
}

TEST(PreviewSweptCut, ArcSlotWallsStayAtTheRadius) {
  for (bool ccw : {true, false}) {
    Stock s;
    const ToolShape tool = Flat(0.25);
    // A quarter circle of radius 1 about (2, 0.5) from (3, 0.5) to (2, 1.5).
    const Point3 from{3, 0.5, -0.1}, to{2, 1.5, -0.1}, centre{2, 0.5, -0.1};
    if (ccw)
      SweptCut(s.field, tool).Arc(from, to, centre, 0, true);
    else
      SweptCut(s.field, tool).Arc(to, from, centre, 0, false);
    for (int j = 0; j < s.field.Ny(); ++j) {
      for (int i = 0; i < s.field.Nx(); ++i) {
        const double x = s.field.CentreX(i) - 2, y = s.field.CentreY(j) - 0.5;
        const double angle = std::atan2(y, x);
        if (angle < 0.05 || angle > kPi / 2 - 0.05) continue;  // the ends are the tool's circles
        const double off = std::fabs(std::hypot(x, y) - 1);
        if (off < 0.125 - 1e-9) {
          EXPECT_NEAR(s.field.At(i, j), -0.1, 1e-6) << i << "," << j;
        } else if (off > 0.125 + 1e-9) {
          EXPECT_EQ(s.field.At(i, j), 0) << i << "," << j;
        }
      }
    }
  }
}

TEST(PreviewSweptCut, ZxArcIsCutAsPiecesCloseToTheArc) {
  Stock s;
  const ToolShape tool = Ball(0.1);
  // A half circle in ZX, clockwise about +Y: from (1, y, -0.2) down round to
  // (3, y, -0.2) about (2, y, -0.2), its lowest point on the stock's bottom.
  SweptCut(s.field, tool).Arc({1, 1, -0.2}, {3, 1, -0.2}, {2, 1, -0.2}, 1, false);
  for (int i = 110; i <= 290; i += 10) {
    const double x = s.field.CentreX(i);
    double want = 0;
    for (int k = 0; k <= 20000; ++k) {
      const double a = std::numbers::pi * k / 20000;
      const double tx = 2 - std::cos(a), tz = -0.2 - std::sin(a);
      const double r = std::hypot(x - tx, s.field.CentreY(100) - 1);
      if (r <= tool.Radius()) want = std::min(want, tz + tool.Profile(r));
    }
    EXPECT_NEAR(s.field.At(i, 100), std::max(-1.0, want), s.field.CellX() / 4) << x;
  }
  EXPECT_EQ(s.At(2, 1.2), 0) << "beside the arc's plane";
}

// The lowest height of the tool's underside over (x, y), sampling the move
// finely: what every shape and every move must agree with.
double BruteForce(const ToolShape& tool, const Point3& a, const Point3& b, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= 20000; ++k) {
    const double t = k / 20000.0;
    const double px = a[0] + t * (b[0] - a[0]), py = a[1] + t * (b[1] - a[1]), pz = a[2] + t * (b[2] - a[2]);
    const double r = std::hypot(x - px, y - py);
    if (r <= tool.Radius()) best = std::min(best, pz + tool.Profile(r));
  }
  return best;
}

TEST(PreviewSweptCut, EveryShapeOnEveryMoveCutsItsLowestReach) {
  const ToolShape tools[] = {Flat(0.4), Ball(0.4), BullNose(0.4, 0.08), BullNose(0.4, 0.2), Drill(0.4, 30),
                             Drill(0.4, 60)};
  const Point3 moves[][2] = {
      {{1, 1, -0.1}, {3, 1.2, -0.1}},   // level
      {{1, 0.6, 0}, {3, 1.4, -0.5}},    // gentle ramp
      {{1, 1, -0.6}, {1.2, 1.1, 0}},    // steep climb
      {{2, 1, 0.2}, {2, 1, -0.4}},      // plunge
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> ux(0.7, 3.3), uy(0.4, 1.6);
  for (const ToolShape& tool : tools) {
    for (const auto& move : moves) {
      Stock s(200);
      SweptCut(s.field, tool).Line(move[0], move[1]);
      for (int n = 0; n < 300; ++n) {
        const int i = static_cast<int>(ux(random) / s.field.CellX()), j = static_cast<int>(uy(random) / s.field.CellY());
        const double want = std::max(-1.0, std::min(0.0, BruteForce(tool, move[0], move[1], s.field.CentreX(i),
                                                                      s.field.CentreY(j))));
        // Never below the tool's reach (within the sampling's steps); above it by at most the field's tolerance.
        EXPECT_GE(s.field.At(i, j), want - 1e-4) << "shape " << static_cast<int>(tool.kind()) << " corner "
                                                 << tool.Corner() << " cell " << i << "," << j;
        EXPECT_LE(s.field.At(i, j), want + s.field.Tolerance() + 1e-4)
            << "shape " << static_cast<int>(tool.kind()) << " corner " << tool.Corner() << " cell " << i << "," << j;
      }
    }
  }
}

// A path of many short level moves, as a controller's arcs arrive, passed twice side by side: each move
// finds the cells the ones before it left between their heights, which the cut must neither skip nor lower
// too far. Every cell against the lowest reach of all the moves.
TEST(PreviewSweptCut, ShortMovesSideBySideCutTheirLowestReach) {
  for (const ToolShape& tool : {Ball(0.4), BullNose(0.4, 0.15), Flat(0.4)}) {
    Stock s(200);
    SweptCut cut(s.field, tool);
    std::vector<std::array<Point3, 2>> moves;
    for (const double radius : {0.6, 0.75}) {
      Point3 at{2 + radius, 1, -0.12};
      for (int k = 1; k <= 60; ++k) {
        const double a = kPi * k / 60;
        const Point3 to{2 + radius * std::cos(a), 1 + radius * std::sin(a) * 0.8, -0.12};
        cut.Line(at, to);
        moves.push_back({at, to});
        at = to;
      }
    }
    for (int j = 0; j < s.field.Ny(); ++j)
      for (int i = 0; i < s.field.Nx(); ++i) {
        double want = 0;
        for (const auto& move : moves) {
          // A level move reaches lowest where it passes closest.
          const Point3 &a = move[0], &b = move[1];
          const double x = s.field.CentreX(i) - a[0], y = s.field.CentreY(j) - a[1];
          const double dx = b[0] - a[0], dy = b[1] - a[1];
          const double t = std::clamp((x * dx + y * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          const double r = std::hypot(x - t * dx, y - t * dy);
          if (r <= tool.Radius()) want = std::min(want, a[2] + tool.Profile(r));
        }
        want = std::max(-1.0, want);
        ASSERT_GE(s.field.At(i, j), want - 1e-4) << "shape " << static_cast<int>(tool.kind()) << " cell " << i
                                                 << "," << j;
        ASSERT_LE(s.field.At(i, j), want + s.field.Tolerance() + 1e-4)
            << "shape " << static_cast<int>(tool.kind()) << " cell " << i << "," << j;
      }
  }
}

TEST(PreviewSweptCut, RemovedVolumeMatchesTheSweptVolume) {
  Stock s;
  const ToolShape tool = Flat(0.3);
  SweptCut(s.field, tool).Line({1, 0.7, -0.25}, {3, 1.3, -0.25});
  const double R = 0.15, L = std::hypot(2, 0.6), depth = 0.25;
  const double swept = (2 * R * L + kPi * R * R) * depth;
  // Cells cut or left whole by a boundary through them: a cell's width all round.
  const double boundary = (2 * L + 2 * kPi * R) * std::hypot(s.field.CellX(), s.field.CellY()) / 2 * depth;
  EXPECT_NEAR(s.field.RemovedVolume(), swept, boundary);
  EXPECT_NEAR(s.field.RemovedVolume(), swept, swept * 0.01);
}

TEST(PreviewSweptCut, CuttingTheSameProgramAgainChangesNothing) {
  Stock s;
  const ToolShape ball = Ball(0.25), flat = Flat(0.125);
  auto program = [&] {
    CellRect changed;
    SweptCut b(s.field, ball), f(s.field, flat);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0.2, 3.8), y(0.2, 1.8), z(-0.3, 0);
    Point3 at{1, 1, 0.1};
    for (int n = 0; n < 200; ++n) {
      const Point3 to{x(random), y(random), z(random)};
      changed.Add(n % 3 ? b.Line(at, to) : f.Line(at, to));
      at = to;
    }
    changed.Add(b.Arc({3, 1, -0.2}, {1, 1, -0.2}, {2, 1, -0.2}, 0, true));
    changed.Add(f.Arc({1, 1, -0.1}, {1, 1, -0.1}, {1.5, 1, -0.1}, 0, false));
    return changed;
  };
  EXPECT_FALSE(program().Empty());
  const std::vector<float> first = s.Heights();
  EXPECT_TRUE(program().Empty());
  EXPECT_EQ(s.Heights(), first);
}

TEST(PreviewSweptCut, FullCircleAndCutsOutsideOrAboveTheStock) {
  Stock s;
  const ToolShape tool = Flat(0.2);
  SweptCut cut(s.field, tool);
  EXPECT_TRUE(cut.Line({-3, -3, -0.5}, {-2, -2, -0.5}).Empty()) << "beside the stock";
  EXPECT_TRUE(cut.Line({0, 0, 0.5}, {4, 2, 0.5}).Empty()) << "above the stock";
  // A start that is its end goes all round.
  cut.Arc({2.5, 1, -0.1}, {2.5, 1, -0.1}, {2, 1, -0.1}, 0, true);
  for (int k = 0; k < 12; ++k)
    EXPECT_NEAR(s.At(2 + 0.5 * std::cos(k * kPi / 6), 1 + 0.5 * std::sin(k * kPi / 6)), -0.1, 1e-6) << k;
  EXPECT_EQ(s.At(2, 1), 0) << "the middle stays";
  // Through the bottom: held at the bottom.
  cut.Line({3, 1, 0}, {3, 1, -5});
  EXPECT_EQ(s.At(3, 1), -1);
}

}  // namespace
}  // namespace preview
