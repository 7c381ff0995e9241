// The world-to-window mapping of the turning verification: the fit with its 2-pixel border, the window grown in
// the direction that did not limit, the mirror about the spindle axis, and clients too small for the border.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/GeomLib.h"
#include "verify/turning/CViewport.h"
#include "verify/turning/WindowMapping.h"

namespace {

class FixedWindow : public TurnDrawWindow {
 public:
  FixedWindow(int w, int h) : w_(w), h_(h) {}
  PixelRect ClientRect() const override { return {0, 0, w_, h_}; }
  void Invalidate(const PixelRect*) override {}

 private:
  int w_, h_;
};

const WorldBox kDefaultView{{-0.1, -0.525}, {2.1, 0.525}};

double PixelsPerUnitX(const CViewport& v) {
  return v.WorldToPixel({1000, 0}).x / 1000.0 - v.WorldToPixel({0, 0}).x / 1000.0;
}

TEST(TurnViewport, TheDefaultViewOnA200By100ClientIsLimitedByItsWidth) {
  FixedWindow window(200, 100);
  CViewport viewport;
  ASSERT_TRUE(viewport.Create(&window, {{0, 0}, {1, 1}}, 15));
  viewport.Fit(kDefaultView);
  // (200 - 4) / 2.2 pixels per unit on both axes.
  const double scale = 196 / 2.2;
  const PixelPoint a = viewport.WorldToPixel({0, -0.5}), b = viewport.WorldToPixel({1, 0.5});
  EXPECT_NEAR(b.x - a.x, scale, 1);
  EXPECT_NEAR(a.y - b.y, scale, 1);  // world y grows upward
  EXPECT_NEAR(PixelsPerUnitX(viewport), 89.09, 0.01);
  // The lower-left corner of the box lies 2 pixels in from the left, the box centred vertically.
  const PixelPoint corner = viewport.WorldToPixel({-0.1, -0.525});
  EXPECT_EQ(corner.x, 2);
  EXPECT_EQ(viewport.WorldToPixel({2.1, 0}).x, 198);
  EXPECT_EQ(viewport.WorldToPixel({1.0, 0}).y, 50);
  // The stored window grew in y to cover the whole client area.
  double width = 0, height = 0;
  viewport.GetSize(&width, &height);
  EXPECT_NEAR(width, 2.2, 1e-9);
  EXPECT_NEAR(height, 2.2 / 196 * 96, 1e-9);
}

TEST(TurnViewport, WhenTheHeightLimitsTheLowerLeftCornerIs2PixelsUpAndIn) {
  FixedWindow window(400, 100);
  CViewport viewport;
  ASSERT_TRUE(viewport.Create(&window, kDefaultView, 15));
  double width = 0, height = 0;
  viewport.GetSize(&width, &height);
  EXPECT_NEAR(height, 1.05, 1e-9);
  EXPECT_GT(width, 2.2);
  const WorldBox w = viewport.GetWindow();
  const PixelPoint corner = viewport.WorldToPixel(w.min);
  EXPECT_EQ(corner.x, 2);
  EXPECT_EQ(corner.y, 98);
}

TEST(TurnViewport, ZeroHeightBoxesAreWidenedAndTinySizesAreLeft) {
  FixedWindow window(200, 100);
  CViewport viewport;
  ASSERT_TRUE(viewport.Create(&window, kDefaultView, 15));
  viewport.SetWindow({{0, 1}, {2, 1}});
  double width = 0, height = 0;
  viewport.GetSize(&width, &height);
  EXPECT_GT(height, 0);
  EXPECT_TRUE(std::isfinite(PixelsPerUnitX(viewport)));

  viewport.SetWindow(kDefaultView);
  viewport.GetSize(&width, &height);
  viewport.SetSize(GetTolerance() / 2, height * 2);
  double after = 0, afterHeight = 0;
  viewport.GetSize(&after, &afterHeight);
  EXPECT_GE(after, width - 1e-12);  // the width stayed (or grew with the fit), never shrank to the tolerance
  EXPECT_GT(afterHeight, height);
}

TEST(TurnViewport, TheMirrorAboutTheAxisMapsZXWhereZMinusXWas) {
  FixedWindow window(300, 200);
  CViewport viewport;
  ASSERT_TRUE(viewport.Create(&window, kDefaultView, 15));
  const PixelPoint before = viewport.WorldToPixel({1.3, -0.4});
  viewport.ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
  EXPECT_EQ(viewport.WorldToPixel({1.3, 0.4}), before);
  // Pixels map back to the points that map onto them, mirrored or not.
  const WorldPoint back = viewport.PixelToWorld(viewport.WorldToPixel({0.7, 0.25}));
  EXPECT_NEAR(back.x, 0.7, 0.01);
  EXPECT_NEAR(back.y, 0.25, 0.01);
  // The matrix comes and goes whole.
  const auto mirrored = viewport.GetMatrix();
  viewport.ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
  EXPECT_EQ(viewport.WorldToPixel({1.3, -0.4}), before);
  viewport.SetMatrix(mirrored);
  EXPECT_EQ(viewport.WorldToPixel({1.3, 0.4}), before);
}

// A client 1 to 4 pixels wide is mapped as one of 5: a border of 2 pixels on each side of nothing would give a
// scale that is infinite or turned round.
TEST(TurnViewport, ClientsNarrowerThanTheBorderKeepAFinitePositiveScale) {
  for (int pixels : {1, 2, 3, 4}) {
    SCOPED_TRACE(pixels);
    WindowMapping* m = CreateWindowMapping(1, 0, 2, 1, pixels, 100);
    ASSERT_NE(m, nullptr);
    SetWindowBox(m, kDefaultView, 1);
    const PixelPoint a = WorldToPixel(m, {0, 0}), b = WorldToPixel(m, {2, 0});
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(m->resolution, 0);
    EXPECT_TRUE(std::isfinite(m->forward[0][0]));
    FreeWindowMapping(m);
  }
  EXPECT_EQ(CreateWindowMapping(1, 0, 2, 1, 0, 100), nullptr);
}

TEST(TurnViewport, PointsFarOutsideStayWithinTheirRange) {
  WindowMapping* m = CreateWindowMapping(0, 0, 0.001, 0.001, 200, 100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WorldToPixel(m, {1e12, -1e12}), (PixelPoint{kFarthestPixel, kFarthestPixel}));
  EXPECT_EQ(WorldToPixel(m, {NAN, 0}).x, -kFarthestPixel);
  FreeWindowMapping(m);
}

TEST(TurnViewport, RectanglesOutlinesAndColoursDrawThroughTheMapping) {
  FixedWindow window(200, 100);
  CViewport viewport;
  ASSERT_TRUE(viewport.Create(&window, kDefaultView, 15));
  auto canvas = PixelCanvas::Create(200, 100, 0xFFFFFF);
  ASSERT_NE(canvas, nullptr);
  const PixelRect r = viewport.WorldRectToPixels({{0, -0.5}, {2, 0.5}});
  EXPECT_LT(r.top, r.bottom);
  EXPECT_LT(r.left, r.right);
  viewport.BeginDrawOn(canvas.get());
  EXPECT_EQ(viewport.SetColour(12), 0);
  viewport.DrawRectOutline({0, -0.5}, {2, 0.5});
  viewport.EndDraw();
  EXPECT_EQ(canvas->Pixel(r.left, (r.top + r.bottom) / 2), 0x0000FFu);
  EXPECT_EQ(canvas->Pixel((r.left + r.right) / 2, r.top), 0x0000FFu);
  EXPECT_EQ(canvas->Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFFFFFFu);
  // The background's own index is swapped for its complement when something is to show on it.
  EXPECT_EQ(viewport.ChooseColour(15, 1), 0);
  EXPECT_EQ(viewport.ChooseColour(4, 1), 4);
  EXPECT_EQ(viewport.ChooseColour(4, 0), 15);
}

}  // namespace
