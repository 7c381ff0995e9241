#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "PlayerFixtures.h"
#include "tests/support/ProgramTolerance.h"
#include "tests/verify/mill/RecordedArc.h"

namespace {

const QColor kBackground(64, 128, 128);
const QColor kStock(255, 0, 0);
const QColor kFeed(0, 200, 200);

using Edge = std::pair<int, int>;  // corners, lower first

Edge CornersOf(int edge) {
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const int a = kEdges[edge - 1][0], b = kEdges[edge - 1][1];
  return {std::min(a, b), std::max(a, b)};
}

std::set<Edge> HiddenCornerPairs(double theta, double phi) {
  std::set<Edge> out;
  for (int e : CCenterLinePlayer::HiddenEdges(theta, phi)) out.insert(CornersOf(e));
  return out;
}

// A view straight down onto the XY plane: window x grows with X, window y
// falls with Y, 10 pixels per unit.
VerifySettings TopView() {
  VerifySettings s;
  s.viewTheta = 0;
  s.viewPhi = 0;
  s.viewScale = 10;
  s.viewOrigin = {100, 80, 0};
  return s;
}

TEST(VerifyCenterLine, HiddenEdgesMeetAtTheCornerFacingAway) {
  // c = rotation / 90 truncated, plus 4 when tilted past 90 degrees: the
  // hidden edges are the three that meet at corner c.
  const std::set<Edge> atCorner[8] = {
      {{0, 1}, {0, 3}, {0, 4}}, {{1, 2}, {0, 1}, {1, 5}}, {{2, 3}, {1, 2}, {2, 6}}, {{0, 3}, {2, 3}, {3, 7}},
      {{4, 5}, {4, 7}, {0, 4}}, {{5, 6}, {4, 5}, {1, 5}}, {{6, 7}, {5, 6}, {2, 6}}, {{4, 7}, {6, 7}, {3, 7}},
  };
  for (int c = 0; c < 8; ++c) {
    const double theta = 90 * (c % 4) + 45;
    const double phi = c < 4 ? 60 : 120;
    EXPECT_EQ(HiddenCornerPairs(theta, phi), atCorner[c]) << "c = " << c;
  }
  // The worked cases: rotation 0, tilt 60 hides c0-c1, c3-c0, c0-c4; rotation
  // 100, tilt 120 hides c5-c6, c4-c5, c1-c5.
  EXPECT_EQ(HiddenCornerPairs(0, 60), (std::set<Edge>{{0, 1}, {0, 3}, {0, 4}}));
  EXPECT_EQ(HiddenCornerPairs(100, 120), (std::set<Edge>{{5, 6}, {4, 5}, {1, 5}}));
  // Tilts of exactly 90 and 270 count as not tilted past.
  EXPECT_EQ(HiddenCornerPairs(0, 90), atCorner[0]);
  // A rotation from elsewhere than the settings still names box edges.
  EXPECT_EQ(HiddenCornerPairs(-45, 60), atCorner[0]);
  EXPECT_EQ(HiddenCornerPairs(405, 60), atCorner[0]);
}

TEST(VerifyCenterLine, ResetDrawsTheNineVisibleEdgesInRed) {
  for (auto [theta, phi] : {std::pair{0.0, 60.0}, std::pair{100.0, 120.0}, std::pair{60.0, 60.0}}) {
    VerifySettings s;
    s.viewTheta = theta;
    s.viewPhi = phi;
    RecordedPlayer rp(s);
    rp.player.Reset(&rp.window);
    std::set<Edge> drawn;
    for (const DrawnLine& l : rp.lines) {
      if (l.colour != kStock) continue;
      EXPECT_FALSE(l.exclusiveOr);
      for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
          const auto pa = rp.player.WindowPosition(CCenterLinePlayer::StockCorner(s, a).data());
          const auto pb = rp.player.WindowPosition(CCenterLinePlayer::StockCorner(s, b).data());
          if ((l.from == pa && l.to == pb) || (l.from == pb && l.to == pa)) drawn.insert({a, b});
        }
    }
    std::set<Edge> want;
    const auto hidden = HiddenCornerPairs(theta, phi);
    for (int e = 1; e <= 12; ++e)
      if (!hidden.count(CornersOf(e))) want.insert(CornersOf(e));
    EXPECT_EQ(drawn, want) << theta << "/" << phi;
    EXPECT_EQ(std::count_if(rp.lines.begin(), rp.lines.end(), [](const DrawnLine& l) { return l.colour == kStock; }),
              9);
  }
}

