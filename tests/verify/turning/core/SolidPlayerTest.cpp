// The turning solid player: the stock cut by the tool's outline and its mirror image, the speed table, arcs in
// one-degree chords, the zoom limit, the tool above or below the stock, a resized window, and a picture painted
// while it is being drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <unistd.h>

#include "TurnTestSupport.h"
#include "platform/Profile.h"
#include "core/testing/RecordingOperator.h"
#include "tests/support/ProgramTolerance.h"
#include "verify/turning/CTurnSolidPlayer.h"

namespace {

// A plain tool 0.2 long and 0.1 high with its tip at its lower left (X as recorded: negated, so it stands away
// from the axis below it).
const double kBlock[8] = {0, 0, 0.2, 0, 0.2, -0.1, 0, -0.1};

struct SolidPlayer : ::testing::Test {
  SizedWindow window{400, 200};
  CTurnSolidPlayer player;
  RecordingOperator op;

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : op.Boxes()) texts.push_back(box.text);
    return texts;
  }

  SolidPlayer() {
    SetOperator(&op);
    TurnColours::background = TurnColours::kBackground;
    TurnColours::stock = TurnColours::kStock;
    TurnColours::tool = TurnColours::kTool;
    TurnVerifySetupSolid& s = player.SolidSettings();
    s.stockOrigin = {0, 0};
    s.stockDim = {2, 1};
    s.initToolPos = {2.1, 0.6};
    s.viewMin = {-0.1, -0.9};
    s.viewMax = {2.3, 0.9};
    s.updateSpeed = 100;
    s.showChuck = 0;
  }
  ~SolidPlayer() override { SetOperator(nullptr); }

  ColourRef At(double z, double x) const {
    const PixelPoint p = player.WorldToPixel({z, x});
    return player.Picture()->Pixel(p.x, p.y);
  }
  void Feed(double z, double x) {
    const double p[4] = {z, x, 0, 0};
    player.FeedMove(p, 3);
  }
};

TEST_F(SolidPlayer, TheToolCutsTheStockAndItsMirrorImage) {
  ASSERT_EQ(player.Init(&window), 1);
  EXPECT_EQ(At(1, 0.4), TurnColours::kStock);
  EXPECT_EQ(At(1, -0.4), TurnColours::kStock);
  player.SetTool(1, 4, kBlock, 0x00800000);
  Feed(2.1, -0.3);
  Feed(1.0, -0.3);  // a turning pass to radius 0.3 from the end to the middle
  Feed(1.0, -0.7);
  for (double x : {-0.4, 0.4}) {
    EXPECT_EQ(At(1.5, x), TurnColours::kBackground) << x;
    EXPECT_EQ(At(0.5, x), TurnColours::kStock) << x;
  }
  EXPECT_EQ(At(1.5, 0.2), TurnColours::kStock);
  EXPECT_EQ(At(1.5, -0.2), TurnColours::kStock);
  // The outline's own pixels are cut as well: the radius is 0.3 within a pixel.
  double height = 0;
  player.Viewport()->GetSize(nullptr, &height);
  const double pixel = height / 200;
  EXPECT_EQ(At(1.5, 0.3 + 2 * pixel), TurnColours::kBackground);
  EXPECT_EQ(At(1.5, 0.3 - 2 * pixel), TurnColours::kStock);
  // The tool is shown where it stands, in its colour with a black outline.
  EXPECT_TRUE(player.ToolShown());
  EXPECT_EQ(At(1.1, -0.75), TurnColours::kTool);
}

TEST_F(SolidPlayer, WithTheToolAboveTheStockPositiveXIsDrawnAboveTheAxis) {
  for (int above : {0, 1}) {
    player.SolidSettings().toolAboveStock = above;
    ASSERT_EQ(player.Init(&window), 1);
    // The initial tool position (2.1, 0.6) is recorded as X -0.6.
    const bool drawnAbove = player.ToolPixel().y < player.AxisPixel().y;
    EXPECT_EQ(drawnAbove, above == 1);
  }
}

