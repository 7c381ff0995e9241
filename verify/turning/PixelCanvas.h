#pragma once
// PixelCanvas: an off-screen picture of 32-bit pixels (0xffRRGGBB rows, top row first) with the few drawing
// operations the turning verification needs: fills of rectangles and polygons, lines with solid or dotted pens,
// masks of pixel spans placed anywhere (a tool outline cut at every step), a copy with a transparent colour and a
// stretched copy. Everything is clipped to the picture. No locking: the owner serialises its users.
//
// Polygons are filled by the alternate rule at pixel centres and, with a pen, outlined on every pixel their
// edges pass, so that even a polygon thinner than a pixel leaves its trace.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "verify/turning/ViewportDc.h"
#include "verify/turning/WindowMapping.h"

// Columns x0 .. x1 - 1 of the row dy below the mask's origin.
struct PixelSpan {
  int dy = 0, x0 = 0, x1 = 0;
};

// Pixels relative to an origin, as spans, each row's sorted and apart; bounds holds them all. Only the pixels
// within clip were worked out: the mask is exact there.
struct PixelMask {
  std::vector<PixelSpan> spans;
  PixelRect bounds;
  PixelRect clip;
};

// Masks of a closed polygon within a rectangle: the pixels inside it (alternate rule, pixel centres), the pixels
// its edges pass, or both. The work grows with the rows of the rectangle the polygon covers, never with the
// polygon's size beyond it.
PixelMask PolygonInterior(std::span<const PixelPoint> points, const PixelRect& clip);
PixelMask PolygonOutline(std::span<const PixelPoint> points, const PixelRect& clip);
PixelMask PolygonArea(std::span<const PixelPoint> points, const PixelRect& clip);
// The convex hull of points, counter-clockwise on the screen, without repeated or collinear points.
std::vector<PixelPoint> ConvexHull(std::vector<PixelPoint> points);
bool IsConvex(std::span<const PixelPoint> points);
// The pixels of a that are not in b moved by (dx, dy); the clip is a's.
PixelMask MaskDifference(const PixelMask& a, const PixelMask& b, int dx, int dy);

// 0x00BBGGRR to 0xffRRGGBB and back.
constexpr std::uint32_t PixelOf(ColourRef colour) {
  return 0xff000000u | ((colour & 0xffu) << 16) | (colour & 0xff00u) | ((colour >> 16) & 0xffu);
}
constexpr ColourRef ColourOf(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xffu) | (pixel & 0xff00u) | ((pixel & 0xffu) << 16);
}

class PixelCanvas : public ViewportDc {
 public:
  // A picture of the size filled with the colour; null when a size is 0 or less or there is no memory for it.
  static std::unique_ptr<PixelCanvas> Create(int width, int height, ColourRef background);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  // The colour of a pixel (0 outside the picture).
  ColourRef Pixel(int x, int y) const;

  void Fill(ColourRef colour);
  void FillRect(const PixelRect& rect, ColourRef colour) override;
  void FillMask(const PixelMask& mask, int x, int y, ColourRef colour);
  void FillPolygon(std::span<const PixelPoint> points, ColourRef brush);
  void FillPolygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen);
  // The pixels inside the polygon and those its edges pass, in one colour.
  void FillPolygonArea(std::span<const PixelPoint> points, ColourRef colour);
  // The same for a convex polygon, a row's pixels found from its edges alone (much quicker).
  void FillConvexArea(std::span<const PixelPoint> points, ColourRef colour);
  // Whether every pixel of the rectangle (within the picture) is known to hold the background colour the picture
  // was made with; false when not known.
  bool IsClear(const PixelRect& rect) const;
  // A line with a pen, both ends drawn.
  void Line(PixelPoint from, PixelPoint to, ViewportPen pen);
  void DrawTransparent(const PixelCanvas& source, int x, int y, ColourRef transparent) override;
  // Copies the rectangle of this picture's size from the source, scaled from the source's whole size when the
  // sizes differ (nearest pixel; a rectangle outside the source gets the fill colour).
  void CopyScaled(const PixelCanvas& source, const PixelRect& rect, ColourRef fill);

  // ViewportDc.
  ViewportPen SelectPen(ViewportPen pen) override;
  void SetBackgroundColour(ColourRef colour) override { background_ = colour; }
  void MoveTo(int x, int y) override { current_ = {x, y}; }
  void LineTo(int x, int y) override;
  void Polygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen) override {
    FillPolygon(points, brush, pen);
  }
  PixelRect ClipBox() const override { return Bounds(); }
  ColourRef BackgroundColour() const { return background_; }

 private:
  PixelCanvas(int width, int height);
  void Plot(int x, int y, std::uint32_t pixel) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
      if (pixel != clearPixel_) MarkUsed(y, x, x + 1);
    }
  }
  // Pixels a to b - 1 of row y (within the picture) take the pixel value.
  void FillRun(int y, int a, int b, std::uint32_t pixel);
  void MarkUsed(int y, int a, int b);
  void DrawLine(PixelPoint from, PixelPoint to, ViewportPen pen, bool lastPixel);

  int width_, height_;
  std::vector<std::uint32_t> pixels_;
  // The picture's cells of 16 pixels along a row known to hold the background colour only, a bit each: filling
  // them with the background again is skipped (a replay's tool passes through cut-away stock most of the time).
  static constexpr int kCell = 16;
  std::uint32_t clearPixel_ = 0;
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> clearCells_;
  ViewportPen pen_;
  ColourRef background_ = 0xffffff;
  PixelPoint current_;
};