TEST(VerifyCenterLine, StockCornersUnderTheDefaultSettings) {
  // Stock 3 x 2 x 1.5 at the origin, rotation 60, tilt 60, 48 pixels per
  // unit, view origin (88, 72).
  struct Corner {
    double x, y;
  } const want[8] = {
      {83.930780618346960, 61.0}, {167.06921938165306, 85.0},  {95.069219381653040, 147.35382907247958},
      {11.930780618346944, 123.35382907247958}, {83.930780618346960, -1.3538290724795985},
      {167.06921938165306, 22.646170927520416}, {95.069219381653040, 85.0}, {11.930780618346944, 61.0},
  };
  const VerifySettings s;
  RecordedPlayer rp(s);
  rp.player.Reset(&rp.window);
  for (int c = 0; c < 8; ++c) {
    const auto corner = CCenterLinePlayer::StockCorner(s, c);
    const QPointF p = rp.player.ProjectedPoint(corner.data());
    EXPECT_NEAR(p.x(), want[c].x, 1e-9) << "c" << c;
    EXPECT_NEAR(p.y(), want[c].y, 1e-9) << "c" << c;
  }
  // Window positions truncate toward zero (c4 lies above the window).
  auto at = [&](int c) { return rp.player.WindowPosition(CCenterLinePlayer::StockCorner(s, c).data()); };
  EXPECT_EQ(at(2), QPoint(95, 147));
  EXPECT_EQ(at(3), QPoint(11, 123));
  EXPECT_EQ(at(4), QPoint(83, -1));
  EXPECT_EQ(at(5), QPoint(167, 22));
}

TEST(VerifyCenterLine, WindowPositionsAreHeldBeforeTheyBecomeIntegers) {
  RecordedPlayer rp(TopView());
  rp.player.Reset(&rp.window);
  const double inf = std::numeric_limits<double>::infinity();
  const double far[3] = {1e300, -1e300, 0};
  const double nan[3] = {std::nan(""), inf, 0};
  const int limit = static_cast<int>(CCenterLinePlayer::kPositionLimit);
  EXPECT_EQ(rp.player.WindowPosition(far), QPoint(limit, limit));
  EXPECT_EQ(rp.player.WindowPosition(nan), QPoint(0, 0));
  // Drawing there is harmless and the picture keeps its size.
  rp.player.FeedMove(far, 7);
  rp.player.FeedMove(nan, 7);
  EXPECT_EQ(rp.player.Picture().size(), QSize(200, 160));
}

TEST(VerifyCenterLine, ArcsAreDrawnAsChordsOfAtMostTenDegrees) {
  struct Case {
    const char* what;
    double start[2], offset[2], end[2];
    int direction, chords;
  } const cases[] = {
      {"quarter ccw", {1, 0}, {-1, 0}, {0, 1}, 1, 9},
      {"quarter cw", {0, 1}, {0, -1}, {1, 0}, 0, 9},
      {"ten degrees", {1, 0}, {-1, 0}, {std::cos(0.1745329), std::sin(0.1745329)}, 1, 1},
      {"five degrees", {1, 0}, {-1, 0}, {std::cos(0.0872665), std::sin(0.0872665)}, 1, 1},
      {"fifteen degrees cw", {1, 0}, {-1, 0}, {std::cos(0.2617994), -std::sin(0.2617994)}, 0, 2},
      {"half", {1, 0}, {-1, 0}, {-1, 0}, 1, 18},
      {"three quarters cw", {1, 0}, {-1, 0}, {0, 1}, 0, 27},
      {"full circle", {1, 0}, {-1, 0}, {1, 0}, 1, 36},
      {"full circle cw", {1, 0}, {-1, 0}, {1, 0}, 0, 36},
  };
  for (const Case& c : cases) {
    RecordedPlayer rp(TopView());
    rp.Reset();
    const double start[3] = {c.start[0], c.start[1], 0};
    rp.player.SetPosition(start, 7);
    rp.lines.clear();
    const double end[3] = {c.end[0], c.end[1], 0};
    const double offset[3] = {c.offset[0], c.offset[1], 0};
    ASSERT_EQ(rp.player.Arc(end, offset, 3, 0, c.direction), 1);
    const auto chords = rp.FeedLines();
    ASSERT_EQ(static_cast<int>(chords.size()), c.chords) << c.what;
    // Every chord ends on the circle (radius 10 pixels) and the last at the end.
    const QPointF centre = rp.player.ProjectedPoint(std::array<double, 3>{0, 0, 0}.data());
    for (const DrawnLine& l : chords)
      EXPECT_NEAR(std::hypot(l.to.x() - centre.x(), l.to.y() - centre.y()), 10.0, 1.5) << c.what;
    EXPECT_EQ(chords.back().to, rp.player.WindowPosition(end)) << c.what;
    EXPECT_EQ(chords.front().from, rp.player.WindowPosition(start)) << c.what;
  }
}