TEST_F(SolidPlayer, SmallMovesAndToolsWithoutOutlinesDrawNothingButMove) {
  ASSERT_EQ(player.Init(&window), 1);
  player.SetTool(1, 4, kBlock, 0);
  Feed(1.0, -0.45);
  const auto before = player.Picture();
  const PixelPoint at = player.ToolPixel();
  Feed(1.0001, -0.45);  // within the tool's pixel
  EXPECT_EQ(player.ToolPixel(), at);
  EXPECT_DOUBLE_EQ(player.LastPosition().x, 1.0001);
  EXPECT_TRUE(std::equal(before->Pixels(), before->Pixels() + before->Width() * before->Height(),
                         player.Picture()->Pixels()));
  // A tool without an outline leaves the picture as it is (the shown tool is cut away where it stood).
  player.SetTool(7, 0, nullptr, 0);
  const auto plain = player.Picture();
  Feed(0.2, -0.45);
  EXPECT_NE(player.ToolPixel(), at);
  EXPECT_TRUE(std::equal(plain->Pixels(), plain->Pixels() + plain->Width() * plain->Height(),
                         player.Picture()->Pixels()));
}

TEST_F(SolidPlayer, TheSpeedTableAndItsSteps) {
  EXPECT_EQ(TurnSpeedIndex(74), 11);
  EXPECT_EQ(TurnSpeedIndex(75), 11);
  EXPECT_EQ(TurnSpeedIndex(100), 15);
  EXPECT_EQ(TurnSpeedIndex(0), 0);
  EXPECT_EQ(MulDiv(1, 100, 16), 6);
  TurnVerifySetupSolid& s = player.SolidSettings();
  s.updateSpeed = 75;
  EXPECT_EQ(player.SpeedUp(1), 1);
  EXPECT_EQ(s.updateSpeed, 81);
  EXPECT_EQ(s.stepsPerDisplay, kTurnSpeedTable[12].steps);
  s.updateSpeed = 98;
  player.SpeedUp(1);
  EXPECT_EQ(s.updateSpeed, 100);
  EXPECT_EQ(s.stepsPerDisplay, 1000);
  EXPECT_EQ(s.msPerDisplay, 0);
  EXPECT_FALSE(player.CanSpeedUp());
  EXPECT_EQ(player.SpeedUp(1), 0);
  s.updateSpeed = 3;
  player.SlowDown(1);
  EXPECT_EQ(s.updateSpeed, 0);
  EXPECT_EQ(s.msPerDisplay, 250);
  EXPECT_EQ(player.SlowDown(1), 0);
}