TEST(VerifyCenterLine, AHairOfALargeCircleIsOneChord) {
  // A thousandth of an inch of a circle of radius 20: its directions lie closer than the tolerance, its ends do
  // not. One chord its own way; the other way round it is the rest of the circle.
  const ProgramTolerance tolerance;
  for (const auto& [direction, chords] : {std::pair{1, 1u}, std::pair{0, 36u}}) {
    RecordedPlayer rp(TopView());
    rp.Reset();
    const double start[3] = {20, 0, 0}, offset[3] = {-20, 0, 0};
    const double end[3] = {20 * std::cos(5e-5), 20 * std::sin(5e-5), 0};
    rp.player.SetPosition(start, 7);
    rp.lines.clear();
    ASSERT_EQ(rp.player.Arc(end, offset, 3, 0, direction), 1);
    EXPECT_EQ(rp.FeedLines().size(), chords) << direction;
  }
}

TEST(VerifyCenterLine, ARecordedArcIsAWholeCircleOnlyWhereTheEngineCutOne) {
  // Ends 0.0002 apart, beyond the machine's "MinDist" (0.0001) though within the geometry tolerance (0.0003): the
  // engine cuts the short arc, and the replayed recording draws one chord of it in each plane. Ends closer than
  // "MinDist" meet: the whole circle's 36 chords.
  const ProgramTolerance tolerance;
  const std::string file =
      (std::filesystem::temp_directory_path() / ("centre-line-arc-" + std::to_string(::getpid()) + ".ncp")).string();
  const double centre[3] = {0.25, -0.5, 0.125};
  for (const int plane : {0, 1, 2}) {
    for (const auto& [apart, chords] : {std::pair{0.0002, 1u}, std::pair{0.00005, 36u}}) {
      SCOPED_TRACE("plane " + std::to_string(plane) + ", ends " + std::to_string(apart) + " apart");
      RecordedPlayer rp(TopView());
      rp.Reset();
      ASSERT_TRUE(PlayRecordedArc(rp.player, file, ArcAbout(plane, centre, 0.5, 30, apart / 0.5)));
      EXPECT_EQ(rp.FeedLines().size(), chords);
    }
  }
}

TEST(VerifyCenterLine, ArcChordsGoTheArcsWay) {
  // A quarter from (1, 0) about the origin: counter-clockwise passes above
  // the X axis (smaller window y), clockwise the long way below it.
  for (int direction : {1, 0}) {
    RecordedPlayer rp(TopView());
    rp.Reset();
    const double start[3] = {1, 0, 0}, end[3] = {0, 1, 0}, offset[3] = {-1, 0, 0};
    rp.player.SetPosition(start, 7);
    rp.lines.clear();
    rp.player.Arc(end, offset, 3, 0, direction);
    const int firstY = rp.FeedLines().front().to.y();
    const int startY = rp.player.WindowPosition(start).y();
    if (direction == 1)
      EXPECT_LT(firstY, startY);
    else
      EXPECT_GT(firstY, startY);
  }
}