TEST_F(SolidPlayer, ArcsAreDrawnInOneDegreeChords) {
  const double centre[2] = {-1, 0};
  // A full circle: 359 chords and the last segment to the end, in both directions.
  for (bool ccw : {true, false}) {
    const std::vector<WorldPoint> circle = TurnArcPoints({1, 0}, centre, {1, 0}, ccw);
    ASSERT_EQ(circle.size(), 360u);
    EXPECT_NEAR(circle[89].x, ccw ? 0 : 0, 1e-9);
    EXPECT_NEAR(circle[89].y, ccw ? 1 : -1, 1e-9);
  }
  // Half a degree is one line, without a chord.
  const double half = 0.5 * M_PI / 180;
  EXPECT_EQ(TurnArcPoints({1, 0}, centre, {std::cos(half), std::sin(half)}, true).size(), 1u);
  // A thousandth of an inch of a circle of radius 20: its directions lie closer than the tolerance, its ends do
  // not. One line its own way; the other way round it is the rest of the circle.
  const ProgramTolerance tolerance;
  const double large[2] = {-20, 0};
  const WorldPoint hair{20 * std::cos(5e-5), 20 * std::sin(5e-5)};
  EXPECT_EQ(TurnArcPoints({20, 0}, large, hair, true).size(), 1u);
  EXPECT_EQ(TurnArcPoints({20, 0}, large, hair, false).size(), 360u);
  // A quarter turn clockwise from 90 to 0 degrees passes 45 degrees on the circle.
  const double down[2] = {0, -1};
  const std::vector<WorldPoint> quarter = TurnArcPoints({0, 1}, down, {1, 0}, false);
  ASSERT_EQ(quarter.size(), 90u);
  EXPECT_NEAR(quarter[44].x, std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(quarter[44].y, std::sqrt(0.5), 1e-9);
  // The player cuts along them: a round-over of radius 0.5 at the stock's end.
  ASSERT_EQ(player.Init(&window), 1);
  player.SetTool(1, 4, kBlock, 0);
  Feed(2.1, -0.5);
  Feed(1.5, -0.5);
  const double end[4] = {2.0, 0, 0, 0};
  const double offset[2] = {0, 0.5};
  player.Arc(end, offset, 3, 1, 1);
  // About the centre (1.5, 0): inside the radius the stock stays, outside it is cut, on both sides of the axis.
  for (double side : {-1.0, 1.0}) {
    EXPECT_EQ(At(1.5 + 0.45 * std::cos(0.7), side * 0.45 * std::sin(0.7)), TurnColours::kStock) << side;
    EXPECT_EQ(At(1.5 + 0.55 * std::cos(0.7), side * 0.55 * std::sin(0.7)), TurnColours::kBackground) << side;
  }
}

// A recorded arc beside the stock's end, about Z 2.45 on the axis with radius 0.5, from its top: with its ends
// 0.0002 apart (beyond the machine's "MinDist" of 0.0001, within the geometry tolerance of 0.0003) the engine cuts
// a short arc there and the replay draws it so, leaving the stock's end whole; ends 0.00005 apart meet, and the
// whole circle's near side cuts into the stock's end on both sides of the axis.
TEST_F(SolidPlayer, ARecordedArcIsAWholeCircleOnlyWhereTheEngineCutOne) {
  const ProgramTolerance tolerance;
  for (const double apart : {0.0002, 0.00005}) {
    SCOPED_TRACE(apart);
    ASSERT_EQ(player.Init(&window), 1);
    player.SetTool(1, 4, kBlock, 0);
    MemoryTurnRecorder recorder;
    const double start[4] = {2.45, 0.5, 0, 0};
    const double end[4] = {2.45 - 0.5 * std::sin(apart / 0.5), 0.5 * std::cos(apart / 0.5), 0, 0};
    const double offset[2] = {0, -0.5};
    ASSERT_EQ(recorder.RecordFeedMove(start, 3), 1);
    ASSERT_EQ(recorder.RecordArc(end, offset, 3, 1, 1), 1);
    long position = 0;
    double running[4] = {2.1, 0.6, 0, 0};
    for (int records = 0; records < 2; ++records) ASSERT_EQ(recorder.PlayRecord(position, running, &player), 1);
    const bool circle = apart < 0.0001;
    for (const double side : {-1.0, 1.0})
      EXPECT_EQ(At(1.99, side * 0.03) == TurnColours::kStock, !circle) << side;
  }
}

TEST_F(SolidPlayer, ZoomStopsAtAWindowAThousandthWide) {
  ASSERT_EQ(player.Init(&window), 1);
  // A window 0.00105 wide (and as high as the client's shape makes it).
  player.SolidSettings().viewMin = {1, 0};
  player.SolidSettings().viewMax = {1.00105, 0.0001};
  // Each fit takes no window narrower than a pixel of the mapping before it: a few bring it down.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(player.Init(&window), 1);
  double width = 0;
  player.Viewport()->GetSize(&width, nullptr);
  ASSERT_NEAR(width, 0.00105, 1e-9);
  player.Zoom(0.9090909090909091);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Maximum Zoom Reached"}));
  EXPECT_NEAR(player.Settings().viewMax[0] - player.Settings().viewMin[0], 0.00105, 1e-12);
  player.Zoom(1.1);
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_NEAR(player.Settings().viewMax[0] - player.Settings().viewMin[0], 0.001155, 1e-9);
  player.Zoom(0);
  player.Zoom(-1);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(SolidPlayer, AResizedWindowShowsTheLastPictureStretchedUntilItStartsAgain) {
  ASSERT_EQ(player.Init(&window), 1);
  auto small = PixelCanvas::Create(400, 200, 0);
  player.Paint(*small, nullptr);
  window.Resize(800, 400);
  player.OnSize(800, 400);
  auto large = PixelCanvas::Create(800, 400, 0);
  player.Paint(*large, nullptr);
  // Pixel (x, y) of the stretched picture is pixel (x / 2, y / 2) of the last one.
  for (const PixelPoint p : {PixelPoint{10, 10}, PixelPoint{400, 200}, PixelPoint{601, 303}})
    EXPECT_EQ(large->Pixel(p.x, p.y), small->Pixel(p.x / 2, p.y / 2));
  EXPECT_EQ(player.BitmapRect().Width(), 400);
  ASSERT_EQ(player.Init(&window), 1);
  EXPECT_EQ(player.BitmapRect().Width(), 800);
}

TEST_F(SolidPlayer, SettingsAndColoursComeFromTheVerifySection) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("wkav_turn_settings_" + std::to_string(::getpid()) + ".ini");
  {
    plat::Profile ini(file);
    ini.WriteString("Verify", "StockDim", "3,1.5");
    ini.WriteString("Verify", "ViewMin", "nan,1");
    ini.WriteString("Verify", "UpdateSpeed", "250");
    ini.WriteString("Verify", "StockColor", "255");
    ini.WriteString("Verify", "ShowChuck", "0");
  }
  plat::Profile ini(file);
  player.SerializeSettings(ini, "Verify", false);
  const TurnVerifySetupSolid& s = player.SolidSettings();
  EXPECT_EQ(s.stockDim, (ProfilePair{3, 1.5}));
  EXPECT_EQ(s.viewMin, (ProfilePair{-0.1, -0.525}));  // not two numbers: the default
  EXPECT_EQ(s.viewMax, (ProfilePair{2.1, 0.525}));
  EXPECT_EQ(s.initToolPos, (ProfilePair{2.1, 0.6}));
  EXPECT_EQ(s.updateSpeed, 100);
  EXPECT_EQ(s.autoRefresh, 1);
  EXPECT_EQ(s.showChuck, 0);
  EXPECT_EQ(TurnColours::stock.load(), 255u);
  EXPECT_EQ(TurnColours::tool.load(), TurnColours::kTool);
  player.SolidSettings().stockOrigin = {-2.5, 0};
  player.SerializeSettings(ini, "Verify", true);
  EXPECT_EQ(plat::Profile(file).GetString("Verify", "StockOrigin"), "-2.5,0");
  EXPECT_EQ(plat::Profile(file).GetString("Verify", "UpdateSpeed"), "100");
  std::filesystem::remove(file);
}

TEST_F(SolidPlayer, TheChuckJawsAndOriginMarkerShowWhenAsked) {
  player.SolidSettings().showChuck = 1;
  player.SolidSettings().viewMin = {-3.5, -3.2};
  player.SolidSettings().viewMax = {2.5, 3.2};
  ASSERT_EQ(player.Init(&window), 1);
  EXPECT_EQ(At(-2, 2), CDBStock::kChuckFill);        // the chuck body
  EXPECT_EQ(At(-0.5, 0.7), CDBStock::kChuckFill);    // a jaw
  EXPECT_EQ(At(-0.5, 0.25), CViewport::PaletteColour(4));  // the stock in the jaws
  EXPECT_EQ(At(1, 0.25), TurnColours::kStock);
}

// The window paints the picture whenever it likes while the playback draws on it.
TEST(TurnSolidPlayerThreads, PaintingWhileDrawingIsSafe) {
  SizedWindow window(300, 150);
  CTurnSolidPlayer player;
  player.SolidSettings().updateSpeed = 100;
  player.SolidSettings().viewMin = {-0.1, -0.6};
  player.SolidSettings().viewMax = {2.3, 0.6};
  player.SolidSettings().stockDim = {2, 1};
  player.SolidSettings().initToolPos = {2.1, 0.6};
  ASSERT_EQ(player.Init(&window), 1);
  player.SetTool(1, 4, kBlock, 0);
  std::atomic<bool> done{false};
  std::thread painter([&] {
    auto target = PixelCanvas::Create(300, 150, 0);
    while (!done) player.Paint(*target, nullptr);
  });
  for (int pass = 0; pass < 40; ++pass) {
    const double x = -0.5 + pass * 0.01;
    const double a[4] = {2.1, x, 0, 0}, b[4] = {0.1, x, 0, 0};
    player.FeedMove(a, 3);
    player.FeedMove(b, 3);
  }
  done = true;
  painter.join();
  const PixelPoint p = player.WorldToPixel({1, 0.25});
  EXPECT_EQ(player.Picture()->Pixel(p.x, p.y), TurnColours::background.load());
}

}  // namespace