TEST(VerifyCenterLine, HelixIsDrawnAtTheEndsHeight) {
  // Seen from the front (tilt 90) window y shows Z.
  VerifySettings s = TopView();
  s.viewPhi = 90;
  RecordedPlayer rp(s);
  rp.Reset();
  const double start[3] = {1, 0, 0}, end[3] = {0, 1, 0.5}, offset[3] = {-1, 0, 0};
  rp.player.SetPosition(start, 7);
  rp.lines.clear();
  rp.player.Arc(end, offset, 7, 0, 1);
  const auto chords = rp.FeedLines();
  ASSERT_EQ(chords.size(), 9u);
  const int yStart = rp.player.WindowPosition(start).y();
  const int yEnd = rp.player.WindowPosition(end).y();
  ASSERT_NE(yStart, yEnd);
  EXPECT_EQ(chords[0].from.y(), yStart);
  EXPECT_EQ(chords[0].to.y(), yEnd);
  for (std::size_t i = 1; i < chords.size(); ++i) {
    EXPECT_EQ(chords[i].from.y(), yEnd);
    EXPECT_EQ(chords[i].to.y(), yEnd);
  }
}

TEST(VerifyCenterLine, MarkerDrawnTwiceRestoresThePicture) {
  RecordedPlayer rp;
  rp.Reset();
  const QImage withMarker = rp.player.Picture();
  ASSERT_TRUE(rp.player.MarkerVisible());
  // The marker goes somewhere else and comes back, erased and drawn with
  // exclusive-or over the stock box and the background.
  const double elsewhere[3] = {1.5, 1, -0.75};
  const double start[3] = {0, 0, 0};
  rp.player.SetPosition(elsewhere, 7);
  EXPECT_NE(rp.player.Picture(), withMarker);
  rp.player.SetPosition(start, 7);
  EXPECT_EQ(rp.player.Picture(), withMarker);

  // The same without a marker: the pictures differ only where it stood.
  VerifySetupCLine noTool;
  noTool.showTool = false;
  RecordedPlayer bare;
  static_cast<VerifySetupCLine&>(bare.player.GetPlayerSetup()) = noTool;
  bare.Reset();
  const QImage without = bare.player.Picture();
  int differing = 0;
  for (int y = 0; y < without.height(); ++y)
    for (int x = 0; x < without.width(); ++x)
      if (without.pixel(x, y) != withMarker.pixel(x, y)) ++differing;
  EXPECT_GT(differing, 0);
  EXPECT_LE(differing, 60);  // one short line, 48 pixels per unit
}

TEST(VerifyCenterLine, ShowSettingsAndPens) {
  const double a[3] = {0.5, 0.5, 0}, b[3] = {2.5, 1.5, 0};
  {
    // Rapids dashed and black; with show rapids off only the tool moves.
    RecordedPlayer rp(TopView());
    rp.Reset();
    rp.player.RapidMove(b, 3);
    ASSERT_FALSE(rp.lines.empty());
    EXPECT_TRUE(std::any_of(rp.lines.begin(), rp.lines.end(), [](const DrawnLine& l) {
      return l.style == Qt::DashLine && l.colour == QColor(0, 0, 0) && !l.exclusiveOr;
    }));
    VerifySettings s = TopView();
    RecordedPlayer hidden(s);
    static_cast<VerifySetupCLine&>(hidden.player.GetPlayerSetup()).showRapid = false;
    hidden.Reset();
    hidden.player.RapidMove(b, 3);
    EXPECT_TRUE(std::all_of(hidden.lines.begin(), hidden.lines.end(),
                            [](const DrawnLine& l) { return l.exclusiveOr; }));
    EXPECT_EQ(hidden.player.ToolPosition(), (std::array<double, 3>{2.5, 1.5, 0}));
    EXPECT_TRUE(hidden.player.MarkerVisible());
  }
  {
    // Without the tool shown nothing is drawn with exclusive-or, not even at
    // the reset.
    RecordedPlayer rp(TopView());
    static_cast<VerifySetupCLine&>(rp.player.GetPlayerSetup()).showTool = false;
    rp.player.Reset(&rp.window);
    rp.player.FeedMove(a, 3);
    rp.player.FeedMove(b, 3);
    EXPECT_TRUE(std::none_of(rp.lines.begin(), rp.lines.end(), [](const DrawnLine& l) { return l.exclusiveOr; }));
    EXPECT_FALSE(rp.player.MarkerVisible());
    // Pixels: the background, a feed line, no antialiasing blend.
    const QImage pic = rp.player.Picture();
    EXPECT_EQ(pic.pixelColor(0, 0), kBackground);
    const QPoint pa = rp.player.WindowPosition(a), pb = rp.player.WindowPosition(b);
    EXPECT_EQ(pic.pixelColor((pa + pb) / 2), kFeed);
    std::set<QRgb> colours;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) colours.insert(pic.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{kBackground.rgb(), kFeed.rgb(), kStock.rgb()}));
  }
}

TEST(VerifyCenterLine, LinesRepaintTheirRectangle) {
  RecordedPlayer rp(TopView());
  rp.player.Reset(&rp.window);
  EXPECT_EQ(rp.window.wholeInvalidations, 1);
  rp.window.invalidated.clear();
  const double a[3] = {0.5, 0.5, 0}, b[3] = {2.5, -1.5, 0};
  rp.player.SetPosition(a, 7);
  rp.window.invalidated.clear();
  rp.player.FeedMove(b, 3);
  ASSERT_FALSE(rp.window.invalidated.empty());
  const QPoint pa = rp.player.WindowPosition(a), pb = rp.player.WindowPosition(b);
  const VerifyRect want{std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y()), std::max(pa.x(), pb.x()) + 1,
                        std::max(pa.y(), pb.y()) + 1};
  EXPECT_EQ(rp.window.invalidated.front(), want);
}

TEST(VerifyCenterLine, PaintAndDrawToCopyFromThePicture) {
  RecordedPlayer rp(TopView());
  rp.Reset();
  const double b[3] = {2.5, 1.5, 0};
  rp.player.FeedMove(b, 3);
  const QImage picture = rp.player.Picture();

  // Paint copies only the region the window paints, at the same place.
  rp.window.screen = QImage(200, 160, QImage::Format_RGB32);
  rp.window.screen.fill(Qt::white);
  rp.player.Paint();  // not painting: nothing
  EXPECT_EQ(rp.window.screen.pixelColor(0, 0), QColor(Qt::white));
  rp.window.painting = true;
  rp.window.paintRegion = {10, 20, 110, 90};
  rp.player.Paint();
  for (QPoint p : {QPoint(10, 20), QPoint(109, 89), QPoint(60, 50)})
    EXPECT_EQ(rp.window.screen.pixel(p), picture.pixel(p));
  EXPECT_EQ(rp.window.screen.pixelColor(9, 20), QColor(Qt::white));
  EXPECT_EQ(rp.window.screen.pixelColor(110, 89), QColor(Qt::white));

  // DrawTo without a rectangle copies the whole client area.
  QImage preview(200, 160, QImage::Format_RGB32);
  preview.fill(Qt::white);
  {
    QPainter painter(&preview);
    rp.player.DrawTo(&painter);
  }
  EXPECT_EQ(preview, picture);
}

TEST(VerifyCenterLine, WithoutAPictureNothingIsDrawnButTheToolMoves) {
  for (bool withWindow : {false, true}) {
    RecordedPlayer rp(TopView(), 0, 0);
    EXPECT_EQ(rp.player.Reset(withWindow ? &rp.window : nullptr), 1);
    EXPECT_TRUE(rp.player.IsReady());
    const double b[3] = {2.5, 1.5, -1};
    const double o[3] = {-1, 0, 0};
    EXPECT_EQ(rp.player.FeedMove(b, 7), 1);
    EXPECT_EQ(rp.player.Arc(b, o, 7, 0, 1), 1);
    EXPECT_EQ(rp.player.Paint(), 1);
    EXPECT_TRUE(rp.lines.empty());
    EXPECT_TRUE(rp.player.Picture().isNull());
    EXPECT_EQ(rp.player.ToolPosition(), (std::array<double, 3>{2.5, 1.5, -1}));
  }
}

}  // namespace
